/*
 * Checks how ButtonLook tints a button: darker while held, grey with a faded caption while it
 * cannot be used. A press shows at once, but a change of interactable is seen only after a step,
 * so the tests step before they look.
 */
#include "game/hud/button_look.h"

#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "tests/support/test_world.h"

namespace iw {
namespace {

class Look : public test::TestWorld {
protected:
    Look() {
        auto& o = make("Play");
        image = &o.addComponent<Image>();
        // Not white, so a tint shows as a product: 0.8 * 0.65 = 0.52 while held, 0.8 * 0.45 = 0.36
        // when greyed.
        image->color = {0.8f, 0.6f, 0.4f, 1};
        button = &o.addComponent<Button>();
        caption = &make<Text>("Label", &o);
        look = &o.addComponent<ButtonLook>();
        step();
    }
    Image* image;
    Button* button;
    Text* caption;
    ButtonLook* look;
};

TEST_F(Look, DarkensWhileHeldAndComesBackOnRelease) {
    look->pointerDown({});
    EXPECT_FLOAT_EQ(image->color.r, 0.8f * 0.65f);
    EXPECT_FLOAT_EQ(image->color.a, 1);
    look->pointerUp({});
    EXPECT_FLOAT_EQ(image->color.r, 0.8f);
}

TEST_F(Look, AButtonThatCannotBeUsedIsGreyedWithAFadedCaptionAndDoesNotPress) {
    button->interactable = false;
    step();
    EXPECT_FLOAT_EQ(image->color.r, 0.8f * 0.45f);
    EXPECT_LT(image->color.a, 1);
    EXPECT_LT(caption->color.a, 0.5f);
    look->pointerDown({});
    EXPECT_FALSE(look->held());
    button->interactable = true;
    step();
    EXPECT_FLOAT_EQ(image->color.r, 0.8f);
    EXPECT_FLOAT_EQ(caption->color.a, 1);
}

}  // namespace
}  // namespace iw
