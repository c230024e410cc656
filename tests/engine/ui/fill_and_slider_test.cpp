/*
 * Checks that an Image's fill amount stays between 0 and 1 and that a Slider's value stays within
 * its own range. The parameterized tests run tables of written and expected values, and the fill
 * test repeats each write through the reflected field. The fixture tests put a slider on a canvas,
 * check that its value moves the anchors of the fill and handle rectangles, and check that a
 * finger on the bar changes the value.
 */
#include "engine/ui/image.h"
#include "engine/ui/slider.h"

#include "tests/engine/ui/ui_fixture.h"

#include <cmath>

namespace iw {
namespace {

struct FillCase {
    float written, read;
};

class ImageFill : public test::TestWorld, public ::testing::WithParamInterface<FillCase> {};

// Sets one float field of a component as a scene file does, bypassing its setter.
class FloatWriter : public FieldVisitor {
public:
    // The other overloads are empty because the visitor is only handed to one float field, looked
    // up by name.
    explicit FloatWriter(float v) : value(v) {}
    void visit(float& v) override { v = value; }
    void visit(bool&) override {}
    void visit(int&) override {}
    void visit(std::string&) override {}
    void visit(Vec2&) override {}
    void visit(Vec3&) override {}
    void visit(Vec4&) override {}
    void visit(Quat&) override {}
    void visit(Color&) override {}
    void visitEnum(int&, const EnumInfo&) override {}
    void visitRef(RefBase&, const RefTarget&) override {}
    void visitAsset(AssetRefBase&) override {}
    void visitList(ListAccess&) override {}
    void visitRecord(void*, const RecordInfo&) override {}

private:
    float value;
};

TEST_P(ImageFill, IsClampedOnEveryWrite) {
    auto& image = make<Image>("bar");
    image.setFillAmount(GetParam().written);
    EXPECT_EQ(image.fillAmount(), GetParam().read);
    // A scene file writes the field itself; reading still gives the clamped value.
    FloatWriter w(GetParam().written);
    TypeInfo::of<Image>().findField("fillAmount")->visit(&image, w);
    EXPECT_EQ(image.fillAmount(), GetParam().read);
}

// Results are compared exactly, so -0.004 has to land on 0 and 1.002 on 1. NaN compares false with
// everything and can slip through a clamp made of plain comparisons; here it has to read as 0.
INSTANTIATE_TEST_SUITE_P(Cases, ImageFill,
                         ::testing::Values(FillCase{0.3f, 0.3f}, FillCase{0, 0}, FillCase{1, 1},
                                           FillCase{-0.004f, 0}, FillCase{1.002f, 1},
                                           FillCase{std::nanf(""), 0},
                                           FillCase{INFINITY, 1}));

TEST(ImageFill, SmallStepsStopAtTheEnds) {
    Image image;
    image.setFillAmount(0.001f);
    // 0.001 - 0.004 is -0.003, which has to be stored as 0. If the undershoot were kept, the next
    // step of 0.002 would start from -0.003 and still read 0.
    image.setFillAmount(image.fillAmount() - 0.004f);
    EXPECT_EQ(image.fillAmount(), 0);
    image.setFillAmount(image.fillAmount() + 0.002f);
    EXPECT_FLOAT_EQ(image.fillAmount(), 0.002f);
}

struct SliderCase {
    float min, max;
    bool whole;
    float written;
    float value, normalized;
};

class SliderValue : public ::testing::TestWithParam<SliderCase> {};

TEST_P(SliderValue, StaysInItsRange) {
    const SliderCase& p = GetParam();
    Slider s;
    // The limits and rounding come before the value, because setValue clamps against the range in
    // force when it is called.
    s.setMinValue(p.min);
    s.setMaxValue(p.max);
    s.setWholeNumbers(p.whole);
    s.setValue(p.written);
    EXPECT_FLOAT_EQ(s.value(), p.value);
    EXPECT_FLOAT_EQ(s.normalizedValue(), p.normalized);
}

// The normalized value is (value - min) / (max - min): 5 in -10 to 10 gives 15 / 20 = 0.75. With
// whole numbers 2.6 becomes 3 first, hence 0.3. An empty or reversed range gives its minimum and a
// normalized 0 instead of a division by zero, and NaN falls back to the minimum.
INSTANTIATE_TEST_SUITE_P(Cases, SliderValue,
                         ::testing::Values(SliderCase{0, 1, false, 0.25f, 0.25f, 0.25f},
                                           SliderCase{0, 1, false, 1.5f, 1, 1},
                                           SliderCase{0, 1, false, -2, 0, 0},
                                           SliderCase{0, 200, false, 50, 50, 0.25f},
                                           SliderCase{-10, 10, false, 5, 5, 0.75f},
                                           SliderCase{0, 10, true, 2.6f, 3, 0.3f},
                                           SliderCase{0, 10, true, 12, 10, 1},
                                           SliderCase{5, 5, false, 7, 5, 0},
                                           SliderCase{5, 2, false, 3, 5, 0},
                                           SliderCase{0, 1, false, std::nanf(""), 0, 0}));

TEST(SliderValue, LoweringTheMaximumPullsTheValueDown) {
    Slider s;
    s.setMaxValue(300);
    s.setValue(250);
    s.setMaxValue(100);
    EXPECT_EQ(s.value(), 100);
    // With the range widened again, a clamp done only on reading would bring back 250.
    s.setMaxValue(300);
    EXPECT_EQ(s.value(), 100);  // the value was clamped, not only read clamped
}

using Sliders = test::UiTest;

TEST_F(Sliders, TheFillAndHandleFollowTheValue) {
    SceneObject& c = canvas("Canvas");
    SceneObject& bar = element("Bar", c, {500, 100}, {200, 20});
    auto& slider = bar.addComponent<Slider>();
    auto& fill = make<UIRect>("Fill", &bar);
    // With anchors over the whole bar and no extra size, the fill covers exactly the part between
    // its anchors. The bar runs from x 400 to 600, so a fifth of it ends at 440.
    fill.anchorMax = Vec2(1);
    fill.anchorMin = Vec2(0);
    fill.sizeDelta = Vec2(0);
    auto& handle = make<UIRect>("Handle", &bar);
    slider.fillRect = &fill;
    slider.handleRect = &handle;
    slider.setMaxValue(50);
    slider.setValue(10);
    EXPECT_FLOAT_EQ(fill.anchorMax.x, 0.2f);
    EXPECT_FLOAT_EQ(fill.anchorMin.x, 0);
    EXPECT_FLOAT_EQ(fill.anchorMax.y, 1);  // the other axis is left alone
    EXPECT_FLOAT_EQ(handle.anchorMin.x, 0.2f);
    EXPECT_FLOAT_EQ(fill.screenRect().max.x, 440);
    slider.direction = SliderDirection::RightToLeft;
    // The direction is a plain field, so the anchors only move at the next setValue. That call
    // must place them even though the value is still 10.
    slider.setValue(10);
    EXPECT_FLOAT_EQ(fill.anchorMin.x, 0.8f);
    EXPECT_FLOAT_EQ(fill.anchorMax.x, 1);
}

TEST_F(Sliders, AFingerDragsTheValueUnlessNotInteractable) {
    SceneObject& c = canvas("Canvas");
    SceneObject& bar = element("Bar", c, {500, 100}, {200, 20});
    bar.addComponent<Image>();
    auto& slider = bar.addComponent<Slider>();
    slider.setMaxValue(10);
    slider.setWholeNumbers(true);
    // The bar starts at x 400 and is 200 wide, so 450 gives 0.25 * 10 = 2.5, which rounds up to 3.
    press({450, 100});
    EXPECT_EQ(slider.value(), 3);  // a quarter of the way along, rounded
    // This point is past the bar's right end at 600; the pressed slider keeps following the finger
    // and stops at its maximum.
    moveTo({700, 100});
    EXPECT_EQ(slider.value(), 10);
    lift();
    slider.interactable = false;
    // A tap on the left end would set 0 if the slider took it, so an unchanged 10 shows that it
    // was ignored.
    tap({400, 100});
    EXPECT_EQ(slider.value(), 10);
}

}  // namespace
}  // namespace iw
