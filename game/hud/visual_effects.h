// Small effects that scene data places where needed: a volumetric light cone in front of a
// spot light, underwater caustics cycled through a projector, a sprite's texture rectangle
// handed to its material, one font for every UI text, and an endless spin.
#pragma once

#include "engine/core/component.h"
#include "engine/render/mesh.h"

#include <memory>
#include <string>
#include <vector>

namespace iw {
class Light;
class MeshFilter;
class Projector;
class SpriteRenderer;
class Text;
}  // namespace iw

// A translucent pyramid from the light to its range, fading from the apex, rebuilt every
// frame from the light's current range, angle and colour.
class VolumtericLightMesh : public iw::Component {
public:
    static constexpr const char* typeName = "VolumtericLightMesh";
    static void describe(iw::TypeBuilder& t);

    static constexpr float kMaxSpotAngle = 179;  // degrees; a wider cone has no far end

    iw::Ref<iw::MeshFilter> filter;
    iw::Ref<iw::Light> _light;
    float maxOpacity = 0.25f;  // 0 to 1, at the apex
    std::shared_ptr<iw::Mesh> _mesh;  // one mesh, refilled every frame

    void onStart() override;
    void onUpdate() override;
    iw::Mesh BuildMesh() const;
};

class ProjctorCaustics : public iw::Component {
public:
    static constexpr const char* typeName = "ProjctorCaustics";
    static void describe(iw::TypeBuilder& t);

    float fps = 30;                   // frames per second
    std::vector<std::string> frames;  // texture files
    int frameIndex = 0;               // the next frame to show
    iw::Ref<iw::Projector> projector;

    // With no frames or no positive rate nothing is shown or scheduled.
    void onStart() override;
    void NextFrame();
};

class SpriteMaskController : public iw::Component {
public:
    static constexpr const char* typeName = "SpriteMaskController";
    static void describe(iw::TypeBuilder& t);

    iw::Ref<iw::SpriteRenderer> m_spriteRenderer;
    iw::Vec4 m_uvs{0, 0, 1, 1};  // u min, v min, u max, v max

    void onStart() override;
};

class TextSettings : public iw::Component {
public:
    static constexpr const char* typeName = "TextSettings";
    static void describe(iw::TypeBuilder& t);

    std::string globalFontStyle;  // a font name
    std::vector<iw::Ref<iw::Text>> textsInTHeScene;

    void ApplyGlobalFont();
};

class RotationHelper : public iw::Component {
public:
    static constexpr const char* typeName = "RotationHelper";
    static void describe(iw::TypeBuilder& t);

    float duration = 0;  // seconds per turn
    int rotation = 0;    // degrees about the object's own x axis

    void onStart() override;
};
