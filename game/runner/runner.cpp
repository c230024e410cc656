/*
 * Runs the human figure as a state machine of Ground, Air, Swim, Climb and Dead. Each frame
 * onUpdate turns the stick into a wished direction, notes jump and shot requests, fires and feeds
 * the animator. Each physics step looks for ground, then water, then a ladder, and lets the mover
 * of the resulting state write the body's velocity. Gravity is off while swimming and climbing, so
 * leaving those states has to switch it on again. Swim strokes and footsteps arrive through the
 * figure, and breath calls go out to the GameController object as messages.
 */
#include "game/runner/runner.h"

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/line_renderer.h"
#include "engine/ui/text.h"
#include "game/art/figure_rig.h"
#include "game/naval/layers.h"
#include "game/player/camera_manager.h"
#include "game/runner/course_parts.h"
#include "game/session/shared_players.h"

namespace {

constexpr float kProbeStart = 0.4f;     // the ground ray starts this far above the feet
constexpr float kLandDelay = 0.15f;     // seconds after a jump before ground counts again
constexpr float kStillInput = 0.1f;     // below this the swimmer floats still
constexpr float kBreathDelay = 0.4f;    // seconds from a stroke to its breath call
constexpr float kSwimHold = 5;          // how hard a swimmer is held at its float line, per second
constexpr float kBeamHold = 4;          // how hard a balancer is pulled to the beam's line
constexpr float kTrailTime = 0.08f;     // seconds a shot's trail shows
constexpr float kMuzzleHeight = 1.35f;  // metres above the feet
constexpr float kDamping = 0.15f;       // seconds, for the animator's move amount
constexpr float kStaggerTime = 0.4f;    // seconds a knock-back takes the controls away
constexpr float kMinTurn = 1e-3f;       // shorter directions keep the facing

// Lets the runner's own rays skip its body and whatever hangs below it; a null object belongs to
// nobody.
bool ownedBy(const iw::SceneObject* o, const iw::SceneObject& root) {
    for (; o; o = o->parent())
        if (o == &root) return true;
    return false;
}

}  // namespace

void Runner::describe(iw::TypeBuilder& t) {
    // LoseBreath and RecoverBreath are scheduled by name through invoke, so the strings here and
    // there must match.
    t.field("runSpeed", &Runner::runSpeed)
        .field("balanceSpeed", &Runner::balanceSpeed)
        .field("swimSpeed", &Runner::swimSpeed)
        .field("climbSpeed", &Runner::climbSpeed)
        .field("jumpSpeed", &Runner::jumpSpeed)
        .field("turnSpeed", &Runner::turnSpeed)
        .field("waterHeight", &Runner::waterHeight)
        .field("swimDepth", &Runner::swimDepth)
        .field("wadeDepth", &Runner::wadeDepth)
        .field("floatDepth", &Runner::floatDepth)
        .field("groundProbe", &Runner::groundProbe)
        .field("fireRate", &Runner::fireRate)
        .field("shotDamage", &Runner::shotDamage)
        .field("shotRange", &Runner::shotRange)
        .field("figureController", &Runner::figureController)
        .field("footsteps", &Runner::footsteps)
        .field("shotTrail", &Runner::shotTrail)
        .field("healthLabel", &Runner::healthLabel)
        .method("SwimStroke", &Runner::SwimStroke)
        .method("FootStep", &Runner::FootStep)
        .method("LoseBreath", &Runner::LoseBreath)
        .method("RecoverBreath", &Runner::RecoverBreath)
        .method("Die", &Runner::Die)
        .method("Revive", &Runner::Revive)
        // After the form switcher's start, which points the camera at its own first state.
        .startOrder(50);
}

void RunnerFigureEvents::describe(iw::TypeBuilder& t) {
    t.field("runner", &RunnerFigureEvents::runner)
        .method("SwimStroke", &RunnerFigureEvents::SwimStroke)
        .method("FootStep", &RunnerFigureEvents::FootStep);
}

void RunnerFigureEvents::SwimStroke() {
    if (runner) runner->SwimStroke();
}

void RunnerFigureEvents::FootStep() {
    if (runner) runner->FootStep();
}

void Runner::onCreate() {
    body = object().getComponent<iw::RigidBody>();
    if (!body) log().error("Runner on " + object().name + " has no RigidBody: it cannot move");
    figure = &art::makeFigure(scene(), art::FigureKind::Soldier, art::Side::Friend, figureController,
                              &object());
    figure->addComponent<RunnerFigureEvents>().runner = this;
}

void Runner::onStart() {
    if (CameraManager* rig = CameraManager::singelton.get()) {
        rig->target = &transform();
        rig->ChangeState("Human");
    }
    if (shotTrail) shotTrail->setEnabled(false);
    if (healthLabel) healthLabel->text = "HEALTH";
}

iw::Animator* Runner::animator() const {
    auto* a = figure ? figure->getComponent<iw::Animator>() : nullptr;
    return a && a->controller() ? a : nullptr;
}

bool Runner::balancing() const { return beam && current == State::Ground; }

void Runner::onUpdate() {
    readInput();
    // A paused game (instruction, pause panel, result) takes no shots and keeps no jump.
    if (time().scale == 0) shootAsked = jumpAsked = false;
    shotTimer += time().delta;
    if (shootAsked && shotTimer >= fireRate) shoot();
    // A shot asked for too early is dropped, not saved: with fireRate 0.5 a press 0.3 s after the
    // last shot does nothing. A jump request instead waits for the next physics step.
    shootAsked = false;
    if (trailTimer > 0 && (trailTimer -= time().delta) <= 0 && shotTrail) shotTrail->setEnabled(false);
    feedAnimator();
}

void Runner::readInput() {
    auto* input = world().service<iw::Input>();
    if (!input || current == State::Dead) {
        move = iw::Vec3(0);
        moveAmount = 0;
        return;
    }
    const float h = input->axis("Horizontal"), v = input->axis("Vertical");
    // Relative to the camera's view; without a follow camera, to the world's axes.
    iw::Vec3 forward = iw::axis::forward;
    if (CameraManager* rig = CameraManager::singelton.get()) forward = rig->forward();
    forward.y = 0;
    forward = iw::normalizeSafe(forward);
    // A camera looking straight down has no level direction; the world's forward stands in.
    if (forward == iw::Vec3(0)) forward = iw::axis::forward;
    const iw::Vec3 right = glm::cross(iw::axis::up, forward);
    move = h * right + v * forward;
    moveAmount = std::min(1.0f, glm::length(iw::Vec2(h, v)));
    // Only lengths over 1 are cut, so a diagonal is no faster (1, 1 becomes about 0.71, 0.71)
    // while a half-tilted stick stays slow.
    if (glm::length(move) > 1) move = glm::normalize(move);
    if (input->buttonDown("Jump") || input->keyDown("Space")) jumpAsked = true;
    if (input->buttonDown("Shoot")) shootAsked = true;
}

// The order counts: followWater needs the fresh onGround to end a swim, and startClimbing changes
// the state before the switch so that the climb begins in this step.
void Runner::onPhysicsStep() {
    if (!body) return;
    const float step = time().delta;
    if (current == State::Air) airTime += step;
    probeGround();
    followWater();
    iw::RigidBody& b = *body;
    startClimbing(b);
    switch (current) {
    case State::Ground: moveOnGround(b, step); break;
    case State::Air: moveInAir(b); break;
    case State::Swim: swim(b); break;
    case State::Climb: climb(b); break;
    case State::Dead: {
        const iw::Vec3 v = b.velocity();
        b.setVelocity({0, v.y, 0});
        break;
    }
    }
    // Cleared in every state, so a press in the air does not become a jump on landing.
    jumpAsked = false;
}

void Runner::probeGround() {
    onGround = false;
    beam = nullptr;
    auto* physics = world().service<iw::PhysicsWorld>();
    if (!physics) return;
    // Right after take-off the ray can still reach the floor; without this wait, and the test for
    // rising, the jump would end as it began.
    if (current == State::Air && (airTime < kLandDelay || (body && body->velocity().y > 0.1f))) return;
    // Water is masked out, so the sea is not taken for ground. The ray starts above the feet, so
    // feet slightly inside the floor still find it, and it ends groundProbe below them.
    const iw::LayerMask ground = iw::kDefaultRaycastLayers & ~layers::kWaterMask;
    const iw::Vec3 origin = transform().position() + iw::axis::up * kProbeStart;
    auto hit = physics->raycast(origin, -iw::axis::up, kProbeStart + groundProbe, ground);
    if (!hit || ownedBy(hit->object, object())) return;
    onGround = true;
    groundY = hit->point.y;
    if (hit->object) beam = hit->object->getComponent<Beam>();
}

// Depth is how far the feet are below the surface: water at 0 and feet at -1.5 give 1.5. Swimming
// starts above swimDepth and ends below wadeDepth with ground underfoot; a wadeDepth smaller than
// swimDepth keeps the state from flickering at the edge.
void Runner::followWater() {
    const float depth = waterHeight - transform().position().y;
    if (current != State::Swim && current != State::Climb && current != State::Dead && depth > swimDepth)
        startSwimming();
    else if (current == State::Swim && depth < wadeDepth && onGround)
        stopSwimming();
}

void Runner::startSwimming() {
    current = State::Swim;
    if (body) body->useGravity = false;
    iw::Vec3 at = transform().position();
    at.y = waterHeight;
    if (EffectsManager* effects = EffectsManager::Instance()) effects->PlayEffect(effects->oceanSplash, at);
}

// Leaves the state at Ground with gravity on, so a caller that wants another state must set it
// afterwards, as startClimbing and Die do.
void Runner::stopSwimming() {
    current = State::Ground;
    if (body) body->useGravity = true;
    if (iw::SceneObject* sound = scene().find("Swimsound"))
        if (auto* source = sound->getComponent<iw::AudioSource>()) source->stop();
    cancelInvoke("LoseBreath");
    callGameController("disableBar");
}

void Runner::moveOnGround(iw::RigidBody& b, float step) {
    if (!onGround) {
        current = State::Air;
        // Walking off an edge needs no take-off wait, so the delay counts as already served.
        airTime = kLandDelay;
        moveInAir(b);
        return;
    }
    iw::Vec3 want = move * (beam ? balanceSpeed : runSpeed);
    if (beam) {
        // Along the beam only, pulled back to its middle line.
        const iw::Vec3 along = beam->axis();
        // Keeps only the part of the wish along the beam: a full stick at 45 degrees to it gives
        // about 0.71 of balanceSpeed.
        want = along * glm::dot(want, along);
        iw::Vec3 off = transform().position() - beam->transform().position();
        off -= along * glm::dot(off, along);
        off.y = 0;
        // Standing 0.1 m off the middle line gives a pull of 0.4 m/s back to it.
        want -= off * kBeamHold;
    }
    iw::Vec3 v = b.velocity();
    // knockBack has set the velocity; it is left alone until the stagger runs out, and jumps are
    // refused meanwhile.
    if (stagger > 0) {
        stagger -= step;
        return;
    }
    if (jumpAsked) {
        v.y = jumpSpeed;
        current = State::Air;
        airTime = 0;
        if (iw::Animator* a = animator()) a->setTrigger("jump");
    }
    // The vertical speed is passed through, or gravity and the jump would be lost.
    b.setVelocity({want.x, v.y, want.z});
    face(move, step);
}

void Runner::moveInAir(iw::RigidBody& b) {
    if (onGround) {
        current = State::Ground;
        return;
    }
    if (stagger > 0) {
        stagger -= time().delta;
        return;
    }
    const iw::Vec3 v = b.velocity();
    const iw::Vec3 want = move * runSpeed;
    b.setVelocity({want.x, v.y, want.z});
    face(move, time().delta);
}

void Runner::swim(iw::RigidBody& b) {
    float line = waterHeight - floatDepth;
    // In shallows the float line can lie below the bottom; lifting it to the ground keeps the
    // swimmer from being pressed into it.
    if (onGround) line = std::max(line, groundY);
    const iw::Vec3 want = move * swimSpeed;
    // With the line at -1.2 and the runner at -1.5 it rises at 0.3 * 5 = 1.5; from 0.6 off the
    // line the limit of 3 applies.
    const float rise = std::clamp((line - transform().position().y) * kSwimHold, -3.0f, 3.0f);
    b.setVelocity({want.x, rise, want.z});
    face(move, time().delta);
}

void Runner::startClimbing(iw::RigidBody& b) {
    if (current == State::Climb || current == State::Dead || !ladder || !ladder->top) return;
    // The stick must point clearly into the ladder, within about 60 degrees at full tilt, so
    // passing by does not start a climb.
    if (glm::dot(move, ladder->transform().forward()) <= 0.5f) return;
    if (current == State::Swim) stopSwimming();
    current = State::Climb;
    b.useGravity = false;
}

void Runner::climb(iw::RigidBody& b) {
    // A ladder lost in mid-climb drops the runner instead of leaving it hanging without gravity.
    if (!ladder || !ladder->top) {
        current = State::Air;
        b.useGravity = true;
        return;
    }
    const iw::Vec3 into = ladder->transform().forward();
    const float push = glm::dot(move, into);
    face(into, 1);
    // Within 5 cm of the top the runner is placed on it and stopped, so it does not climb past.
    if (transform().position().y >= ladder->top->position().y - 0.05f) {
        transform().setPosition(ladder->top->position());
        b.setVelocity(iw::Vec3(0));
        b.useGravity = true;
        current = State::Ground;
        return;
    }
    if (push < 0 && onGround) {
        b.useGravity = true;
        current = State::Ground;
        return;
    }
    // push carries the sign: with climbSpeed 2, a push of -0.5 moves down at 1, and 0 hangs still.
    b.setVelocity(iw::axis::up * (climbSpeed * push));
}

void Runner::face(iw::Vec3 direction, float step) {
    direction.y = 0;
    if (glm::length(direction) < kMinTurn) return;
    const iw::Quat target = iw::lookRotation(glm::normalize(direction));
    // The share is capped at 1 so a long step cannot turn past the target; a caller passing a step
    // of 1 gets the whole turn at once when turnSpeed is at least 1.
    transform().setRotation(iw::slerp(transform().rotation(), target, std::min(1.0f, turnSpeed * step)));
}

void Runner::onTriggerEnter(iw::Collider& other) {
    if (auto* l = other.object().getComponent<Ladder>()) ladder = l;
}

void Runner::onTriggerExit(iw::Collider& other) {
    // Where two ladders overlap, leaving the old one after entering the new must not drop the new.
    if (!ladder || other.object().getComponent<Ladder>() != ladder.get()) return;
    ladder = nullptr;
    if (current == State::Climb) {
        current = State::Air;
        airTime = kLandDelay;
        if (body) body->useGravity = true;
    }
}

void Runner::SwimStroke() {
    if (current != State::Swim) return;
    if (iw::SceneObject* sound = scene().find("Swimsound"))
        if (auto* source = sound->getComponent<iw::AudioSource>(); source && !source->isPlaying())
            source->play();
    // Floating drops a pending loss and refills every 0.4 s; swimming stops the refill and
    // schedules one loss 0.4 s after the stroke.
    if (moveAmount < kStillInput) {
        cancelInvoke("LoseBreath");
        // One refill schedule at a time: a new one per stroke would stack and speed up the
        // refill with every stroke spent floating.
        if (!isInvoking("RecoverBreath")) invokeRepeating("RecoverBreath", kBreathDelay, kBreathDelay);
    } else {
        cancelInvoke("RecoverBreath");
        invoke("LoseBreath", kBreathDelay);
    }
}

void Runner::LoseBreath() { callGameController("playerLifeWhileSwiming"); }
void Runner::RecoverBreath() { callGameController("ResetLife"); }

void Runner::callGameController(const char* method) {
    if (iw::SceneObject* gc = scene().find("GameController")) gc->sendMessage(method);
}

void Runner::FootStep() {
    if (current != State::Ground || moveAmount < kStillInput || !footsteps) return;
    footsteps->pitch = beam ? 1.2f : 1.0f;  // lighter steps on a beam
    footsteps->play();
}

// Two rays make a shot: one from the view finds what the player aims at, one from the muzzle finds
// what the shot strikes, so cover right in front of the gun stops it. Both loops take the first
// hit that passes their tests, which relies on raycastAll giving hits nearest first.
void Runner::shoot() {
    auto* physics = world().service<iw::PhysicsWorld>();
    CameraManager* rig = CameraManager::singelton.get();
    if (!physics || current == State::Dead || current == State::Swim || current == State::Climb) return;
    shotTimer = 0;
    const iw::Vec3 muzzle = transform().position() + iw::axis::up * kMuzzleHeight;
    // The aim point is what the view's centre ray meets first (not the runner itself); without
    // a follow camera the runner aims straight ahead.
    const iw::Transform* view = rig && rig->cameraTransform ? rig->cameraTransform.get() : nullptr;
    const iw::Vec3 viewFrom = view ? view->position() : muzzle;
    const iw::Vec3 viewDir = view ? view->forward() : transform().forward();
    iw::Vec3 aim = viewFrom + viewDir * shotRange;
    // The view can start behind the runner, hence 20 units more; hits behind the muzzle are
    // skipped, or something between camera and runner would turn the shot backwards.
    for (const iw::RaycastHit& h : physics->raycastAll(viewFrom, viewDir, shotRange + 20))
        if (!ownedBy(h.object, object()) && glm::dot(h.point - muzzle, viewDir) > 0) {
            aim = h.point;
            break;
        }
    const iw::Vec3 dir = iw::normalizeSafe(aim - muzzle);
    face(dir, 1);
    iw::Vec3 end = muzzle + dir * shotRange;
    for (const iw::RaycastHit& h : physics->raycastAll(muzzle, dir, shotRange)) {
        if (ownedBy(h.object, object())) continue;
        end = h.point;
        if (auto* target = h.object ? h.object->getComponentInParent<IDamageable>(true) : nullptr)
            target->TakeDamage(shotDamage);
        break;
    }
    if (SoundManager* sounds = SoundManager::Instance()) sounds->PlayEffect(sounds->fireSound.get());
    if (shotTrail) {
        shotTrail->setPositionCount(2);
        shotTrail->setPosition(0, muzzle + dir * 0.6f);
        shotTrail->setPosition(1, end);
        shotTrail->setEnabled(true);
        trailTimer = kTrailTime;
    }
}

void Runner::feedAnimator() {
    iw::Animator* a = animator();
    if (!a) return;
    a->setFloat("moveAmount", current == State::Climb ? 1.0f : moveAmount, kDamping, time().delta);
    // Swimming and climbing count as grounded, so only Air can look like a fall to the animator.
    a->setBool("onGround", onGround || current != State::Air);
    a->setBool("swim", current == State::Swim);
    a->setBool("climb", current == State::Climb);
    a->setBool("balance", balancing());
    a->setBool("dead", current == State::Dead);
}

void Runner::knockBack(iw::Vec3 velocity) {
    if (!body || current == State::Dead) return;
    body->setVelocity(velocity);
    stagger = kStaggerTime;
    // Going to Air with airTime 0 starts the take-off wait, so the ground does not catch the
    // runner at once.
    if (current == State::Ground) {
        current = State::Air;
        airTime = 0;
    }
}

void Runner::Die() {
    log().error("Trying to call Die - Runner");
    if (current == State::Dead) return;
    log().error("Die has run - Runner");
    if (current == State::Swim) stopSwimming();
    current = State::Dead;
    if (body) body->useGravity = true;
    cancelInvoke("LoseBreath");
}

void Runner::Revive() {
    if (current != State::Dead) return;
    current = State::Ground;
    if (auto* health = object().getComponentInParent<Health>(true)) {
        health->SetCurrentHealth(health->StartingHealth());
        health->SetIsDead(false);
    }
}
