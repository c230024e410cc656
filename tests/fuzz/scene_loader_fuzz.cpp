// Fuzz target of the scene loader: any text is refused with a message or loaded, never a
// crash, a hang or undefined behaviour, with its on-demand parts left or all built; and a
// whole scene it loads saves, loads again and saves to the same text. Built and run by
// scripts/fuzz, not by the normal build.
#include "engine/core/world.h"
#include "engine/scene/scene_file.h"
#include "engine/scene/scene_manager.h"
#include "tests/engine/scene/sample_types.h"

#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void stop(const char* what, const std::string& detail) {
    std::fprintf(stderr, "scene_loader_fuzz: %s\n%s\n", what, detail.c_str());
    std::abort();
}

// A loaded scene saves, loads again and saves to the same text.
void roundTrip(iw::World& world, const iw::Scene& scene) {
    iw::SaveResult saved = iw::saveScene(scene);
    if (!saved.error.empty()) stop("a loaded scene does not save", saved.error);
    iw::LoadResult again = iw::loadSceneText(world, saved.text, "fuzz.json");
    if (!again.error.empty()) stop("a saved scene does not load", again.error + "\n" + saved.text);
    iw::SaveResult resaved = iw::saveScene(*again.scene);
    if (resaved.text != saved.text)
        stop("a second save differs", saved.text + "\n----\n" + resaved.text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    iw::World world;
    world.log().setEcho(false);
    iw::test::registerSampleTypes(world);
    if (std::string e = iw::addSceneServices(world, IW_FUZZ_ASSETS); !e.empty())
        stop("no fixtures", e);
    world.service<iw::AssetStore>()->registerRecord<iw::test::SpeedTable>();

    std::string text(reinterpret_cast<const char*>(data), size);
    iw::LoadResult first = iw::loadSceneText(world, text, "fuzz.json");
    if (!first.error.empty()) {
        if (first.scene) stop("a refused file left a scene", first.error);
        // The builder's backstop for exceptions it did not expect; fuzzed text can only name
        // it further on in a message.
        if (first.error.rfind("fuzz.json: internal error:", 0) == 0)
            stop("an internal error", first.error);
        return 0;
    }
    if (!first.scene) stop("a load without error gave no scene", text);
    iw::LoadResult built = iw::loadSceneText(world, text, "fuzz.json", iw::buildEveryPart);
    if (!built.error.empty() && built.scene) stop("a refused part left a scene", built.error);
    if (built.error.rfind("fuzz.json: internal error:", 0) == 0)
        stop("an internal error", built.error);
    // A scene with parts left unbuilt is not written; the one with every part built is.
    if (!first.scene->unbuiltParts.empty() && iw::saveScene(*first.scene).error.empty())
        stop("a scene with parts left unbuilt saved", text);
    const iw::Scene* whole =
        first.scene->unbuiltParts.empty() ? first.scene.get() : built.scene.get();
    if (whole) roundTrip(world, *whole);
    // The loaded scene also has to live through attaching, a frame and its destruction.
    world.replaceScene(std::move(first.scene));
    world.frame(1.0f / 60.0f);
    return 0;
}
