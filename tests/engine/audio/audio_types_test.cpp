/*
 * Checks how clips are found through the asset store, and how audio components are found through
 * reflection and scene files. The store tests ask for clips by path: a file path is read from the
 * fixtures folder, while a path under "generated/" names a synthesized sound. The scene tests
 * register the clip loaders and the component types in one world, then load JSON text, so a clip
 * path in a field reaches the same kind of store and its error text comes back in the load result.
 */
#include "engine/audio/audio_types.h"

#include "engine/audio/audio_clip.h"
#include "engine/core/reflection.h"
#include "engine/scene/asset_store.h"
#include "engine/scene/scene_file.h"
#include "tests/engine/audio/audio_world.h"

#include <gtest/gtest.h>

namespace iw {
namespace {

class ClipAssets : public ::testing::Test {
protected:
    ClipAssets() { registerAudioAssets(store); }
    AssetStore store{std::filesystem::path(IW_FIXTURES)};
};

TEST_F(ClipAssets, LoadWavFilesAndGeneratedSoundsByPath) {
    std::string error;
    auto tone = store.get<AudioClip>("audio/tone16.wav", &error);
    ASSERT_TRUE(tone) << error;
    EXPECT_EQ(tone->frames(), 800);
    EXPECT_EQ(store.get<AudioClip>("audio/tone16.wav"), tone);  // loaded once, shared
    auto cannon = store.get<AudioClip>("generated/cannon", &error);
    ASSERT_TRUE(cannon) << error;
    EXPECT_EQ(cannon->name(), "cannon");
}

TEST_F(ClipAssets, RefuseBadFilesAndUnknownSoundsWithThePath) {
    std::string error;
    EXPECT_FALSE(store.get<AudioClip>("audio/truncated.wav", &error));
    // The error begins with the path as it was asked for, without the fixtures folder in front of
    // it.
    EXPECT_EQ(error,
              "audio/truncated.wav: its \"data\" chunk claims 1600 bytes, but only 100 follow");
    EXPECT_FALSE(store.get<AudioClip>("generated/trumpet", &error));
    EXPECT_EQ(
        error,
        "generated/trumpet: no sound is generated under the name \"trumpet\" (there are "
        "engine_hum, cannon, explosion, gunfire, splash, countdown_beep, countdown_tick, completion, "
        "failure, menu_theme, level_theme, ui_click, footstep)");
    EXPECT_FALSE(store.get<AudioClip>("audio/absent.wav", &error));
    EXPECT_EQ(error, "audio/absent.wav: the file does not exist");
}

TEST(AudioTypes, SourcesAndListenersAreRegisteredByTheirNames) {
    TypeRegistry types;
    registerAudioTypes(types);
    const TypeInfo* source = types.find("AudioSource");
    ASSERT_NE(source, nullptr);
    // These names are the keys a scene file uses for the fields, so renaming one here would also
    // break the scene text below.
    for (const char* field : {"clip", "volume", "pitch", "loop", "playOnAwake", "spatialBlend"})
        EXPECT_NE(source->findField(field), nullptr) << field;
    EXPECT_NE(source->findMethod("Play"), nullptr);
    EXPECT_NE(types.find("AudioListener"), nullptr);
}

class AudioScene : public test::AudioWorld {
protected:
    AudioScene() {
        // Both registrations have to come before a scene is loaded, because its text names a
        // component type and a clip path.
        registerAudioAssets(world.addService(std::make_unique<AssetStore>(IW_FIXTURES)));
        registerAudioTypes(world.types());
    }
};

TEST_F(AudioScene, AShipsEngineHumFromTheSceneFilePlaysWhenTheSceneStarts) {
    LoadResult loaded = loadSceneText(world, R"({"objects": [{"name": "Ship", "components": [
        {"type": "AudioSource", "fields": {"clip": "generated/engine_hum", "loop": true,
         "spatialBlend": 1, "rolloff": "Linear"}}]}]})",
                                      "sea.json");
    ASSERT_EQ(loaded.error, "");
    // The scene is moved into the world, so the source is looked up through the world from here
    // on. The text leaves out playOnAwake, yet the source must play, so its default has to be on.
    world.replaceScene(std::move(loaded.scene));
    auto* hum = world.scene().find("Ship")->getComponent<AudioSource>();
    EXPECT_TRUE(hum->isPlaying());
    EXPECT_EQ(hum->clip->name(), "engine_hum");
    EXPECT_EQ(hum->rolloff, Rolloff::Linear);
    // The hum is one second long and 120 steps are two seconds, so it is still playing only
    // because it loops.
    step(120);
    EXPECT_TRUE(hum->isPlaying());
}

TEST_F(AudioScene, AClipThatCannotBeLoadedRefusesTheScene) {
    LoadResult loaded = loadSceneText(world, R"({"objects": [{"name": "Gun", "components": [
        {"type": "AudioSource", "fields": {"clip": "audio/not_a_wav.wav"}}]}]})",
                                      "gun.json");
    // One bad clip path gives no scene at all, not a scene with a silent source.
    EXPECT_EQ(loaded.scene, nullptr);
    EXPECT_NE(loaded.error.find("audio/not_a_wav.wav: it is not a RIFF file"), std::string::npos)
        << loaded.error;
}

}  // namespace
}  // namespace iw
