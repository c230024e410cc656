// The on-foot runner of the obstacle courses: runs and jumps relative to the camera's view,
// swims where the water is deep (its strokes drive the level's breath bar), climbs ladders,
// balances along beams and shoots the shooting range's targets. Its hit points are the
// player's Health; dying hands it here, and the level is lost through the health bar.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "game/session/health.h"

#include <string>

namespace iw {
class Animator;
class AudioSource;
class LineRenderer;
class Text;
class RigidBody;
}  // namespace iw

class Ladder;
class Beam;

class Runner : public iw::Component, public IKillable {
public:
    static constexpr const char* typeName = "Runner";
    static void describe(iw::TypeBuilder& t);

    enum class State { Ground, Air, Swim, Climb, Dead };

    float runSpeed = 6;          // metres per second
    float balanceSpeed = 2;      // along a beam
    float swimSpeed = 2.6f;
    float climbSpeed = 2.2f;
    float jumpSpeed = 5.5f;      // upward speed given by a jump
    float turnSpeed = 10;        // interpolation factor per second
    float waterHeight = 0;       // the water surface, world y
    // The swim band, as depths of the feet below the surface: swimming starts below swimDepth
    // and ends only above wadeDepth with ground under the feet, so it cannot flip each step.
    float swimDepth = 1.1f;
    float wadeDepth = 0.7f;
    float floatDepth = 0.95f;    // where a swimmer floats, its body at the surface
    float groundProbe = 0.25f;   // how far below the feet ground still counts
    float fireRate = 0.35f;      // seconds between shots
    float shotDamage = 34;
    float shotRange = 100;       // metres
    std::string figureController = "RunnerAnimator";
    iw::Ref<iw::AudioSource> footsteps;
    iw::Ref<iw::LineRenderer> shotTrail;
    // The shared health bar's caption, which names what the bar measures for this form.
    iw::Ref<iw::Text> healthLabel;

    void onCreate() override;
    void onStart() override;
    void onUpdate() override;
    void onPhysicsStep() override;
    void onTriggerEnter(iw::Collider& other) override;
    void onTriggerExit(iw::Collider& other) override;

    // Animation events of the figure (sent on by RunnerFigureEvents).
    void SwimStroke();
    void FootStep();
    // Scheduled by the strokes: each sends one breath call to "GameController".
    void LoseBreath();
    void RecoverBreath();

    // Thrown by an obstacle: the body takes the velocity and the controls wait a moment.
    void knockBack(iw::Vec3 velocity);

    void Die() override;
    void Revive() override;

    State state() const { return current; }
    bool balancing() const;
    bool grounded() const { return onGround; }
    // The movement input of this frame, camera-relative, length up to 1.
    iw::Vec3 moveInput() const { return move; }
    iw::Animator* animator() const;

private:
    void readInput();
    void probeGround();
    void followWater();
    void startSwimming();
    void stopSwimming();
    void moveOnGround(iw::RigidBody& body, float step);
    void moveInAir(iw::RigidBody& body);
    void swim(iw::RigidBody& body);
    // Inside a ladder's trigger, pushing toward its face starts a climb.
    void startClimbing(iw::RigidBody& body);
    void climb(iw::RigidBody& body);
    void face(iw::Vec3 direction, float step);
    void shoot();
    void feedAnimator();
    void callGameController(const char* method);

    State current = State::Ground;
    iw::Ref<iw::RigidBody> body;
    iw::Ref<iw::SceneObject> figure;
    iw::Vec3 move{0};
    float moveAmount = 0;  // the input's magnitude, 0 to 1
    bool jumpAsked = false;
    bool shootAsked = false;
    bool onGround = false;
    float groundY = 0;
    float airTime = 0;       // seconds since leaving the ground by a jump
    float shotTimer = 1e6f;  // seconds since the last shot
    float stagger = 0;       // seconds of knock-back left
    float trailTimer = 0;    // seconds the shot's trail still shows
    iw::Ref<Ladder> ladder;  // the ladder whose trigger holds the runner
    iw::Ref<Beam> beam;      // the beam under the feet
};

// Carried by the runner's figure, whose animator sends its events to the figure's object:
// passes the stroke and step events on to the runner above.
class RunnerFigureEvents : public iw::Component {
public:
    static constexpr const char* typeName = "RunnerFigureEvents";
    static void describe(iw::TypeBuilder& t);
    iw::Ref<Runner> runner;
    void SwimStroke();
    void FootStep();
};
