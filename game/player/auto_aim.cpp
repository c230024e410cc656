#include "game/player/auto_aim.h"

#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/ui/slider.h"
#include "engine/ui/ui_rect.h"
#include "game/naval/ai_battle_ship.h"
#include "game/naval/battle_ship.h"
#include "game/player/character.h"
#include "game/session/health.h"

#include <limits>
#include <optional>

namespace auto_aim {

bool locks(iw::Vec3 viewport, float angleDegrees, float distance) {
    return viewport.z > 0 && viewport.y <= kMaxY && viewport.x <= kMaxX && viewport.x >= kMinX &&
           viewport.y >= kMinY && angleDegrees <= kAngleLimit && distance <= kRangeLimit;
}

}  // namespace auto_aim

namespace {

bool living(const AIBattleShip& ai) { return ai.myHealth && !ai.myHealth->IsDead(); }

bool enemyShip(const AIBattleShip& ai) {
    return ai.battleShip && ai.battleShip->Type == BattleShip::ShipType::Enemy;
}

void placeCrosshair(iw::Transform* crosshair, iw::Vec3 screen) {
    if (!crosshair) return;
    if (auto* rect = crosshair->object().getComponent<iw::UIRect>()) rect->setScreenPosition({screen.x, screen.y});
}

// The middle of a target's body: its first solid collider, else a unit above its origin.
iw::Vec3 bodyCentre(iw::SceneObject& target) {
    for (iw::Collider* c : target.getComponentsInChildren<iw::Collider>())
        if (!c->isTrigger) return c->transform().transformPoint(c->shape().center);
    return target.transform().position() + iw::axis::up;
}

struct Candidate {
    iw::Vec3 position{0};   // where distance and angle are measured to
    iw::Vec3 aimPoint{0};   // where the crosshair sits and the guns fire
    Health* ashore = nullptr;  // the hit points of a target ashore; ships share the summed bar
};

constexpr float kShoreTargetsRefresh = 1;  // seconds

// The nearest living candidate, the later one on equal distances. Allies are never candidates:
// the guns would sink the ship they should guard.
std::optional<Candidate> nearest(const std::vector<iw::Ref<AIBattleShip>>& ships,
                                 const std::vector<iw::Ref<Health>>& ashore, iw::Vec3 from) {
    std::optional<Candidate> best;
    float bestDistance = std::numeric_limits<float>::infinity();
    auto consider = [&](iw::Vec3 position, Health* health, auto aimPoint) {
        const float d = glm::length(position - from);
        if (d <= bestDistance) best = Candidate{position, aimPoint(), health}, bestDistance = d;
    };
    for (auto& ai : ships)
        if (ai && enemyShip(*ai) && living(*ai)) {
            const iw::Vec3 p = ai->transform().position();
            consider(p, nullptr, [p] { return p + iw::axis::up; });
        }
    for (auto& h : ashore)
        if (h && !h->IsDead() && h->object().activeInHierarchy()) {
            iw::SceneObject& target = h->object();
            consider(target.transform().position(), h.get(), [&target] { return bodyCentre(target); });
        }
    return best;
}

}  // namespace

void Character::EnemyHealthTrack() {
    if (!enemyHealthSlider) return;
    float most = 0, left = 0;
    for (auto& ai : enemies) {
        if (!ai || !enemyShip(*ai) || !living(*ai)) continue;
        most += ai->myHealth->StartingHealth();
        left += ai->myHealth->CurrentHealth();
    }
    enemyHealthSlider->setMaxValue(most);
    enemyHealthSlider->setValue(left);
}

void Character::refreshShoreTargets() {
    shoreTargets.clear();
    for (Health* h : scene().findAll<Health>())
        if (h->object().compareTag("Enemy") && !h->object().getComponent<AIBattleShip>())
            shoreTargets.emplace_back(h);
    shoreTargetsAge = 0;
}

void Character::AutoAiming() {
    lockPoint.reset();
    iw::Camera* cam = iw::Camera::main(world());
    if (!cam || !currentController) return;
    // The ship's cannons aim along the camera, not at a lock; its aim toggle still shows the
    // bar of the ships it fights.
    const bool shipInControl = playerBattleship && &playerBattleship->object() == currentController.get();
    if (!aiming || shipInControl) {
        const bool shipAiming = shipInControl && playerBattleship->input.aiming;
        if (shipAiming && enemyHealthSlider && enemyHealthSlider->maxValue() > 0)
            enemyHealthSlider->object().setActive(true);
        return;
    }
    if (shoreTargetsAge < 0 || (shoreTargetsAge += time().delta) >= kShoreTargetsRefresh) refreshShoreTargets();
    const iw::Vec4 px = cam->pixelRect();
    const int width = int(px.z), height = int(px.w);
    const iw::Vec3 freeAim = cam->transform().forward() * auto_aim::kFreeAimLength;
    if (!enemies.empty() || !shoreTargets.empty()) {
        const iw::Vec3 from = currentController->transform().position();
        const std::optional<Candidate> best = nearest(enemies, shoreTargets, from);
        if (!best) {
            direction = freeAim;
            placeCrosshair(crossHiar.get(), {float(width / 2), float(height / 1.5f), 0});
            return;
        }
        const iw::Vec3 v = best->position - from;
        const iw::Vec3 viewport = cam->worldToViewportPoint(best->position);
        const float angle = iw::angleBetween(currentController->transform().forward(), v);
        if (auto_aim::locks(viewport, angle, glm::length(v))) {
            // The guns fire at the locked target rather than where the camera happens to look.
            lockPoint = best->aimPoint;
            direction = iw::normalizeSafe(best->aimPoint - from) * auto_aim::kFreeAimLength;
            iw::Vec3 screen = cam->worldToScreenPoint(best->aimPoint);
            screen.z = auto_aim::kCrosshairDepth;
            placeCrosshair(crossHiar.get(), screen);
            if (best->ashore && enemyHealthSlider) {
                enemyHealthSlider->setMaxValue(best->ashore->StartingHealth());
                enemyHealthSlider->setValue(best->ashore->CurrentHealth());
            }
        } else {
            direction = freeAim;
            placeCrosshair(crossHiar.get(), {float(width / 2), float(height / 2), 0});
        }
    }
    if (enemyHealthSlider) enemyHealthSlider->object().setActive(true);
}
