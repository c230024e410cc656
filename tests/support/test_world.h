// A small world fixture for tests: a fresh world per test with its log captured, helpers to
// build objects in a line and to step frames, and a component that records its hooks.
#pragma once

#include "engine/core/scheduler.h"
#include "engine/core/world.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace iw::test {

// A path under the temporary folder that no other process or call uses, so tests can run in
// parallel: "<stem>-<process>-<n><extension>". Nothing is created.
inline std::filesystem::path uniqueTempPath(const std::string& stem,
                                            const std::string& extension = "") {
    static int n = 0;
    return std::filesystem::temp_directory_path() /
           (stem + "-" + std::to_string(::getpid()) + "-" + std::to_string(++n) + extension);
}

class TestWorld : public ::testing::Test {
protected:
    TestWorld() {
        world.log().setEcho(false);
        world.log().setCapture(true);
    }

    SceneObject& make(const std::string& name, SceneObject* parent = nullptr) {
        return world.scene().createObject(name, parent);
    }
    template <class T>
    T& make(const std::string& name, SceneObject* parent = nullptr) {
        return make(name, parent).addComponent<T>();
    }
    void step(int frames = 1) { world.frames(frames, 1.0f / 60.0f); }

    // Declared before the world so that hooks run while it is torn down still find it.
    std::vector<std::string> journal;
    World world;
};

// Appends "name:hook" to a shared journal for every hook it receives.
class Recorder : public Component {
public:
    static constexpr const char* typeName = "Recorder";
    static void describe(TypeBuilder& t) {
        t.field("label", &Recorder::label);
        t.method("Ping", &Recorder::Ping);
        t.method("PingWith", &Recorder::PingWith);
    }

    std::string label;
    std::vector<std::string>* journal = nullptr;

    void note(const std::string& hook) {
        if (journal) journal->push_back(label + ":" + hook);
    }
    void onCreate() override { note("create"); }
    void onEnable() override { note("enable"); }
    void onDisable() override { note("disable"); }
    void onStart() override { note("start"); }
    void onUpdate() override { note("update"); }
    void onLateUpdate() override { note("late"); }
    void onPhysicsStep() override { note("physics"); }
    void onDestroy() override { note("destroy"); }
    void Ping() { note("Ping"); }
    void PingWith(int n) { note("Ping" + std::to_string(n)); }
};

}  // namespace iw::test
