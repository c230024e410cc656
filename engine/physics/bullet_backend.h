// The physics backend on Bullet: what each Bullet object stands for and the work of keeping
// them in line with the scene. Only engine/physics sources include this header.
#pragma once

#include "engine/core/scene_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/contact.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace iw {

class CharacterJoint;
namespace physics {

inline btVector3 toBt(Vec3 v) { return {v.x, v.y, v.z}; }
inline Vec3 fromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion toBt(Quat q) { return {q.x, q.y, q.z, q.w}; }
inline Quat fromBt(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }
inline btTransform toBt(Vec3 p, Quat q) { return btTransform(toBt(q), toBt(p)); }

inline btTransform shifted(const btTransform& t, const btVector3& local) {
    return btTransform(t.getBasis(), t(local));
}

constexpr float kFriction = 0.6f;
inline const btVector3 kZero(0, 0, 0);

class Backend;
struct BodyEntry;
struct JointEntry;

// What a Bullet collision object stands for: its user pointer.
struct Node {
    enum class Kind { Body, Collider };
    Node(Kind k, Backend& b) : kind(k), backend(&b) {}
    Kind kind;
    Backend* backend;
    LayerMask layers = 0;        // a bit per layer of its colliders; none collides with nothing
    BodyEntry* owner = nullptr;  // the body it is or moves with; none when static
    bool trigger = false;
    bool dynamicBody = false;  // a body moved by forces (not kinematic)
    bool alive = true;
};

// The fields every step reads come first, so that a collider checked and found unmoved
// costs as few cache lines as can be.
struct ColliderEntry : Node {
    explicit ColliderEntry(Backend& b) : Node(Kind::Collider, b) {}
    uint32_t id = 0;
    int layer = 0;
    bool builtTrigger = false;
    bool needsHome = false;
    bool part = false;  // a solid part of its body's shape
    Collider* component = nullptr;
    SceneObject* object = nullptr;  // the collider's object
    uint64_t poseSeen = 0;  // the object's pose version when last checked; 0 for none
    bool inWorld = false;
    bool keptAwake = false;  // in the world and never sleeping: a trigger or riding on a body
    ColliderShape built;     // the shape as last built
    Vec3 builtScale{1};
    SceneObject* parentSeen = nullptr;
    uint64_t hierarchySeen = ~0ull;  // the scene's hierarchy version last checked
    btTransform local = btTransform::getIdentity();  // pose in the body object's frame
    Vec3 seenPos{0};                                 // static: the object pose last applied
    Quat seenRot = identity();
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btTriangleIndexVertexArray> meshData;
    std::vector<btScalar> meshVertices;
    std::vector<int> meshIndices;
    std::unique_ptr<btCollisionObject> bullet;  // its own Bullet object, when not a part
};

// Kinematic bodies are steered through their motion state, which Bullet reads each step to
// derive their velocity.
struct KinematicMotion : btMotionState {
    btTransform pose = btTransform::getIdentity();
    void getWorldTransform(btTransform& t) const override { t = pose; }
    void setWorldTransform(const btTransform& t) override { pose = t; }
};

// As for colliders, what every step reads comes first.
struct BodyEntry : Node {
    explicit BodyEntry(Backend& b) : Node(Kind::Body, b) {}
    RigidBody* component = nullptr;
    SceneObject* object = nullptr;
    Transform* transform = nullptr;  // the object's
    std::unique_ptr<btRigidBody> body;
    uint64_t poseSeen = 0;  // the object's pose version that seenPos and seenRot came from
    // Settings as applied.
    float mass = 0;
    bool kinematic = false;
    bool gravity = true;
    bool comUser = false;
    bool dirty = false;
    bool movePosSet = false;  // a pending movePosition / moveRotation
    bool moveRotSet = false;
    bool wasActive = false;
    bool stepMoving = false;  // the step velocities below are not all zero
    bool compound = false;
    Vec3 comRequest{0};
    Constraints constraints;
    std::vector<ColliderEntry*> parts;      // in compound child order
    std::vector<ColliderEntry*> followers;  // triggers and meshes riding on it
    std::unique_ptr<btCollisionShape> ownShape;  // compound or empty; none when a part serves
    KinematicMotion motion;
    std::vector<JointEntry*> joints;
    bool inWorld = false;
    Vec3 com{0};      // centre of mass in the object's frame
    Vec3 seenPos{0};  // the object pose the body stands for
    Quat seenRot = identity();
    Vec3 movePos{0};
    Quat moveRot = identity();
    btVector3 stepLinear{0, 0, 0};  // velocities as the last step began
    btVector3 stepAngular{0, 0, 0};
    btVector3 stepCom{0, 0, 0};

    btTransform objectPose() const;  // from the simulated centre-of-mass pose
};

// What a body's solid parts add up to, in the body object's frame.
struct PartsSummary {
    LayerMask layers = 0;
    float volume = 0;
    Vec3 centroid{0};
};

// The joint fields a built constraint reflects.
struct JointSettings {
    RigidBody* connected = nullptr;
    Vec3 anchor{0}, axis{0}, swingAxis{0};
    float lowTwist = 0, highTwist = 0, swing1 = 0, swing2 = 0;
    bool collide = false;
    bool operator==(const JointSettings&) const = default;
};

struct JointEntry {
    CharacterJoint* component = nullptr;
    JointSettings applied;
    BodyEntry* a = nullptr;  // as built
    BodyEntry* b = nullptr;
    bool framesSet = false;
    btTransform frameA;  // in a's object frame
    btTransform frameB;  // in b's object frame, or the world when b is none
    std::unique_ptr<btTypedConstraint> constraint;
    bool dirty = true;
    bool alive = true;
};

// A committed touching pair of colliders, a before b by id.
struct TouchPair {
    uint64_t key;
    ColliderEntry* a;
    ColliderEntry* b;
    bool trigger;
};

// Which Bullet objects a query looks at: those with a collider on the mask, triggers only
// when asked; each collider (a body's part) is checked again on its own layer.
struct QueryFilter {
    LayerMask mask;
    bool triggers;

    bool object(const btCollisionObject* o) const;
    ColliderEntry* collider(const btCollisionObject* o, int childIndex) const;
};

// A ray of a query: a unit direction and a length within the far distance.
struct Ray {
    Vec3 origin;
    Vec3 direction;
    float length;

    // None for a zero direction or length.
    static std::optional<Ray> make(Vec3 origin, Vec3 direction, float maxDistance);
};

class Backend {
public:
    Backend();
    ~Backend();
    Backend(const Backend&) = delete;
    Backend& operator=(const Backend&) = delete;

    // A component joins the physics of its world when enabled and leaves when disabled.
    template <class C>
    static void join(C& c) {
        c.physics = c.world().template service<PhysicsWorld>();
        if (c.physics && !c.physics->backend().add(c)) c.physics = nullptr;
    }
    // The hooks that leaving raises may enable the component again: it is let go first.
    template <class C>
    static void leave(C& c) {
        PhysicsWorld* p = std::exchange(c.physics, nullptr);
        if (p && c.entry) p->backend().remove(c);
    }

    bool add(RigidBody& rb);  // false when its object has a body already
    void remove(RigidBody& rb);
    bool add(Collider& c);
    void remove(Collider& c);
    bool add(CharacterJoint& j);
    void remove(CharacterJoint& j);
    void detachAll();
    void setHost(World& w) { host = &w; }

    // Builds what is pending: new and changed colliders, bodies and joints.
    void flush();
    // Brings one body's settings in, then flushes.
    void refresh(BodyEntry& b);
    // Brings moved transforms and changed fields in.
    void syncScene();
    void rehomeMovedColliders();
    void step(float dt);

    // Queries see Bullet as it stands, with pending colliders built first.
    std::optional<RaycastHit> raycast(const Ray& ray, QueryFilter filter);
    void raycastAll(const Ray& ray, QueryFilter filter, std::vector<RaycastHit>& hits);
    void overlapSphere(Vec3 center, float radius, QueryFilter filter,
                       std::vector<Collider*>& found);
    // The scene goes: its pairs end without hooks.
    void dropPairs() { touching.clear(); }

    Vec3 gravity() const { return gravityValue; }
    void setGravity(Vec3 g);
    void setLayerCollision(int a, int b, bool collide);
    bool layersCollide(int a, int b) const { return (rows[a] >> b) & 1u; }
    bool masksCollide(LayerMask a, LayerMask b) const;
    bool pairWanted(const Node& a, const Node& b) const;

    btDiscreteDynamicsWorld& dynamics() { return *world; }
    static const Node* nodeOf(const btCollisionObject* o) {
        return static_cast<const Node*>(o->getUserPointer());
    }
    // The collider behind a Bullet object and a compound child index.
    static ColliderEntry* colliderAt(const Node* n, int childIndex) {
        if (n->kind == Node::Kind::Collider)
            return static_cast<ColliderEntry*>(const_cast<Node*>(n));
        auto* b = static_cast<BodyEntry*>(const_cast<Node*>(n));
        if (b->parts.empty()) return nullptr;
        if (!b->compound) return b->parts[0];
        return childIndex >= 0 && size_t(childIndex) < b->parts.size() ? b->parts[childIndex]
                                                                       : nullptr;
    }

private:
    struct Side {
        ColliderEntry* entry;
        SceneObject* objects[2];  // the collider's object, and its body's when different
        RigidBody* body;
    };
    struct Event {
        enum class Kind { Enter, Stay, Exit, Begin, End } kind;
        Side a, b;
        std::vector<ContactPoint> points;  // seen from a
        Vec3 relativeVelocity{0};          // a's minus b's
    };

    void queueHome(ColliderEntry& e);
    void markDirty(BodyEntry& b);
    void home(ColliderEntry& e);
    void unhome(ColliderEntry& e);
    void buildShape(ColliderEntry& e);
    void buildMesh(ColliderEntry& e);
    void placeStandalone(ColliderEntry& e);
    void addStandalone(ColliderEntry& e);
    void wakeAround(const btCollisionObject& o, const btVector3& oldMin, const btVector3& oldMax);
    void rebuild(BodyEntry& b);
    PartsSummary measureParts(BodyEntry& b) const;
    float checkedMass(const RigidBody& rb) const;
    btCollisionShape* bodyShape(BodyEntry& b, Vec3 com);
    void placeBody(BodyEntry& b, btCollisionShape& shape, float mass, const btVector3& inertia,
                   const btTransform& comPose);
    void setMotionKind(BodyEntry& b, float mass, const btVector3& inertia,
                       const btTransform& comPose);
    void enterWorld(BodyEntry& b);
    void applyConstraints(BodyEntry& b);
    void applyGravity(BodyEntry& b);
    void placeFollowers(BodyEntry& b);
    static JointSettings settingsOf(const CharacterJoint& c);
    void rebuildJoint(JointEntry& j);
    static void takeFrames(JointEntry& j, const JointSettings& s, const BodyEntry& a,
                           const BodyEntry* b);
    void addConstraint(JointEntry& j, const JointSettings& s, BodyEntry& a, BodyEntry* b);
    void dropJoint(JointEntry& j);
    BodyEntry* nearestBody(SceneObject& o) const;
    btTransform relativePose(ColliderEntry& e, const BodyEntry& b) const;
    static bool unchanged(const BodyEntry& b);
    static bool unchanged(const ColliderEntry& e);
    void keepAwake(ColliderEntry& e);
    void syncSettings(BodyEntry& b);
    void syncBody(BodyEntry& b);
    void syncKinematic(BodyEntry& b);
    void syncCollider(ColliderEntry& e);
    bool followOwner(ColliderEntry& e);
    void placeMovedStatic(ColliderEntry& e);
    void beforeStep(float dt);
    void afterStep();
    void freeGraveyard();

    void castRay(const Ray& ray, btCollisionWorld::RayResultCallback& cb);

    void trackPairs();
    std::vector<Event> takePairsOf(ColliderEntry& e);
    Side sideOf(ColliderEntry& e) const;
    Event endOf(const TouchPair& p) const;
    void fillBegin(Event& ev, size_t first, size_t last) const;
    Vec3 velocityAt(const ColliderEntry& e, const btVector3& p) const;
    // Runs the hooks on both sides; a pair whose collider went during earlier hooks of the
    // same batch is skipped when checkAlive.
    void deliver(Event& ev, bool checkAlive);
    void deliverTo(const Side& self, const Side& other, const Event& ev, bool flip);

    World* host = nullptr;
    void logError(const std::string& line) const;
    std::unique_ptr<btDefaultCollisionConfiguration> config;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btBroadphaseInterface> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;
    std::unique_ptr<btOverlapFilterCallback> filter;

    Vec3 gravityValue{0, -9.81f, 0};
    LayerMask rows[kLayerCount];
    bool relayer = false;

    uint32_t nextId = 1;
    std::vector<std::unique_ptr<BodyEntry>> bodies;
    std::vector<std::unique_ptr<ColliderEntry>> colliders;
    std::vector<std::unique_ptr<JointEntry>> joints;
    std::unordered_map<const SceneObject*, BodyEntry*> bodyOf;
    std::vector<ColliderEntry*> homeQueue;
    std::vector<BodyEntry*> dirtyBodies;
    bool pending = false;
    std::vector<std::unique_ptr<btCollisionShape>> retiredShapes;
    std::vector<std::unique_ptr<BodyEntry>> deadBodies;
    std::vector<std::unique_ptr<ColliderEntry>> deadColliders;
    std::vector<std::unique_ptr<JointEntry>> deadJoints;

    struct Touch {
        uint64_t key;
        uint32_t order;  // as found, to keep the sort stable
        ColliderEntry* a;
        ColliderEntry* b;
        bool trigger;
        const btPersistentManifold* manifold;
        bool aIsBody0;
    };
    std::vector<TouchPair> touching;  // sorted by key
    std::vector<TouchPair> spare;     // the next step's list, kept to save allocations
    std::vector<Touch> current;
    std::vector<Event> eventScratch;
    std::vector<BodyEntry*> written;  // dynamic bodies placed after a step
    int awakeBodies = 0;              // kinematic or active dynamic bodies after the last step
    int awakeColliders = 0;           // colliders in the world that never sleep
    const Scene* hierarchyScene = nullptr;  // the scene and version colliders were homed in
    uint64_t hierarchySeen = 0;
    std::vector<ColliderEntry*> overlapScratch;
};

}  // namespace physics
}  // namespace iw
