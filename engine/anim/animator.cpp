/*
 * Runs layered state machines over shared clips and turns them into bone poses, root motion,
 * events and IK. bind builds the runtime from the controller and skeleton, and must have run since
 * either last changed, because the arrays are indexed by their parameters, layers, states and
 * bones. Per frame, evaluate has sampleOnly step the layers, blend and write the pose and work out
 * the root motion; it then sends the queued events, and runPasses moves the figure and solves IK
 * on top of the written pose. Hooks run in between and may change or destroy the animator, so
 * liveness is checked again after them.
 */
#include "engine/anim/animator.h"

#include "engine/anim/animation_system.h"
#include "engine/anim/ik.h"
#include "engine/core/assert.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/scene/asset_store.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

namespace iw {

namespace {

// Upper bone, lower bone, end bone. solveLimbs pairs row g with goals[g], which the setters index
// by IKGoal, so the rows must keep the order of that enum.
constexpr HumanBone kChains[4][3] = {
    {HumanBone::LeftUpperLeg, HumanBone::LeftLowerLeg, HumanBone::LeftFoot},
    {HumanBone::RightUpperLeg, HumanBone::RightLowerLeg, HumanBone::RightFoot},
    {HumanBone::LeftUpperArm, HumanBone::LeftLowerArm, HumanBone::LeftHand},
    {HumanBone::RightUpperArm, HumanBone::RightLowerArm, HumanBone::RightHand},
};

// Position, rotation and hint are in world space; a weight of 0 leaves the animated limb as it is.
struct Goal {
    Vec3 position{0};
    Quat rotation = identity();
    Vec3 hint{0};
    float positionWeight = 0, rotationWeight = 0, hintWeight = 0;
};

// One clip's tracks by bone index of the skeleton.
struct ClipBinding {
    // Null where the clip does not animate the bone; accumulate then uses the rest pose. The
    // pointers lead into the clip's own track list, so they hold only while that list stays
    // unchanged.
    std::vector<const BoneTrack*> tracks;
};

// Depth first, so with duplicate names the first one met going down wins. The root itself is not
// tested.
Transform* findBelow(const SceneObject& root, std::string_view name) {
    for (SceneObject* k : root.children()) {
        if (k->name == name) return &k->transform();
        if (Transform* t = findBelow(*k, name)) return t;
    }
    return nullptr;
}

// Seconds one play takes at the child's own speed, its sign dropped: a 2 s clip at speed -2 takes
// 1 s. The floor keeps a speed of 0 from dividing by zero.
float childLength(const Motion::Child& c) {
    return c.clip->length / std::max(std::abs(c.speed), 1e-4f);
}

// Root motion over [t0, t1] seconds of one clip: the move in the frame the figure had at
// t0, and the turn.
struct RootDelta {
    Vec3 position{0};
    Quat rotation = identity();
};

// Both times must already lie within the clip. Undoing r0 makes the result independent of the way
// the figure faced in the clip, so it can be applied to any current facing.
RootDelta rootSegment(const AnimationClip& c, float t0, float t1) {
    Quat r0 = c.rootRotation.empty() ? identity() : c.rootRotation.sample(t0);
    Quat r1 = c.rootRotation.empty() ? identity() : c.rootRotation.sample(t1);
    Vec3 p0 = c.rootPosition.sample(t0), p1 = c.rootPosition.sample(t1);
    return {glm::inverse(r0) * (p1 - p0), glm::normalize(glm::inverse(r0) * r1)};
}

// b's move is given in the frame reached at the end of a, so a's turn is applied to it before
// adding.
RootDelta then(const RootDelta& a, const RootDelta& b) {
    return {a.position + a.rotation * b.position, glm::normalize(a.rotation * b.rotation)};
}

// Times count on through the loops and are cut at the seams, where the clip's root jumps back to
// its start. With length 2, going from 1.5 to 4.5 gives the segment 1.5 to 2, one whole loop, then
// 0 to 0.5. At most seven whole loops are added, which bounds the work of a huge step.
RootDelta rootMotion(const AnimationClip& c, float t0, float t1) {
    if (c.rootPosition.empty() && c.rootRotation.empty()) return {};
    if (!c.loop) return rootSegment(c, std::clamp(t0, 0.0f, c.length), std::clamp(t1, 0.0f, c.length));
    float L = c.length;
    float loops0 = std::floor(t0 / L), loops1 = std::floor(t1 / L);
    float a = t0 - loops0 * L, b = t1 - loops1 * L;
    if (loops0 == loops1) return rootSegment(c, a, b);
    RootDelta d = rootSegment(c, a, L);
    RootDelta whole = rootSegment(c, 0, L);
    for (float k = loops0 + 1; k < loops1 && k < loops0 + 8; ++k) d = then(d, whole);
    return then(d, rootSegment(c, 0, b));
}

}  // namespace

// Per-bone arrays follow the skeleton's order, values the controller's parameters, and layers the
// controller's layers. bind resizes them together; changing one alone breaks the indexing.
struct Animator::Runtime {
    struct Playing {
        int state = -1;
        // Counted in plays of the state and not wrapped: 2.25 is a quarter into the third loop.
        float normalized = 0;
        // Where the playhead stood before the last step. Events and root motion cover the stretch
        // from here to normalized.
        float previous = 0;
        bool fresh = true;  // no step yet: events at time 0 still fire
        std::vector<float> weights;  // of the blend's children, as of the last step
    };
    struct Layer {
        Playing current, next;
        bool transitioning = false;
        // Both in seconds.
        float transitionTime = 0, transitionDuration = 0;
        float weight = 1;
        // 1 where the layer acts on the bone, 0 where it does not.
        std::vector<float> mask;  // per bone
        std::vector<std::vector<std::unique_ptr<StateBehaviour>>> behaviours;  // per state
    };

    std::shared_ptr<AnimatorController> controller;
    std::shared_ptr<Skeleton> skeleton;
    std::vector<float> values;  // per parameter
    std::vector<Layer> layers;
    std::vector<Ref<Transform>> bones;
    std::unordered_map<const AnimationClip*, ClipBinding> clips;
    // Keys of problems already logged, so a bad parameter used on every frame is reported once.
    // bind does not clear it.
    std::unordered_set<std::string> warned;
    // Pose: local, then world for the IK pass.
    std::vector<Vec3> localPos, layerPos, worldPos;
    std::vector<Quat> localRot, layerRot, worldRot;
    std::vector<Vec3> headForward;  // per bone: the figure's forward in the bone's frame
    // Indexed by IKGoal.
    std::array<Goal, 4> goals;
    Vec3 lookAt{0};
    float lookWeight = 0, lookBody = 0, lookHead = 1, lookEyes = 0, lookClamp = 0.5f;
    Vec3 rootDelta{0};
    Quat rootTurn = identity();
    bool bound = false;
    std::vector<std::pair<std::string, Arg>> events;  // sent after the layers have stepped
    std::vector<float> scratch, scratch2;
    // The frame the skeleton's roots hang in, read once per IK pass.
    std::vector<std::pair<Vec3, Quat>> rootFrames;
    // Marks the bones whose parent chain contains the turned bone.
    std::vector<char> moved;  // per bone, while a turn is carried down the skeleton
    // One factor for the whole skeleton; local bone positions are multiplied by it to get world
    // distances.
    float rootScale = 1;

    float stateLength(const StateDef& s, const std::vector<float>& weights) const;
    void blendWeights(const StateDef& s, std::vector<float>& out) const;
    // May be 0 or negative, which holds the playhead or runs it backwards.
    float speedOf(const StateDef& s) const {
        float k = s.speed;
        if (s.speedParameter >= 0) k *= values[size_t(s.speedParameter)];
        return k;
    }
};

namespace {

// Weights of a blend's children at the parameters' values; they sum to 1.
void weights1D(const Motion& m, float x, std::vector<float>& w) {
    // Needs at least one child, sorted by rising position. With children at 0, 2 and 6 and x = 3,
    // the pair 2 and 6 is chosen and f = 0.25, so the weights are 0, 0.75 and 0.25. Beyond the
    // ends the outermost child takes everything.
    const auto& ch = m.children;
    w.assign(ch.size(), 0);
    if (x <= ch.front().position.x) { w.front() = 1; return; }
    if (x >= ch.back().position.x) { w.back() = 1; return; }
    for (size_t i = 1; i < ch.size(); ++i) {
        float a = ch[i - 1].position.x, b = ch[i].position.x;
        if (x > b) continue;
        float f = b > a ? (x - a) / (b - a) : 1.0f;
        w[i - 1] = 1 - f;
        w[i] = f;
        return;
    }
}

// Gradient bands: each child's influence falls off linearly toward every other child.
void weights2D(const Motion& m, Vec2 p, std::vector<float>& w) {
    const auto& ch = m.children;
    w.assign(ch.size(), 0);
    float total = 0;
    for (size_t i = 0; i < ch.size(); ++i) {
        // Along the line to child j the influence is 1 at child i and 0 at j, and the lowest value
        // over all j counts. For children at (0,0), (1,0) and (0,1) and p = (0.25, 0.5) this gives
        // 0.5, 0.25 and 0.5, which the division by their total of 1.25 turns into 0.4, 0.2 and
        // 0.4.
        float h = 1;
        for (size_t j = 0; j < ch.size() && h > 0; ++j) {
            if (i == j) continue;
            Vec2 e = ch[j].position - ch[i].position;
            float len2 = glm::dot(e, e);
            // Children at the same point would divide by zero; skipping the pair lets them share
            // the weight equally.
            if (len2 < 1e-12f) continue;
            h = std::min(h, 1 - glm::dot(p - ch[i].position, e) / len2);
        }
        w[i] = std::max(h, 0.0f);
        total += w[i];
    }
    // Dividing by a total this small would blow the weights up or make them NaN.
    if (total <= 1e-6f) {
        // Outside every band: the nearest child.
        size_t best = 0;
        for (size_t i = 1; i < ch.size(); ++i)
            if (glm::length(p - ch[i].position) < glm::length(p - ch[best].position)) best = i;
        w.assign(ch.size(), 0);
        w[best] = 1;
        return;
    }
    for (float& v : w) v /= total;
}

}  // namespace

// Fills one weight per child, which the callers rely on when they index by child. A plain clip
// gets a single 1, so its motion must hold exactly one child, and a blend's parameter indices must
// be valid.
void Animator::Runtime::blendWeights(const StateDef& s, std::vector<float>& out) const {
    const Motion& m = s.motion;
    switch (m.kind) {
        case Motion::Kind::Clip: out.assign(1, 1.0f); break;
        case Motion::Kind::Blend1D: weights1D(m, values[size_t(m.parameterX)], out); break;
        case Motion::Kind::Blend2D:
            weights2D(m, {values[size_t(m.parameterX)], values[size_t(m.parameterY)]}, out);
            break;
    }
}

// The weighted mean of the children's lengths. All children share one normalised time, so a 1 s
// walk and a 0.6 s run at equal weights both take 0.8 s and their steps stay aligned. The floor
// matters because advance divides by this; w must have been filled for the same state.
float Animator::Runtime::stateLength(const StateDef& s, const std::vector<float>& w) const {
    float len = 0;
    for (size_t i = 0; i < s.motion.children.size(); ++i) len += w[i] * childLength(s.motion.children[i]);
    return std::max(len, 1e-4f);
}

void Animator::describe(TypeBuilder& t) {
    t.field("controller", &Animator::ctrl);
    t.field("skeleton", &Animator::skel);
    t.field("applyRootMotion", &Animator::applyRootMotion);
}

Animator::Animator() : rt(std::make_unique<Runtime>()) {}
// Defined here because destroying the unique_ptr needs the complete Runtime type, which only this
// file has.
Animator::~Animator() = default;

void Animator::onCreate() { bind(); }

// Joining twice does no harm, as join returns when the slot is already taken.
void Animator::onEnable() { animationOf(*this).join(*this, liveSlot); }

void Animator::onDisable() {
    // Unlike onEnable, this accepts a world without the service, since there is then no list to
    // leave.
    if (auto* s = world().service<AnimationSystem>()) s->leave(liveSlot);
}

AnimationSystem& animationOf(const Animator& a) {
    AnimationSystem* s = a.world().service<AnimationSystem>();
    IW_ASSERT(s, "animators need the world's AnimationSystem service "
                 "(world.addService(std::make_unique<AnimationSystem>()))");
    return *s;
}

// Null is accepted: bind then leaves no parameters and no layers, and sampleOnly returns early.
void Animator::setController(std::shared_ptr<AnimatorController> controller) {
    ctrl.asset = std::move(controller);
    ctrl.path = ctrl.asset ? ctrl.asset->path : "";
    bind();
}

// The name "hero" is loaded from "anim/hero.json". On failure the reason is logged and the present
// controller keeps playing.
bool Animator::loadController(std::string_view name) {
    auto* store = world().service<AssetStore>();
    if (!store) {
        log().error(str("Animator on ", object().name, ": no asset store to load \"", name, "\" from"));
        return false;
    }
    std::string error;
    auto c = store->get<AnimatorController>(str("anim/", name, ".json"), &error);
    if (!c) {
        log().error(str("Animator on ", object().name, ": cannot load controller \"", name,
                        "\": ", error));
        return false;
    }
    setController(std::move(c));
    return true;
}

// Rebinding also leaves and re-enters the states, so playback starts again from the default ones.
void Animator::setSkeleton(std::shared_ptr<Skeleton> skeleton) {
    skel.asset = std::move(skeleton);
    bind();
}

// Null when there is no skeleton, when the skeleton lacks the bone, or when no object for it was
// found below this one.
Transform* Animator::boneTransform(HumanBone bone) const {
    if (!rt->skeleton || bone == HumanBone::Count) return nullptr;
    int i = rt->skeleton->find(bone);
    return i < 0 ? nullptr : rt->bones[size_t(i)].get();
}

Transform* Animator::boneTransform(std::string_view boneName) const {
    if (!rt->skeleton) return nullptr;
    int i = rt->skeleton->find(boneName);
    return i < 0 ? nullptr : rt->bones[size_t(i)].get();
}

namespace {
void tell(Animator& a, Animator::Runtime& r, int layer, int state, bool entering);
}  // namespace

// Takes the controller and skeleton as they are now: keeps same-named parameter values, leaves
// the old states and enters the new default ones.
void Animator::bind() {
    Runtime& r = *rt;
    // The exit hooks run first, while controller, values and layers still belong together; tell
    // reads all three. On the first bind no state has been entered, so there is nothing to leave.
    if (r.bound) {
        for (size_t l = 0; l < r.layers.size(); ++l) {
            if (r.layers[l].transitioning) tell(*this, r, int(l), r.layers[l].next.state, false);
            tell(*this, r, int(l), r.layers[l].current.state, false);
        }
    }
    std::vector<float> values;
    const auto& c = ctrl.asset;
    if (c) {
        for (const auto& p : c->parameters) {
            float v = p.defaultValue;
            // Values of every type share one float array, so a parameter that kept its name but
            // changed its type must start from its default and not from a number with another
            // meaning.
            if (r.controller && r.bound) {
                int old = r.controller->findParameter(p.hash);
                if (old >= 0 && r.controller->parameters[size_t(old)].type == p.type) v = r.values[size_t(old)];
            }
            values.push_back(v);
        }
    }
    r.values = std::move(values);
    r.controller = c;
    // Compared by identity. A new controller on the same skeleton keeps the bone objects already
    // found and skips the search through the hierarchy.
    bool skeletonChanged = r.skeleton != skel.asset;
    r.skeleton = skel.asset;
    size_t n = r.skeleton ? r.skeleton->bones.size() : 0;
    if (skeletonChanged || r.bones.size() != n) {
        r.bones.assign(n, {});
        for (size_t i = 0; i < n; ++i) {
            Transform* t = findBelow(object(), r.skeleton->bones[i].name);
            r.bones[i] = t;
            // A missing object is no failure: the bone stays in the pose, so its children still
            // get right world positions in the IK pass, and writeBones passes over it.
            if (!t) log().error(str("Animator on ", object().name, ": no bone object \"",
                                    r.skeleton->bones[i].name, "\" below it"));
        }
        r.localPos.resize(n); r.layerPos.resize(n); r.worldPos.resize(n);
        r.localRot.resize(n); r.layerRot.resize(n); r.worldRot.resize(n);
        r.headForward.assign(n, axis::forward);
        // The figure's forward seen from each bone at rest, for the look-at.
        std::vector<Quat> rest(n);
        for (size_t i = 0; i < n; ++i) {
            const auto& b = r.skeleton->bones[i];
            // Parents precede their children in the list, so the parent's rest rotation is already
            // complete here.
            rest[i] = b.parent < 0 ? b.restRotation : rest[size_t(b.parent)] * b.restRotation;
            // Multiplying a bone's world rotation by this vector later gives the way the figure
            // faces as that bone carries it, whatever axes the bone was built with.
            r.headForward[i] = glm::inverse(rest[i]) * axis::forward;
        }
    }
    // Keyed by clip address and indexed by bone, so it must be rebuilt when either the controller
    // or the skeleton changes. Tracks for bones the skeleton lacks are dropped.
    r.clips.clear();
    if (c && r.skeleton) {
        for (const auto& clip : c->clips->clips) {
            ClipBinding& cb = r.clips[clip.get()];
            cb.tracks.assign(n, nullptr);
            for (const auto& t : clip->tracks) {
                int i = r.skeleton->find(t.bone);
                if (i >= 0) cb.tracks[size_t(i)] = &t;
            }
        }
    }
    r.layers.clear();
    if (c) {
        for (size_t l = 0; l < c->layers.size(); ++l) {
            const LayerDef& def = c->layers[l];
            Runtime::Layer layer;
            // The base layer ignores its defined weight, as it supplies the pose the others are
            // laid over.
            layer.weight = l == 0 ? 1.0f : def.weight;
            // No mask means the whole body. Otherwise the bones start shut and just the named ones
            // open; their children are not included and must be named too.
            layer.mask.assign(n, def.mask.empty() ? 1.0f : 0.0f);
            for (const auto& name : def.mask) {
                int i = r.skeleton ? r.skeleton->find(name) : -1;
                HumanBone hb;
                // The skeleton's own bone names take precedence; the human bone names are tried
                // when none fits.
                if (i < 0 && r.skeleton && humanBoneFromName(name, hb)) i = r.skeleton->find(hb);
                if (i >= 0) layer.mask[size_t(i)] = 1;
            }
            for (const auto& s : def.states) {
                // A state without behaviours still gets an empty list, so that the lists can be
                // indexed by state. The layer owns the copies, and the controller's behaviours
                // serve as prototypes.
                auto& list = layer.behaviours.emplace_back();
                for (const auto& [type, proto] : s.behaviours) list.push_back(copyBehaviour(*type, *proto));
            }
            layer.current.state = def.defaultState;
            r.layers.push_back(std::move(layer));
        }
    }
    // Set before the enter hooks, and they run after all layers exist, so a hook may ask about any
    // layer.
    r.bound = true;
    for (size_t l = 0; l < r.layers.size(); ++l) tell(*this, r, int(l), r.layers[l].current.state, true);
}

// Returns -1 when the controller lacks the parameter or holds it with another type. This is logged
// once per key, where the key is the name, or "#" and the id for calls by id.
int Animator::parameterIndex(int32_t id, std::string_view name, ParameterType type) const {
    Runtime& r = *rt;
    int i = r.controller ? r.controller->findParameter(id) : -1;
    bool ok = i >= 0 && r.controller->parameters[size_t(i)].type == type;
    if (ok) return i;
    std::string key = name.empty() ? str("#", id) : std::string(name);
    if (r.warned.insert(key).second) {
        const char* what = i < 0 ? "has no parameter" : "has another type for the parameter";
        log().error(str("Animator on ", object().name, ": the controller ",
                        r.controller ? r.controller->name : std::string("(none)"), " ", what, " ",
                        key));
    }
    return -1;
}

void Animator::setValue(int32_t id, std::string_view name, ParameterType type, float value) {
    int i = parameterIndex(id, name, type);
    if (i < 0) return;
    // A value that is not a number would spread through every blend into the pose.
    if (!std::isfinite(value)) {
        // The prefix keeps this report apart from the unknown-parameter one in the shared set.
        std::string key = str("nan:", i);
        if (rt->warned.insert(key).second)
            log().error(str("Animator on ", object().name, ": parameter ",
                            rt->controller->parameters[size_t(i)].name, " cannot take ", value));
        return;
    }
    rt->values[size_t(i)] = value;
}

// An unknown or mistyped parameter reads as 0, after the log entry of parameterIndex.
float Animator::getValue(int32_t id, std::string_view name, ParameterType type) const {
    int i = parameterIndex(id, name, type);
    return i >= 0 ? rt->values[size_t(i)] : 0.0f;
}

// The name versions hash on each call; the id versions take the same hash ready made, so ids must
// come from animatorHash.
void Animator::setFloat(std::string_view n, float v) { setValue(animatorHash(n), n, ParameterType::Float, v); }
void Animator::setFloat(int32_t id, float v) { setValue(id, {}, ParameterType::Float, v); }
// Starts from the parameter's own value, so it is meant to be called once per frame with that
// frame's time, and needs no velocity kept between calls.
void Animator::setFloat(std::string_view n, float v, float damp, float dt) {
    setFloat(n, dampTowards(getFloat(n), v, damp, dt));
}
void Animator::setFloat(int32_t id, float v, float damp, float dt) {
    setFloat(id, dampTowards(getFloat(id), v, damp, dt));
}
// Whole numbers are kept as floats, which are exact up to 16,777,216.
void Animator::setInteger(std::string_view n, int v) { setValue(animatorHash(n), n, ParameterType::Int, float(v)); }
void Animator::setInteger(int32_t id, int v) { setValue(id, {}, ParameterType::Int, float(v)); }
void Animator::setBool(std::string_view n, bool v) { setValue(animatorHash(n), n, ParameterType::Bool, v ? 1.0f : 0.0f); }
void Animator::setBool(int32_t id, bool v) { setValue(id, {}, ParameterType::Bool, v ? 1.0f : 0.0f); }
// Stays set until a transition that tests it is taken, or until resetTrigger, so it may be raised
// well before a layer can react.
void Animator::setTrigger(std::string_view n) { setValue(animatorHash(n), n, ParameterType::Trigger, 1); }
void Animator::setTrigger(int32_t id) { setValue(id, {}, ParameterType::Trigger, 1); }
void Animator::resetTrigger(std::string_view n) { setValue(animatorHash(n), n, ParameterType::Trigger, 0); }
void Animator::resetTrigger(int32_t id) { setValue(id, {}, ParameterType::Trigger, 0); }
float Animator::getFloat(std::string_view n) const { return getValue(animatorHash(n), n, ParameterType::Float); }
float Animator::getFloat(int32_t id) const { return getValue(id, {}, ParameterType::Float); }
int Animator::getInteger(std::string_view n) const { return int(getValue(animatorHash(n), n, ParameterType::Int)); }
int Animator::getInteger(int32_t id) const { return int(getValue(id, {}, ParameterType::Int)); }
bool Animator::getBool(std::string_view n) const { return getValue(animatorHash(n), n, ParameterType::Bool) != 0; }
bool Animator::getBool(int32_t id) const { return getValue(id, {}, ParameterType::Bool) != 0; }
// True for a parameter of any type, and logs nothing, so it suits a check before a call that would
// complain.
bool Animator::hasParameter(std::string_view name) const {
    return rt->controller && rt->controller->findParameter(animatorHash(name)) >= 0;
}

int Animator::layerCount() const { return int(rt->layers.size()); }

// A layer out of range weighs 0 and is not reported.
float Animator::layerWeight(int layer) const {
    return layer >= 0 && layer < layerCount() ? rt->layers[size_t(layer)].weight : 0.0f;
}

void Animator::setLayerWeight(int layer, float weight) {
    if (layer <= 0 || layer >= layerCount()) return;  // the base layer always weighs 1
    rt->layers[size_t(layer)].weight = clamp01(weight);
}

namespace {

AnimatorStateInfo infoOf(const Animator::Runtime& r, const LayerDef& def, int state, float normalized,
                         std::vector<float>& scratch);

}  // namespace

// A layer out of range gives a default info.
AnimatorStateInfo Animator::currentState(int layer) const {
    if (layer < 0 || layer >= layerCount()) return {};
    const auto& l = rt->layers[size_t(layer)];
    std::vector<float> w;
    return infoOf(*rt, rt->controller->layers[size_t(layer)], l.current.state, l.current.normalized, w);
}

AnimatorStateInfo Animator::nextState(int layer) const {
    if (layer < 0 || layer >= layerCount() || !rt->layers[size_t(layer)].transitioning) return {};
    const auto& l = rt->layers[size_t(layer)];
    std::vector<float> w;
    return infoOf(*rt, rt->controller->layers[size_t(layer)], l.next.state, l.next.normalized, w);
}

bool Animator::isInTransition(int layer) const {
    return layer >= 0 && layer < layerCount() && rt->layers[size_t(layer)].transitioning;
}

// isInTransition has checked the layer index, so the access below is in range. A duration of 0
// counts as complete.
float Animator::transitionProgress(int layer) const {
    if (!isInTransition(layer)) return 0;
    const auto& l = rt->layers[size_t(layer)];
    return l.transitionDuration > 0 ? clamp01(l.transitionTime / l.transitionDuration) : 1.0f;
}

namespace {

AnimatorStateInfo infoOf(const Animator::Runtime& r, const LayerDef& def, int state, float normalized,
                         std::vector<float>& scratch) {
    AnimatorStateInfo info;
    if (state < 0) return info;
    const StateDef& s = def.states[size_t(state)];
    info.hash = s.hash;
    info.name = s.name;
    info.normalizedTime = normalized;
    // Weighed by the parameters as they are now, not as of the last step, so the length follows a
    // parameter change at once.
    r.blendWeights(s, scratch);
    float speed = std::abs(r.speedOf(s));
    // Seconds for one play at the present speed. A state that stands still reports 0, as its
    // length would be infinite.
    info.length = speed > 1e-6f ? r.stateLength(s, scratch) / speed : 0.0f;
    info.loop = true;
    // One child that does not loop makes the whole state count as not looping.
    for (const auto& c : s.motion.children) info.loop = info.loop && c.clip->loop;
    return info;
}

}  // namespace

namespace {

using Runtime = Animator::Runtime;

// A negative state means none and is ignored. The info describes the state being entered or left,
// not the one the layer ends up in.
void tell(Animator& a, Runtime& r, int layer, int state, bool entering) {
    if (state < 0) return;
    const auto& l = r.layers[size_t(layer)];
    float normalized = l.current.state == state ? l.current.normalized : l.next.normalized;
    AnimatorStateInfo info = infoOf(r, r.controller->layers[size_t(layer)], state, normalized, r.scratch);
    for (auto& b : l.behaviours[size_t(state)]) {
        if (entering) b->onStateEnter(a, info, layer);
        else b->onStateExit(a, info, layer);
    }
}

void finishTransition(Animator& a, Runtime& r, int layer) {
    auto& l = r.layers[size_t(layer)];
    int old = l.current.state;
    // The layer is settled before the exit hook runs, so a hook that asks for the current state
    // sees the new one and may start another transition from it.
    l.current = l.next;
    l.transitioning = false;
    l.next = {};
    tell(a, r, layer, old, false);
}

void startTransition(Animator& a, Runtime& r, int layer, int to, float duration, float offset) {
    auto& l = r.layers[size_t(layer)];
    if (l.transitioning) {
        // Interrupted: the state that weighs more stays as the source, the other is left.
        bool keepNext = l.transitionDuration <= 0 || l.transitionTime >= 0.5f * l.transitionDuration;
        // Copied before current is overwritten, since its state is needed for the exit hook. With
        // a duration of 0.4 s and 0.3 s passed, the incoming state is past half and becomes the
        // source.
        Runtime::Playing dropped = keepNext ? l.current : l.next;
        if (keepNext) l.current = l.next;
        l.transitioning = false;
        l.next = {};
        tell(a, r, layer, dropped.state, false);
    }
    // Both times start at the offset, which is in normalised time. The weights stay empty, which
    // tells weightsOf that the state has not been stepped yet.
    l.next = {to, offset, offset, true};
    l.transitioning = true;
    l.transitionTime = 0;
    l.transitionDuration = std::max(duration, 0.0f);
    tell(a, r, layer, to, true);
    // A zero duration switches at once. The test is repeated because the enter hook may itself
    // have started or ended a transition, and that one must not be finished in its place.
    if (l.transitioning && l.next.state == to && l.transitionDuration <= 0) finishTransition(a, r, layer);
}

// All conditions must hold, so a transition without conditions passes and is governed by its exit
// time alone.
bool conditionsHold(Runtime& r, const TransitionDef& t) {
    for (const Condition& c : t.conditions) {
        float v = r.values[size_t(c.parameter)];
        bool ok = false;
        switch (c.mode) {
            case ConditionMode::If: ok = v != 0; break;
            case ConditionMode::IfNot: ok = v == 0; break;
            case ConditionMode::Greater: ok = v > c.threshold; break;
            case ConditionMode::Less: ok = v < c.threshold; break;
            case ConditionMode::Equals: ok = v == c.threshold; break;
            case ConditionMode::NotEqual: ok = v != c.threshold; break;
        }
        if (!ok) return false;
    }
    return true;
}

bool exitTimePassed(const TransitionDef& t, const Runtime::Playing& p, bool loop) {
    if (!t.hasExitTime) return true;
    // Without a loop, or from 1 upwards, the mark is a threshold: once reached, the test stays
    // true as the playhead moves on.
    if (!loop || t.exitTime >= 1) return p.normalized >= t.exitTime;
    // In a loop the mark has to be crossed during this step. With an exit time of 0.75, going from
    // 1.7 to 1.8 passes, as floor(1.05) exceeds floor(0.95); from 1.8 to 1.85 fails, and the next
    // chance comes at 2.75. Conditions met between marks thus wait for the next one.
    return std::floor(p.normalized - t.exitTime) > std::floor(p.previous - t.exitTime);
}

bool stateLoops(const StateDef& s) {
    for (const auto& c : s.motion.children)
        if (!c.clip->loop) return false;
    return true;
}

void advance(Runtime& r, const StateDef& s, Runtime::Playing& p, float dt) {
    // Before the length is taken, since stateLength needs the weights of this step.
    r.blendWeights(s, p.weights);
    // Events fire for times after previous, so a new state begins a hair earlier to include an
    // event right at its starting point.
    p.previous = p.fresh ? p.normalized - 1e-6f : p.normalized;
    p.fresh = false;
    // Seconds become plays: 0.1 s at speed 2 in a state 0.8 s long moves the playhead by 0.25.
    p.normalized += dt * r.speedOf(s) / r.stateLength(s, p.weights);
}

// The blend weights of a playing state; a state entered since the last step gets them now.
const std::vector<float>& weightsOf(Runtime& r, const StateDef& s, Runtime::Playing& p) {
    // Weights of the last step are reused, so that the pose, events and root motion of one frame
    // agree even if a hook has changed a parameter since.
    if (p.weights.size() != s.motion.children.size()) r.blendWeights(s, p.weights);
    return p.weights;
}

// Clip time in seconds at a normalised state time.
float clipTime(const AnimationClip& c, float normalized) {
    float t = normalized * c.length;
    // A looping time is left unwrapped, and accumulate wraps it before sampling. Other clips hold
    // their first or last pose.
    return c.loop ? t : std::clamp(t, 0.0f, c.length);
}

// A blend's events come from its heaviest clip only, so blended steps sound once.
void collectEvents(Runtime& r, const StateDef& s, Runtime::Playing& p) {
    const std::vector<float>& w = weightsOf(r, s, p);
    // Of equal weights the first child wins.
    size_t heaviest = size_t(std::max_element(w.begin(), w.end()) - w.begin());
    for (size_t i = 0; i < s.motion.children.size(); ++i) {
        const AnimationClip& c = *s.motion.children[i].clip;
        if (i != heaviest || w[i] <= 0 || c.events.empty()) continue;
        float a = p.previous * c.length, b = p.normalized * c.length;
        // A playhead that stands still or runs backwards fires nothing.
        if (b <= a) continue;
        if (!c.loop) {
            // Once past the end nothing more fires; the end itself fires once.
            for (const auto& e : c.events)
                if (e.time > a && e.time <= std::min(b, c.length)) r.events.emplace_back(e.function, e.argument);
            continue;
        }
        // Each loop's events are shifted to running time and tested against the stretch covered.
        // With length 2, a step from 1.9 to 2.3 fires an event at 1.95 in loop 0 and one at 0.1 in
        // loop 1, whose running time is 2.1. At most eight loops are searched, which bounds a huge
        // step.
        float first = std::floor(a / c.length);
        for (float k = first; k * c.length < b && k < first + 8; ++k)
            for (const auto& e : c.events) {
                float t = k * c.length + e.time;
                // Open at the start and closed at the end, so an event lying on the border of two
                // steps is not sent twice.
                if (t > a && t <= b) r.events.emplace_back(e.function, e.argument);
            }
    }
}

void stepLayer(Animator& a, Runtime& r, int layer, float dt) {
    auto& l = r.layers[size_t(layer)];
    const LayerDef& def = r.controller->layers[size_t(layer)];
    // Both playheads move before any events are gathered or states switched, so the outgoing state
    // still contributes its events in the step that ends its transition.
    advance(r, def.states[size_t(l.current.state)], l.current, dt);
    if (l.transitioning) {
        advance(r, def.states[size_t(l.next.state)], l.next, dt);
        l.transitionTime += dt;
    }
    collectEvents(r, def.states[size_t(l.current.state)], l.current);
    if (l.transitioning) collectEvents(r, def.states[size_t(l.next.state)], l.next);
    if (l.transitioning && l.transitionTime >= l.transitionDuration) finishTransition(a, r, layer);
    // Defined transitions start from a settled layer; a running one is interrupted by crossFade,
    // not from here.
    if (l.transitioning) return;
    const StateDef& cur = def.states[size_t(l.current.state)];
    // The list order is the priority: the first transition that passes is taken, and no more than
    // one per step.
    for (const TransitionDef& t : def.transitions) {
        // A negative source means any state; such a transition skips its own target, or it would
        // restart that state while its conditions hold. A transition naming its source may lead
        // back to it.
        if (t.from >= 0 ? t.from != l.current.state : t.to == l.current.state) continue;
        if (!exitTimePassed(t, l.current, stateLoops(cur)) || !conditionsHold(r, t)) continue;
        // Triggers are used up when the transition is taken, not when they are tested. Layers
        // share the values and step in order, so a trigger used by a lower layer is gone for those
        // above it.
        for (const Condition& c : t.conditions)
            if (r.controller->parameters[size_t(c.parameter)].type == ParameterType::Trigger)
                r.values[size_t(c.parameter)] = 0;
        startTransition(a, r, layer, t.to, t.duration, t.offset);
        return;
    }
}

// Adds a state's pose, scaled by weight, to the sums (rotations kept in one hemisphere).
void accumulate(Runtime& r, const StateDef& s, Runtime::Playing& p, float weight,
                std::vector<Vec3>& pos, std::vector<Quat>& rot, const std::vector<float>* mask) {
    // Sums are not cleared here; layerPose does that, then adds one or two states whose weights
    // sum to 1.
    if (weight <= 0) return;
    const std::vector<float>& weights = weightsOf(r, s, p);
    const auto& bones = r.skeleton->bones;
    for (size_t i = 0; i < s.motion.children.size(); ++i) {
        float w = weights[i] * weight;
        if (w <= 0) continue;
        const AnimationClip& c = *s.motion.children[i].clip;
        float t = clipTime(c, p.normalized);
        if (c.loop) t = repeat(t, c.length);
        // Found by address, so every clip a state plays must also be in the controller's clip set,
        // whose bindings bind has sized to the skeleton.
        const ClipBinding& cb = r.clips[&c];
        for (size_t b = 0; b < bones.size(); ++b) {
            if (mask && (*mask)[b] <= 0) continue;
            const BoneTrack* tr = cb.tracks[b];
            // A missing track adds the rest pose with the same weight. Leaving it out would pull
            // the blended position toward the origin.
            Quat q = tr && !tr->rotation.empty() ? tr->rotation.sample(t) : bones[b].restRotation;
            Vec3 v = tr && !tr->position.empty() ? tr->position.sample(t) : bones[b].restPosition;
            // q and -q are the same rotation, but summing them would cancel out, so q is flipped
            // to the side of the sum so far.
            if (glm::dot(rot[b], q) < 0) q = -q;
            rot[b] += q * w;
            pos[b] += v * w;
        }
    }
}

void layerPose(Runtime& r, int layer, std::vector<Vec3>& pos, std::vector<Quat>& rot,
               const std::vector<float>* mask) {
    auto& l = r.layers[size_t(layer)];
    const LayerDef& def = r.controller->layers[size_t(layer)];
    std::fill(pos.begin(), pos.end(), Vec3(0));
    // All zero, not the identity, because rotations are summed here; a zero sum also leaves the
    // first rotation unflipped.
    std::fill(rot.begin(), rot.end(), Quat(0, 0, 0, 0));
    float progress = l.transitioning && l.transitionDuration > 0
                         ? clamp01(l.transitionTime / l.transitionDuration) : 0.0f;
    accumulate(r, def.states[size_t(l.current.state)], l.current, 1 - progress, pos, rot, mask);
    if (l.transitioning) accumulate(r, def.states[size_t(l.next.state)], l.next, progress, pos, rot, mask);
    // Rotations need their unit length back after the sum. Positions do not, as their weights
    // already sum to 1.
    for (size_t b = 0; b < rot.size(); ++b) {
        float len = glm::length(rot[b]);
        // Catches bones the mask left out and rotations that cancelled each other, where dividing
        // would give NaN.
        rot[b] = len > 1e-8f ? rot[b] / len : r.skeleton->bones[b].restRotation;
    }
}

// Blends the children's moves by weight: 0.02 and 0.06 at half each give 0.04. It reads the
// stretch between previous and normalized, so it must follow advance; a state entered in this step
// has both equal and adds no motion.
RootDelta stateRootMotion(Runtime& r, const StateDef& s, Runtime::Playing& p) {
    const std::vector<float>& w = weightsOf(r, s, p);
    RootDelta sum;
    sum.rotation = Quat(0, 0, 0, 0);
    for (size_t i = 0; i < s.motion.children.size(); ++i) {
        const AnimationClip& c = *s.motion.children[i].clip;
        RootDelta d = rootMotion(c, p.previous * c.length, p.normalized * c.length);
        if (glm::dot(sum.rotation, d.rotation) < 0) d.rotation = -d.rotation;
        sum.position += d.position * w[i];
        sum.rotation += d.rotation * w[i];
    }
    float len = glm::length(sum.rotation);
    // Without this, a sum near zero could not be normalised.
    sum.rotation = len > 1e-8f ? sum.rotation / len : identity();
    return sum;
}

// Needs rootFrames and rootScale from readRootFrames. One pass is enough because parents come
// first in the list.
void computeWorld(Runtime& r) {
    const auto& bones = r.skeleton->bones;
    for (size_t i = 0; i < bones.size(); ++i) {
        int p = bones[i].parent;
        if (p >= 0) {
            r.worldRot[i] = r.worldRot[size_t(p)] * r.localRot[i];
            // The parent's rotation places the bone; its own rotation affects just what hangs
            // below it.
            r.worldPos[i] = r.worldPos[size_t(p)] + r.worldRot[size_t(p)] * (r.localPos[i] * r.rootScale);
            continue;
        }
        auto [pp, pr] = r.rootFrames[i];
        r.worldRot[i] = pr * r.localRot[i];
        r.worldPos[i] = pp + pr * (r.localPos[i] * r.rootScale);
    }
}

void readRootFrames(Runtime& r) {
    r.rootFrames.resize(r.bones.size());
    for (size_t i = 0; i < r.bones.size(); ++i) {
        // Entries of bones with a parent are left as they were and are not read by computeWorld.
        if (r.skeleton->bones[i].parent >= 0) continue;
        Transform* t = r.bones[i].get();
        Transform* parent = t ? t->parent() : nullptr;
        r.rootFrames[i] = {parent ? parent->position() : Vec3(0), parent ? parent->rotation() : identity()};
        // Just the x scale is taken, so the figure is treated as evenly scaled; with several roots
        // the last one decides.
        r.rootScale = parent ? parent->lossyScale().x : 1.0f;
    }
}

// Makes bone i take a world rotation, keeping its parent, and carries its descendants along
// (bones come parent first, so they all follow it in the list).
void setWorldRotation(Runtime& r, size_t i, Quat world) {
    const auto& bones = r.skeleton->bones;
    int p = bones[i].parent;
    // World is parent times local, so for a root the parent's rotation can be recovered from the
    // two. This has to happen before either is overwritten.
    Quat parentRot = p >= 0 ? r.worldRot[size_t(p)] : r.worldRot[i] * glm::inverse(r.localRot[i]);
    r.localRot[i] = glm::normalize(glm::inverse(parentRot) * world);
    r.worldRot[i] = world;
    r.moved.assign(bones.size(), 0);
    // The bone turns about its own joint, so its world position stays and its descendants swing
    // around it. Their local values do not change, which keeps bone lengths.
    r.moved[i] = 1;
    for (size_t j = i + 1; j < bones.size(); ++j) {
        int pj = bones[j].parent;
        if (pj < 0 || !r.moved[size_t(pj)]) continue;
        r.moved[j] = 1;
        r.worldRot[j] = r.worldRot[size_t(pj)] * r.localRot[j];
        r.worldPos[j] = r.worldPos[size_t(pj)] + r.worldRot[size_t(pj)] * (r.localPos[j] * r.rootScale);
    }
}

// One NaN passed on by a hook would spread through a whole limb and be written to its transforms.
bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool finite(Quat q) { return std::isfinite(q.w) && finite(Vec3(q.x, q.y, q.z)); }

void solveLimbs(Runtime& r) {
    for (size_t g = 0; g < 4; ++g) {
        const Goal& goal = r.goals[g];
        if (goal.positionWeight <= 0 && goal.rotationWeight <= 0) continue;
        // A bad value drops the whole goal for this frame, even a bad hint whose weight is 0.
        if (!finite(goal.position) || !finite(goal.rotation) || !finite(goal.hint)) continue;
        int ia = r.skeleton->find(kChains[g][0]), ib = r.skeleton->find(kChains[g][1]),
            ic = r.skeleton->find(kChains[g][2]);
        if (ia < 0 || ib < 0 || ic < 0) continue;
        if (goal.positionWeight > 0) {
            // Positions are read anew for each limb, so they include the turn lookAt gave the
            // spine.
            TwoBoneChain chain{r.worldPos[size_t(ia)], r.worldPos[size_t(ib)], r.worldPos[size_t(ic)],
                               r.worldRot[size_t(ia)], r.worldRot[size_t(ib)]};
            // The target is blended, not the solved pose: at weight 0.5, a hand at height 1 with
            // its goal at 2 reaches for 1.5.
            Vec3 target = glm::mix(chain.end, goal.position, clamp01(goal.positionWeight));
            Vec3 hint = glm::mix(chain.mid, goal.hint, clamp01(goal.hintWeight));
            solveTwoBone(chain, target, goal.hintWeight > 0 ? &hint : nullptr);
            // Upper before lower. Turning the upper bone carries the lower one along, so in the
            // other order the lower bone's solved world rotation would be lost.
            setWorldRotation(r, size_t(ia), chain.upper);
            setWorldRotation(r, size_t(ib), chain.lower);
        }
        // After the position, because bending the limb has turned the hand or foot with it. The
        // blend starts from that carried rotation.
        if (goal.rotationWeight > 0)
            setWorldRotation(r, size_t(ic), slerp(r.worldRot[size_t(ic)], goal.rotation, goal.rotationWeight));
    }
}

void lookAt(Runtime& r) {
    if (r.lookWeight <= 0 || !finite(r.lookAt)) return;
    int head = r.skeleton->find(HumanBone::Head);
    if (head < 0) return;
    // Evaluated anew at each use, as every turn further down the chain carries the head with it.
    auto facing = [&] { return r.worldRot[size_t(head)] * r.headForward[size_t(head)]; };
    // Taken before any turn. The angle limit is measured from the animated facing, so it does not
    // drift as the bones turn.
    Vec3 animated = facing();
    // In degrees: a clamp of 0 allows 180, 0.5 allows 135 and 1 allows 90.
    float maxAngle = 180.0f - 90.0f * clamp01(r.lookClamp);
    // From the base up, each bone closes its share of the angle still left, not of the whole. With
    // head weight 1 and body 0, the neck takes half and the head all that remains.
    const std::pair<HumanBone, float> chain[] = {
        {HumanBone::Spine, r.lookBody * 0.25f}, {HumanBone::Chest, r.lookBody * 0.33f},
        {HumanBone::Neck, r.lookHead * 0.5f}, {HumanBone::Head, r.lookHead}};
    for (auto [bone, share] : chain) {
        int i = r.skeleton->find(bone);
        float f = clamp01(share) * clamp01(r.lookWeight);
        if (i < 0 || f <= 0) continue;
        // Measured from the head's position at this point, since turning the spine also moves the
        // head.
        Vec3 wanted = clampDirection(animated, r.lookAt - r.worldPos[size_t(head)], maxAngle);
        if (wanted == Vec3(0)) return;
        Quat turn = slerp(identity(), fromToRotation(facing(), wanted), f);
        setWorldRotation(r, size_t(i), glm::normalize(turn * r.worldRot[size_t(i)]));
    }
    // After the head, so the eyes cover just what the head has left. Each aims from its own
    // position, which makes them converge on a near target.
    for (HumanBone eye : {HumanBone::LeftEye, HumanBone::RightEye}) {
        int i = r.skeleton->find(eye);
        float f = clamp01(r.lookEyes) * clamp01(r.lookWeight);
        if (i < 0 || f <= 0) continue;
        Vec3 eyeFacing = r.worldRot[size_t(i)] * r.headForward[size_t(i)];
        Vec3 wanted = clampDirection(animated, r.lookAt - r.worldPos[size_t(i)], maxAngle);
        Quat turn = slerp(identity(), fromToRotation(eyeFacing, wanted), f);
        setWorldRotation(r, size_t(i), glm::normalize(turn * r.worldRot[size_t(i)]));
    }
}

// Called once for the animated pose and again after IK. Scale is left alone, and bones without an
// object are passed over.
void writeBones(Runtime& r) {
    for (size_t i = 0; i < r.bones.size(); ++i) {
        Transform* t = r.bones[i].get();
        if (!t) continue;
        t->setLocalPosition(r.localPos[i]);
        t->setLocalRotation(r.localRot[i]);
    }
}

}  // namespace

// Duration is in seconds, offset in plays of the target state. An unknown layer or state is logged
// and playback goes on unchanged. The transition starts at once, but its time first moves in the
// next step.
void Animator::crossFade(std::string_view state, float duration, int layer, float offset) {
    Runtime& r = *rt;
    if (layer < 0 || layer >= layerCount()) {
        log().error(str("Animator on ", object().name, ": no layer ", layer, " for state \"", state, "\""));
        return;
    }
    const LayerDef& def = r.controller->layers[size_t(layer)];
    int to = def.findState(state);
    if (to < 0) {
        log().error(str("Animator on ", object().name, ": controller ", r.controller->name,
                        " has no state \"", state, "\" on layer ", def.name));
        return;
    }
    startTransition(*this, r, layer, to, duration, offset);
}

void Animator::sampleOnly(float dt) {
    Runtime& r = *rt;
    // Cleared before the early return, so an animator without a controller does not repeat its
    // last motion.
    rootDeltaPos = Vec3(0);
    rootDeltaRot = identity();
    if (!r.controller || r.layers.empty()) return;
    // All layers step before any pose is built, because a hook on one layer may start a transition
    // on another.
    for (int l = 0; l < layerCount(); ++l) stepLayer(*this, r, l, dt);
    if (r.skeleton && !r.bones.empty()) {
        // The base layer fills every bone, unmasked; the others then change that result in order.
        layerPose(r, 0, r.localPos, r.localRot, nullptr);
        for (int l = 1; l < layerCount(); ++l) {
            auto& layer = r.layers[size_t(l)];
            if (layer.weight <= 0) continue;
            bool additive = r.controller->layers[size_t(l)].blending == LayerBlending::Additive;
            layerPose(r, l, r.layerPos, r.layerRot, &layer.mask);
            const auto& bones = r.skeleton->bones;
            for (size_t b = 0; b < bones.size(); ++b) {
                float w = layer.weight * layer.mask[b];
                if (w <= 0) continue;
                if (additive) {
                    // What the layer adds is its difference from the rest pose. With a rest
                    // position of 1, a layer position of 1.2 and w = 0.5, the bone moves by 0.1.
                    Quat delta = glm::inverse(bones[b].restRotation) * r.layerRot[b];
                    r.localRot[b] = glm::normalize(r.localRot[b] * (w >= 1 ? delta : lerp(identity(), delta, w)));
                    r.localPos[b] += (r.layerPos[b] - bones[b].restPosition) * w;
                } else {
                    // Replaces by degree: w = 1 gives the layer's pose, and smaller values a mix
                    // with the layers below.
                    r.localRot[b] = lerp(r.localRot[b], r.layerRot[b], w);
                    r.localPos[b] = glm::mix(r.localPos[b], r.layerPos[b], w);
                }
            }
        }
        writeBones(r);
    }
    // Root motion comes from the base layer alone; the clips of the other layers do not move the
    // figure.
    auto& base = r.layers[0];
    const LayerDef& def = r.controller->layers[0];
    RootDelta d = stateRootMotion(r, def.states[size_t(base.current.state)], base.current);
    if (base.transitioning) {
        float p = transitionProgress(0);
        RootDelta n = stateRootMotion(r, def.states[size_t(base.next.state)], base.next);
        d.position = glm::mix(d.position, n.position, p);
        d.rotation = lerp(d.rotation, n.rotation, p);
    }
    // The move is turned into world space, while the turn stays relative to the figure. runPasses
    // relies on this when it adds the one and multiplies the other on the right.
    rootDeltaPos = transform().rotation() * d.position;
    rootDeltaRot = d.rotation;
}

void Animator::evaluate(float dt) {
    // The anchor outlives the animator, and its component is null once the animator is gone.
    auto self = anchor();
    sampleOnly(dt);
    // Events may change this animator or destroy its object: they go out after the pose.
    auto events = std::move(rt->events);
    rt->events.clear();
    for (auto& [fn, arg] : events) {
        // Checked before each message, as the previous one may have destroyed the object that
        // object() would reach.
        if (!self->component) return;
        object().sendMessage(fn, arg);
    }
    // A handler may also have disabled the animator, in which case this frame's root motion and IK
    // are dropped.
    if (!self->component || !isActiveAndEnabled()) return;
    runPasses();
}

void Animator::runPasses() {
    Runtime& r = *rt;
    auto self = anchor();
    bool taken = false;
    for (auto& c : object().components()) {
        if (!(c->type().hooks & kHookRootMotion) || !c->isActiveAndEnabled()) continue;
        // One active component with this hook takes over the motion, and applyRootMotion is then
        // ignored, so the figure does not move twice.
        taken = true;
        c->onRootMotionPass();
        if (!self->component) return;
    }
    if (!taken && applyRootMotion) {
        Transform& t = transform();
        t.setPositionAndRotation(t.position() + rootDeltaPos, glm::normalize(t.rotation() * rootDeltaRot));
    }
    if (!r.controller || !r.skeleton || r.bones.empty()) return;
    bool anyIK = false;
    for (size_t l = 0; l < r.layers.size(); ++l) {
        if (!r.controller->layers[l].ikPass) continue;
        // Weights are cleared once per frame, before the first pass, so hooks must set them again
        // each frame. Passes of later layers add to or overwrite the same goals. Positions are
        // kept.
        if (!anyIK) {
            for (auto& g : r.goals) g.positionWeight = g.rotationWeight = g.hintWeight = 0;
            r.lookWeight = 0;
            anyIK = true;
        }
        for (auto& c : object().components()) {
            if (!(c->type().hooks & kHookIK) || !c->isActiveAndEnabled()) continue;
            c->onIKPass(int(l));
            if (!self->component) return;
        }
    }
    if (!anyIK) return;
    bool anyGoal = r.lookWeight > 0;
    for (auto& g : r.goals) anyGoal = anyGoal || g.positionWeight > 0 || g.rotationWeight > 0;
    // With nothing to reach for, the pose that sampleOnly wrote stands and the world pass is
    // saved.
    if (!anyGoal) return;
    // After root motion, so that goals in world space are solved from where the figure now stands.
    readRootFrames(r);
    computeWorld(r);
    // The body turns to look first, so hands and feet then reach their goals from where the
    // turned spine has carried the shoulders and hips.
    lookAt(r);
    solveLimbs(r);
    writeBones(r);
}

void Animator::setIKPosition(IKGoal g, Vec3 p) { rt->goals[size_t(g)].position = p; }
void Animator::setIKRotation(IKGoal g, Quat q) { rt->goals[size_t(g)].rotation = glm::normalize(q); }
// Takes effect when set from an IK hook; a weight set earlier in the frame is cleared before the
// first pass.
void Animator::setIKPositionWeight(IKGoal g, float w) { rt->goals[size_t(g)].positionWeight = clamp01(w); }
void Animator::setIKRotationWeight(IKGoal g, float w) { rt->goals[size_t(g)].rotationWeight = clamp01(w); }
void Animator::setIKHintPosition(IKGoal g, Vec3 p) { rt->goals[size_t(g)].hint = p; }
void Animator::setIKHintPositionWeight(IKGoal g, float w) { rt->goals[size_t(g)].hintWeight = clamp01(w); }
// In world space, like the goal positions. A position that is not finite makes lookAt do nothing.
void Animator::setLookAtPosition(Vec3 p) { rt->lookAt = p; }
// The total weight scales every share, and 0 turns the look-at off whatever the others say. It is
// cleared each frame with the goal weights, while the shares and the clamp stay as last set.
void Animator::setLookAtWeight(float weight, float body, float head, float eyes, float clamp) {
    Runtime& r = *rt;
    r.lookWeight = clamp01(weight);
    r.lookBody = clamp01(body);
    r.lookHead = clamp01(head);
    r.lookEyes = clamp01(eyes);
    r.lookClamp = clamp01(clamp);
}

}  // namespace iw
