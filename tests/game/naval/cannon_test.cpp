/*
 * Checks how a cannon works out the arc of a shell, how a burst is timed and what a shell does on
 * impact. The launch speed follows from the gun's own gravity and the height the shell must climb
 * above its start, and the arc tests fly a ball by hand to compare it with the simulation. Fire()
 * ties this together: it sets the world's gravity, works out the arc and sends one shell after
 * another as time passes.
 */
#include "game/naval/cannon.h"

#include "engine/audio/audio.h"
#include "engine/audio/audio_source.h"

#include "game/naval/bullet_time.h"
#include "game/session/health.h"
#include "game/session/shared_players.h"
#include "engine/render/particle_system.h"
#include "tests/support/naval_world.h"

namespace iw {
namespace {

class CannonTest : public test::NavalWorld {
protected:
    Cannon& makeCannon(Vec3 at) {
        SceneObject& gun = make("Gun");
        gun.transform().setPosition(at);
        return gun.addComponent<Cannon>();
    }
};

// The shell starts at height 5 and climbs 10, so its upward speed is the square root of 2 x 9.8 x
// 10, which is 14. It rises for 1.43 s and falls 15 units in 1.75 s, and covering 40 units in
// those 3.18 s takes a sideways speed of about 12.6.
TEST_F(CannonTest, TheWorkedExampleGivesTheStatedSpeeds) {
    Cannon& c = makeCannon(Vec3(0));
    auto v = c.launchVelocity({40, 0, 0}, {0, 5, 0});
    ASSERT_TRUE(v.has_value());
    EXPECT_NEAR(v->y, 14, 1e-3f);
    EXPECT_NEAR(v->x, 40 / (std::sqrt(20 / 9.8f) + std::sqrt(30 / 9.8f)), 1e-3f);
}

TEST_F(CannonTest, ShellsLandOnTheirTargetForSeveralRangesAndHeights) {
    // The ball is launched without Fire(), so the world must be given the gravity the arc is
    // calculated with.
    physics->setGravity({0, -9.8f, 0});
    struct Case { float startHeight; Vec3 target; };
    const Case cases[] = {{2, {20, 0, 0}}, {5, {40, 0, 10}}, {8, {-60, 0, 90}}, {3, {0, 0, 150}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target.z);
        Cannon& cannon = makeCannon(Vec3(0));
        auto& ball = make<RigidBody>("Ball");
        ball.transform().setPosition({0, c.startHeight, 0});
        step();
        ball.setVelocity(cannon.CalculateLaunchVelocity(c.target, ball));
        float peak = c.startHeight;
        // The time limit ends the loop if a ball never comes down. World time is not reset, so all
        // four flights share the 60 seconds.
        while (ball.position().y > 0 && world.time().time < 60) {
            step();
            peak = std::max(peak, ball.position().y);
        }
        Vec3 landed = ball.position();
        // The loop ends a little below 0, by up to one step of falling, so only the horizontal
        // miss is measured.
        landed.y = 0;
        EXPECT_LT(glm::distance(landed, c.target), 1.0f);
        EXPECT_NEAR(peak, c.startHeight + cannon.cannonBallHeight, 0.3f);
        world.destroy(ball.object());
        world.destroy(cannon.object());
    }
}

// Each case breaks one part of the formula: a target 30 up lies above the climb of 10 and gives a
// negative fall, upward gravity puts a negative number under the root, and zero gravity divides by
// zero.
TEST_F(CannonTest, ArcsWithoutARealSolutionAreRefused) {
    Cannon& c = makeCannon(Vec3(0));
    EXPECT_FALSE(c.launchVelocity({10, 30, 0}, {0, 0, 0}).has_value());  // above the apex
    c.gravity = 9.8f;
    EXPECT_FALSE(c.launchVelocity({10, 0, 0}, {0, 5, 0}).has_value());  // gravity upward
    c.gravity = 0;
    EXPECT_FALSE(c.launchVelocity({10, 0, 0}, {0, 5, 0}).has_value());
    // Gravity is put back first, so the last refusal is due to the height alone: with no climb and
    // no drop, the flight time to divide by is zero.
    c.gravity = -9.8f;
    c.cannonBallHeight = 0;
    EXPECT_FALSE(c.launchVelocity({0, 0, 0}, {0, 0, 0}).has_value());  // no flight time
}

// The first shell leaves within Fire() itself and the others follow at 0.3 s and 0.6 s. The counts
// are read after 17, 20 and 38 steps, which are 0.28, 0.33 and 0.63 s.
TEST_F(CannonTest, FireOverwritesWorldGravityAndBurstsEveryThreeTenths) {
    Cannon& c = makeCannon({0, 3, 0});
    c.gravity = -12;
    SceneObject& shell = make("Shell");
    shell.setActive(false);
    c.cannonProjectile = &shell.addComponent<RigidBody>();
    c.burstCount = 3;
    step();
    c.Fire({30, 0, 0});
    EXPECT_EQ(physics->gravity(), Vec3(0, -12, 0));
    EXPECT_EQ(c.shotsFired(), 1);
    step(17);  // 0.28 s
    EXPECT_EQ(c.shotsFired(), 1);
    step(3);
    EXPECT_EQ(c.shotsFired(), 2);
    step(18);
    EXPECT_EQ(c.shotsFired(), 3);
    EXPECT_EQ(c.targetPosition.y, 0);
}

TEST_F(CannonTest, AnImpossibleShotIsSkippedButTheBurstKeepsItsSound) {
    world.addService(std::make_unique<Audio>());
    auto& sounds = make<SoundManager>("Sounds");
    auto& launch = make<AudioSource>("Launch");
    launch.playOnAwake = false;
    launch.clip.asset = std::make_shared<AudioClip>("t", 1, 8000, std::vector<float>(8000, 0.1f));
    sounds.missileLaunch = &launch;
    Cannon& c = makeCannon({0, 0, 0});
    SceneObject& shell = make("Shell");
    shell.setActive(false);
    c.cannonProjectile = &shell.addComponent<RigidBody>();
    // With no climb and a target level with the gun there is no flight time, so no launch speed
    // exists. The launch sound must not depend on that.
    c.cannonBallHeight = 0;
    c.burstCount = 1;
    step();
    c.Fire({0, 0, 1});
    EXPECT_EQ(c.shotsFired(), 0);
    EXPECT_TRUE(launch.isPlaying());
}

TEST_F(CannonTest, AShellSplashesInTheWaterAndHurtsBodiesNearbyOnce) {
    auto& effects = make<EffectsManager>("Effects");
    effects.oceanSplash = &make<ParticleSystem>("Splash");
    effects.explosionEffect = &make<ParticleSystem>("Boom");
    // Both effects are stopped first, so that one found playing later was started by the shell.
    for (auto* e : {effects.oceanSplash.get(), effects.explosionEffect.get()}) e->stop();
    auto& water = makeGround(0);
    water.object().layer = 4;
    SceneObject& raft = make("Raft");
    raft.layer = 8;
    // The raft is 5 units from where the shell comes down, so it is hurt by being near and not by
    // a direct hit.
    raft.transform().setPosition({5, 0.5f, 0});
    raft.addComponent<BoxCollider>();
    auto& hp = raft.addComponent<Health>();
    // One blast takes 5 and leaves 7. A second one, from the raft or from another contact with the
    // water, would leave 2.
    hp.startingHealth = 12;
    SceneObject& shell = make("Shell");
    shell.transform().setPosition({0, 3, 0});
    shell.addComponent<RigidBody>();
    shell.addComponent<SphereCollider>().isTrigger = true;
    shell.addComponent<BulletTime>();
    // A fall from 3 units takes about 0.78 s, so one second covers the impact and the removal of
    // the shell.
    step(60);
    EXPECT_FLOAT_EQ(hp.currentHealth, 7);
    EXPECT_TRUE(effects.oceanSplash->isPlaying());
    EXPECT_FALSE(effects.explosionEffect->isPlaying());
    EXPECT_TRUE(world.log().contains("Collided - 4 Ground 256"));
    EXPECT_EQ(world.scene().find("Shell"), nullptr);
}

}  // namespace
}  // namespace iw
