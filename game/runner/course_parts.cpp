/*
 * Gives the course pieces their behaviour, each reacting to its own signal: a death call, a
 * contact, a collider switched off, an image's enabled flag or a state name. Movements that take
 * time run as sequences that resume once a frame and work from the pose they started with.
 * RangeTarget only reports a collider to the LevelManager and GateLook only watches whether its
 * collider is still enabled, so neither refers to the other.
 */
#include "game/runner/course_parts.h"

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/contact.h"
#include "engine/physics/rigid_body.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/objectives/course_triggers.h"
#include "game/runner/runner.h"
#include "game/session/level_manager.h"

#include <cmath>

void Ladder::describe(iw::TypeBuilder& t) { t.field("top", &Ladder::top); }

iw::Vec3 Beam::axis() const {
    iw::Vec3 a = transform().forward();
    a.y = 0;
    a = iw::normalizeSafe(a);
    // An upright beam has no level direction and gets the world's forward, since Runner projects
    // its movement onto this axis and needs unit length.
    return a == iw::Vec3(0) ? iw::axis::forward : a;
}

void RangeTarget::describe(iw::TypeBuilder& t) {
    t.method("Die", &RangeTarget::Die).method("Revive", &RangeTarget::Revive);
}

void RangeTarget::Die() {
    if (down) return;
    down = true;
    for (auto* c : object().getComponents<iw::Collider>()) c->setEnabled(false);
    auto* trigger = object().getComponent<DisableTrigger>();
    if (trigger && trigger->cube && LevelManager::instance) LevelManager::instance->ActionOnDeath(*trigger->cube);
    startSequence(fall());
}

// The board tips over backwards about its foot.
iw::Sequence RangeTarget::fall() {
    const iw::Quat start = transform().rotation();
    const iw::Vec3 side = transform().right();
    constexpr float kFallTime = 0.5f;  // seconds
    for (float t = 0; t < kFallTime;) {
        co_await iw::NextFrame{};
        t += time().delta;
        // Computed from the starting pose rather than added up, so the board ends at 85 degrees at
        // any frame rate; at 0.25 s it has tipped 42.5.
        transform().setRotation(iw::angleAxis(-85 * std::min(1.0f, t / kFallTime), side) * start);
    }
}

void Hazard::describe(iw::TypeBuilder& t) {
    t.field("damage", &Hazard::damage).field("knockBack", &Hazard::knockBack);
}

void Hazard::onContactBegin(const iw::Contact& contact) {
    iw::SceneObject* other = contact.object();
    if (!other || !other->compareTag("Player")) return;
    if (!contact.points.empty()) {
        iw::Vec3 away = -contact.points.front().normal;
        away.y = 0;
        const iw::Vec3 push = iw::normalizeSafe(away) * knockBack + iw::axis::up * 2.0f;
        // Runner's movers write its velocity themselves, so it is pushed through knockBack, which
        // holds the controls off for a moment. That call ignores a dead runner, hence the push
        // before the damage.
        if (auto* runner = other->getComponent<Runner>()) runner->knockBack(push);
        else if (contact.rigidbody) contact.rigidbody->setVelocity(push);
    }
    if (auto* health = other->getComponentInParent<IDamageable>(true)) health->TakeDamage(damage);
}

void GateLook::describe(iw::TypeBuilder& t) {
    t.field("gate", &GateLook::gate).field("sinkDepth", &GateLook::sinkDepth).field("sinkTime", &GateLook::sinkTime);
}

void GateLook::onUpdate() {
    if (opening || !gate || gate->enabled()) return;
    opening = true;
    startSequence(sink());
}

iw::Sequence GateLook::sink() {
    const iw::Vec3 start = transform().position();
    // A sinkTime of 0 or less skips the loop, and the gate vanishes at once.
    for (float t = 0; t < sinkTime;) {
        co_await iw::NextFrame{};
        t += time().delta;
        transform().setPosition(start - iw::axis::up * (sinkDepth * std::min(1.0f, t / sinkTime)));
    }
    object().setActive(false);
}

// Runs late, so a switch of the image made in this frame's updates shows at once.
void ImageCaption::onLateUpdate() {
    auto* text = object().getComponent<iw::Text>();
    iw::SceneObject* parent = object().parent();
    auto* image = parent ? parent->getComponent<iw::Image>() : nullptr;
    if (text) text->setEnabled(image && image->enabled());
}

void BreathBar::describe(iw::TypeBuilder& t) {
    t.field("fill", &BreathBar::fill)
        .field("normalColor", &BreathBar::normalColor)
        .field("warningColor", &BreathBar::warningColor)
        .field("blinkPeriod", &BreathBar::blinkPeriod)
        .method("Play", &BreathBar::Play);
}

void BreathBar::Play(std::string stateName) {
    if (stateName != "abc" && stateName != "blink") {
        log().error("BreathBar on " + object().name + ": no state \"" + stateName + "\"");
        return;
    }
    // Asking for the running state again keeps its phase, so repeated calls do not hold the flash
    // at its start.
    if (stateName != current) phase = 0;
    current = std::move(stateName);
}

void BreathBar::onUpdate() {
    if (!fill) return;
    if (current == "abc" || !(blinkPeriod > 0)) {
        fill->color = normalColor;
        return;
    }
    // Unscaled time keeps the flash going while game time stands still; with a period of 0.5 the
    // first 0.25 s shows the warning colour.
    phase = std::fmod(phase + time().unscaledDelta, blinkPeriod);
    fill->color = phase < blinkPeriod / 2 ? warningColor : normalColor;
}
