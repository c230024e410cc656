/*
 * Writes the skeletons and animation clips of the soldier and the robot straight from numbers.
 * makeSkeleton turns a table of bones into a skeleton, and ClipMaker gathers the keys of one clip
 * in tracks found by bone name. Helpers such as legs, carry, breathing and posePose fill many
 * tracks at once, and soldierClips and robotClips collect the finished clips in a set. Order
 * counts: keys given one at a time go to the end of a track, while a curve throws away what its
 * track held, so a clip can start from a whole gait and then replace single bones.
 */
#include "game/art/figure_animation.h"

#include <cmath>
#include <functional>
#include <memory>

namespace art {

namespace {

using iw::Vec3;
using Bone = iw::HumanBone;

constexpr float kTau = 6.2831853f;

float wave(float phase) { return std::sin(kTau * phase); }
// 0 to 1 and back over one cycle, peaking at phase 0.25.
float lift(float phase) { return std::max(0.0f, wave(phase)); }

// Each bone's position is counted from its parent. A parent is looked up among the bones added so
// far, so it has to stand earlier in the list than its children; a negative parent marks the root.
iw::Skeleton makeSkeleton(
    std::initializer_list<std::tuple<Bone, int /*parent bone or -1*/, Vec3>> bones) {
    iw::Skeleton s;
    for (auto [bone, parent, at] : bones) {
        iw::Skeleton::Bone b;
        b.name = std::string(iw::humanBoneName(bone));
        b.parent = parent < 0 ? -1 : s.find(Bone(parent));
        b.restPosition = at;
        // The size before push_back is the index the bone is about to get, so this line has to
        // stay ahead of it.
        s.human[size_t(bone)] = int(s.bones.size());
        s.bones.push_back(b);
    }
    return s;
}

// Builds one clip from keys or sampled curves; rotations are Euler degrees.
class ClipMaker {
public:
    // Only a reference to the skeleton is kept, so the skeleton has to outlive the maker. The
    // length is fixed here because the curves and travel below use it to turn phases into seconds.
    ClipMaker(const iw::Skeleton& skeleton, std::string name, float length, bool loop)
        : skeleton(skeleton) {
        clip = std::make_shared<iw::AnimationClip>();
        clip->name = std::move(name);
        clip->length = length;
        clip->loop = loop;
    }

    // Keys at given seconds.
    ClipMaker& rot(Bone b, std::initializer_list<std::pair<float, Vec3>> keys) {
        // Keys go to the end of the track without sorting, so times have to rise, both within one
        // call and across calls for the same bone.
        auto& k = track(b).rotation;
        for (auto [t, e] : keys) add(k, t, iw::fromEuler(e));
        return *this;
    }
    ClipMaker& pos(Bone b, std::initializer_list<std::pair<float, Vec3>> keys) {
        auto& k = track(b).position;
        // Positions are given as offsets from rest: for the soldier's hips, resting at 0.96, an
        // offset of -0.18 is stored as 0.78.
        for (auto [t, p] : keys) add(k, t, rest(b) + p);
        return *this;
    }
    // A curve of the cycle's phase (0 to 1), sampled at `n` even steps, ends included.
    // A curve replaces what the bone had, so a clip can take a gait and change one bone.
    ClipMaker& rotCurve(Bone b, const std::function<Vec3(float)>& f, int n = 16) {
        auto& k = track(b).rotation;
        // Both lists are emptied first; without that the new times would start again from 0 behind
        // the old ones.
        k = {};
        // With n = 16 there are 17 keys, and f is called with both 0 and 1. In a looping clip f
        // has to give the same pose at both, or the loop jumps. For a clip of 1.1 seconds, i = 4
        // is phase 0.25 and lands at 0.275 seconds.
        for (int i = 0; i <= n; ++i) add(k, clip->length * float(i) / float(n), iw::fromEuler(f(float(i) / float(n))));
        return *this;
    }
    ClipMaker& posCurve(Bone b, const std::function<Vec3(float)>& f, int n = 16) {
        auto& k = track(b).position;
        // Clears the positions only, so a rotation curve on the same bone stays; the hips often
        // have both.
        k = {};
        for (int i = 0; i <= n; ++i) add(k, clip->length * float(i) / float(n), rest(b) + f(float(i) / float(n)));
        return *this;
    }
    // The figure travels at `velocity` (its own frame) and turns `degrees` over the clip.
    ClipMaker& travel(Vec3 velocity, float degrees = 0) {
        // Root keys are appended like the others, so this is meant for one call per clip. Velocity
        // times length is the distance covered: 1.6 over 1.1 seconds gives 1.76.
        add(clip->rootPosition, 0, Vec3(0));
        add(clip->rootPosition, clip->length, velocity * clip->length);
        if (degrees != 0) {
            // A turn of 90 degrees gets keys at 0, 22.5, 45, 67.5 and 90, so each step between
            // keys is small. Without a turn the root's rotation gets no keys.
            for (int i = 0; i <= 4; ++i)
                add(clip->rootRotation, clip->length * float(i) / 4, iw::angleAxis(degrees * float(i) / 4, iw::axis::up));
        }
        return *this;
    }
    // The time is in seconds, not phase, so a fixed value has to follow when the clip's length
    // changes.
    ClipMaker& event(float t, std::string fn, std::string arg) {
        clip->events.push_back({t, std::move(fn), std::move(arg)});
        return *this;
    }
    // Hands out the clip itself, not a copy, and may be called early: legs uses it to read the
    // length while keys are still being added.
    std::shared_ptr<iw::AnimationClip> done() { return clip; }

private:
    template <class V>
    static void add(iw::Keys<V>& k, float t, V v) {
        k.times.push_back(t);
        k.values.push_back(v);
    }
    // Finds the bone's track by name or makes an empty one. The reference points into a vector
    // whose elements may move when another track is added, so it must not be held across a call
    // for a different bone.
    iw::BoneTrack& track(Bone b) {
        std::string name(iw::humanBoneName(b));
        for (auto& t : clip->tracks)
            if (t.bone == name) return t;
        clip->tracks.push_back({name, {}, {}});
        return clip->tracks.back();
    }
    // The bone has to be part of the skeleton, because the index found is used as it is.
    Vec3 rest(Bone b) const { return skeleton.bones[size_t(skeleton.find(b))].restPosition; }

    const iw::Skeleton& skeleton;
    std::shared_ptr<iw::AnimationClip> clip;
};

// ---- the soldier -------------------------------------------------------------------------

// The rifle carried at low ready: right forearm forward, left hand under the barrel.
struct ArmPose {
    Vec3 rUpper, rLower, lUpper, lLower;
};
constexpr ArmPose kCarry{{-12, 0, 8}, {-65, 0, 0}, {-25, 0, 18}, {-70, 20, 0}};
// The rifle raised to the eye. AimIdle uses these angles as they are, while the additive Aim and
// Fire clips use their difference from kCarry.
constexpr ArmPose kAimArms{{-70, 0, 6}, {-20, 0, 0}, {-75, 0, 28}, {-35, 30, 0}};

// Swings the arms around kCarry by `swing` degrees. For the walk's 10, the right upper arm moves
// between -22 and -2, and the left, with 0.6 of the swing and half a cycle apart, between -31 and
// -19. A swing of 0 holds the pose still.
void carry(ClipMaker& m, float swing, float phase0 = 0) {
    m.rotCurve(Bone::RightUpperArm, [=](float p) { return kCarry.rUpper + Vec3(swing * wave(p + phase0), 0, 0); });
    m.rotCurve(Bone::RightLowerArm, [=](float p) { return kCarry.rLower + Vec3(-0.3f * swing * lift(p + phase0), 0, 0); });
    m.rotCurve(Bone::LeftUpperArm, [=](float p) { return kCarry.lUpper + Vec3(swing * 0.6f * wave(p + phase0 + 0.5f), 0, 0); });
    m.rotCurve(Bone::LeftLowerArm, [=](float) { return kCarry.lLower; }, 2);
}

// A gait: thighs swing by `stride` degrees about the axis (x forward/back, z sideways),
// knees lift by `knee`, the hips bob by `bob` metres twice a cycle.
struct Gait {
    // A positive lean tips the spine forward, in degrees; armSwing is handed to carry and counts
    // only for gaits that are not sideways.
    float stride, knee, bob, lean, armSwing;
    bool sideways = false;
    float direction = 1;  // -1 walks backward or to the left
};

// Fills legs, hips, spine, head and arms for one cycle and adds the two step events. A caller that
// wants one bone to move differently has to replace it after this call, as the turning clips do
// with the hips.
void legs(ClipMaker& m, const Gait& g) {
    auto thigh = [=](float phase) {
        // For the walk, stride 26 gives a thigh pitch of -30 at phase 0.25, which is forward, and
        // 22 at phase 0.75, which is back. Sideways, the swing goes to z instead and x only lifts
        // the leg by up to 8.
        float a = g.stride * wave(phase) * g.direction;
        return g.sideways ? Vec3(-8 * lift(phase), 0, a) : Vec3(-a - 4, 0, 0);
    };
    m.rotCurve(Bone::RightUpperLeg, [=](float p) { return thigh(p); });
    m.rotCurve(Bone::LeftUpperLeg, [=](float p) {
        Vec3 v = thigh(p + 0.5f);
        return g.sideways ? Vec3(v.x, 0, v.z) : v;
    });
    // The knee bends while the leg comes forward (quarter of a cycle after the back swing).
    auto knee = [=](float phase) { return Vec3(6 + g.knee * lift(phase + 0.75f * g.direction), 0, 0); };
    // Knee angles run from 6 to 6 + knee, so the leg is never quite straight: 6 to 38 for the walk
    // and 6 to 91 for the run.
    m.rotCurve(Bone::RightLowerLeg, [=](float p) { return knee(p); });
    m.rotCurve(Bone::LeftLowerLeg, [=](float p) { return knee(p + 0.5f); });
    m.rotCurve(Bone::RightFoot, [=](float p) { return Vec3(-0.3f * g.knee * lift(p + 0.6f), 0, 0); });
    m.rotCurve(Bone::LeftFoot, [=](float p) { return Vec3(-0.3f * g.knee * lift(p + 0.1f), 0, 0); });
    // The doubled angle gives two dips a cycle. The hips sink by the full bob at phases 0 and 0.5
    // and are back at rest height at 0.25 and 0.75; they do not rise above it.
    m.posCurve(Bone::Hips, [=](float p) { return Vec3(0, -g.bob * (0.5f + 0.5f * std::cos(2 * kTau * p)), 0); });
    m.rotCurve(Bone::Hips, [=](float p) { return Vec3(0, g.sideways ? 0 : 6 * wave(p), 2.5f * wave(p)); });
    // In a forward gait the spine turns against the hips and the head makes up the rest: at phase
    // 0.25 the yaws are 6, -8 and 2, which add up to about zero, so the face keeps pointing ahead.
    m.rotCurve(Bone::Spine, [=](float p) { return Vec3(g.lean, g.sideways ? 0 : -8 * wave(p), -2 * wave(p)); });
    m.rotCurve(Bone::Head, [=](float p) { return Vec3(-g.lean * 0.6f, g.sideways ? 0 : 2 * wave(p), 0); });
    carry(m, g.sideways ? 0 : g.armSwing);
    m.event(0, "FootStep", "Right").event(m.done()->length * 0.5f, "FootStep", "Left");
}

std::shared_ptr<iw::AnimationClip> gaitClip(const iw::Skeleton& s, const char* name, float length,
                                            const Gait& g, Vec3 velocity) {
    // Length, stride and velocity have to suit each other, or the feet seem to slide: the run
    // covers 4.8 * 0.7 = 3.36 in one cycle.
    ClipMaker m(s, name, length, true);
    legs(m, g);
    m.travel(velocity);
    return m.done();
}

std::shared_ptr<iw::AnimationClip> breathing(const iw::Skeleton& s, const char* name, float length,
                                             const ArmPose& arms) {
    ClipMaker m(s, name, length, true);
    // The chest undoes the spine's sway, leaving a steady lean of 2 degrees above it. Eight steps
    // are enough for a single sine, since its peaks at phases 0.25 and 0.75 fall exactly on keys.
    m.rotCurve(Bone::Spine, [](float p) { return Vec3(2 + 1.5f * wave(p), 0, 0); }, 8);
    m.rotCurve(Bone::Chest, [](float p) { return Vec3(-1.5f * wave(p), 0, 0); }, 8);
    m.rotCurve(Bone::Head, [](float p) { return Vec3(-2, 4 * wave(p * 1), 0); }, 8);
    m.rotCurve(Bone::RightUpperArm, [=](float p) { return arms.rUpper + Vec3(1.5f * wave(p), 0, 0); }, 8);
    m.rotCurve(Bone::RightLowerArm, [=](float) { return arms.rLower; }, 2);
    m.rotCurve(Bone::LeftUpperArm, [=](float p) { return arms.lUpper + Vec3(1.5f * wave(p), 0, 0); }, 8);
    m.rotCurve(Bone::LeftLowerArm, [=](float) { return arms.lLower; }, 2);
    m.rot(Bone::RightUpperLeg, {{0, {-3, 0, 3}}}).rot(Bone::LeftUpperLeg, {{0, {2, 0, -4}}});
    m.rot(Bone::RightLowerLeg, {{0, {5, 0, 0}}}).rot(Bone::LeftLowerLeg, {{0, {3, 0, 0}}});
    m.posCurve(Bone::Hips, [](float p) { return Vec3(0, -0.008f * (1 + wave(p)), 0); }, 8);
    return m.done();
}

// Additive clips for the upper-body layer are the change from the rest pose.
std::shared_ptr<iw::AnimationClip> upperBody(const iw::Skeleton& s, const char* name, float length,
                                             bool loop, std::initializer_list<std::pair<Bone, std::vector<std::pair<float, Vec3>>>> tracks) {
    ClipMaker m(s, name, length, loop);
    for (const auto& [bone, keys] : tracks) {
        // Keys are passed on one by one because rot takes an initializer list, not a vector; they
        // land in the same track in the order given.
        for (const auto& [t, e] : keys) m.rot(bone, {{t, e}});
    }
    return m.done();
}


}  // namespace

iw::Skeleton soldierSkeleton() {
    return makeSkeleton({
        {Bone::Hips, -1, {0, 0.96f, 0}},
        {Bone::Spine, int(Bone::Hips), {0, 0.02f, 0}},
        {Bone::Chest, int(Bone::Spine), {0, 0.22f, 0}},
        {Bone::Neck, int(Bone::Chest), {0, 0.25f, 0}},
        {Bone::Head, int(Bone::Neck), {0, 0.05f, 0}},
        {Bone::RightShoulder, int(Bone::Chest), {0.1f, 0.22f, 0}},
        {Bone::RightUpperArm, int(Bone::RightShoulder), {0.12f, 0.02f, 0}},
        {Bone::RightLowerArm, int(Bone::RightUpperArm), {0.02f, -0.28f, 0}},
        {Bone::RightHand, int(Bone::RightLowerArm), {0, -0.29f, 0}},
        {Bone::LeftShoulder, int(Bone::Chest), {-0.1f, 0.22f, 0}},
        {Bone::LeftUpperArm, int(Bone::LeftShoulder), {-0.12f, 0.02f, 0}},
        {Bone::LeftLowerArm, int(Bone::LeftUpperArm), {-0.02f, -0.28f, 0}},
        {Bone::LeftHand, int(Bone::LeftLowerArm), {0, -0.29f, 0}},
        {Bone::RightUpperLeg, int(Bone::Hips), {0.1f, 0, 0}},
        {Bone::RightLowerLeg, int(Bone::RightUpperLeg), {0, -0.44f, 0}},
        {Bone::RightFoot, int(Bone::RightLowerLeg), {0, -0.44f, 0}},
        {Bone::RightToes, int(Bone::RightFoot), {0, -0.04f, 0.12f}},
        {Bone::LeftUpperLeg, int(Bone::Hips), {-0.1f, 0, 0}},
        {Bone::LeftLowerLeg, int(Bone::LeftUpperLeg), {0, -0.44f, 0}},
        {Bone::LeftFoot, int(Bone::LeftLowerLeg), {0, -0.44f, 0}},
        {Bone::LeftToes, int(Bone::LeftFoot), {0, -0.04f, 0.12f}},
    });
}

iw::ClipSet soldierClips() {
    const iw::Skeleton s = soldierSkeleton();
    iw::ClipSet set;
    auto add = [&](std::shared_ptr<iw::AnimationClip> c) { set.clips.push_back(std::move(c)); };
    add(ClipMaker(s, "Rest", 1, true).done());
    add(breathing(s, "Idle", 3, kCarry));
    add(gaitClip(s, "Walk", 1.1f, {26, 32, 0.03f, 4, 10}, {0, 0, 1.6f}));
    add(gaitClip(s, "Run", 0.7f, {44, 85, 0.06f, 14, 22}, {0, 0, 4.8f}));
    // Going backward takes two signs that have to agree: direction -1 reverses the leg swing, and
    // the negative velocity moves the root back. StrafeLeft does the same along x.
    add(gaitClip(s, "WalkBack", 1.2f, {20, 28, 0.025f, -2, 6, false, -1}, {0, 0, -1.2f}));
    add(gaitClip(s, "StrafeRight", 1.0f, {16, 24, 0.02f, 3, 0, true, 1}, {1.3f, 0, 0}));
    add(gaitClip(s, "StrafeLeft", 1.0f, {16, 24, 0.02f, 3, 0, true, -1}, {-1.3f, 0, 0}));
    for (float dir : {-1.0f, 1.0f}) {
        ClipMaker m(s, dir < 0 ? "TurnLeft" : "TurnRight", 1.0f, true);
        // legs comes first because the next line replaces its hips rotation with a yaw that starts
        // towards the side of the turn. The bob is a position curve and stays.
        legs(m, {10, 26, 0.015f, 2, 0});
        m.rotCurve(Bone::Hips, [=](float p) { return Vec3(0, dir * 8 * wave(p), 0); });
        m.travel(Vec3(0), dir * 90);
        add(m.done());
    }
    // Crouching: hips low, thighs forward, shins back, the body leaning over the knees.
    auto crouchLegs = [&](ClipMaker& m, float stride) {
        // The comparison counts as 1 or 0, so only the walk bobs: the hips are 0.34 down when
        // still and sink to 0.36 twice a cycle when stride is above 0.
        m.posCurve(Bone::Hips, [=](float p) { return Vec3(0, -0.34f - 0.02f * std::abs(wave(p)) * (stride > 0), 0); });
        m.rotCurve(Bone::RightUpperLeg, [=](float p) { return Vec3(-78 - stride * wave(p), 0, 4); });
        m.rotCurve(Bone::LeftUpperLeg, [=](float p) { return Vec3(-60 + stride * wave(p), 0, -6); });
        m.rotCurve(Bone::RightLowerLeg, [=](float p) { return Vec3(100 + 0.6f * stride * lift(p + 0.75f), 0, 0); });
        m.rotCurve(Bone::LeftLowerLeg, [=](float p) { return Vec3(110 + 0.6f * stride * lift(p + 0.25f), 0, 0); });
        // Pitches add up along the leg. With stride 0 the right one comes to -78 + 100 - 22 = 0, a
        // level foot, and the left to -60 + 110 - 40 = 10, toes tipped down and heel up.
        m.rot(Bone::RightFoot, {{0, {-22, 0, 0}}}).rot(Bone::LeftFoot, {{0, {-40, 0, 0}}});
        m.rot(Bone::Spine, {{0, {24, 0, 0}}}).rot(Bone::Head, {{0, {-18, 0, 0}}});
        carry(m, stride * 0.2f);
    };
    {
        ClipMaker m(s, "CrouchIdle", 2, true);
        crouchLegs(m, 0);
        add(m.done());
        ClipMaker w(s, "CrouchWalk", 1.3f, true);
        crouchLegs(w, 14);
        w.travel({0, 0, 0.9f});
        // The second step falls at half of 1.3 seconds and has to move if the length does.
        w.event(0, "FootStep", "Right").event(0.65f, "FootStep", "Left");
        add(w.done());
    }
    // Dips 0.18 at 0.15 seconds, stretches by 0.35 and ends with the legs tucked, close to where
    // Fall begins, so one can lead into the other. There is no travel, so the clip itself gives
    // the root no movement.
    add(ClipMaker(s, "Jump", 0.6f, false)
            .pos(Bone::Hips, {{0, {0, 0, 0}}, {0.15f, {0, -0.18f, 0}}, {0.35f, {0, 0.05f, 0}}, {0.6f, {0, 0, 0}}})
            .rot(Bone::RightUpperLeg, {{0, {-4, 0, 0}}, {0.15f, {-45, 0, 0}}, {0.35f, {-10, 0, 0}}, {0.6f, {-40, 0, 0}}})
            .rot(Bone::LeftUpperLeg, {{0, {-4, 0, 0}}, {0.15f, {-45, 0, 0}}, {0.35f, {5, 0, 0}}, {0.6f, {-20, 0, 0}}})
            .rot(Bone::RightLowerLeg, {{0, {5, 0, 0}}, {0.15f, {80, 0, 0}}, {0.35f, {10, 0, 0}}, {0.6f, {70, 0, 0}}})
            .rot(Bone::LeftLowerLeg, {{0, {5, 0, 0}}, {0.15f, {80, 0, 0}}, {0.35f, {15, 0, 0}}, {0.6f, {45, 0, 0}}})
            .rot(Bone::Spine, {{0, {3, 0, 0}}, {0.15f, {25, 0, 0}}, {0.35f, {-4, 0, 0}}, {0.6f, {6, 0, 0}}})
            .rot(Bone::RightUpperArm, {{0, kCarry.rUpper}, {0.15f, {10, 0, 15}}, {0.35f, {-40, 0, 20}}, {0.6f, {-20, 0, 25}}})
            .rot(Bone::RightLowerArm, {{0, kCarry.rLower}, {0.6f, {-60, 0, 0}}})
            .rot(Bone::LeftUpperArm, {{0, kCarry.lUpper}, {0.15f, {10, 0, -15}}, {0.35f, {-40, 0, -35}}, {0.6f, {-20, 0, -40}}})
            .rot(Bone::LeftLowerArm, {{0, kCarry.lLower}, {0.6f, {-40, 0, 0}}})
            .done());
    {
        ClipMaker m(s, "Fall", 0.9f, true);
        m.rotCurve(Bone::RightUpperLeg, [](float p) { return Vec3(-35 + 8 * wave(p), 0, 5); }, 8);
        m.rotCurve(Bone::LeftUpperLeg, [](float p) { return Vec3(-15 - 8 * wave(p), 0, -5); }, 8);
        m.rotCurve(Bone::RightLowerLeg, [](float p) { return Vec3(55 + 10 * wave(p), 0, 0); }, 8);
        m.rotCurve(Bone::LeftLowerLeg, [](float p) { return Vec3(35 - 10 * wave(p), 0, 0); }, 8);
        m.rotCurve(Bone::RightUpperArm, [](float p) { return Vec3(-30 + 10 * wave(p), 0, 55); }, 8);
        m.rotCurve(Bone::LeftUpperArm, [](float p) { return Vec3(-30 - 10 * wave(p), 0, -55); }, 8);
        m.rot(Bone::RightLowerArm, {{0, {-40, 0, 0}}}).rot(Bone::LeftLowerArm, {{0, {-40, 0, 0}}});
        m.rot(Bone::Spine, {{0, {-6, 0, 0}}}).rot(Bone::Head, {{0, {-10, 0, 0}}});
        add(m.done());
    }
    // The upper-body layer's clips add to the carry pose: raise the rifle to the eye.
    auto minus = [](Vec3 a, Vec3 b) { return a - b; };
    // Differences from the carry pose, axis by axis: the right upper arm gets {-70, 0, 6} - {-12,
    // 0, 8} = {-58, 0, -2}. They are worked out from both poses, so an edit to either carries
    // through to Aim and Fire.
    Vec3 aimRU = minus(kAimArms.rUpper, kCarry.rUpper), aimRL = minus(kAimArms.rLower, kCarry.rLower);
    Vec3 aimLU = minus(kAimArms.lUpper, kCarry.lUpper), aimLL = minus(kAimArms.lLower, kCarry.lLower);
    add(upperBody(s, "Aim", 2, true, {{Bone::RightUpperArm, {{0, aimRU}}}, {Bone::RightLowerArm, {{0, aimRL}}},
                                     {Bone::LeftUpperArm, {{0, aimLU}}}, {Bone::LeftLowerArm, {{0, aimLL}}},
                                     {Bone::Head, {{0, {4, 6, 0}}}}, {Bone::Chest, {{0, {0, 8, 0}}}}}));
    // Arms and chest start and end on the same offsets as in Aim, with the kick at 0.05 seconds,
    // so a shot can be played out of the aim and back without a jump.
    add(upperBody(s, "Fire", 0.25f, false, {{Bone::RightUpperArm, {{0, aimRU}, {0.05f, aimRU + Vec3(8, 0, 0)}, {0.25f, aimRU}}},
                                           {Bone::RightLowerArm, {{0, aimRL}, {0.05f, aimRL + Vec3(-6, 0, 0)}, {0.25f, aimRL}}},
                                           {Bone::LeftUpperArm, {{0, aimLU}, {0.05f, aimLU + Vec3(6, 0, 0)}, {0.25f, aimLU}}},
                                           {Bone::LeftLowerArm, {{0, aimLL}}},
                                           {Bone::Chest, {{0, {0, 8, 0}}, {0.05f, {-5, 8, 0}}, {0.25f, {0, 8, 0}}}}}));
    // Unlike Fire, this starts and ends at zero offset, which leaves the pose underneath
    // unchanged. The left hand is away from 0.4 to 0.7 seconds, and the head looks down from 0.4
    // to 1.2.
    add(upperBody(s, "Reload", 1.6f, false, {{Bone::RightUpperArm, {{0, {0, 0, 0}}, {0.3f, {-10, 0, -6}}, {1.3f, {-10, 0, -6}}, {1.6f, {0, 0, 0}}}},
                                            {Bone::RightLowerArm, {{0, {0, 0, 0}}, {0.3f, {-15, 25, 0}}, {1.3f, {-15, 25, 0}}, {1.6f, {0, 0, 0}}}},
                                            {Bone::LeftUpperArm, {{0, {0, 0, 0}}, {0.4f, {30, 0, -10}}, {0.7f, {30, 0, -10}}, {1.0f, {-10, 0, 0}}, {1.6f, {0, 0, 0}}}},
                                            {Bone::LeftLowerArm, {{0, {0, 0, 0}}, {0.4f, {-30, 0, 0}}, {0.7f, {-20, 0, 0}}, {1.0f, {-40, 0, 0}}, {1.6f, {0, 0, 0}}}},
                                            {Bone::Head, {{0, {0, 0, 0}}, {0.4f, {22, 10, 0}}, {1.2f, {22, 10, 0}}, {1.6f, {0, 0, 0}}}}}));
    // The weapon switch plays on the whole body: the rifle lowered out of sight and back.
    add(ClipMaker(s, "Switch", 0.7f, false)
            .rot(Bone::RightUpperArm, {{0, kCarry.rUpper}, {0.3f, kCarry.rUpper + Vec3(25, 0, 8)}, {0.7f, kCarry.rUpper}})
            .rot(Bone::RightLowerArm, {{0, kCarry.rLower}, {0.3f, kCarry.rLower + Vec3(55, 0, 0)}, {0.7f, kCarry.rLower}})
            .rot(Bone::LeftUpperArm, {{0, kCarry.lUpper}, {0.3f, kCarry.lUpper + Vec3(20, 0, -10)}, {0.7f, kCarry.lUpper}})
            .rot(Bone::LeftLowerArm, {{0, kCarry.lLower}})
            .rot(Bone::Spine, {{0, {2, 0, 0}}, {0.3f, {8, -15, 0}}, {0.7f, {2, 0, 0}}})
            .rot(Bone::Head, {{0, {-2, 0, 0}}, {0.3f, {12, -10, 0}}, {0.7f, {-2, 0, 0}}})
            .rot(Bone::RightUpperLeg, {{0, {-3, 0, 3}}}).rot(Bone::LeftUpperLeg, {{0, {2, 0, -4}}})
            .rot(Bone::RightLowerLeg, {{0, {5, 0, 0}}}).rot(Bone::LeftLowerLeg, {{0, {3, 0, 0}}})
            .done());
    // Holds the full aiming angles, not offsets. With Aim added on top the right arm would be
    // raised twice, to -70 - 58 = -128 degrees.
    add(breathing(s, "AimIdle", 2, kAimArms));
    add(ClipMaker(s, "Hit", 0.45f, false)
            .rot(Bone::Spine, {{0, {3, 0, 0}}, {0.08f, {-16, 6, 0}}, {0.45f, {3, 0, 0}}})
            .rot(Bone::Head, {{0, {0, 0, 0}}, {0.08f, {-25, 0, 5}}, {0.45f, {0, 0, 0}}})
            .rot(Bone::RightUpperArm, {{0, kCarry.rUpper}, {0.08f, kCarry.rUpper + Vec3(20, 0, 15)}, {0.45f, kCarry.rUpper}})
            .rot(Bone::RightLowerArm, {{0, kCarry.rLower}})
            .rot(Bone::LeftUpperArm, {{0, kCarry.lUpper}, {0.08f, kCarry.lUpper + Vec3(20, 0, -25)}, {0.45f, kCarry.lUpper}})
            .rot(Bone::LeftLowerArm, {{0, kCarry.lLower}})
            .rot(Bone::RightUpperLeg, {{0, {-3, 0, 3}}, {0.08f, {8, 0, 3}}, {0.45f, {-3, 0, 3}}})
            .rot(Bone::LeftLowerLeg, {{0, {3, 0, 0}}, {0.08f, {25, 0, 0}}, {0.45f, {3, 0, 0}}})
            .done());
    // Ends on the back: hips pitched by -90 and 0.8 lower, at a height of 0.16. They reach their
    // final place at 1.2 seconds, while head and limbs settle until 1.4. The fall of 0.55 backward
    // is in the hips, so the root gets no movement from it.
    add(ClipMaker(s, "Death", 1.4f, false)
            .pos(Bone::Hips, {{0, {0, 0, 0}}, {0.35f, {0, -0.3f, -0.05f}}, {0.9f, {0, -0.65f, -0.35f}}, {1.2f, {0, -0.8f, -0.55f}}, {1.4f, {0, -0.8f, -0.55f}}})
            .rot(Bone::Hips, {{0, {0, 0, 0}}, {0.35f, {-10, 10, 0}}, {0.9f, {-60, 15, 0}}, {1.2f, {-88, 15, 0}}, {1.4f, {-90, 15, 0}}})
            .rot(Bone::Spine, {{0, {0, 0, 0}}, {0.35f, {25, 0, 0}}, {0.9f, {5, 0, 0}}, {1.4f, {-4, 0, 0}}})
            .rot(Bone::Head, {{0, {0, 0, 0}}, {0.35f, {20, 0, 0}}, {1.1f, {-25, 0, 10}}, {1.4f, {-10, 0, 25}}})
            .rot(Bone::RightUpperLeg, {{0, {0, 0, 0}}, {0.35f, {-40, 0, 5}}, {0.9f, {-30, 0, 10}}, {1.4f, {-5, 0, 14}}})
            .rot(Bone::LeftUpperLeg, {{0, {0, 0, 0}}, {0.35f, {-50, 0, -5}}, {0.9f, {-45, 0, -8}}, {1.4f, {-20, 0, -12}}})
            .rot(Bone::RightLowerLeg, {{0, {0, 0, 0}}, {0.35f, {80, 0, 0}}, {0.9f, {50, 0, 0}}, {1.4f, {8, 0, 0}}})
            .rot(Bone::LeftLowerLeg, {{0, {0, 0, 0}}, {0.35f, {90, 0, 0}}, {0.9f, {70, 0, 0}}, {1.4f, {35, 0, 0}}})
            .rot(Bone::RightUpperArm, {{0, kCarry.rUpper}, {0.35f, {-30, 0, 30}}, {0.9f, {-60, 0, 70}}, {1.4f, {-80, 0, 80}}})
            .rot(Bone::RightLowerArm, {{0, kCarry.rLower}, {0.9f, {-20, 0, 0}}, {1.4f, {-10, 0, 0}}})
            .rot(Bone::LeftUpperArm, {{0, kCarry.lUpper}, {0.35f, {-30, 0, -35}}, {0.9f, {-70, 0, -60}}, {1.4f, {-90, 0, -75}}})
            .rot(Bone::LeftLowerArm, {{0, kCarry.lLower}, {0.9f, {-30, 0, 0}}, {1.4f, {-15, 0, 0}}})
            .done());
    // Swimming: treading water upright, and a crawl with the body level under the surface.
    {
        ClipMaker m(s, "SwimIdle", 1.6f, true);
        m.posCurve(Bone::Hips, [](float p) { return Vec3(0, 0.03f * wave(p), 0); }, 8);
        m.rot(Bone::Hips, {{0, {12, 0, 0}}}).rot(Bone::Head, {{0, {-14, 0, 0}}});
        m.rotCurve(Bone::RightUpperArm, [](float p) { return Vec3(-20, 25 * wave(p), 65); }, 8);
        m.rotCurve(Bone::LeftUpperArm, [](float p) { return Vec3(-20, -25 * wave(p), -65); }, 8);
        m.rotCurve(Bone::RightLowerArm, [](float p) { return Vec3(-25 - 10 * wave(p), 0, 0); }, 8);
        m.rotCurve(Bone::LeftLowerArm, [](float p) { return Vec3(-25 - 10 * wave(p), 0, 0); }, 8);
        m.rotCurve(Bone::RightUpperLeg, [](float p) { return Vec3(-20 + 22 * wave(p), 0, 6); }, 8);
        m.rotCurve(Bone::LeftUpperLeg, [](float p) { return Vec3(-20 - 22 * wave(p), 0, -6); }, 8);
        m.rotCurve(Bone::RightLowerLeg, [](float p) { return Vec3(40 + 20 * lift(p), 0, 0); }, 8);
        m.rotCurve(Bone::LeftLowerLeg, [](float p) { return Vec3(40 + 20 * lift(p + 0.5f), 0, 0); }, 8);
        add(m.done());
    }
    {
        ClipMaker m(s, "SwimForward", 1.4f, true);
        // A pitch of 78 lays the body nearly flat; spine and head take back 61 of it, so the face
        // looks ahead, about 17 degrees down.
        m.rotCurve(Bone::Hips, [](float p) { return Vec3(78, 0, 10 * wave(p)); }, 8);
        m.rot(Bone::Head, {{0, {-55, 0, 0}}}).rot(Bone::Spine, {{0, {-6, 0, 0}}});
        // Each arm turns a full circle forward over the cycle, the two half a turn apart.
        auto stroke = [](float p) { return Vec3(-360 * (p - std::floor(p)), 0, 0); };
        // Sixteen steps make 22.5 degrees each, which matters because 0 and -360 are the same
        // rotation: keys at the ends alone would leave the arm still. At phase 1 the angle falls
        // back to 0, which is simply the next step after -337.5.
        m.rotCurve(Bone::RightUpperArm, [=](float p) { return stroke(p) + Vec3(0, 0, 12); }, 16);
        m.rotCurve(Bone::LeftUpperArm, [=](float p) { return stroke(p + 0.5f) + Vec3(0, 0, -12); }, 16);
        m.rotCurve(Bone::RightLowerArm, [](float p) { return Vec3(-20 * lift(p + 0.5f), 0, 0); }, 8);
        m.rotCurve(Bone::LeftLowerArm, [](float p) { return Vec3(-20 * lift(p), 0, 0); }, 8);
        // Three kicks a cycle, so 24 steps are taken to keep eight for each kick.
        m.rotCurve(Bone::RightUpperLeg, [](float p) { return Vec3(14 * wave(3 * p), 0, 3); }, 24);
        m.rotCurve(Bone::LeftUpperLeg, [](float p) { return Vec3(-14 * wave(3 * p), 0, -3); }, 24);
        m.rotCurve(Bone::RightLowerLeg, [](float p) { return Vec3(12 + 10 * lift(3 * p), 0, 0); }, 24);
        m.rotCurve(Bone::LeftLowerLeg, [](float p) { return Vec3(12 + 10 * lift(3 * p + 0.5f), 0, 0); }, 24);
        m.travel({0, 0, 1.5f});
        add(m.done());
    }
    return set;
}

// ---- the robot ---------------------------------------------------------------------------

iw::Skeleton robotSkeleton() {
    // The same set of bones as the soldier, with the hips at 2.7 instead of 0.96. Leg pieces of
    // 1.3 and 1.15 put the ankle at 0.25.
    return makeSkeleton({
        {Bone::Hips, -1, {0, 2.7f, 0}},
        {Bone::Spine, int(Bone::Hips), {0, 0, 0}},
        {Bone::Chest, int(Bone::Spine), {0, 1.0f, 0}},
        {Bone::Neck, int(Bone::Chest), {0, 1.0f, 0}},
        {Bone::Head, int(Bone::Neck), {0, 0.15f, 0}},
        {Bone::RightShoulder, int(Bone::Chest), {1.0f, 0.65f, 0}},
        {Bone::RightUpperArm, int(Bone::RightShoulder), {0.55f, 0, 0}},
        {Bone::RightLowerArm, int(Bone::RightUpperArm), {0, -1.1f, 0}},
        {Bone::RightHand, int(Bone::RightLowerArm), {0, -0.9f, 0.3f}},
        {Bone::LeftShoulder, int(Bone::Chest), {-1.0f, 0.65f, 0}},
        {Bone::LeftUpperArm, int(Bone::LeftShoulder), {-0.55f, 0, 0}},
        {Bone::LeftLowerArm, int(Bone::LeftUpperArm), {0, -1.1f, 0}},
        {Bone::LeftHand, int(Bone::LeftLowerArm), {0, -0.9f, 0.3f}},
        {Bone::RightUpperLeg, int(Bone::Hips), {0.6f, 0, 0}},
        {Bone::RightLowerLeg, int(Bone::RightUpperLeg), {0, -1.3f, 0}},
        {Bone::RightFoot, int(Bone::RightLowerLeg), {0, -1.15f, 0}},
        {Bone::RightToes, int(Bone::RightFoot), {0, -0.2f, 0.6f}},
        {Bone::LeftUpperLeg, int(Bone::Hips), {-0.6f, 0, 0}},
        {Bone::LeftLowerLeg, int(Bone::LeftUpperLeg), {0, -1.3f, 0}},
        {Bone::LeftFoot, int(Bone::LeftLowerLeg), {0, -1.15f, 0}},
        {Bone::LeftToes, int(Bone::LeftFoot), {0, -0.2f, 0.6f}},
    });
}

namespace {

// Robot poses for the show, bone by bone.
struct RobotPose {
    // hipsAt is an offset from rest, the others are Euler degrees. The tables below fill the
    // fields by position, so reordering them would silently give one bone another's angles. Chest,
    // forearms, hands and toes are not covered and get no keys.
    Vec3 hipsAt, hips, spine, head, rArm, lArm, rThigh, lThigh, rShin, lShin, rFoot, lFoot;
};

// Folded flat into a hull: lying face down, arms back along the sides, legs straight behind.
constexpr RobotPose kFolded{{0, -1.9f, -0.4f}, {90, 0, 0}, {0, 0, 0}, {35, 0, 0}, {4, 0, -4}, {4, 0, 4},
                            {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {80, 0, 0}, {80, 0, 0}};
constexpr RobotPose kKneeling{{0, -1.35f, -0.2f}, {70, 0, 0}, {-10, 0, 0}, {-20, 0, 0}, {20, 0, 40}, {20, 0, -40},
                              {-105, 0, 8}, {-105, 0, -8}, {120, 0, 0}, {120, 0, 0}, {-20, 0, 0}, {-20, 0, 0}};
// From folded to standing the hip height goes 0.8, 1.35, 2.0, 2.7 and the hip pitch 90, 70, 30, 0,
// so each pose lies between its neighbours.
constexpr RobotPose kRising{{0, -0.7f, 0}, {30, 0, 0}, {0, 0, 0}, {-25, 0, 0}, {-40, 0, 25}, {-40, 0, -25},
                            {-70, 0, 4}, {-70, 0, -4}, {75, 0, 0}, {75, 0, 0}, {-10, 0, 0}, {-10, 0, 0}};
constexpr RobotPose kStanding{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {-8, 0, 6}, {-8, 0, -6},
                              {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}};

// Each pose writes a key to all twelve of its tracks, so they share the same times. The keys are
// appended, so the poses have to be listed in rising time.
void posePose(ClipMaker& m, std::initializer_list<std::pair<float, const RobotPose*>> keys) {
    for (auto [t, p] : keys) {
        m.pos(Bone::Hips, {{t, p->hipsAt}}).rot(Bone::Hips, {{t, p->hips}}).rot(Bone::Spine, {{t, p->spine}});
        m.rot(Bone::Head, {{t, p->head}}).rot(Bone::RightUpperArm, {{t, p->rArm}}).rot(Bone::LeftUpperArm, {{t, p->lArm}});
        m.rot(Bone::RightUpperLeg, {{t, p->rThigh}}).rot(Bone::LeftUpperLeg, {{t, p->lThigh}});
        m.rot(Bone::RightLowerLeg, {{t, p->rShin}}).rot(Bone::LeftLowerLeg, {{t, p->lShin}});
        m.rot(Bone::RightFoot, {{t, p->rFoot}}).rot(Bone::LeftFoot, {{t, p->lFoot}});
    }
}

}  // namespace

iw::ClipSet robotClips() {
    const iw::Skeleton s = robotSkeleton();
    iw::ClipSet set;
    auto add = [&](std::shared_ptr<iw::AnimationClip> c) { set.clips.push_back(std::move(c)); };
    add(ClipMaker(s, "Rest", 1, true).done());
    {
        ClipMaker m(s, "RobotIdle", 3, true);
        m.rotCurve(Bone::Spine, [](float p) { return Vec3(1.5f * wave(p), 3 * wave(p * 1), 0); }, 8);
        m.rotCurve(Bone::Head, [](float p) { return Vec3(0, -10 * wave(p), 0); }, 8);
        m.rotCurve(Bone::RightUpperArm, [](float p) { return Vec3(-6 + 2 * wave(p), 0, 6); }, 8);
        m.rotCurve(Bone::LeftUpperArm, [](float p) { return Vec3(-6 + 2 * wave(p), 0, -6); }, 8);
        m.posCurve(Bone::Hips, [](float p) { return Vec3(0, -0.03f * (1 + wave(p)), 0); }, 8);
        add(m.done());
    }
    // A heavy stride: long swing, a sway over the standing leg, a jolt as each foot lands.
    auto stride = [&](const char* name, float dir, Vec3 velocity, float turn) {
        // `dir` scales the leg and arm swing as well as setting its sign: 1 swings the thighs by
        // 22 degrees, -1 walks backward and 0.4 gives short steps of 8.8 for turning. The length
        // is the same for all four clips, which is why the second step event can be fixed at 0.8.
        ClipMaker m(s, name, 1.6f, true);
        float a = 22 * dir;
        m.rotCurve(Bone::RightUpperLeg, [=](float p) { return Vec3(-a * wave(p) - 3, 0, 2); });
        m.rotCurve(Bone::LeftUpperLeg, [=](float p) { return Vec3(-a * wave(p + 0.5f) - 3, 0, -2); });
        m.rotCurve(Bone::RightLowerLeg, [=](float p) { return Vec3(5 + 40 * lift(p + 0.75f * dir), 0, 0); });
        m.rotCurve(Bone::LeftLowerLeg, [=](float p) { return Vec3(5 + 40 * lift(p + 0.5f + 0.75f * dir), 0, 0); });
        m.rotCurve(Bone::RightFoot, [=](float p) { return Vec3(-12 * lift(p + 0.6f), 0, 0); });
        m.rotCurve(Bone::LeftFoot, [=](float p) { return Vec3(-12 * lift(p + 0.1f), 0, 0); });
        m.posCurve(Bone::Hips, [](float p) { return Vec3(0.12f * wave(p), -0.18f * (0.5f + 0.5f * std::cos(2 * kTau * p)), 0); });
        m.rotCurve(Bone::Hips, [](float p) { return Vec3(0, 5 * wave(p), -3 * wave(p)); });
        m.rotCurve(Bone::Spine, [](float p) { return Vec3(3, -7 * wave(p), 4 * wave(p)); });
        m.rotCurve(Bone::Head, [](float p) { return Vec3(0, 3 * wave(p), 0); });
        m.rotCurve(Bone::RightUpperArm, [=](float p) { return Vec3(10 * wave(p + 0.5f) * dir - 6, 0, 6); });
        m.rotCurve(Bone::LeftUpperArm, [=](float p) { return Vec3(10 * wave(p) * dir - 6, 0, -6); });
        m.travel(velocity, turn);
        m.event(0, "FootStep", "Right").event(0.8f, "FootStep", "Left");
        return m.done();
    };
    add(stride("RobotWalk", 1, {0, 0, 4.5f}, 0));
    add(stride("RobotWalkBack", -1, {0, 0, -3}, 0));
    add(stride("RobotTurnLeft", 0.4f, {0, 0, 0}, -90));
    add(stride("RobotTurnRight", 0.4f, {0, 0, 0}, 90));
    // Guns brought level: an additive change from the rest pose, with a slow hover of the aim.
    {
        ClipMaker m(s, "RobotAim", 2, true);
        m.rotCurve(Bone::RightUpperArm, [](float p) { return Vec3(-88 + 1.5f * wave(p), -4, 0); }, 8);
        // The shift of 0.3 sets the left gun's hover apart from the right's, so the two do not bob
        // together.
        m.rotCurve(Bone::LeftUpperArm, [](float p) { return Vec3(-88 + 1.5f * wave(p + 0.3f), 4, 0); }, 8);
        m.rot(Bone::Chest, {{0, {4, 0, 0}}}).rot(Bone::Head, {{0, {4, 0, 0}}});
        add(m.done());
    }
    add(ClipMaker(s, "RobotFall", 1, true)
            .rot(Bone::RightUpperLeg, {{0, {-30, 0, 6}}, {0.5f, {-36, 0, 6}}, {1, {-30, 0, 6}}})
            .rot(Bone::LeftUpperLeg, {{0, {-12, 0, -6}}, {0.5f, {-6, 0, -6}}, {1, {-12, 0, -6}}})
            .rot(Bone::RightLowerLeg, {{0, {50, 0, 0}}}).rot(Bone::LeftLowerLeg, {{0, {30, 0, 0}}})
            .rot(Bone::RightUpperArm, {{0, {-20, 0, 30}}, {0.5f, {-26, 0, 36}}, {1, {-20, 0, 30}}})
            .rot(Bone::LeftUpperArm, {{0, {-20, 0, -30}}, {0.5f, {-26, 0, -36}}, {1, {-20, 0, -30}}})
            .done());
    // Falls on its front, the opposite way from the soldier's Death: the pitch goes to +90 and the
    // hips end 1.4 forward, at a height of 2.7 - 2.05 = 0.65. They stop sinking at 1.7 seconds,
    // while the limbs settle until 2.2.
    add(ClipMaker(s, "RobotDeath", 2.2f, false)
            .pos(Bone::Hips, {{0, {0, 0, 0}}, {0.6f, {0, -0.9f, 0.2f}}, {1.4f, {0, -1.9f, 0.9f}}, {1.7f, {0, -2.05f, 1.4f}}, {2.2f, {0, -2.05f, 1.4f}}})
            .rot(Bone::Hips, {{0, {0, 0, 0}}, {0.6f, {15, 0, 5}}, {1.4f, {70, 0, 8}}, {1.7f, {88, 0, 8}}, {2.2f, {90, 0, 8}}})
            .rot(Bone::RightUpperLeg, {{0, {0, 0, 0}}, {0.6f, {-60, 0, 4}}, {1.4f, {-60, 0, 4}}, {2.2f, {-10, 0, 6}}})
            .rot(Bone::LeftUpperLeg, {{0, {0, 0, 0}}, {0.6f, {-75, 0, -4}}, {1.4f, {-70, 0, -4}}, {2.2f, {-20, 0, -6}}})
            .rot(Bone::RightLowerLeg, {{0, {0, 0, 0}}, {0.6f, {95, 0, 0}}, {1.4f, {80, 0, 0}}, {2.2f, {15, 0, 0}}})
            .rot(Bone::LeftLowerLeg, {{0, {0, 0, 0}}, {0.6f, {100, 0, 0}}, {1.4f, {90, 0, 0}}, {2.2f, {30, 0, 0}}})
            .rot(Bone::RightUpperArm, {{0, {0, 0, 0}}, {0.6f, {-20, 0, 20}}, {1.4f, {-120, 0, 30}}, {2.2f, {-150, 0, 35}}})
            .rot(Bone::LeftUpperArm, {{0, {0, 0, 0}}, {0.6f, {-10, 0, -20}}, {1.4f, {-100, 0, -40}}, {2.2f, {-140, 0, -45}}})
            .rot(Bone::Head, {{0, {0, 0, 0}}, {0.6f, {25, 0, 0}}, {2.2f, {-20, 30, 0}}})
            .done());
    // The show: folded flat like a hull, kneeling up, rising, standing (and the way back).
    {
        ClipMaker ship(s, "Ship", 1, true);
        posePose(ship, {{0, &kFolded}});
        add(ship.done());
        ClipMaker up(s, "ShipToRobot", 2.4f, false);
        posePose(up, {{0, &kFolded}, {0.8f, &kKneeling}, {1.6f, &kRising}, {2.4f, &kStanding}});
        add(up.done());
        ClipMaker down(s, "RobotToShip", 2.4f, false);
        // The same four poses in reverse, at the same spacing. Each of the two clips begins where
        // the other ends, and both meet Ship at kFolded, so they can follow one another without a
        // jump.
        posePose(down, {{0, &kStanding}, {0.8f, &kRising}, {1.6f, &kKneeling}, {2.4f, &kFolded}});
        add(down.done());
    }
    return set;
}

}  // namespace art
