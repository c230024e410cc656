// The soldier as the game ships it (prefabs/players/soldier_1.json, its data assets and
// figure) on a small range: it walks, aims through the camera, shoots a target down, and its
// death lies it down as a ragdoll and loses the level through the health bar.
#include "app/wiring.h"
#include "engine/audio/audio.h"
#include "engine/audio/audio_types.h"
#include "engine/nav/nav_mesh.h"
#include "engine/scene/project.h"
#include "engine/scene/scene_file.h"
#include "game/enemies/patrol.h"
#include "game/session/game_manager.h"
#include "tests/support/assets_dir.h"
#include "tests/support/shooter_world.h"

#include <fstream>
#include <sstream>

namespace iw {
namespace {

// Loads a scene file with the real project data on top of the shooter test world. If loading
// fails, s and h stay null, so each test asserts them before anything else.
class SoldierPrefabTest : public test::ShooterWorld {
protected:
    // Each test gets its own folder for navigation data, so runs do not share results; the
    // destructor removes it.
    SoldierPrefabTest() : navCache(test::freshFolder()) {
        world.addService(std::make_unique<NavMesh>(navCache));
        // Types, project and audio assets are registered before the scene text is loaded, since
        // the scene's components and the assets they name are looked up there.
        registerAllTypes(world.types());
        std::string error;
        world.addService(Project::load(std::filesystem::path(iw::test::assetsDir()) / Project::kFileName, error));
        EXPECT_EQ(error, "");
        registerAudioAssets(*world.service<AssetStore>());
        world.addService(std::make_unique<Audio>());
        std::ifstream file(std::string(IW_TEST_FIXTURES) + "/soldier/soldier_range.json");
        std::stringstream text;
        text << file.rdbuf();
        LoadResult r = loadSceneText(world, text.str(), "scenes/SoldierRange.json");
        // Fatal gtest assertions cannot be used in a constructor, so a failure is only recorded
        // here and the early return keeps an empty scene from being installed.
        EXPECT_EQ(r.error, "");
        if (!r.scene) return;
        world.replaceScene(std::move(r.scene));
        // A few frames for the scene's objects to wake and set themselves up before the pointers
        // are taken.
        step(5);
        SceneObject* body = world.scene().findPath("PlayerSoldier/Soldier");
        EXPECT_TRUE(body);
        s = body ? body->getComponent<MTP::StatesManager>() : nullptr;
        h = body ? body->getComponent<MTP::InputHadler>() : nullptr;
    }
    ~SoldierPrefabTest() override {
        // The error_code overload reports a failed removal instead of throwing, and an exception
        // leaving a destructor would end the program.
        std::error_code ec;
        std::filesystem::remove_all(navCache, ec);
    }
    std::filesystem::path navCache;
    MTP::StatesManager* s = nullptr;
    MTP::InputHadler* h = nullptr;
};

TEST_F(SoldierPrefabTest, WalksAimsShootsATargetDownAndDiesAsARagdoll) {
    ASSERT_TRUE(s && h);
    ASSERT_TRUE(s->weaponManager.curWeapon);
    EXPECT_EQ(s->weaponManager.curWeapon->weaponActual->id, "Rifle");
    EXPECT_EQ(s->anim->controller()->name, "TPSAnimatorContoller");
    auto* cam = world.scene().findPath("CameraRig")->getComponent<CameraManager>();
    EXPECT_EQ(cam->activeStateID, "Human");

    input->setAxis("Vertical", 1);
    step(60);
    // The stick is released and ten frames pass, so the soldier stands still before he aims.
    input->setAxis("Vertical", 0);
    step(10);
    EXPECT_GT(s->transform().position().z, 2.5f);
    EXPECT_TRUE(s->states.onGround);

    Health* dummy = world.scene().findPath("Range/Dummy")->getComponent<Health>();
    // Aiming and the camera are two separate toggles here; without the second call the camera
    // would stay in its normal state.
    h->MyInputAim();
    h->ChangeCameraState();
    EXPECT_EQ(cam->activeStateID, "HumanAiming");
    step(30);
    EXPECT_NEAR(s->inp.aimPosition.z, 8.5f, 0.1f);  // the camera's centre meets the target's face
    // Fire stays held for sixty frames, so the target is brought down by repeated shots.
    h->InputFIRE1(true);
    step(60);
    EXPECT_LE(dummy->CurrentHealth(), 0);
    EXPECT_TRUE(dummy->IsDead());
    h->InputFIRE1(false);

    Health* hp = world.scene().findPath("PlayerSoldier")->getComponent<Health>();
    // Taken while he still stands, as the measure for the fall: the head must drop by more than 1
    // yet not sink through the ground.
    const float headHeight = s->anim->boneTransform(HumanBone::Head)->position().y;
    hp->TakeDamage(500);
    step(120);
    EXPECT_TRUE(s->states.isDead);
    EXPECT_LT(s->anim->boneTransform(HumanBone::Head)->position().y, headHeight - 1);
    EXPECT_GT(s->anim->boneTransform(HumanBone::Head)->position().y, -0.1f);  // on the ground
    EXPECT_EQ(cam->activeStateID, "DeathState");
    EXPECT_TRUE(GameManager::Instance().isLost());
}

TEST_F(SoldierPrefabTest, APatrolShootsTheSoldierAndTheSoldierShootsItDown) {
    ASSERT_TRUE(s && h);
    // In the test above the dummy stands at the camera's centre; destroyed, it cannot take the
    // shots meant for the patrol.
    iw::destroy(*world.scene().findPath("Range/Dummy"));
    // The counter has to be in place before the fight to see the kill.
    auto& kills = world.scene().findPath("GameController")->addComponent<test::KillCounter>();
    SceneObject& patrolObject = *world.scene().findPath("Range/Patrol");
    patrolObject.setActive(true);
    Health* hp = world.scene().findPath("PlayerSoldier")->getComponent<Health>();
    step(240);  // the patrol closes to its range and fires once a second
    // At least 20 points are gone from a full 100, but he must survive, as the second half needs
    // him to shoot back.
    EXPECT_LE(hp->CurrentHealth(), 80);
    EXPECT_FALSE(s->states.isDead);

    h->MyInputAim();
    h->ChangeCameraState();
    step(20);
    h->InputFIRE1(true);
    step(90);
    EXPECT_TRUE(patrolObject.getComponent<Health>()->IsDead());
    EXPECT_FALSE(patrolObject.getComponent<Patrol>()->enabled());
    // Fire is held for all ninety frames, so this also checks that one death counts as one kill.
    EXPECT_EQ(kills.kills, 1);
    // Read after the patrol's death. The 120 frames that follow cover about two of its one-second
    // shots, so a patrol still firing would show.
    const float left = hp->CurrentHealth();
    step(120);
    EXPECT_FLOAT_EQ(hp->CurrentHealth(), left);  // a dead patrol shoots no more
}

}  // namespace
}  // namespace iw
