// A world with physics and a navigation mesh for tests: flat islands of boxes, walls, agents
// placed in a line, exact physics steps, and a cache folder of the test's own.
#pragma once

#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_mesh_surface.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "tests/support/test_world.h"

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace iw::test {

constexpr float kNavStep = 0.02f;

inline std::filesystem::path freshFolder(const std::string& name) {
    auto dir = std::filesystem::temp_directory_path() /
               ("iw_nav_" + name + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    return dir;
}

// Lines of the log that contain `part`.
inline int linesWith(const Log& log, std::string_view part) {
    int n = 0;
    for (const LogLine& l : log.lines()) n += l.text.find(part) != std::string::npos;
    return n;
}

class NavTest : public TestWorld {
protected:
    explicit NavTest(std::filesystem::path cache = {}) : cacheDir(std::move(cache)) {
        world.addService(std::make_unique<PhysicsWorld>());
        nav = &world.addService(std::make_unique<NavMesh>(cacheDir));
    }
    ~NavTest() override {
        if (!cacheDir.empty()) std::filesystem::remove_all(cacheDir);
    }

    // A marked, static box whose top is at `top`, centred on (x, z).
    SceneObject& island(const std::string& name, float x, float z, float sizeX, float sizeZ, float top = 0) {
        SceneObject& o = make(name);
        o.transform().setPosition({x, top - 0.5f, z});
        o.addComponent<BoxCollider>().size = {sizeX, 1, sizeZ};
        o.addComponent<NavMeshSurface>();
        return o;
    }
    // A wall standing on a surface, as a child of it so the surface takes it in.
    SceneObject& wall(SceneObject& on, Vec3 center, Vec3 size) {
        SceneObject& w = make("Wall", &on);
        w.transform().setPosition(center);
        w.addComponent<BoxCollider>().size = size;
        return w;
    }
    NavMeshAgent& agent(const std::string& name, Vec3 at) {
        SceneObject& o = make(name);
        o.transform().setPosition(at);
        return o.addComponent<NavMeshAgent>();
    }
    void steps(int n) { world.frames(n, kNavStep); }
    void seconds(float s) { steps(int(s / kNavStep + 0.5f)); }
    static float flatDistance(Vec3 a, Vec3 b) { return glm::length(Vec2(a.x - b.x, a.z - b.z)); }

    std::filesystem::path cacheDir;
    NavMesh* nav = nullptr;
};

}  // namespace iw::test
