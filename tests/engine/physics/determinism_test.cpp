/*
 * Runs one scene several times, each in a world of its own, and compares hashes of the poses taken
 * after every frame. Equal input must give equal bits, and a slightly shifted start must not. A
 * separate test checks that the physics types and a list of their fields can be found by name in a
 * registry.
 */
#include "engine/physics/physics_types.h"
#include "tests/engine/physics/physics_fixture.h"

#include <bit>
#include <cstring>

namespace iw {
namespace {

// Builds a small busy scene: a floor, a pile of boxes and balls, a trigger, a jointed pair and
// a kinematic sweeper; runs it and hashes every pose bit for bit.
uint64_t runScene(int frames, float nudge) {
    // The world is local to the call, so no body, contact or sleeping state is carried from one
    // run into the next.
    World world;
    world.log().setEcho(false);
    world.addService(std::make_unique<PhysicsWorld>());
    Scene& scene = world.scene();
    auto place = [&](const std::string& name, Vec3 p) -> SceneObject& {
        SceneObject& o = scene.createObject(name);
        o.transform().setPosition(p);
        return o;
    };
    place("floor", Vec3(0, -0.5f, 0)).addComponent<BoxCollider>().size = Vec3(40, 1, 40);
    std::vector<Transform*> watched;
    for (int i = 0; i < 30; ++i) {
        // Six rows of five, with depth cycling through three offsets. Piece 7, for example, starts
        // at x = 2 * 0.9 + nudge, y = 1 + 1.1 = 2.1 and z = 0.3.
        Vec3 p(float(i % 5) * 0.9f + nudge, 1 + float(i / 5) * 1.1f, float(i % 3) * 0.3f);
        SceneObject& o = place("piece" + std::to_string(i), p);
        if (i % 2) {
            o.addComponent<SphereCollider>().radius = 0.45f;
        } else {
            o.addComponent<BoxCollider>().size = Vec3(0.8f);
        }
        o.addComponent<RigidBody>().mass = 1 + float(i % 4);
        // A different turn for each piece keeps the boxes from landing flat, which makes for more
        // varied contacts.
        o.transform().setRotation(angleAxis(float(i) * 13, normalizeSafe(Vec3(1, 2, 3))));
        watched.push_back(&o.transform());
    }
    auto& zone = place("zone", Vec3(2, 1, 0)).addComponent<BoxCollider>();
    zone.size = Vec3(2);
    zone.isTrigger = true;
    SceneObject& a = place("upper", Vec3(-4, 4, 0));
    a.addComponent<SphereCollider>().radius = 0.3f;
    RigidBody& ra = a.addComponent<RigidBody>();
    ra.isKinematic = true;
    SceneObject& b = place("lower", Vec3(-3, 4, 0));
    b.addComponent<CapsuleCollider>().direction = CapsuleAxis::X;
    b.addComponent<RigidBody>();
    auto& joint = b.addComponent<CharacterJoint>();
    joint.connectedBody = &ra;
    // In the local space of "lower" this is the point (-4, 4, 0) in the world, the centre of the
    // kinematic "upper".
    joint.anchor = Vec3(-1, 0, 0);
    watched.push_back(&b.transform());
    SceneObject& sweeper = place("sweeper", Vec3(-8, 0.5f, 0));
    sweeper.addComponent<BoxCollider>().size = Vec3(1, 1, 6);
    sweeper.addComponent<RigidBody>().isKinematic = true;
    uint64_t hash = 1469598103934665603ull;
    // Works on the bits of the float, so even a difference in the last place changes the input.
    // Because each xor is followed by a multiplication, the order of the values counts as well.
    auto mix = [&](float f) { hash = (hash ^ std::bit_cast<uint32_t>(f)) * 1099511628211ull; };
    for (int f = 0; f < frames; ++f) {
        // At 0.05 a frame, 240 frames take the sweeper from x = -8 to 4, right through the pile.
        sweeper.transform().translate(Vec3(0.05f, 0, 0), Space::World);
        world.frame(1.0f / 60);
        for (Transform* t : watched) {
            Vec3 p = t->position();
            Quat q = t->rotation();
            for (float v : {p.x, p.y, p.z, q.w, q.x, q.y, q.z}) mix(v);
        }
    }
    return hash;
}

TEST(PhysicsDeterminism, ARunRepeatsExactly) {
    uint64_t first = runScene(240, 0);
    EXPECT_EQ(first, runScene(240, 0));
    // Guards the check above, which a hash that ignored the poses would pass as well.
    EXPECT_NE(first, runScene(240, 1e-3f)) << "the hash sees a millimetre";
}

// Scene files name types and fields by these strings, so renaming one would break the levels that
// use it.
TEST(PhysicsTypes, EveryComponentIsRegisteredWithItsFields) {
    TypeRegistry registry;
    registerPhysicsTypes(registry);
    for (const char* name : {"RigidBody", "BoxCollider", "SphereCollider", "CapsuleCollider",
                             "MeshCollider", "CharacterJoint", "Body2D"})
        EXPECT_NE(registry.find(name), nullptr) << name;
    const TypeInfo* rb = registry.find("RigidBody");
    for (const char* field : {"mass", "drag", "angularDrag", "useGravity", "isKinematic",
                              "constraints", "maxAngularVelocity"})
        EXPECT_NE(rb->findField(field), nullptr) << field;
    const TypeInfo* box = registry.find("BoxCollider");
    for (const char* field : {"isTrigger", "center", "size"})
        EXPECT_NE(box->findField(field), nullptr) << field;
}

}  // namespace
}  // namespace iw
