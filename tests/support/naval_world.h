// The world fixture for the player's forms: physics, input, fog settings and a follow-camera rig
// (rig / Pivot / Holder / Main Camera) with the ship and robot camera states.
#pragma once

#include "engine/anim/animation_system.h"
#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/input/input.h"
#include "engine/scene/asset_store.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/camera.h"
#include "engine/render/render_settings.h"
#include "game/player/camera_manager.h"
#include "tests/support/button_tapper.h"
#include "tests/support/game_world.h"
#include "tests/support/test_world.h"

#include <fstream>

namespace iw::test {

class NavalWorld : public TestWorld {
protected:
    NavalWorld() {
        physics = &world.addService(std::make_unique<PhysicsWorld>());
        input = &world.addService(std::make_unique<Input>());
        tapper = static_cast<ButtonTapper*>(&input->addSource(std::make_unique<ButtonTapper>()));
        fog = &world.addService(std::make_unique<RenderSettings>());
    }

    // The rig is built inactive so tests can set fields before its creation hook.
    CameraManager& makeRig(float cameraZ = -6, bool withMainCamera = true) {
        SceneObject& rig = make("CameraRig");
        rig.setActive(false);
        SceneObject& pivot = make("Pivot", &rig);
        SceneObject& holder = make("Holder", &pivot);
        holder.transform().setLocalPosition({0, 0, cameraZ});
        SceneObject& cam = make("Main Camera", &holder);
        if (withMainCamera) cam.tag = "MainCamera";
        camera = &cam.addComponent<Camera>();
        auto& cm = rig.addComponent<CameraManager>();
        for (const char* id : {"Human", "Submarine", "Normal", "Ship", "ShipAiming",
                               "CharacterAiming", "CharacterNormal"}) {
            CameraState s;
            s.id = id;
            s.minAngle = -5;
            s.maxAngle = 60;
            s.cameraZ = cameraZ;
            s.cameraFov = 60;
            cm.cameraStates.push_back(s);
        }
        cm.turnSmooth = 0;
        rig.setActive(true);
        return cm;
    }

    // A static box, its top face at `top`.
    BoxCollider& makeGround(float top, Vec3 at = Vec3(0), Vec3 size = {200, 1, 200}) {
        auto& box = make<BoxCollider>("Ground");
        box.size = size;
        box.transform().setPosition({at.x, top - size.y / 2, at.z});
        return box;
    }

    // Animation with controllers read from a fresh folder of files the test writes.
    void addAnimation(const std::vector<std::pair<std::string, std::string>>& files) {
        animFolder = freshFolder();
        world.addService(std::make_unique<AnimationSystem>());
        auto& store = world.addService(std::make_unique<AssetStore>(animFolder));
        registerAnimAssets(store);
        for (const auto& [path, text] : files) {
            std::filesystem::create_directories((animFolder / path).parent_path());
            std::ofstream(animFolder / path) << text;
        }
    }
    ~NavalWorld() override {
        std::error_code ec;
        if (!animFolder.empty()) std::filesystem::remove_all(animFolder, ec);
    }

    void physicsSteps(int n) { step(n); }
    // Taps a virtual button in the next frame.
    void tap(const std::string& button) {
        tapper->queued.push_back(button);
        step();
    }

    PhysicsWorld* physics = nullptr;
    Input* input = nullptr;
    ButtonTapper* tapper = nullptr;
    RenderSettings* fog = nullptr;
    Camera* camera = nullptr;
    std::filesystem::path animFolder;
};

}  // namespace iw::test
