/*
 * Drives one scene load as a small state machine, so that a caller can spread it over several
 * calls. read() parses the file and fills the work stack, build() makes objects from it a slice at
 * a time, and resolve() places the references once the objects have been made. step() runs one of
 * these per call and turns a thrown Failure into stored text; the load then counts as done, but
 * without a scene. loadScene and loadSceneText run the same steps in one go.
 */
#include "engine/scene/scene_builder_impl.h"

namespace iw {

using namespace scenefile;

void SceneBuilder::Impl::read() {
    std::string problem;
    if (fromFile) {
        AssetPath where = assets.resolve(file);
        if (!where.error.empty()) fail(file + ": " + where.error);
        // From here on messages and the document's key use the resolved relative path, not the
        // path the caller gave.
        file = where.relative;
        if (!readTextFile(where.file, text, problem)) fail(file + ": " + problem);
    }
    json::Document& doc = documents[file];
    if (!json::parse(text, doc, problem)) fail(file + ": " + problem);
    text.clear();
    const Value list = objectList(doc.root(), file);
    std::vector<Value> objects = json::elementsOf(list);
    // The scene is named by the file's stem: "levels/dock.json" gives "dock".
    scene = world.makeScene(std::filesystem::path(file).stem().string());
    scopes.push_back({true, nullptr, ""});
    Frame top{&documents.find(file)->first, &scopes.back(), nullptr, "", false};
    // Pushed last to first, because build() pops from the back: three entries go in as 2, 1, 0 and
    // are built as 0, 1, 2.
    for (size_t i = objects.size(); i-- > 0;) work.push_back({objects[i], nullptr, {top}, {}, 1, i});
    total = countEntries(list);
    stage = Stage::Build;
}

Value SceneBuilder::Impl::objectList(Value doc, const std::string& name) {
    std::string unknown;
    if (!doc.is_object())
        fail(name + ": expected an object with \"objects\", got " + json::kindOf(doc));
    if (!hasOnly(doc, {"objects"}, unknown)) fail(name + ": unknown key \"" + unknown + "\"");
    Value objects;
    if (!json::find(doc, "objects", objects) || !objects.is_array())
        fail(name + ": expected an array \"objects\"");
    return objects;
}

// Counts the scene file's entries for progress(), an instance as one however much its prefab
// holds. A list of its own replaces recursion, as the nesting limit is checked only later, in
// makeObject.
size_t SceneBuilder::Impl::countEntries(Value objects) {
    size_t n = 0;
    std::vector<Value> todo{objects};
    while (!todo.empty()) {
        Value list = todo.back();
        todo.pop_back();
        for (Value o : json::itemsOf(list)) {
            ++n;
            Value kids;
            if (json::find(o, "children", kids) && kids.is_array()) todo.push_back(kids);
        }
    }
    return n;
}

void SceneBuilder::Impl::build(size_t maxObjects) {
    for (size_t n = 0; n < std::max<size_t>(maxObjects, 1) && !work.empty(); ++n) {
        // Moved off the stack first, since buildItem pushes children onto the same vector, which
        // may reallocate.
        Item item = std::move(work.back());
        work.pop_back();
        buildItem(item, work);
        ++built;
    }
    if (work.empty()) {
        checkOverridesUsed();
        stage = Stage::Resolve;
    }
}

void SceneBuilder::Impl::resolve() {
    for (const auto& p : pending) resolveOne(p);
    pending.clear();
    chooseParts();
    // A part that fails to build leaves its message here instead of throwing through the chooser;
    // step() then ends the load.
    if (!failure.empty()) return;
    keepUnbuilt();
    checkBindings();
    stage = Stage::Done;
}

void SceneBuilder::Impl::chooseParts() {
    if (parts.empty() || !choose) return;
    choosing = true;
    choose(*scene, *this);
    choosing = false;
}

void SceneBuilder::Impl::keepUnbuilt() {
    for (const Part& p : parts)
        if (!p.built) scene->unbuiltParts.emplace_back(*p.root.object);
}

SceneBuilder::SceneBuilder(World& world, std::string path, PartChooser choose)
    : impl(std::make_unique<Impl>(world, std::move(path), std::move(choose))) {}

SceneBuilder::SceneBuilder(std::unique_ptr<Impl> i) : impl(std::move(i)) {}

std::unique_ptr<SceneBuilder> SceneBuilder::fromText(World& world, std::string text,
                                                     std::string fileName, PartChooser choose) {
    auto impl = std::make_unique<Impl>(world, std::move(fileName), std::move(choose));
    impl->text = std::move(text);
    impl->fromFile = false;
    return std::unique_ptr<SceneBuilder>(new SceneBuilder(std::move(impl)));
}

SceneBuilder::~SceneBuilder() = default;

bool SceneBuilder::step(size_t maxObjects) {
    Impl& b = *impl;
    if (done()) return true;
    try {
        switch (b.stage) {
        case Impl::Stage::Read: b.read(); break;
        case Impl::Stage::Build: b.build(maxObjects); break;
        case Impl::Stage::Resolve: b.resolve(); break;
        case Impl::Stage::Done: break;
        }
    } catch (const Failure& f) {
        b.failure = f.message;
    } catch (const std::exception& e) {
        b.failure = b.file + ": internal error: " + e.what();
    }
    if (!b.failure.empty()) {
        // Nothing half-built stays: the detached scene goes before anyone sees it.
        b.scene.reset();
        // These hold raw pointers to objects and references made for the dropped scene, so they go
        // with it.
        b.work.clear();
        b.pending.clear();
        b.parts.clear();
        b.stage = Impl::Stage::Done;
    }
    return done();
}

void SceneBuilder::finish() {
    while (!step(SIZE_MAX)) {
    }
}

bool SceneBuilder::done() const { return impl->stage == Impl::Stage::Done; }

const std::string& SceneBuilder::error() const { return impl->failure; }

float SceneBuilder::progress() const {
    const Impl& b = *impl;
    switch (b.stage) {
    case Impl::Stage::Read: return 0;
    case Impl::Stage::Build:
        // The lower bound of 1 keeps an empty scene from dividing by zero. With 10 of 40 built
        // this gives 0.05 + 0.225 = 0.275.
        return 0.05f + 0.9f * float(b.built) / float(std::max<size_t>(b.total, 1));
    case Impl::Stage::Resolve: return 0.95f;
    case Impl::Stage::Done: return 1;
    }
    return 1;
}

// Null after a failed load, and on a second call, as the scene is moved out.
std::unique_ptr<Scene> SceneBuilder::take() {
    IW_ASSERT(done(), "the scene is taken before its load has finished");
    return std::move(impl->scene);
}

LoadResult loadScene(World& world, std::string_view path, const PartChooser& choose) {
    SceneBuilder b(world, std::string(path), choose);
    b.finish();
    return {b.take(), b.error()};
}

LoadResult loadSceneText(World& world, std::string_view text, std::string_view fileName,
                         const PartChooser& choose) {
    auto b = SceneBuilder::fromText(world, std::string(text), std::string(fileName), choose);
    b->finish();
    return {b->take(), b->error()};
}

}  // namespace iw
