// A light: directional (sun-like, along the object's forward), point (all around, up to a
// range) or spot (a cone along the object's forward with a full opening angle).
#pragma once

#include "engine/core/component.h"

namespace iw {

enum class LightType { Directional, Point, Spot };

template <>
struct EnumNames<LightType> {
    static constexpr const char* names[] = {"Directional", "Point", "Spot"};
};

class Light : public Component {
public:
    static constexpr const char* typeName = "Light";
    static void describe(TypeBuilder& t);

    LightType type = LightType::Point;
    Color color = Color::white();
    float intensity = 1;
    float range = 10;      // world units; point and spot lights
    float spotAngle = 30;  // full opening angle of a spot light, degrees
    int cullingMask = -1;  // layers lit

    Vec3 direction() const;  // the way a directional or spot light shines

    void onEnable() override;
    void onDisable() override;

private:
    int32_t liveSlot = -1;
};

}  // namespace iw
