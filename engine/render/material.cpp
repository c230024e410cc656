/*
 * Keeps a material's properties in four unsorted vectors, one per kind, and finds them by
 * comparing names from the front. Setters go through slotIn, which appends a missing entry and
 * hands it back for writing; getters go through findIn and return a default without adding
 * anything. The colour "_Color" sits in a member of its own, so the colour functions test for that
 * name before they search.
 */
#include "engine/render/material.h"

#include <algorithm>

namespace iw {

namespace {

// The named property of a list, const or not; null when absent.
template <class List>
auto findIn(List& list, std::string_view name) -> decltype(&*list.begin()) {
    auto it = std::ranges::find_if(list, [&](const auto& p) { return p.name == name; });
    // The pointer leads into the vector, so the next append to that list can invalidate it.
    return it == list.end() ? nullptr : &*it;
}

// The reference holds only until the list next grows; callers write through it at once and don't
// keep it.
template <class P>
P& slotIn(std::vector<P>& list, std::string_view name) {
    if (P* found = findIn(list, name)) return *found;
    // The new entry has its type's defaults: setting only the offset of a new texture leaves its
    // path empty and its scale (1, 1).
    list.push_back({});
    list.back().name = name;
    return list.back();
}

}  // namespace

void TextureProperty::describeRecord(RecordBuilder<TextureProperty>& r) {
    r.field("name", &TextureProperty::name)
        .field("texture", &TextureProperty::texture)
        .field("offset", &TextureProperty::offset)
        .field("scale", &TextureProperty::scale);
}

void VectorProperty::describeRecord(RecordBuilder<VectorProperty>& r) {
    r.field("name", &VectorProperty::name).field("value", &VectorProperty::value);
}

void FloatProperty::describeRecord(RecordBuilder<FloatProperty>& r) {
    r.field("name", &FloatProperty::name).field("value", &FloatProperty::value);
}

void ColorProperty::describeRecord(RecordBuilder<ColorProperty>& r) {
    r.field("name", &ColorProperty::name).field("value", &ColorProperty::value);
}

void Material::describeRecord(RecordBuilder<Material>& r) {
    r.field("shader", &Material::shader)
        .field("color", &Material::color)
        .field("blend", &Material::blend)
        .field("cull", &Material::cull)
        .field("textures", &Material::textures)
        .field("vectors", &Material::vectors)
        .field("floats", &Material::floats)
        .field("colors", &Material::colors);
}

TextureProperty& Material::textureSlot(std::string_view name) { return slotIn(textures, name); }

void Material::setTexture(std::string_view name, std::string_view texture) {
    textureSlot(name).texture = texture;
}

void Material::setTextureOffset(std::string_view name, Vec2 offset) {
    textureSlot(name).offset = offset;
}

void Material::setTextureScale(std::string_view name, Vec2 scale) {
    textureSlot(name).scale = scale;
}

void Material::setVector(std::string_view name, Vec4 value) { slotIn(vectors, name).value = value; }
void Material::setFloat(std::string_view name, float value) { slotIn(floats, name).value = value; }

void Material::setColor(std::string_view name, Color value) {
    // The main colour never enters the list here, and getColor reads the member first, so a
    // "_Color" entry loaded into the list would be ignored.
    if (name == kMainColor) {
        color = value;
        return;
    }
    slotIn(colors, name).value = value;
}

const TextureProperty* Material::findTexture(std::string_view name) const {
    return findIn(textures, name);
}

// The view points into the stored string: setting that texture again or adding another one can
// leave it dangling.
std::string_view Material::texture(std::string_view name) const {
    const TextureProperty* p = findTexture(name);
    return p ? std::string_view(p->texture) : std::string_view();
}

Vec2 Material::textureOffset(std::string_view name) const {
    const TextureProperty* p = findTexture(name);
    return p ? p->offset : Vec2(0);
}

Vec2 Material::textureScale(std::string_view name) const {
    const TextureProperty* p = findTexture(name);
    // An absent texture gives a scale of 1, not 0, matching the default of a new slot.
    return p ? p->scale : Vec2(1);
}

Vec4 Material::vector(std::string_view name) const {
    const VectorProperty* p = findIn(vectors, name);
    return p ? p->value : Vec4(0);
}

float Material::getFloat(std::string_view name) const {
    const FloatProperty* p = findIn(floats, name);
    return p ? p->value : 0.0f;
}

Color Material::getColor(std::string_view name) const {
    if (name == kMainColor) return color;
    const ColorProperty* p = findIn(colors, name);
    return p ? p->value : Color{0, 0, 0, 0};
}

bool Material::hasProperty(std::string_view name) const {
    return name == kMainColor || findTexture(name) || findIn(vectors, name) ||
           findIn(floats, name) || findIn(colors, name);
}

}  // namespace iw
