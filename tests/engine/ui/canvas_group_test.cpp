/*
 * Checks how CanvasGroup components combine along the path from an object up to the root.
 * CanvasGroup::effective() gathers the groups on the object and its ancestors into one GroupState:
 * alphas multiply, and the two flags hold only if each group allows them. An Image uses the same
 * result when it works out its draw colour.
 */
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"

#include "tests/support/test_world.h"

namespace iw {
namespace {

class CanvasGroups : public test::TestWorld {
protected:
    // Returns the group so that a test can go on changing it after it is attached.
    CanvasGroup& group(SceneObject& o, float alpha, bool interactable = true, bool blocks = true) {
        auto& g = o.addComponent<CanvasGroup>();
        g.alpha = alpha;
        g.interactable = interactable;
        g.blocksTouches = blocks;
        return g;
    }
};

TEST_F(CanvasGroups, AlphasMultiplyDownTheTree) {
    SceneObject& outer = make("outer");
    SceneObject& inner = make("inner", &outer);
    auto& image = make<Image>("image", &inner);
    image.color = {1, 0, 0, 0.8f};
    group(outer, 0.5f);
    group(inner, 0.5f);
    EXPECT_FLOAT_EQ(CanvasGroup::effective(image.object()).alpha, 0.25f);
    // The image's own alpha is scaled by both groups: 0.8 * 0.5 * 0.5 = 0.2. The red channel stays
    // as it was.
    EXPECT_FLOAT_EQ(image.drawColor().a, 0.2f);
    EXPECT_FLOAT_EQ(image.drawColor().r, 1);
}

TEST_F(CanvasGroups, InteractableAndBlockingHoldOnlyWhereEveryGroupAllows) {
    SceneObject& outer = make("outer");
    SceneObject& inner = make("inner", &outer);
    SceneObject& leaf = make("leaf", &inner);
    group(outer, 1, false, true);
    group(inner, 1, true, false);
    GroupState s = CanvasGroup::effective(leaf);
    EXPECT_FALSE(s.interactable);
    EXPECT_FALSE(s.blocksTouches);
    // Asked at outer, only its own group counts; the one on inner lies below and has no influence
    // upwards.
    GroupState top = CanvasGroup::effective(outer);
    EXPECT_FALSE(top.interactable);
    EXPECT_TRUE(top.blocksTouches);
}

TEST_F(CanvasGroups, IgnoringParentGroupsCutsTheChain) {
    SceneObject& outer = make("outer");
    SceneObject& inner = make("inner", &outer);
    SceneObject& leaf = make("leaf", &inner);
    // The outer group would hide and block the leaf completely, so any trace of it would show. The
    // inner group still applies itself, leaving alpha at 0.5.
    group(outer, 0, false, false);
    group(inner, 0.5f).ignoreParentGroups = true;
    GroupState s = CanvasGroup::effective(leaf);
    EXPECT_FLOAT_EQ(s.alpha, 0.5f);
    EXPECT_TRUE(s.interactable);
    EXPECT_TRUE(s.blocksTouches);
}

TEST_F(CanvasGroups, ADisabledGroupHasNoSayAndAlphaOutsideTheRangeCountsAsTheNearestEnd) {
    SceneObject& outer = make("outer");
    SceneObject& leaf = make("leaf", &outer);
    auto& g = group(outer, 0.1f, false, false);
    // A disabled group is treated as absent, so alpha is back at 1, the value without groups.
    g.setEnabled(false);
    GroupState s = CanvasGroup::effective(leaf);
    EXPECT_EQ(s.alpha, 1);
    EXPECT_TRUE(s.interactable);
    g.setEnabled(true);
    // Out-of-range values are clamped before use: 3 counts as 1, and -1 as 0.
    g.alpha = 3;
    EXPECT_EQ(CanvasGroup::effective(leaf).alpha, 1);
    g.alpha = -1;
    EXPECT_EQ(CanvasGroup::effective(leaf).alpha, 0);
}

}  // namespace
}  // namespace iw
