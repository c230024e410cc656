#include "game/art/ship_kit.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <array>

namespace art {

namespace {

Quat turnY(float degrees) { return iw::angleAxis(degrees, iw::axis::up); }

struct Station {
    float t;          // 0 stern, 1 bow
    float beam;       // share of the half beam
    float keel;       // share of the draft
    float sheer;      // share of the freeboard
};

// The hull's sections from stern to bow: a transom, the full midships, and a raked stem.
constexpr Station kStations[] = {
    {0.0f, 0.80f, 0.50f, 1.00f}, {0.07f, 0.94f, 0.85f, 1.00f}, {0.45f, 1.00f, 1.00f, 1.00f},
    {0.72f, 0.88f, 0.96f, 1.04f}, {0.88f, 0.56f, 0.80f, 1.10f}, {0.96f, 0.22f, 0.55f, 1.16f},
    {1.0f, 0.0f, 0.30f, 1.20f},
};

// One section, in increasing angle about the z axis: waterline and deck on the right, deck
// and waterline on the left, bilge, keel, bilge.
std::vector<Vec3> hullRing(const HullShape& s, const Station& st) {
    float z = (st.t - 0.5f) * s.length;
    float b = s.beam * 0.5f * st.beam, f = s.freeboard * st.sheer, d = s.draft * st.keel;
    return {{b * 0.96f, 0, z}, {b, f, z},  {-b, f, z}, {-b * 0.96f, 0, z},
            {-b * 0.62f, -d * 0.72f, z}, {0, -d, z}, {b * 0.62f, -d * 0.72f, z}};
}

}  // namespace

HullShape hullShapeOf(HullClass c) {
    switch (c) {
    case HullClass::Patrol: return {12, 3.2f, 1.1f, 0.7f};
    case HullClass::Frigate: return {18, 4.2f, 1.4f, 1.0f};
    case HullClass::Destroyer: return {24, 5.0f, 1.6f, 1.2f};
    case HullClass::Battleship: return {32, 7.0f, 2.0f, 1.6f};
    }
    return {18, 4.2f, 1.4f, 1.0f};
}

void addSideMark(MeshBuilder& b, Side side, Vec3 at, float size) {
    Color c = colorsOf(side).accent;
    float r = size * 0.5f;
    switch (side) {
    case Side::Friend:
        b.roughSphere(at, r, 1, c);
        return;
    case Side::Foe:
        b.prism(at, r, r * 1.6f, 4, c, 0);                                     // a spike up
        b.prism(at, r, r * 1.6f, 4, c, 0, iw::angleAxis(180, iw::axis::right));  // and down
        return;
    case Side::Neutral:
        b.box(at, Vec3(size * 0.8f), c);
        return;
    }
}

void addRoofPlate(MeshBuilder& b, Side side, Vec3 at, float size, Color c) {
    float thick = std::max(size * 0.06f, 0.03f);
    if (side == Side::Foe)
        b.box(at + Vec3(0, thick * 0.5f, 0), {size * 0.7f, thick, size * 0.7f}, c, turnY(45));
    else if (side == Side::Friend)
        b.prism(at, size * 0.5f, thick, 14, c);
    else
        b.box(at + Vec3(0, thick * 0.5f, 0), {size * 0.8f, thick, size * 0.8f}, c);
}

void addHull(MeshBuilder& b, HullClass hc, Side side) {
    HullShape s = hullShapeOf(hc);
    SideColors sc = colorsOf(side);
    std::vector<std::vector<Vec3>> rings;
    for (const Station& st : kStations) rings.push_back(hullRing(s, st));
    b.loft(std::span<const std::vector<Vec3>>(rings), [&](size_t band) {
        if (band == 1) return palette::deck;
        if (band == 0 || band == 2) return sc.hull;
        return palette::hullBottom;
    }, sc.hull);

    // A band of the side's colour along each flank, just under the deck edge.
    float L = s.length, B = s.beam, F = s.freeboard;
    for (float x : {-1.0f, 1.0f})
        b.box({x * (B * 0.5f + 0.02f), F * 0.8f, -0.05f * L}, {0.08f, F * 0.22f, L * 0.55f}, sc.main);
    // A red strip at the waterline, drawn from just above it: afloat a hull rides a few
    // centimetres deeper than drawn, and the strip must still show above the sea.
    for (float x : {-1.0f, 1.0f})
        b.box({x * (B * 0.48f + 0.03f), 0.2f, -0.05f * L}, {0.06f, 0.3f, L * 0.55f}, palette::bootTop);

    // Superstructure: two tiers of bridge, windows, a funnel and a mast with the side's mark.
    float tier = std::max(1.0f, F * 0.8f);
    Vec3 bridge{0, F + tier * 0.5f, 0.08f * L};
    b.box(bridge, {B * 0.5f, tier, L * 0.16f}, palette::steel);
    b.box(bridge + Vec3(0, tier * 0.85f, 0.02f * L), {B * 0.36f, tier * 0.7f, L * 0.09f}, palette::steel);
    b.box(bridge + Vec3(0, tier * 0.9f, 0.065f * L + 0.02f), {B * 0.3f, tier * 0.25f, 0.1f}, palette::glass);
    addRoofPlate(b, side, bridge + Vec3(0, tier * 1.25f, 0.02f * L), B * 0.28f, sc.main);
    b.prism({0, F, -0.06f * L}, B * 0.11f, tier * 2.1f, 8, palette::darkSteel, 0.85f);
    float mastTop = F + tier * 3.2f;
    b.box({0, (F + mastTop) * 0.5f + tier * 0.5f, 0.1f * L}, {0.14f, mastTop - F, 0.14f}, palette::darkSteel);
    b.box({0, mastTop - tier * 0.4f, 0.1f * L}, {B * 0.4f, 0.1f, 0.1f}, palette::darkSteel);
    addSideMark(b, side, {0, mastTop + tier * 0.45f + 0.3f, 0.1f * L}, std::max(0.6f, B * 0.14f));
}

void addGunTurret(MeshBuilder& b, Side side, int barrels, float s) {
    SideColors sc = colorsOf(side);
    b.prism({0, 0, 0}, 0.9f * s, 0.25f * s, 10, palette::darkSteel);
    b.box({0, 0.55f * s, -0.1f * s}, {1.5f * s, 0.6f * s, 1.7f * s}, sc.hull);
    addRoofPlate(b, side, {0, 0.85f * s, -0.2f * s}, 0.8f * s, sc.main);
    barrels = std::max(1, barrels);
    for (int i = 0; i < barrels; ++i) {
        float x = (float(i) - float(barrels - 1) * 0.5f) * 0.4f * s;
        b.prism({x, 0.55f * s, 0.6f * s}, 0.08f * s, 1.6f * s, 6, palette::darkSteel, 0.85f, alongZ());
    }
}

iw::Mesh warship(HullClass c, Side side, bool withGuns) {
    MeshBuilder b;
    addHull(b, c, side);
    if (withGuns) {
        HullShape s = hullShapeOf(c);
        float scale = s.beam / 4.2f;
        int barrels = c == HullClass::Battleship ? 3 : c == HullClass::Patrol ? 1 : 2;
        MeshBuilder gun;
        addGunTurret(gun, side, barrels, scale);
        b.setTransform(glm::translate(Mat4(1), Vec3(0, s.freeboard, 0.3f * s.length)));
        b.add(gun);
        b.setTransform(glm::translate(Mat4(1), Vec3(0, s.freeboard, -0.3f * s.length)) *
                       glm::mat4_cast(turnY(180)));
        b.add(gun);
        b.resetTransform();
    }
    return b.build();
}

iw::Mesh gunTurret(Side side, int barrels) {
    MeshBuilder b;
    addGunTurret(b, side, barrels, 1);
    return b.build();
}

iw::Mesh shoreTurretBase(Side side) {
    MeshBuilder b;
    b.prism({0, 0, 0}, 1.6f, 0.5f, 8, palette::rock, 0.9f);
    b.prism({0, 0.5f, 0}, 1.15f, shoreTurretBaseHeight - 0.5f, 8, palette::darkSteel, 0.95f);
    // Hazard blocks around the foot in the side's colour.
    for (int k = 0; k < 4; ++k) {
        Quat q = turnY(45.0f + 90.0f * float(k));
        b.box(q * Vec3(0, 0.3f, 1.55f), {0.5f, 0.35f, 0.2f}, colorsOf(side).main, q);
    }
    return b.build();
}

iw::Mesh shoreTurretHead(Side side) {
    SideColors sc = colorsOf(side);
    MeshBuilder b;
    b.prism({0, 0, 0}, 1.0f, 0.9f, 8, sc.hull, 0.65f);
    addRoofPlate(b, side, {0, 0.9f, 0}, 0.9f, sc.main);
    for (float x : {-0.25f, 0.25f})
        b.prism({x, 0.45f, 0.4f}, 0.1f, 1.9f, 6, palette::darkSteel, 0.8f, alongZ());
    return b.build();
}

iw::Mesh submarine(Side side) {
    SideColors sc = colorsOf(side);
    constexpr float L = 14, R = 0.8f;
    const std::array<Vec2, 8> profile = {{{0.0f, 0.06f}, {0.08f, 0.42f}, {0.22f, 0.88f}, {0.5f, 1.0f},
                                          {0.78f, 0.96f}, {0.9f, 0.78f}, {0.97f, 0.45f}, {1.0f, 0.1f}}};
    std::vector<std::vector<Vec3>> rings;
    for (Vec2 p : profile) rings.push_back(ellipseRing((p.x - 0.5f) * L, R * p.y, R * p.y, 10));
    MeshBuilder b;
    // The bands nearest the top (ring corners 2 and 3 of 10 lie around 90 degrees) carry the
    // side's colour, seen from the follow camera above and behind.
    b.loft(std::span<const std::vector<Vec3>>(rings), [&](size_t band) {
        return band == 2 ? sc.main : palette::darkSteel;
    }, palette::darkSteel);
    Vec3 sail{0, R * 0.9f, 0.12f * L};
    b.box(sail + Vec3(0, 0.7f, 0), {0.7f, 1.6f, 2.4f}, sc.hull);
    b.box(sail + Vec3(0, 1.0f, 0.3f), {2.6f, 0.08f, 0.5f}, palette::darkSteel);
    addRoofPlate(b, side, sail + Vec3(0, 1.5f, -0.2f), 0.6f, sc.main);
    addSideMark(b, side, sail + Vec3(0, 2.15f, -0.6f), 0.45f);
    Vec3 stern{0, 0, -0.43f * L};
    b.box(stern, {2.6f, 0.08f, 0.8f}, palette::darkSteel);
    b.box(stern, {0.08f, 2.2f, 0.8f}, palette::darkSteel);
    b.prism({0, 0, -0.5f * L - 0.25f}, 0.18f, 0.3f, 6, palette::steel, 1, alongZ());
    for (int k = 0; k < 5; ++k) {
        Quat q = iw::angleAxis(72.0f * float(k), iw::axis::forward);
        b.box(Vec3(0, 0, -0.5f * L - 0.1f) + q * Vec3(0, 0.35f, 0), {0.18f, 0.5f, 0.05f}, palette::steel, q);
    }
    return b.build();
}

}  // namespace art
