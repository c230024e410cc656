/*
 * Checks that the scene-wide sound and effects managers can replay, move and, when needed, replace
 * the players that other objects share. Each test stores a Ref to a player in a manager's field,
 * steps the world so the components wake, and then plays through the manager.
 */
#include "engine/render/particle_system.h"
#include "game/session/shared_players.h"
#include "tests/game/session/gameplay_fixture.h"

namespace iw {
namespace {

using SharedPlayers = test::Gameplay;

TEST_F(SharedPlayers, PlayingASoundAgainRestartsItFromTheStart) {
    auto& sounds = make<SoundManager>("sounds");
    auto& blast = make<AudioSource>("blast");
    // Without this the source would start on its own, and the time read below would not come from
    // PlayEffect alone.
    blast.playOnAwake = false;
    blast.clip.asset = tone("blast");
    sounds.blast = Ref<AudioSource>(blast);
    step();
    EXPECT_EQ(SoundManager::Instance(), &sounds);
    SoundManager::Instance()->PlayEffect(sounds.blast.get());
    // Sixty frames bring the clip past 0.9 s, so a reading under 0.1 after the second call can
    // only mean a restart.
    step(60);
    EXPECT_GT(blast.playbackTime(), 0.9);
    SoundManager::Instance()->PlayEffect(sounds.blast.get());
    EXPECT_LT(blast.playbackTime(), 0.1);
    EXPECT_TRUE(blast.isPlaying());
    SoundManager::Instance()->StopEffect(sounds.blast.get());
    EXPECT_FALSE(blast.isPlaying());
}

TEST_F(SharedPlayers, AnEffectMovesToWhereItPlays) {
    auto& effects = make<EffectsManager>("effects");
    auto& explosion = make<ParticleSystem>("explosion");
    explosion.playOnAwake = false;
    effects.explosionEffect = Ref<ParticleSystem>(explosion);
    step();
    EffectsManager::Instance()->PlayEffect(effects.explosionEffect, {5, 0, 2});
    EXPECT_EQ(effects.explosionEffect.get(), &explosion);
    EXPECT_EQ(explosion.transform().position(), Vec3(5, 0, 2));
    EXPECT_TRUE(explosion.isPlaying());
}

TEST_F(SharedPlayers, AnEffectWhoseObjectWasDeactivatedPlaysAndStaysAClone) {
    auto& effects = make<EffectsManager>("effects");
    SceneObject& ship = make("ship");
    auto& explosion = make<ParticleSystem>("explosion", &ship);
    explosion.playOnAwake = false;
    effects.explosionEffect = Ref<ParticleSystem>(explosion);
    step();
    // The explosion's own object is untouched, but its parent is off, so it is inactive in the
    // hierarchy and could not play.
    ship.setActive(false);
    // The field itself is the argument, and the clone is written back into it; later calls
    // therefore find the clone.
    effects.PlayEffect(effects.explosionEffect, {1, 2, 3});
    ParticleSystem* clone = effects.explosionEffect.get();
    ASSERT_NE(clone, &explosion);
    EXPECT_EQ(clone->object().parent(), nullptr);
    EXPECT_TRUE(clone->object().activeInHierarchy());
    EXPECT_TRUE(clone->isPlaying());
    EXPECT_EQ(clone->transform().position(), Vec3(1, 2, 3));
    effects.PlayEffect(effects.explosionEffect, {0, 0, 0});
    EXPECT_EQ(effects.explosionEffect.get(), clone);
    // The inactive original and one clone make two. A third would mean that the second call had
    // cloned again.
    EXPECT_EQ(world.scene().findAll<ParticleSystem>(true).size(), 2u);
}

}  // namespace
}  // namespace iw
