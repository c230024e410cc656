/*
 * Exercises the shooter's guns from the definition table through to the damage of a shot. Soldier
 * tests build a whole soldier and read the current gun's ammunition, while the shot tests fire a
 * loose gun's hook directly, with no soldier or input involved. Both kinds share the fixture's
 * world, weapon registry and enemy health bar. A world step has to follow the making of a soldier
 * before its guns are read, because they are built during that step.
 */
#include "game/shooter/weapon.h"

#include "game/session/health.h"
#include "tests/support/shooter_world.h"

namespace iw {
namespace {

class WeaponTest : public test::ShooterWorld {
protected:
    // A soldier on the ground at the origin, aiming with fire held, driven by hand in steps
    // of `dt`; returns the shots fired in each step.
    std::vector<int> fireFor(MTP::StatesManager& s, int steps, float dt) {
        std::vector<int> shots;
        for (int i = 0; i < steps; ++i) {
            const int before = gun(s).curAmmo;
            // Both flags are set again before each Tick, so a Tick that cleared them could not cut
            // the burst short. The soldier is ticked directly rather than through a world step,
            // which leaves dt independent of the frame length.
            s.states.isAiming = s.states.isShooting = true;
            s.Tick(dt);
            shots.push_back(before - gun(s).curAmmo);
        }
        return shots;
    }
    // An enemy whose hit points sit on its root and whose collider is on a child.
    Health& makeEnemy(Vec3 at, float hitPoints = 50) {
        SceneObject& root = make("Enemy");
        // The root stays inactive until the hit points and the hull are in place, so the health
        // component does not become active with its default value. The hull is 1 deep, so an enemy
        // at z = 20 presents its face at z = 19.5.
        root.setActive(false);
        root.transform().setPosition(at);
        auto& hp = root.addComponent<Health>();
        hp.startingHealth = hitPoints;
        make<BoxCollider>("Hull", &root).size = {4, 4, 1};
        root.setActive(true);
        return hp;
    }
    // A gun lying at the origin, its muzzle looking along +z.
    MTP::WeaponHook& looseGun() {
        SceneObject& holder = make("Loose");
        SceneObject& g = makeGun("Gun", holder);
        g.setActive(true);
        auto& hook = *g.getComponent<MTP::WeaponHook>();
        // Position and rotation are set in world space, which cancels whatever offset the holder
        // and the gun prefab give the muzzle.
        hook.laserPoint->setPosition(Vec3(0));
        hook.laserPoint->setRotation(identity());
        return hook;
    }
};

TEST_F(WeaponTest, TheTableFindsTheFirstDefinitionOfAnIdAndNothingForAnUnknownOne) {
    MTP::ResourcesManager t;
    t.runTime.asset = std::make_shared<MTP::RunTimeReferences>();
    for (auto w : {weapon("Rifle", "A"), weapon("Rifle", "B"), weapon("Pistol", "C")}) {
        t.all_Weapons.emplace_back();
        t.all_Weapons.back().asset = w;
    }
    t.Init();
    ASSERT_TRUE(t.GetWeapon("Rifle"));
    // Two definitions share the id Rifle, and A was added before B, so a later duplicate must not
    // replace the earlier one.
    EXPECT_EQ(t.GetWeapon("Rifle")->gunPrefab, "A");
    EXPECT_EQ(t.GetWeapon("Pistol")->gunPrefab, "C");
    EXPECT_FALSE(t.GetWeapon("Bazooka"));
    auto rw = t.runTime->WeaponToRunTimeWeapons(t.GetWeapon("Pistol"));
    EXPECT_EQ(rw->curAmmo, 30);
    EXPECT_EQ(rw->curCarrying, 60);
    // Converting a definition also enters the new runtime gun in the shared list, so one
    // conversion leaves one entry.
    EXPECT_EQ(t.runTime->runtime_weapons.size(), 1u);
}

TEST_F(WeaponTest, BuildingPutsBothGunsInTheRightHandWithOnlyTheMainOneShown) {
    makeGround(0);
    MTP::StatesManager& s = makeSoldier();
    step();
    auto& wm = s.weaponManager;
    ASSERT_TRUE(wm.mainWeapon && wm.secondaryWeapon);
    EXPECT_EQ(wm.curWeapon, wm.mainWeapon);
    EXPECT_TRUE(wm.mainWeapon->modelInstance->activeSelf());
    EXPECT_FALSE(wm.secondaryWeapon->modelInstance->activeSelf());
    Transform* hand = s.anim->boneTransform(HumanBone::RightHand);
    for (auto& rw : {wm.mainWeapon, wm.secondaryWeapon}) {
        Transform* holder = rw->modelInstance->transform().parent();
        ASSERT_TRUE(holder);
        EXPECT_EQ(holder->parent(), hand);
        // The gun sits at zero inside its holder, so any offset from the hand has to come from the
        // holder, which is the hand's direct child.
        EXPECT_EQ(rw->modelInstance->transform().localPosition(), Vec3(0));
        EXPECT_TRUE(rw->wHook);
    }
    EXPECT_EQ(wm.secondaryWeapon->weaponActual->id, "Carbine");
    EXPECT_EQ(weapons->runTime->runtime_weapons.size(), 2u);
}

TEST_F(WeaponTest, AGunFiresAtItsRateNeverTwiceInAStepAndNeverRunsDry) {
    makeGround(0);
    MTP::StatesManager& s = makeSoldier();
    step(10);
    // The timer ran while the soldier stood, so the first shot leaves at once; then every
    // fourth step of 0.03 s (0.12 s > 0.1 s, 0.09 s is not).
    std::vector<int> shots = fireFor(s, 9, 0.03f);
    EXPECT_EQ(shots, (std::vector<int>{1, 0, 0, 0, 1, 0, 0, 0, 1}));
    // The 9 steps above fired 3 shots, the last of them on the final step. These 112 steps fire on
    // every fourth, 28 more, which gives 31 in all and 30 - 31 = -1.
    fireFor(s, 28 * 4, 0.03f);
    EXPECT_EQ(gun(s).curAmmo, -1);  // 31 shots from a 30-round magazine
    EXPECT_EQ(fireFor(s, 4, 0.03f), (std::vector<int>{0, 0, 0, 1}));
}

TEST_F(WeaponTest, NoShotAndNoLaserWithoutAimingAndTheLaserRestsAfterAShot) {
    makeGround(0);
    MTP::StatesManager& s = makeSoldier();
    step();
    handler->SwitchSecondaryWeapon();  // fireRate 0.5: dark for 0.4 s after each shot
    LineRenderer& laser = *gun(s).wHook->laserLine;
    handler->InputFIRE1(true);
    // At 60 steps a second this is about 0.67 s, longer than the 0.5 s fire interval, so the
    // missing aim is what holds the shot back and not the timer.
    step(40);
    EXPECT_EQ(gun(s).curAmmo, 30);
    EXPECT_FALSE(laser.enabled());
    handler->MyInputAim();
    step();
    EXPECT_EQ(gun(s).curAmmo, 29);
    handler->InputFIRE1(false);
    // 24 frames are 0.4 s, the whole dark time. The three extra steps below leave room for
    // rounding before the laser must be back.
    for (int frame = 1; frame <= 24; ++frame) {
        step();
        EXPECT_FALSE(laser.enabled()) << frame;
    }
    step(3);
    EXPECT_TRUE(laser.enabled());
    // From the muzzle (as it was before this frame's pose), 30 units long.
    EXPECT_LT(glm::distance(laser.getPosition(0), gun(s).wHook->laserPoint->position()), 0.3f);
    EXPECT_NEAR(glm::distance(laser.getPosition(0), laser.getPosition(1)), 30, 1e-3f);
}

TEST_F(WeaponTest, AShotHurtsTheNearestHitPointsUpTheHierarchyWithinRange) {
    MTP::WeaponHook& hook = looseGun();
    Health& near = makeEnemy({0, 0, 20});
    Health& far = makeEnemy({8, 0, 120});
    step();
    hook.Shoot();
    EXPECT_FLOAT_EQ(near.CurrentHealth(), 40);
    EXPECT_TRUE(enemyBar->object().activeSelf());
    EXPECT_FLOAT_EQ(enemyBar->maxValue(), 50);
    EXPECT_FLOAT_EQ(enemyBar->value(), 40);

    // The far hull spans x from 6 to 10 and the near one from -2 to 2, so from x = 8 the ray
    // passes the near enemy. It would meet the far one at z = 119.5, and its unchanged 50 points
    // show that this is out of range.
    hook.laserPoint->setPosition({8, 0, 0});
    physics->syncTransforms();
    hook.Shoot();
    EXPECT_FLOAT_EQ(far.CurrentHealth(), 50);
}

TEST_F(WeaponTest, TheBulletIsOnlySeenFlyingAlongTheMuzzleAndIsGoneIn1Point3Seconds) {
    MTP::WeaponHook& hook = looseGun();
    SceneObject& bullet = make("Bullet");
    bullet.setActive(false);
    bullet.addComponent<RigidBody>().useGravity = false;
    hook.BulletPref = &bullet;
    Health& target = makeEnemy({0, 0, 20});
    step();
    hook.Shoot();
    std::vector<RigidBody*> flying;
    // The clone is looked up by name because the inactive template carries a rigid body too. No
    // step has run since the shot, so the velocity is the one the shot itself gave.
    for (auto* b : world.scene().findAll<RigidBody>())
        if (b->object().name == "Bullet(Clone)") flying.push_back(b);
    ASSERT_EQ(flying.size(), 1u);
    EXPECT_NEAR(glm::distance(flying[0]->velocity(), Vec3(0, 0, 151)), 0, 1e-3f);
    EXPECT_FLOAT_EQ(target.CurrentHealth(), 40);  // the ray did the damage, at once
    step(80);
    EXPECT_TRUE(world.scene().findPath("Bullet(Clone)") == nullptr);
}

TEST_F(WeaponTest, ASecondSoldiersStartLeavesTheFirstOnesGunsWhole) {
    makeGround(0);
    MTP::StatesManager& first = makeSoldier({-3, 0, 0});
    step();
    auto rifle = first.weaponManager.curWeapon;
    SoldierOptions o;
    MTP::StatesManager& second = makeSoldier({3, 0, 0}, o);
    step();
    ASSERT_NE(&first, &second);
    // The second soldier's start empties the shared list before adding its own two guns, otherwise
    // there would be four. The first soldier's guns must therefore live on through its own
    // references.
    EXPECT_EQ(weapons->runTime->runtime_weapons.size(), 2u);  // only the second soldier's
    ASSERT_EQ(first.weaponManager.curWeapon, rifle);
    EXPECT_TRUE(rifle->modelInstance);
    EXPECT_EQ(rifle->weaponActual->id, "Rifle");
    EXPECT_EQ(fireFor(first, 1, 0.2f), std::vector<int>{1});
}

TEST_F(WeaponTest, ASceneChangeLeavesTheTableWholeAndTheOldGunsEmpty) {
    makeGround(0);
    MTP::StatesManager& s = makeSoldier();
    step();
    auto rifle = s.weaponManager.curWeapon;
    freshScene();
    makeRegistry();
    step();
    // The runtime gun outlives the scene because the test still holds it, but its references to
    // scene objects read as empty. The definition belongs to the table, and the next soldier's gun
    // points at the same one.
    EXPECT_FALSE(rifle->modelInstance);
    EXPECT_FALSE(rifle->wHook);
    ASSERT_TRUE(rifle->weaponActual);
    EXPECT_EQ(rifle->weaponActual->id, "Rifle");
    makeGround(0);
    MTP::StatesManager& next = makeSoldier();
    step();
    ASSERT_TRUE(next.weaponManager.curWeapon);
    EXPECT_TRUE(next.weaponManager.curWeapon->modelInstance);
    EXPECT_EQ(next.weaponManager.curWeapon->weaponActual, rifle->weaponActual);
}

}  // namespace
}  // namespace iw
