/*
 * Runs the submarine form frame by frame: the water check comes first, then the input is read into
 * fields that steering, thrust and firing use in the same frame. Steering and levelling turn the
 * hull through one shared blend, while thrust goes through the rigid body and is given only under
 * water. Firing is held back by a timer that the update advances, so the fire key and a call by
 * name share one reload.
 */
#include "game/naval/submarine.h"

#include "engine/audio/audio_source.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/physics/rigid_body.h"
#include "game/player/character.h"
#include "game/session/level_manager.h"
#include "game/session/shared_players.h"

#include <algorithm>

void Submarine::describe(iw::TypeBuilder& t) {
    Underwater::describe(t);
    t.field("speed", &Submarine::speed)
        .field("pitch", &Submarine::pitch)
        .field("yaw", &Submarine::yaw)
        .field("roll", &Submarine::roll)
        .field("Rotor", &Submarine::Rotor)
        .field("power", &Submarine::power)
        .field("horizontal", &Submarine::horizontal)
        .field("vertical", &Submarine::vertical)
        .field("timer", &Submarine::timer)
        .field("misslePref", &Submarine::misslePref)
        .field("missleSpeed", &Submarine::missleSpeed)
        .field("missleYfactor", &Submarine::missleYfactor)
        .field("tilt", &Submarine::tilt)
        .method("LaunchMissile", &Submarine::LaunchMissile)
        .method("Die", &Submarine::Die)
        .method("Revive", &Submarine::Revive);
}

void Submarine::onStart() { m_Rigibody = object().getComponent<iw::RigidBody>(); }

void Submarine::onEnable() {
    if (auto* hum = object().getComponent<iw::AudioSource>()) hum->play();
}

// The order matters: Tick sets underwater before move reads it, and readInput fills the axes
// before steer uses them.
void Submarine::onUpdate() {
    timer += time().delta;
    Tick();
    readInput();
    steer();
    move();
    if (fireKey) LaunchMissile();
}

void Submarine::Tick() {
    underwater = transform().position().y <= waterHeight;
    if (m_Rigibody) m_Rigibody->useGravity = !underwater;
    if (underwater) return;
    const float heading = transform().localEulerAngles().y;
    // Keeps the heading and levels the rest. Clearing tilt makes the next dive start from level,
    // not from the old angle.
    blendToward(iw::fromEuler({0, heading, 0}), 2 * time().delta);
    tilt = 0;
}

void Submarine::readInput() {
    auto* input = world().service<iw::Input>();
    vertical = input ? input->axis("Vertical") : 0;
    horizontal = input ? input->axis("Horizontal") : 0;
    power = input && input->button("Fire3");
    fireKey = input && input->buttonDown("Fire1");
}

void Submarine::steer() {
    // Tilt builds up per frame, not per second: with pitch 0.5 and the stick at 1 it reaches the
    // 10 degree limit after 20 frames.
    tilt = std::clamp(tilt + pitch * vertical, -maxTilt, maxTilt);
    const float heading = transform().localEulerAngles().y + roll * horizontal;
    blendToward(iw::fromEuler({-tilt, heading, -(horizontal * yaw)}), 4 * time().delta);
}

// The factor is the share of the remaining turn taken this frame: at 0.02 s a frame, steer passes
// 0.08.
void Submarine::blendToward(iw::Quat target, float factor) {
    transform().setLocalRotation(iw::lerp(transform().localRotation(), target, factor));
}

void Submarine::move() {
    const float dt = time().delta;
    if (power && underwater) {
        // From rest, full speed takes 7 s (0.7 at 0.1 per second). The clamp also cuts the default
        // speed of 2 to 0.7 in the first frame.
        speed = std::clamp(speed + 0.1f * dt, 0.0f, maxSpeed);
        if (m_Rigibody)
            m_Rigibody->addForce(transform().forward() * speed, iw::ForceMode::VelocityChange);
    } else {
        speed = std::clamp(speed - 0.1f * dt, 0.0f, maxSpeed);
    }
    if (Rotor) Rotor->rotate({0, 0, speed * -30});
}

void Submarine::LaunchMissile() {
    // A timer starting at 0 makes the first missile wait the full reload too. A failed launch
    // below does not reset it.
    if (timer < reloadTime) return;
    if (!misslePref) {
        log().error("The submarine has no missile to launch");
        return;
    }
    const iw::Vec3 from = transform().position() + transform().up() * missleYfactor;
    iw::SceneObject& missile = scene().instantiate(*misslePref, from, transform().rotation());
    missile.setActive(true);
    if (auto* body = missile.getComponent<iw::RigidBody>())
        body->setVelocity(transform().forward() * missleSpeed);
    if (SoundManager* sounds = SoundManager::Instance())
        sounds->PlayEffect(sounds->missileLaunch.get());
    world().destroy(missile, missileLife);
    timer = 0;
}

void Submarine::Die() {
    log().error("Trying to call Die - Submarine ");
    Character* player = Character::Instance();
    // A death counts only while the submarine is the form in play; otherwise the level is not
    // checked.
    if (!player || player->currenctControllerType != "Submarine") return;
    log().error("Die has run - Submarine");
    setEnabled(false);
    if (LevelManager* level = LevelManager::instance.get()) level->OnLevelCheck();
}

void SubmarineUI::describe(iw::TypeBuilder& t) {
    t.field("submarineUI", &SubmarineUI::submarineUI)
        .field("joystick", &SubmarineUI::joystick)
        .field("playerhealth", &SubmarineUI::playerhealth)
        .field("enmeyhealth", &SubmarineUI::enmeyhealth);
}
