// A UI picture: a sprite (or a plain rectangle without one) tinted by a colour, optionally
// filled only in part, as bars and round gauges are.
#pragma once

#include "engine/render/sprite.h"
#include "engine/ui/graphic.h"

namespace iw {

enum class ImageType { Simple, Sliced, Tiled, Filled };
enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

template <>
struct EnumNames<ImageType> {
    static constexpr const char* names[] = {"Simple", "Sliced", "Tiled", "Filled"};
};
template <>
struct EnumNames<FillMethod> {
    static constexpr const char* names[] = {"Horizontal", "Vertical", "Radial90", "Radial180",
                                            "Radial360"};
};

class Image : public Graphic {
public:
    static constexpr const char* typeName = "Image";
    static void describe(TypeBuilder& t);

    AssetRef<Sprite> sprite;  // by path in scene data; empty draws a plain rectangle
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0;  // the edge or corner the fill grows from, counted as the toolkit does
    bool fillClockwise = true;
    bool preserveAspect = false;

    // Always in [0, 1]: every write is clamped, and so is a value a scene file gives.
    float fillAmount() const { return clampFill(fill); }
    void setFillAmount(float amount) { fill = clampFill(amount); }

    void onCreate() override { fill = clampFill(fill); }

private:
    static float clampFill(float v) { return v > 0 ? (v < 1 ? v : 1) : 0; }  // NaN gives 0

    float fill = 1;
};

}  // namespace iw
