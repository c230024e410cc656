// How a surface is drawn: a shader by name, a main colour, and named properties that the
// shader reads (textures with an offset and scale each, vectors, floats and colours).
// Materials are shared assets (JSON files of these fields); a renderer that changes its
// material works on its own copy (see Renderer). Textures are files inside assets/, by path.
#pragma once

#include "engine/core/math.h"
#include "engine/core/reflection.h"

#include <string>
#include <string_view>
#include <vector>

namespace iw {

enum class CullMode { Back, Front, Off };
enum class BlendMode { Opaque, Transparent, Additive };

template <>
struct EnumNames<CullMode> {
    static constexpr const char* names[] = {"Back", "Front", "Off"};
};
template <>
struct EnumNames<BlendMode> {
    static constexpr const char* names[] = {"Opaque", "Transparent", "Additive"};
};

struct TextureProperty {
    static void describeRecord(RecordBuilder<TextureProperty>& r);
    std::string name;     // "_MainTex", "_ShadowTex", ...
    std::string texture;  // file inside assets/, or "" for none
    Vec2 offset{0, 0};
    Vec2 scale{1, 1};
};

struct VectorProperty {
    static void describeRecord(RecordBuilder<VectorProperty>& r);
    std::string name;
    Vec4 value{0};
};

struct FloatProperty {
    static void describeRecord(RecordBuilder<FloatProperty>& r);
    std::string name;
    float value = 0;
};

struct ColorProperty {
    static void describeRecord(RecordBuilder<ColorProperty>& r);
    std::string name;
    Color value;
};

class Material {
public:
    static const char* assetKind() { return "material"; }
    static void describeRecord(RecordBuilder<Material>& r);

    static constexpr std::string_view kMainTexture = "_MainTex";
    static constexpr std::string_view kMainColor = "_Color";

    std::string shader = "Standard";
    Color color;  // the colour property "_Color"
    BlendMode blend = BlendMode::Opaque;
    CullMode cull = CullMode::Back;
    std::vector<TextureProperty> textures;
    std::vector<VectorProperty> vectors;
    std::vector<FloatProperty> floats;
    std::vector<ColorProperty> colors;

    // Setting a property adds it the first time; later sets reuse it (no allocation).
    void setTexture(std::string_view name, std::string_view texture);
    void setTextureOffset(std::string_view name, Vec2 offset);
    void setTextureScale(std::string_view name, Vec2 scale);
    void setVector(std::string_view name, Vec4 value);
    void setFloat(std::string_view name, float value);
    void setColor(std::string_view name, Color value);

    // Reading an absent property gives "" or zero, as shaders see unset properties.
    std::string_view texture(std::string_view name) const;
    Vec2 textureOffset(std::string_view name) const;
    Vec2 textureScale(std::string_view name) const;
    Vec4 vector(std::string_view name) const;
    float getFloat(std::string_view name) const;
    Color getColor(std::string_view name) const;
    bool hasProperty(std::string_view name) const;

    std::string_view mainTexture() const { return texture(kMainTexture); }
    void setMainTexture(std::string_view t) { setTexture(kMainTexture, t); }

    const TextureProperty* findTexture(std::string_view name) const;

private:
    TextureProperty& textureSlot(std::string_view name);
};

}  // namespace iw
