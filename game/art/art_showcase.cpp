/*
 * Builds a demo scene wholly in code: buildArtShowcase runs three steps that add the world, the
 * cameras and the screen panel to the caller's scene. Objects made by kit are named after their
 * mesh, and names matter later, since the radar pass at the end of buildWorld and lookAtFigures
 * both pick objects out of the scene's roots by name. lookAtFigures works on what buildArtShowcase
 * has made, so it has to be called second.
 */
#include "game/art/art_showcase.h"

#include "engine/core/scene.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_settings.h"
#include "engine/render/renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"
#include "engine/anim/animator.h"
#include "game/art/figure_rig.h"
#include "game/art/mesh_kit.h"
#include "game/art/palette.h"
#include "game/art/ship_kit.h"

#include <cmath>
#include <functional>

namespace art {

namespace {

using iw::SceneObject;
using iw::Vec3;

// Places one kit mesh, with `at` and `yaw` read in the parent's frame when there is one. The
// object takes the mesh's name, which buildWorld relies on when it looks for ships, so a renamed
// mesh also changes what gets a radar mark.
SceneObject& kit(iw::Scene& s, const std::string& mesh, Vec3 at, float yaw, SceneObject* parent = nullptr) {
    SceneObject& o = s.createObject(mesh, parent);
    // Switched off while it is put together, so that KitMesh has its mesh name and the transform
    // is in place when the object becomes active.
    o.setActive(false);
    o.addComponent<iw::MeshFilter>();
    o.addComponent<iw::MeshRenderer>();
    o.addComponent<KitMesh>().mesh = mesh;
    o.transform().setLocalPosition(at);
    o.transform().setLocalEulerAngles({0, yaw, 0});
    o.setActive(true);
    return o;
}

// The mark is a child of the ship and so moves with it, 40 units up. The radar camera hangs at
// height 120, which leaves 80 between them, well inside its clip range of 1 to 200.
void radarMark(iw::Scene& s, SceneObject& over, Side side) {
    SceneObject& m = kit(s, side == Side::Friend ? "Marker/Friend" : "Marker/Foe", {0, 40, 0}, 0, &over);
    m.layer = kShowcaseRadarLayer;
    m.transform().setLocalScale(Vec3(4));
}

// Both anchors sit at the same point, so the rectangle keeps the given size whatever its parent
// measures, and `at` shifts it from that point.
iw::UIRect& rect(SceneObject& o, iw::Vec2 anchor, iw::Vec2 size, iw::Vec2 at) {
    auto& r = o.addComponent<iw::UIRect>();
    r.anchorMin = r.anchorMax = anchor;
    r.sizeDelta = size;
    r.anchoredPosition = at;
    return r;
}

// Stretches the text over its whole parent and then pulls it in by `inset` on each side, hence the
// minus and the factor of two: {24, 16} gives a sizeDelta of {-48, -32}. The Text is returned so
// that a caller can replace the default colour.
iw::Text& text(iw::Scene& s, SceneObject& parent, const std::string& line, int size,
               iw::TextAlignment align, iw::Vec2 inset, iw::Vec2 offset = iw::Vec2(0)) {
    SceneObject& o = s.createObject("Text", &parent);
    auto& r = o.addComponent<iw::UIRect>();
    r.anchorMin = {0, 0};
    r.anchorMax = {1, 1};
    r.sizeDelta = -inset * 2.0f;
    r.anchoredPosition = offset;
    auto& t = o.addComponent<iw::Text>();
    t.text = line;
    t.fontSize = size;
    t.alignment = align;
    t.color = palette::text;
    return t;
}

// The animated row on the beach: the soldier in several states, the robot walking and
// aiming, a patrol soldier shooting and the warship's transformation under way.
void buildFigures(iw::Scene& s) {
    struct Pose {
        FigureKind kind;
        Side side;
        const char* controller;
        Vec3 at;
        float yaw;
        std::function<void(iw::Animator&)> set;
    };
    // The height of 0.6 is the one the bunker, palms and turret base stand at in buildWorld, so
    // raising the shore means raising these figures too. The swimmer and the transforming robot
    // have heights of their own.
    const Pose row[] = {
        {FigureKind::Soldier, Side::Friend, "TPSAnimatorContoller", {-17, 0.6f, 46}, 200, [](iw::Animator&) {}},
        {FigureKind::Soldier, Side::Friend, "TPSAnimatorContoller", {-15, 0.6f, 46}, 200,
         [](iw::Animator& a) { a.setFloat("vertical", 0.5f); a.setFloat("moveAmount", 0.5f); }},
        {FigureKind::Soldier, Side::Friend, "TPSAnimatorContoller", {-13, 0.6f, 46}, 200,
         [](iw::Animator& a) { a.setFloat("vertical", 1); a.setFloat("moveAmount", 1); }},
        {FigureKind::Soldier, Side::Friend, "TPSAnimatorContoller", {-11, 0.6f, 46}, 200,
         [](iw::Animator& a) { a.setBool("aiming", true); }},
        {FigureKind::Soldier, Side::Friend, "TPSAnimatorContoller", {-9, 0.6f, 46}, 200,
         [](iw::Animator& a) { a.setBool("crouch", true); }},
        {FigureKind::Soldier, Side::Friend, "TPSAnimatorContoller", {-7, 0.6f, 46}, 200,
         [](iw::Animator& a) { a.crossFade("Death", 0, 0, 0); }},
        {FigureKind::Soldier, Side::Foe, "PatrolSoldierAnimator", {-4, 0.6f, 46}, 160,
         [](iw::Animator& a) { a.setBool("Shoot", true); }},
        {FigureKind::Soldier, Side::Friend, "SwimmingAnimator", {-13.5f, -0.9f, 33}, 120,
         [](iw::Animator& a) { a.setFloat("moveAmount", 1); }},
        {FigureKind::Robot, Side::Friend, "RobotAnimator", {-24, 0.6f, 44}, 200,
         [](iw::Animator& a) { a.setFloat("forward", 1); }},
        {FigureKind::Robot, Side::Foe, "RobotAnimator", {-29, 0.6f, 47}, 160,
         [](iw::Animator& a) { a.setBool("aiming", true); }},
        {FigureKind::Robot, Side::Friend, "TransformationShow", {-19, 0.4f, 30}, 140,
         [](iw::Animator& a) { a.crossFade("ShipToRobot", 0, 0, 0.1f); }},
    };
    for (const Pose& p : row) {
        SceneObject& f = makeFigure(s, p.kind, p.side, p.controller);
        f.transform().setPosition(p.at);
        f.transform().setEulerAngles({0, p.yaw, 0});
        // The state is set once, after the figure has been placed; a figure without an Animator
        // keeps its place and gets no state.
        if (auto* a = f.getComponent<iw::Animator>()) p.set(*a);
    }
}

void buildWorld(iw::Scene& s) {
    SceneObject& env = s.createObject("Render Settings");
    auto& rs = env.addComponent<iw::SceneRenderSettings>();
    rs.settings.fog = true;
    rs.settings.fogMode = iw::FogMode::ExponentialSquared;
    rs.settings.fogDensity = 0.006f;
    rs.settings.fogColor = {0.72f, 0.8f, 0.86f, 1};
    rs.settings.ambientLight = {0.36f, 0.4f, 0.46f, 1};
    rs.apply();

    SceneObject& sun = s.createObject("Sun");
    auto& light = sun.addComponent<iw::Light>();
    light.type = iw::LightType::Directional;
    light.color = {1, 0.95f, 0.86f, 1};
    light.intensity = 1.05f;
    sun.transform().setEulerAngles({40, 320, 0});

    kit(s, "Warship/Destroyer/Friend", {-9, 0, 4}, 25);
    kit(s, "Warship/Frigate/Friend", {-22, 0, 22}, 15);
    // Kept by reference because the smoke and the searchlight below become its children, with
    // positions counted from the ship's own origin and heading.
    SceneObject& foe = kit(s, "Warship/Battleship/Foe", {13, 0, 24}, -115);
    kit(s, "Warship/Patrol/Foe", {24, 0, 8}, -150);
    kit(s, "Submarine/Friend", {3, -0.45f, -6}, 10);
    kit(s, "Sea/Mine", {8, 0.2f, 2}, 0);
    kit(s, "Sea/Mine", {11, 0.1f, -3}, 0);
    kit(s, "Sea/Buoy", {-3, 0, 12}, 0);
    kit(s, "Sea/Checkpoint", {-14, 2.6f, -2}, 30);

    kit(s, "Shore/Beach", {-6, 0, 46}, 180);
    kit(s, "Shore/Cliff", {20, 0, 52}, 0);
    kit(s, "Shore/Rock1", {-16, 0, 38}, 0);
    kit(s, "Shore/Rock2", {6, 0, 38}, 40);
    kit(s, "Shore/Pier", {-25, 0, 36}, 0);
    kit(s, "Shore/Bunker", {2, 0.6f, 48}, 180);
    kit(s, "Shore/Palm", {-12, 0.6f, 50}, 0);
    kit(s, "Shore/Palm", {-4, 0.6f, 53}, 70);
    kit(s, "Turret/ShoreBase/Foe", {9, 0.6f, 44}, 0);
    // The head is a separate object, set on top of the base by adding the base's height, which
    // lets it face 200 degrees while the base stays at 0.
    kit(s, "Turret/ShoreHead/Foe", {9, 0.6f + shoreTurretBaseHeight, 44}, 200);
    buildFigures(s);

    // A shell on its way from the destroyer to the battleship.
    SceneObject& trail = s.createObject("Shell Trail");
    auto& line = trail.addComponent<iw::LineRenderer>();
    std::vector<Vec3> arc;
    // Seventeen points, both ends included. The term 18 * t * (1 - t) is zero at each end and
    // largest halfway: at i = 8, t is 0.5 and the arc rises 4.5 above the straight line, to (2,
    // 7.5, 15.5).
    for (int i = 0; i <= 16; ++i) {
        float t = float(i) / 16;
        Vec3 from{-8, 3, 8}, to{12, 3, 23};
        arc.push_back(from + (to - from) * t + Vec3(0, 18 * t * (1 - t), 0));
    }
    line.setPositions(arc);
    line.startWidth = 0.05f;
    line.endWidth = 0.35f;
    line.startColor = {1, 0.9f, 0.5f, 0};
    line.endColor = {1, 0.75f, 0.3f, 0.9f};

    // Smoke from the battleship's funnel.
    SceneObject& smoke = s.createObject("Smoke", &foe);
    smoke.transform().setLocalPosition({0, 6, -2});
    smoke.transform().setLocalEulerAngles({-90, 0, 0});
    auto& ps = smoke.addComponent<iw::ParticleSystem>();
    ps.startColor = {0.35f, 0.35f, 0.36f, 0.6f};
    ps.startSize = 1.6f;
    ps.startSpeed = 2.5f;
    ps.startLifetime = 3;
    // With a lifetime of 3 seconds, 14 a second keeps about 42 particles alive once the plume has
    // filled.
    ps.rateOverTime = 14;
    ps.shapeAngle = 12;
    ps.shapeRadius = 0.4f;
    ps.simulationSpace = iw::ParticleSpace::World;
    ps.colorOverLifetime = true;
    ps.endColor = {1, 1, 1, 0};
    ps.endSizeScale = 3;
    ps.randomSeed = 4;

    // A searchlight with its translucent cone, vertex-coloured, fading from the apex outward.
    SceneObject& search = s.createObject("Searchlight", &foe);
    search.transform().setLocalPosition({0, 7.5f, 9});
    search.transform().setLocalEulerAngles({12, -30, 0});
    auto& spot = search.addComponent<iw::Light>();
    spot.type = iw::LightType::Spot;
    spot.range = 30;
    spot.spotAngle = 28;
    spot.color = {1, 0.95f, 0.7f, 1};
    spot.intensity = 2;
    auto& cone = search.addComponent<iw::MeshFilter>();
    // Half the side of the pyramid's far end, taken from the lamp's own angle and range so that
    // the visible beam matches the light: tan(14 degrees) * 30 is about 7.5.
    float h = std::tan(glm::radians(spot.spotAngle * 0.5f)) * spot.range;
    iw::Mesh pyramid;
    pyramid.vertices = {{0, 0, 0}, {h, h, spot.range}, {-h, h, spot.range}, {-h, -h, spot.range}, {h, -h, spot.range}};
    // One colour for each vertex, in the same order. Alpha is 0.25 at the apex and 0 at the four
    // far corners, and blending between them makes the fade.
    pyramid.colors = {{1, 0.95f, 0.7f, 0.25f}, {1, 0.95f, 0.7f, 0}, {1, 0.95f, 0.7f, 0},
                      {1, 0.95f, 0.7f, 0}, {1, 0.95f, 0.7f, 0}};
    pyramid.triangles = {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 1};
    pyramid.recalculateNormals();
    // The shared mesh is a copy, so the normals have to be computed before this line to be in it.
    cone.setMesh(std::make_shared<iw::Mesh>(pyramid));
    auto& glow = search.addComponent<iw::MeshRenderer>().material();
    glow.shader = "Unlit/Transparent";
    glow.blend = iw::BlendMode::Transparent;
    glow.cull = iw::CullMode::Off;

    // Runs after the ships are placed, since it sees only roots that already exist.
    // Warship/Frigate/Friend passes both tests of the first line, while Submarine/Friend fails the
    // prefix test and gets no mark.
    for (SceneObject* o : s.roots()) {
        if (o->name.find("Friend") != std::string::npos && o->name.starts_with("Warship")) radarMark(s, *o, Side::Friend);
        if (o->name.find("Foe") != std::string::npos && o->name.starts_with("Warship")) radarMark(s, *o, Side::Foe);
    }
}

void buildCameras(iw::Scene& s) {
    SceneObject& main = s.createObject("Main Camera");
    main.tag = "MainCamera";
    auto& cam = main.addComponent<iw::Camera>();
    cam.fieldOfView = 55;
    cam.farClipPlane = 900;
    // Clears the one bit that the radar camera's mask below sets; both are worked out from the
    // same constant, so changing the layer keeps them complementary.
    cam.cullingMask = ~(1 << kShowcaseRadarLayer);
    main.transform().setPosition({-4, 9, -28});
    main.transform().setEulerAngles({11, 8, 0});

    SceneObject& radar = s.createObject("Radar Camera");
    auto& r = radar.addComponent<iw::Camera>();
    r.depth = 1;
    r.orthographic = true;
    r.orthographicSize = 32;
    // Covers x 0.79 to 0.98 and y 0.6 to 0.94 of the screen. The Radar Label in buildPanel is
    // anchored at 0.885, 0.94, the middle of the upper edge, so the two have to be changed
    // together.
    r.rect = {0.79f, 0.6f, 0.19f, 0.34f};
    r.clearFlags = iw::ClearFlags::SolidColor;
    r.backgroundColor = {0.03f, 0.08f, 0.12f, 1};
    r.cullingMask = 1 << kShowcaseRadarLayer;
    r.nearClipPlane = 1;
    r.farClipPlane = 200;
    radar.transform().setPosition({0, 120, 14});
    radar.transform().setEulerAngles({90, 0, 0});
}

void buildPanel(iw::Scene& s) {
    SceneObject& canvasObject = s.createObject("Canvas");
    auto& canvas = canvasObject.addComponent<iw::Canvas>();
    canvas.referenceResolution = {1280, 720};
    canvas.matchWidthOrHeight = 0.5f;

    SceneObject& panel = s.createObject("Instruction Panel", &canvasObject);
    rect(panel, {0.5f, 1}, {620, 190}, {-120, -120});
    panel.addComponent<iw::Image>().color = palette::panel;
    text(s, panel, "LEVEL 3", 30, iw::TextAlignment::UpperCenter, {24, 16}).color = colorsOf(Side::Friend).accent;
    text(s, panel, "Sink the enemy battleship before it reaches the harbour. Friends carry round "
                   "marks, enemies pointed ones.",
         21, iw::TextAlignment::LowerCenter, {28, 22});

    SceneObject& bar = s.createObject("Health Back", &canvasObject);
    rect(bar, {0, 0}, {320, 26}, {200, 44});
    bar.addComponent<iw::Image>().color = {0, 0, 0, 0.45f};
    SceneObject& fill = s.createObject("Health", &bar);
    rect(fill, {0.5f, 0.5f}, {312, 18}, {0, 0});
    auto& health = fill.addComponent<iw::Image>();
    health.type = iw::ImageType::Filled;
    // A fixed value; the HULL 72% label below is plain text and has to be edited along with it.
    health.setFillAmount(0.72f);
    health.color = colorsOf(Side::Friend).accent;
    text(s, bar, "HULL 72%", 16, iw::TextAlignment::MiddleCenter, {0, 0}, {0, 26});

    SceneObject& gauge = s.createObject("Reload", &canvasObject);
    rect(gauge, {1, 0}, {96, 96}, {-90, 90});
    auto& reload = gauge.addComponent<iw::Image>();
    reload.type = iw::ImageType::Filled;
    reload.fillMethod = iw::FillMethod::Radial360;
    reload.fillOrigin = 2;
    reload.setFillAmount(0.65f);
    reload.color = {1, 1, 1, 0.8f};
    text(s, gauge, "FIRE", 20, iw::TextAlignment::MiddleCenter, {0, 0}).color = {0.05f, 0.09f, 0.16f, 1};

    SceneObject& radarLabel = s.createObject("Radar Label", &canvasObject);
    rect(radarLabel, {0.885f, 0.94f}, {240, 30}, {0, 14});
    text(s, radarLabel, "RADAR", 16, iw::TextAlignment::MiddleCenter, {0, 0});
}

}  // namespace

void buildArtShowcase(iw::Scene& scene) {
    buildWorld(scene);
    buildCameras(scene);
    buildPanel(scene);
}

// Does nothing for objects that are missing. From z 36, pitched 8 degrees down, the centre line of
// the view has dropped about 1.4 when it reaches the row at z 46, so it meets the figures at 1.8,
// about 1.2 above their footing of 0.6.
void lookAtFigures(iw::Scene& scene) {
    for (SceneObject* o : scene.roots()) {
        if (o->name != "Main Camera") continue;
        o->transform().setPosition({-9, 3.2f, 36});
        o->transform().setEulerAngles({8, 0, 0});
    }
    // Nothing in front of them: no panel, no radar.
    for (SceneObject* o : scene.roots())
        if (o->name == "Canvas" || o->name == "Radar Camera") o->setActive(false);
}

}  // namespace art
