/*
 * Builds the soldier and the robot as skinned meshes by laying simple solids over a skeleton's
 * rest pose. Pieces are shaped in a MeshBuilder in the figure's own space, then handed to Body,
 * which either ties a piece whole to one bone or weighs its vertices along a chain of joints. Body
 * gathers them in one mesh, and done() finishes it with the bind poses. Joint positions written
 * here must agree with the skeleton's, or bends would pivot away from where the weights change.
 * Limbs are written for the right-hand side and repeated with sx as 1 and -1.
 */
#include "game/art/figure_body.h"

#include "game/art/figure_animation.h"
#include "game/art/mesh_builder.h"
#include "game/art/ship_kit.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <array>
#include <functional>
#include <vector>

namespace art {

namespace {

using Bone = iw::HumanBone;

// A bone begins at `at`; vertices within `blend` of it along the chain share it with the bone
// before.
struct Joint {
    Bone bone;
    Vec3 at;
    // Not read on a chain's first joint, which has no bone before it. Zero on a later joint gives
    // a hard switch between bones.
    float blend = 0;
};

// Flat at both ends, so weights reach a single bone without a crease. e0 and e1 must differ. A
// quarter of the way gives 0.0625 * 2.5 = 0.156.
float smooth(float e0, float e1, float x) {
    float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// A tube from `from` to `to` through rings (share of the way, half width, half depth); the
// width runs along `side` (x unless the tube runs along x).
struct Ring {
    float t, halfWidth, halfDepth;
};
// The ends must lie apart, since the axis is divided by its length. The builder's transform is
// replaced here and reset afterwards, so a mirror set by the caller has no effect; callers mirror
// the end points instead.
void tube(MeshBuilder& b, Vec3 from, Vec3 to, std::span<const Ring> rings, Color c, int sides = 8) {
    Vec3 axis = to - from;
    float length = glm::length(axis);
    Vec3 dir = axis / length;
    // The up hint must not run parallel to the tube, or the rotation is undefined; steep tubes
    // take z instead of y.
    Vec3 up = std::abs(dir.y) > 0.9f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
    Quat turn = iw::lookRotation(dir, up);
    b.setTransform(glm::translate(Mat4(1), from) * glm::mat4_cast(turn));
    std::vector<std::vector<Vec3>> r;
    for (const Ring& k : rings) r.push_back(ellipseRing(k.t * length, k.halfWidth, k.halfDepth, sides));
    b.loft(std::span<const std::vector<Vec3>>(r), [c](size_t) { return c; }, c);
    b.resetTransform();
}

void tube(MeshBuilder& b, Vec3 from, Vec3 to, std::initializer_list<Ring> rings, Color c, int sides = 8) {
    tube(b, from, to, std::span<const Ring>(rings.begin(), rings.size()), c, sides);
}

// Refers to the skeleton without copying it, so the skeleton must outlive it. Call done() last and
// once: a second call would add the bind poses again.
class Body {
public:
    explicit Body(const iw::Skeleton& s) : skeleton(s) {}

    void rigid(const MeshBuilder& piece, Bone bone) {
        iw::BoneWeight w = iw::BoneWeight::single(index(bone));
        append(piece, [w](Vec3) { return w; });
    }
    // Along a chain, root first: a vertex belongs to the last joint it is past, blending
    // with the bone before within that joint's blend distance.
    void chain(const MeshBuilder& piece, std::vector<Joint> joints) {
        append(piece, [this, joints](Vec3 p) {
            // Goes from the last joint back to the second. On the soldier's leg a vertex at y 0.5
            // is 0.42 short of the foot joint, then 0.02 past the knee at 0.52. That is inside the
            // 0.07 blend, so the lower leg's share is smooth(-0.07, 0.07, 0.02), about 0.71.
            for (size_t k = joints.size(); k-- > 1;) {
                // Neighbouring joints must not coincide, or there is no direction to normalize.
                Vec3 dir = glm::normalize(joints[k].at - joints[k - 1].at);
                float s = glm::dot(p - joints[k].at, dir);
                // With a blend of 0 this test and the next cover every distance, so smooth() is
                // not called with equal ends.
                if (s <= -joints[k].blend) continue;
                if (s >= joints[k].blend) return iw::BoneWeight::single(index(joints[k].bone));
                return iw::BoneWeight::blend(index(joints[k - 1].bone), index(joints[k].bone),
                                             smooth(-joints[k].blend, joints[k].blend, s));
            }
            return iw::BoneWeight::single(index(joints[0].bone));
        });
    }

    iw::Mesh done() {
        std::vector<Mat4> world(skeleton.bones.size());
        for (size_t i = 0; i < skeleton.bones.size(); ++i) {
            const auto& b = skeleton.bones[i];
            Mat4 local = glm::translate(Mat4(1), b.restPosition) * glm::mat4_cast(b.restRotation);
            // Reads a matrix computed earlier in this loop, so the skeleton must list each parent
            // before its children.
            world[i] = b.parent < 0 ? local : world[size_t(b.parent)] * local;
            // At rest this inverse cancels the bone's own matrix, and the mesh keeps the shape it
            // was built in.
            mesh.bindposes.push_back(glm::inverse(world[i]));
        }
        mesh.markChanged();
        return mesh;
    }

private:
    // A negative result from find() becomes bone 0, so no weight holds a negative index.
    int index(Bone bone) const { return std::max(skeleton.find(bone), 0); }

    // Grows the vertex arrays in step, filling in an upward normal or white where the piece has
    // none, so one index means the same vertex in all of them.
    void append(const MeshBuilder& piece, const std::function<iw::BoneWeight(Vec3)>& weigh) {
        iw::Mesh m = piece.build();
        // A piece counts its vertices from 0: with 200 already in the mesh, its corner 3 must
        // become 203.
        int base = int(mesh.vertices.size());
        for (size_t v = 0; v < m.vertices.size(); ++v) {
            mesh.vertices.push_back(m.vertices[v]);
            mesh.normals.push_back(v < m.normals.size() ? m.normals[v] : Vec3(0, 1, 0));
            mesh.colors.push_back(v < m.colors.size() ? m.colors[v] : Color::white());
            mesh.boneWeights.push_back(weigh(m.vertices[v]));
        }
        for (int t : m.triangles) mesh.triangles.push_back(base + t);
    }

    const iw::Skeleton& skeleton;
    iw::Mesh mesh;
};

// Centre bones pass through the default unchanged. So would a right-hand bone without a case,
// which would then serve both sides.
Bone sided(Bone right, float sx) {
    if (sx > 0) return right;
    switch (right) {
    case Bone::RightShoulder: return Bone::LeftShoulder;
    case Bone::RightUpperArm: return Bone::LeftUpperArm;
    case Bone::RightLowerArm: return Bone::LeftLowerArm;
    case Bone::RightHand: return Bone::LeftHand;
    case Bone::RightUpperLeg: return Bone::LeftUpperLeg;
    case Bone::RightLowerLeg: return Bone::LeftLowerLeg;
    case Bone::RightFoot: return Bone::LeftFoot;
    default: return right;
    }
}

// ---- the soldier: joints as soldierSkeleton() places them -------------------------------

// A hanging limb of the right-hand side, mirrored by `sx`: a tube from `bottom` to `top` bent
// by three joints below its root bone, and an end piece (a boot, a hand) on the last joint.
struct Limb {
    // Rings run from the bottom up, but joints from the top down, because chain() wants the root
    // first.
    float x, bottom, top;
    std::vector<Ring> rings;
    Bone root;
    // Only gives the chain its direction, straight down to the first joint; it need not be the
    // root bone's own place.
    float rootY;
    struct At {
        Bone bone;
        float y, blend;
    };
    std::array<At, 3> joints;
    // The centre's x is not read: the end piece takes the limb's x.
    Vec3 endCentre, endSize;
};

void limb(Body& body, const Limb& l, float sx, Color c, Color end) {
    float x = l.x * sx;
    MeshBuilder tubeOf;
    tube(tubeOf, {x, l.bottom, 0}, {x, l.top, 0}, l.rings, c);
    std::vector<Joint> chain = {{l.root, {x, l.rootY, 0}}};
    for (const Limb::At& j : l.joints) chain.push_back({sided(j.bone, sx), {x, j.y, 0}, j.blend});
    body.chain(tubeOf, chain);
    MeshBuilder piece;
    piece.box({x, l.endCentre.y, l.endCentre.z}, l.endSize, end);
    body.rigid(piece, sided(l.joints.back().bone, sx));
}

// Rings gather around the joints, since only vertices within a blend share two bones. The tube is
// 0.94 long, so t 0.38, 0.46 and 0.53 fall at y 0.447, 0.522 and 0.588, around the knee at 0.52.
// If a joint moves, its rings must move too.
const Limb kSoldierLeg = {0.1f, 0.09f, 1.03f,
                          {{0, 0.055f, 0.065f}, {0.2f, 0.06f, 0.07f}, {0.38f, 0.062f, 0.072f},
                           {0.46f, 0.066f, 0.076f}, {0.53f, 0.07f, 0.08f}, {0.7f, 0.074f, 0.082f},
                           {0.87f, 0.078f, 0.085f}, {0.925f, 0.08f, 0.086f}, {1, 0.08f, 0.085f}},
                          Bone::Hips, 1.3f,
                          {{{Bone::RightUpperLeg, 0.96f, 0.06f}, {Bone::RightLowerLeg, 0.52f, 0.07f},
                            {Bone::RightFoot, 0.08f, 0.03f}}},
                          {0, 0.065f, 0.04f}, {0.13f, 0.09f, 0.26f}};
// Over a length of 0.58, t 0.35, 0.45 and 0.55 put rings at y 1.10, 1.16 and 1.22, around the
// elbow.
const Limb kSoldierArm = {0.245f, 0.9f, 1.48f,
                          {{0, 0.038f, 0.043f}, {0.17f, 0.044f, 0.048f}, {0.35f, 0.047f, 0.052f},
                           {0.45f, 0.05f, 0.055f}, {0.55f, 0.052f, 0.056f}, {0.72f, 0.055f, 0.058f},
                           {0.88f, 0.058f, 0.06f}, {0.93f, 0.057f, 0.06f}, {1, 0.05f, 0.056f}},
                          Bone::Chest, 1.7f,
                          {{{Bone::RightUpperArm, 1.44f, 0.05f}, {Bone::RightLowerArm, 1.16f, 0.06f},
                            {Bone::RightHand, 0.87f, 0.03f}}},
                          {0, 0.87f, 0}, {0.075f, 0.09f, 0.085f}};

void soldierTrunk(Body& body, Side side) {
    SideColors sc = colorsOf(side);
    // Shared by pelvis and chest, so equal heights get equal weights. The pelvis's top ring at 1.1
    // and the chest's bottom ring at 1.06 both belong wholly to the spine bone, which keeps their
    // overlap closed in a bend.
    std::vector<Joint> spine = {{Bone::Hips, {0, 0.8f, 0}}, {Bone::Spine, {0, 0.98f, 0}, 0.04f},
                                {Bone::Chest, {0, 1.2f, 0}, 0.08f}};
    MeshBuilder pelvis;
    tube(pelvis, {0, 0.88f, 0}, {0, 1.1f, 0}, {{0, 0.15f, 0.09f}, {0.45f, 0.17f, 0.1f}, {1, 0.165f, 0.1f}}, sc.hull);
    body.chain(pelvis, spine);
    MeshBuilder chest;
    tube(chest, {0, 1.06f, 0}, {0, 1.48f, 0},
         {{0, 0.16f, 0.1f}, {0.3f, 0.18f, 0.11f}, {0.6f, 0.2f, 0.12f}, {0.88f, 0.2f, 0.115f}, {1, 0.15f, 0.09f}},
         sc.main);
    body.chain(chest, spine);
    MeshBuilder pack;
    pack.box({0, 1.28f, -0.16f}, {0.28f, 0.32f, 0.1f}, palette::darkSteel);
    body.rigid(pack, Bone::Chest);
    MeshBuilder neck;
    tube(neck, {0, 1.42f, 0}, {0, 1.56f, 0}, {{0, 0.055f, 0.055f}, {1, 0.05f, 0.05f}}, palette::skin, 6);
    // Both rings lie outside the blends: the one at 1.42 follows the chest, the one at 1.56 the
    // head, and the wall between them stretches.
    body.chain(neck, {{Bone::Chest, {0, 1.3f, 0}}, {Bone::Neck, {0, 1.45f, 0}, 0.02f}, {Bone::Head, {0, 1.5f, 0}, 0.02f}});
    MeshBuilder head;
    head.box({0, 1.63f, 0.01f}, {0.18f, 0.22f, 0.2f}, palette::skin);
    if (side == Side::Foe) head.prism({0, 1.7f, 0}, 0.15f, 0.17f, 4, sc.accent, 0);  // a pointed helmet
    else head.prism({0, 1.7f, 0}, 0.14f, 0.12f, 10, sc.accent, 0.6f);                // a round one
    body.rigid(head, Bone::Head);
}

// ---- the robot: joints as robotSkeleton() places them -----------------------------------

void robotShoulderPlate(MeshBuilder& b, Side side, Vec3 at, float size, Color c) {
    Quat outward = iw::angleAxis(-90, iw::axis::forward);  // +y onto +x
    if (side == Side::Foe) b.prism(at, size * 0.6f, size * 1.1f, 4, c, 0, outward);
    else b.prism(at, size * 0.6f, size * 0.45f, 10, c, 0.7f, outward);
}

// Mirrors the right-hand pieces of a builder onto the left.
Mat4 mirrorOf(float sx) { return glm::scale(Mat4(1), Vec3(sx, 1, 1)); }

// The armour is mirrored by the builder's transform, which must be set before the shapes are
// added. The sleeves go through tube(), so their points carry sx themselves.
void robotArm(Body& body, Side side, float sx) {
    SideColors sc = colorsOf(side);
    MeshBuilder upper, lower, plate;
    plate.setTransform(mirrorOf(sx));
    robotShoulderPlate(plate, side, {1.8f, 4.35f, 0}, 0.8f, sc.main);
    upper.setTransform(mirrorOf(sx));
    upper.box({1.55f, 3.75f, 0}, {0.55f, 1.2f, 0.55f}, palette::darkSteel);
    lower.setTransform(mirrorOf(sx));
    lower.box({1.55f, 2.8f, 0.25f}, {0.7f, 0.8f, 1.3f}, sc.hull);  // gun housing
    for (float x : {-0.15f, 0.15f})
        lower.prism({1.55f + x, 2.8f, 0.85f}, 0.09f, 1.0f, 6, palette::darkSteel, 0.85f, iw::angleAxis(90, iw::axis::right));
    body.rigid(plate, sided(Bone::RightUpperArm, sx));
    body.rigid(upper, sided(Bone::RightUpperArm, sx));
    body.rigid(lower, sided(Bone::RightLowerArm, sx));
    MeshBuilder shoulder, elbow;
    tube(shoulder, {1.05f * sx, 4.3f, 0}, {1.75f * sx, 4.3f, 0}, {{0, 0.3f, 0.3f}, {0.5f, 0.32f, 0.32f}, {1, 0.28f, 0.28f}},
         palette::darkSteel);
    // This chain runs outwards along x: the ring at 1.05 stays on the chest, the one at 1.4 is
    // about 0.3 arm, and the one at 1.75 is all arm.
    body.chain(shoulder, {{Bone::Chest, {0, 4.3f, 0}}, {sided(Bone::RightUpperArm, sx), {1.45f * sx, 4.3f, 0}, 0.18f}});
    tube(elbow, {1.55f * sx, 2.95f, 0}, {1.55f * sx, 3.55f, 0}, {{0, 0.24f, 0.24f}, {0.5f, 0.26f, 0.26f}, {1, 0.24f, 0.24f}},
         palette::darkSteel);
    // The upper arm's point is put straight above the elbow, at x 1.55, so that the blend runs
    // along the sleeve.
    body.chain(elbow, {{sided(Bone::RightUpperArm, sx), {1.55f * sx, 4.3f, 0}},
                       {sided(Bone::RightLowerArm, sx), {1.55f * sx, 3.25f, 0}, 0.15f}});
}

void robotLeg(Body& body, Side side, float sx) {
    SideColors sc = colorsOf(side);
    float x = 0.6f * sx;
    MeshBuilder thigh, shin, foot;
    thigh.setTransform(mirrorOf(sx));
    thigh.box({0.6f, 2.05f, 0}, {0.7f, 1.3f, 0.8f}, sc.hull);
    thigh.box({0.97f, 2.1f, 0}, {0.06f, 0.7f, 0.5f}, sc.main);
    shin.setTransform(mirrorOf(sx));
    shin.box({0.6f, 0.8f, 0}, {0.6f, 1.2f, 0.7f}, palette::darkSteel);
    shin.box({0.6f, 1.05f, 0.37f}, {0.5f, 0.6f, 0.08f}, sc.hull);  // knee guard
    // The corners are relative to the ankle. They are moved first and mirrored second, so the left
    // foot lands at x -0.6, with its sole at y 0.
    foot.setTransform(glm::translate(mirrorOf(sx), Vec3(0.6f, 0.25f, 0)));
    foot.block({Vec3{-0.4f, -0.25f, -0.5f}, {0.4f, -0.25f, -0.5f}, {-0.35f, 0.1f, -0.45f}, {0.35f, 0.1f, -0.45f},
                {-0.4f, -0.25f, 0.8f}, {0.4f, -0.25f, 0.8f}, {-0.3f, 0.0f, 0.55f}, {0.3f, 0.0f, 0.55f}},
               palette::darkSteel);
    body.rigid(thigh, sided(Bone::RightUpperLeg, sx));
    body.rigid(shin, sided(Bone::RightLowerLeg, sx));
    body.rigid(foot, sided(Bone::RightFoot, sx));
    // One chain serves all three sleeves, as vertices find their joint by height. The knee's rings
    // at 1.7, 1.4 and 1.1 go to the upper leg, to both bones by halves, and to the lower leg.
    std::vector<Joint> legChain = {{Bone::Hips, {x, 3.5f, 0}}, {sided(Bone::RightUpperLeg, sx), {x, 2.7f, 0}, 0.2f},
                                   {sided(Bone::RightLowerLeg, sx), {x, 1.4f, 0}, 0.18f},
                                   {sided(Bone::RightFoot, sx), {x, 0.25f, 0}, 0.12f}};
    MeshBuilder hip, knee, ankle;
    tube(hip, {x, 2.35f, 0}, {x, 3.0f, 0}, {{0, 0.3f, 0.32f}, {0.5f, 0.33f, 0.35f}, {1, 0.3f, 0.32f}}, palette::darkSteel);
    tube(knee, {x, 1.1f, 0}, {x, 1.7f, 0}, {{0, 0.27f, 0.3f}, {0.5f, 0.3f, 0.33f}, {1, 0.29f, 0.32f}}, palette::darkSteel);
    tube(ankle, {x, 0.15f, 0}, {x, 0.55f, 0}, {{0, 0.22f, 0.24f}, {0.5f, 0.24f, 0.26f}, {1, 0.23f, 0.25f}}, palette::darkSteel);
    for (MeshBuilder* b : {&hip, &knee, &ankle}) body.chain(*b, legChain);
}

void robotTrunk(Body& body, Side side) {
    SideColors sc = colorsOf(side);
    MeshBuilder hips, chest, head;
    // The hips end at y 3.2, just where the chest begins; the waist sleeve inside fills the gap
    // when the two tilt apart.
    hips.box({0, 2.95f, 0}, {1.5f, 0.5f, 1.1f}, palette::darkSteel);
    body.rigid(hips, Bone::Hips);
    chest.box({0, 3.95f, 0}, {2.5f, 1.5f, 1.5f}, sc.hull);
    chest.box({0, 4.15f, 0.78f}, {1.2f, 0.5f, 0.1f}, palette::glass);      // cockpit
    chest.box({0, 4.6f, -0.85f}, {1.6f, 0.6f, 0.4f}, palette::darkSteel);  // engine pack
    // At 1.55 deep against the chest's 1.5, the trim stands out by 0.025 at front and back instead
    // of sharing a plane with it.
    for (float x : {-1.0f, 1.0f}) chest.box({x * 0.9f, 3.5f, 0}, {0.5f, 0.25f, 1.55f}, sc.main);
    addRoofPlate(chest, side, {0, 4.7f, 0.1f}, 0.9f, sc.main);
    body.rigid(chest, Bone::Chest);
    MeshBuilder waist, neck;
    tube(waist, {0, 2.9f, 0}, {0, 3.5f, 0}, {{0, 0.55f, 0.45f}, {0.5f, 0.6f, 0.48f}, {1, 0.62f, 0.5f}}, palette::darkSteel);
    // The sleeve starts above the spine's blend, so none of it follows the hips: 2.9 is all spine,
    // 3.2 about a third chest, 3.5 all chest.
    body.chain(waist, {{Bone::Hips, {0, 2.0f, 0}}, {Bone::Spine, {0, 2.7f, 0}, 0.05f}, {Bone::Chest, {0, 3.25f, 0}, 0.2f}});
    tube(neck, {0, 4.55f, 0}, {0, 5.05f, 0}, {{0, 0.26f, 0.26f}, {1, 0.22f, 0.22f}}, palette::darkSteel, 6);
    body.chain(neck, {{Bone::Chest, {0, 4.0f, 0}}, {Bone::Neck, {0, 4.7f, 0}, 0.08f}, {Bone::Head, {0, 4.85f, 0}, 0.06f}});
    head.box({0, 5.2f, 0}, {0.8f, 0.6f, 0.85f}, sc.hull);
    head.box({0, 5.25f, 0.45f}, {0.6f, 0.16f, 0.06f}, palette::glass);
    head.box({0.3f, 5.75f, -0.2f}, {0.06f, 0.5f, 0.06f}, palette::darkSteel);
    addSideMark(head, side, {0.3f, 6.1f, -0.2f}, 0.22f);
    body.rigid(head, Bone::Head);
}

}  // namespace

iw::Mesh soldierBody(Side side) {
    // Must stay alive until done() has returned, as body refers to it.
    iw::Skeleton skeleton = soldierSkeleton();
    Body body(skeleton);
    SideColors sc = colorsOf(side);
    soldierTrunk(body, side);
    for (float sx : {1.0f, -1.0f}) {
        limb(body, kSoldierLeg, sx, sc.hull, palette::boots);
        limb(body, kSoldierArm, sx, sc.main, palette::skin);
    }
    return body.done();
}

iw::Mesh robotBody(Side side) {
    iw::Skeleton skeleton = robotSkeleton();
    Body body(skeleton);
    robotTrunk(body, side);
    // Both passes name right-hand bones; sided() swaps in the left ones when sx is -1.
    for (float sx : {1.0f, -1.0f}) {
        robotArm(body, side, sx);
        robotLeg(body, side, sx);
    }
    return body.done();
}

}  // namespace art
