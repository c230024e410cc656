// A world with physics for tests: shapes made in a line, exact physics steps, and a component
// that writes the trigger and contact hooks it receives into the shared journal.
#pragma once

#include "engine/physics/body_2d.h"
#include "engine/physics/character_joint.h"
#include "engine/physics/collider.h"
#include "engine/physics/contact.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "tests/support/test_world.h"

#include <functional>
#include <memory>
#include <string>

namespace iw::test {

constexpr float kStep = 0.02f;

// Records "label:hook:other" for every trigger and contact hook.
class PhysicsRecorder : public Component {
public:
    static constexpr const char* typeName = "PhysicsRecorder";
    static void describe(TypeBuilder&) {}

    std::string label;
    std::vector<std::string>* journal = nullptr;
    std::vector<Contact> begun;
    std::function<void(Collider&)> onEnter;
    std::function<void(Collider&)> onExit;

    void note(const std::string& hook, Collider& other) {
        if (journal) journal->push_back(label + ":" + hook + ":" + other.object().name);
    }
    void onTriggerEnter(Collider& c) override {
        note("enter", c);
        if (onEnter) onEnter(c);
    }
    void onTriggerStay(Collider& c) override { note("stay", c); }
    void onTriggerExit(Collider& c) override {
        note("exit", c);
        if (onExit) onExit(c);
    }
    void onContactBegin(const Contact& c) override {
        note("begin", *c.collider);
        begun.push_back(c);
    }
    void onContactEnd(const Contact& c) override { note("end", *c.collider); }
};

class PhysicsTest : public TestWorld {
protected:
    PhysicsTest() : physics(world.addService(std::make_unique<PhysicsWorld>())) {}

    // Runs exactly n physics steps, one per frame.
    void steps(int n) { world.frames(n, kStep); }

    // An object at a world position.
    SceneObject& place(const std::string& name, Vec3 pos, SceneObject* parent = nullptr) {
        SceneObject& o = make(name, parent);
        o.transform().setPosition(pos);
        return o;
    }
    BoxCollider& box(const std::string& name, Vec3 pos, Vec3 size = Vec3(1),
                     SceneObject* parent = nullptr) {
        auto& c = place(name, pos, parent).addComponent<BoxCollider>();
        c.size = size;
        return c;
    }
    SphereCollider& sphere(const std::string& name, Vec3 pos, float radius = 0.5f) {
        auto& c = place(name, pos).addComponent<SphereCollider>();
        c.radius = radius;
        return c;
    }
    template <class C>
    RigidBody& body(C& collider, float mass = 1) {
        auto& rb = collider.object().template addComponent<RigidBody>();
        rb.mass = mass;
        return rb;
    }
    // A floor whose top is at height 0.
    BoxCollider& ground() { return box("ground", Vec3(0, -0.5f, 0), Vec3(100, 1, 100)); }
    PhysicsRecorder& recorder(SceneObject& o, const std::string& label) {
        auto& r = o.addComponent<PhysicsRecorder>();
        r.label = label;
        r.journal = &journal;
        return r;
    }
    int count(const std::string& entry) const {
        return int(std::count(journal.begin(), journal.end(), entry));
    }

    PhysicsWorld& physics;
};

// Runs a function every physics step, before the simulation.
class EveryStep : public Component {
public:
    static constexpr const char* typeName = "EveryStep";
    static void describe(TypeBuilder&) {}
    std::function<void()> fn;
    void onPhysicsStep() override {
        if (fn) fn();
    }
};

}  // namespace iw::test
