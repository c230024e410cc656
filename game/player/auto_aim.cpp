#include "game/player/auto_aim.h"

#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/ui/slider.h"
#include "engine/ui/ui_rect.h"
#include "game/naval/ai_battle_ship.h"
#include "game/naval/battle_ship.h"
#include "game/player/character.h"
#include "game/session/health.h"

#include <limits>

namespace auto_aim {

bool locks(iw::Vec3 viewport, float angleDegrees, float distance) {
    return viewport.z > 0 && viewport.y <= kMaxY && viewport.x <= kMaxX && viewport.x >= kMinX &&
           viewport.y >= kMinY && angleDegrees <= kAngleLimit && distance <= kRangeLimit;
}

}  // namespace auto_aim

namespace {

bool living(const AIBattleShip& ai) { return ai.myHealth && !ai.myHealth->IsDead(); }

void placeCrosshair(iw::Transform* crosshair, iw::Vec3 screen) {
    if (!crosshair) return;
    if (auto* rect = crosshair->object().getComponent<iw::UIRect>()) rect->setScreenPosition({screen.x, screen.y});
}

}  // namespace

void Character::EnemyHealthTrack() {
    if (!enemyHealthSlider) return;
    float most = 0, left = 0;
    for (auto& ai : enemies) {
        if (!ai || !ai->battleShip || ai->battleShip->Type != BattleShip::ShipType::Enemy || !living(*ai))
            continue;
        most += ai->myHealth->StartingHealth();
        left += ai->myHealth->CurrentHealth();
    }
    enemyHealthSlider->setMaxValue(most);
    enemyHealthSlider->setValue(left);
}

void Character::AutoAiming() {
    iw::Camera* cam = iw::Camera::main(world());
    if (!cam || !currentController) return;
    if (!aiming) {
        // The ship's cannons aim along the camera, not at a lock; its aim toggle still shows
        // the bar of the ships it fights.
        const bool shipAiming = playerBattleship && playerBattleship->input.aiming &&
                                &playerBattleship->object() == currentController.get();
        if (shipAiming && enemyHealthSlider && enemyHealthSlider->maxValue() > 0)
            enemyHealthSlider->object().setActive(true);
        return;
    }
    const iw::Vec4 px = cam->pixelRect();
    const int width = int(px.z), height = int(px.w);
    const iw::Vec3 freeAim = cam->transform().forward() * auto_aim::kFreeAimLength;
    if (!enemies.empty()) {
        const iw::Vec3 from = currentController->transform().position();
        AIBattleShip* best = nullptr;
        float bestDistance = std::numeric_limits<float>::infinity();
        for (auto& ai : enemies) {
            if (!ai || !living(*ai)) continue;
            const float d = glm::length(ai->transform().position() - from);
            if (d <= bestDistance) best = ai.get(), bestDistance = d;
        }
        if (!best) {
            direction = freeAim;
            placeCrosshair(crossHiar.get(), {float(width / 2), float(height / 1.5f), 0});
            return;
        }
        const iw::Vec3 p = best->transform().position();
        const iw::Vec3 v = p - from;
        const iw::Vec3 viewport = cam->worldToViewportPoint(p);
        const float angle = iw::angleBetween(currentController->transform().forward(), v);
        if (auto_aim::locks(viewport, angle, glm::length(v))) {
            // The guns fire at the locked ship rather than where the camera happens to look.
            direction = iw::normalizeSafe(v) * auto_aim::kFreeAimLength;
            iw::Vec3 screen = cam->worldToScreenPoint(p + iw::axis::up);
            screen.z = auto_aim::kCrosshairDepth;
            placeCrosshair(crossHiar.get(), screen);
        } else {
            direction = freeAim;
            placeCrosshair(crossHiar.get(), {float(width / 2), float(height / 2), 0});
        }
    }
    if (enemyHealthSlider) enemyHealthSlider->object().setActive(true);
}
