/*
 * Holds and releases a button through the fixture's input and checks that PressedLook changes the
 * image colour and scale of its control, then restores both.
 */
#include "game/player/pressed_look.h"

#include "engine/ui/image.h"
#include "tests/support/naval_world.h"

namespace iw {
namespace {

class PressedLookTest : public test::NavalWorld {};

TEST_F(PressedLookTest, AHeldButtonDarkensAndShrinksItsControlUntilReleased) {
    SceneObject& fire = make("Fire");
    fire.setActive(false);
    auto& image = fire.addComponent<Image>();
    image.color = {1, 0.5f, 0.2f, 1};
    auto& look = fire.addComponent<PressedLook>();
    look.buttonName = "Fire1";
    fire.setActive(true);
    step();
    input->setButton("Fire1", true);
    step();
    EXPECT_TRUE(look.pressed());
    // Each colour channel is multiplied by 0.6, so 0.5 green becomes 0.3, and the scale drops to
    // 0.9.
    EXPECT_FLOAT_EQ(image.color.r, 0.6f);
    EXPECT_FLOAT_EQ(image.color.g, 0.3f);
    EXPECT_FLOAT_EQ(fire.transform().localScale().x, 0.9f);
    input->setButton("Fire2", true);  // another button changes nothing
    input->setButton("Fire1", false);
    step();
    EXPECT_FALSE(look.pressed());
    // The colour is compared exactly, so it has to come from a stored original and not from
    // dividing by 0.6.
    EXPECT_EQ(image.color, (Color{1, 0.5f, 0.2f, 1}));
    EXPECT_FLOAT_EQ(fire.transform().localScale().x, 1);
}

}  // namespace
}  // namespace iw
