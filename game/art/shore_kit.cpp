/*
 * Builds scenery and markers as low-poly meshes from blocks, boxes, prisms, rough spheres and a
 * torus. Each public function fills a fresh local MeshBuilder and returns its build, so the pieces
 * share no state. Coordinates are written directly around the piece's own origin, and a transform
 * has to be set before the shape it should act on. The uneven cliff columns draw from a seeded
 * number stream, so the order of the draws is part of their shape.
 */
#include "game/art/shore_kit.h"

#include "game/art/mesh_builder.h"
#include "game/art/ship_kit.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <vector>

namespace art {

namespace {

// A seeded stream of numbers in [0, 1), the same on every machine.
struct Noise {
    uint32_t state;
    float next() {
        // A linear congruential step that wraps modulo 2^32. The low bits of such a sequence
        // repeat soonest, so they are dropped; the 24 bits kept fit a float exactly, and the
        // largest result stays below 1.
        state = state * 1664525u + 1013904223u;
        return float(state >> 8) / float(1u << 24);
    }
};

// A tapered ring solid with uneven sides: bottom ring at y0, top ring at y1.
void roughColumn(MeshBuilder& b, float radius, float y0, float y1, float topScale, int sides,
                 Noise& n, Color side, Color top) {
    std::vector<Vec3> lo, hi;
    for (int k = 0; k < sides; ++k) {
        float a = kTwoPi * float(k) / float(sides);
        // Between 0.8 and 1.15 of the given radius, so radius 7 puts the bottom corners 5.6 to
        // 8.05 from the axis. The top ring scales this same r again by its own draw.
        float r = radius * (0.8f + 0.35f * n.next());
        Vec3 d{std::cos(a), 0, std::sin(a)};
        lo.push_back(d * r + Vec3(0, y0, 0));
        hi.push_back(d * r * topScale * (0.85f + 0.25f * n.next()) + Vec3(0, y1, 0));
    }
    b.face(lo, side);
    // Corners running from +x toward +z face the bottom ring downward, so the cap takes them in
    // reverse to face up.
    std::vector<Vec3> cap(hi.rbegin(), hi.rend());
    b.face(cap, top);
    for (int k = 0; k < sides; ++k) {
        size_t j = size_t(k), m = size_t((k + 1) % sides);
        // Uneven radii leave a side's four corners out of one plane, so each side is two
        // triangles.
        b.face({lo[j], hi[j], hi[m]}, side);
        b.face({lo[j], hi[m], lo[m]}, side);
    }
}

}  // namespace

// The sand falls 1.8 m over 18 m, so it meets the water height at z = -4.
iw::Mesh beach() {
    MeshBuilder b;
    // Land at the back (-z) 0.6 m above the water, sloping under it toward the sea.
    b.block({Vec3{-12, -2.5f, -10}, {12, -2.5f, -10}, {-12, 0.6f, -10}, {12, 0.6f, -10},
             {-12, -2.5f, 8}, {12, -2.5f, 8}, {-12, -1.2f, 8}, {12, -1.2f, 8}},
            palette::sand);
    b.block({Vec3{-12, 0.55f, -10}, {12, 0.55f, -10}, {-12, 0.75f, -10}, {12, 0.75f, -10},
             {-12, 0.55f, -6}, {12, 0.55f, -6}, {-12, 0.62f, -6}, {12, 0.62f, -6}},
            palette::grass);
    return b.build();
}

iw::Mesh rock(uint32_t variant) {
    MeshBuilder b;
    b.setTransform(glm::scale(Mat4(1), Vec3(1, 0.65f, 1)));
    b.roughSphere({0, 0.3f, 0}, 1.5f, 1, palette::rock, 0.22f, variant + 7);
    return b.build();
}

iw::Mesh cliff() {
    MeshBuilder b;
    Noise n{17};
    roughColumn(b, 7, -3, 5, 0.85f, 13, n, palette::rock, palette::rock);
    // Starts half a metre below the lower column's top at y = 5, so no gap opens between the two.
    roughColumn(b, 6, 4.5f, 9, 0.7f, 13, n, palette::rock, palette::grass);
    return b.build();
}

iw::Mesh pier() {
    MeshBuilder b;
    b.box({0, 1.3f, 0}, {3, 0.25f, 14}, palette::wood);
    // Five pairs of posts from y = -2.5 to 1.2, ending just inside the deck, whose underside is at
    // 1.175.
    for (float z = -6; z <= 6.01f; z += 3)
        for (float x : {-1.3f, 1.3f}) b.prism({x, -2.5f, z}, 0.16f, 3.7f, 6, palette::wood);
    return b.build();
}

iw::Mesh bunker() {
    MeshBuilder b;
    b.block({Vec3{-3, 0, -2.5f}, {3, 0, -2.5f}, {-2.4f, 2.2f, -2}, {2.4f, 2.2f, -2},
             {-3, 0, 2.5f}, {3, 0, 2.5f}, {-2.4f, 1.8f, 1.8f}, {2.4f, 1.8f, 1.8f}},
            palette::steel);
    b.box({0, 1.25f, 2.2f}, {2.8f, 0.35f, 0.3f}, palette::boots);  // the gun slit
    return b.build();
}

iw::Mesh palm() {
    MeshBuilder b;
    // A trunk of leaning segments, then fronds hanging outward from the top.
    Vec3 at{0, 0, 0};
    float lean = 0;
    for (int i = 0; i < 5; ++i) {
        Quat q = iw::angleAxis(lean, iw::axis::forward);
        // Segments are 1.3 long but step by 1.2, so they still overlap as each leans 4 degrees
        // further than the last.
        b.prism(at, 0.22f - 0.025f * float(i), 1.3f, 6, palette::wood, 0.9f, q);
        at += q * Vec3(0, 1.2f, 0);
        lean -= 4;
    }
    for (int k = 0; k < 7; ++k) {
        // The tilt applies first and dips +z by 25 degrees; the turn about the vertical then
        // spreads the fronds evenly.
        Quat q = iw::angleAxis(360.0f / 7 * float(k), iw::axis::up) * iw::angleAxis(25, iw::axis::right);
        b.box(at + q * Vec3(0, 0, 1.3f), {0.6f, 0.08f, 2.6f}, palette::leaf, q);
    }
    b.roughSphere(at, 0.3f, 0, palette::wood);
    return b.build();
}

iw::Mesh seaMine() {
    MeshBuilder b;
    b.roughSphere({0, 0, 0}, 0.55f, 1, palette::darkSteel);
    const Vec3 horns[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (Vec3 d : horns) {
        Quat q = iw::fromToRotation(iw::axis::up, d);
        // The horn's base sits at 0.45, inside the 0.55 ball, and its tip reaches 0.73.
        b.prism(q * Vec3(0, 0.45f, 0), 0.07f, 0.28f, 6, palette::warning, 0.8f, q);
    }
    return b.build();
}

iw::Mesh buoy() {
    MeshBuilder b;
    b.prism({0, -0.6f, 0}, 0.55f, 0.9f, 10, palette::warning);
    // Each part starts where the one below ends: -0.6 + 0.9 = 0.3, then 0.3 + 0.35 = 0.65.
    b.prism({0, 0.3f, 0}, 0.5f, 0.35f, 10, palette::boots, 0.8f);
    b.prism({0, 0.65f, 0}, 0.4f, 0.9f, 10, palette::warning, 0);
    return b.build();
}

iw::Mesh checkpointRing() {
    MeshBuilder b;
    b.setTransform(glm::mat4_cast(iw::angleAxis(90, iw::axis::right)));
    b.torus({0, 0, 0}, 3, 0.22f, 24, 6, palette::warning);
    return b.build();
}

iw::Mesh radarMark(Side side) {
    MeshBuilder b;
    addRoofPlate(b, side, {0, 0, 0}, 2, colorsOf(side).main);
    return b.build();
}

}  // namespace art
