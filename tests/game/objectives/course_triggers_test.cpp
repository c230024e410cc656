/*
 * Drops tagged rigid bodies onto solid zones or into trigger zones and checks what the component
 * on the zone does to the level: the open objectives counted in `lm`, the lost flag in
 * `GameManager`, and whether a result has begun. Zones have a collider but no rigid body, so they
 * stay where they are put. Contacts come out of the physics steps, which is why the tests play a
 * short time before they look. The last two tests use no tagged body: one empties a health bar,
 * the other launches a shell off the ground.
 */
#include "engine/physics/rigid_body.h"
#include "engine/ui/slider.h"
#include "game/objectives/course_triggers.h"
#include "tests/game/session/gameplay_fixture.h"

namespace iw {
namespace {

class Triggers : public test::Gameplay {
protected:
    void SetUp() override {
        // The level starts with three objectives, so one counted zone leaves 2.
        build({{3}});
        step();
        lm->HideInstruction();
    }
    // A falling body with a box, tagged, dropped from just above `pos`.
    SceneObject& body(const std::string& tag, Vec3 pos) {
        SceneObject& o = make(tag + "Body");
        o.tag = tag;
        // A body aimed at y 1 starts at 1.8, above the top of a two-unit zone at the origin, and
        // falls onto it. One aimed at y 0 starts at 0.8, already inside the zone.
        o.transform().setPosition(pos + Vec3(0, 0.8f, 0));
        o.addComponent<BoxCollider>();
        o.addComponent<RigidBody>();
        return o;
    }
    template <class T>
    T& zone(Vec3 pos, bool trigger) {
        SceneObject& o = make("zone");
        o.transform().setPosition(pos);
        auto& box = o.addComponent<BoxCollider>();
        box.size = Vec3(2);
        box.isTrigger = trigger;
        // T goes on last, when the collider already has its final size and trigger flag.
        return o.addComponent<T>();
    }
    bool lost() const { return GameManager::Instance().isLost(); }
};

TEST_F(Triggers, AFinishPointCountsOnceEvenForTwoPlayersAtOnce) {
    auto& finish = zone<DestinationChecck>({0, 0, 0}, false);
    // The zone destroys itself during the test, so only this reference may be asked about it
    // afterwards; `finish` would dangle.
    Ref<SceneObject> handle(finish.object());
    body("Player", {0, 1, 0});
    body("Player", {0.5f, 1, 0});
    playSeconds(1);
    EXPECT_EQ(lm->Objectives, 2);
    EXPECT_FALSE(handle);  // it removes itself
}

TEST_F(Triggers, AHurdleLosesTheLevelOnPlayerContactOnly) {
    zone<hurdle>({0, 0, 0}, false);
    body("Enemy", {0, 1, 0});
    playSeconds(0.5f);
    EXPECT_FALSE(lost());
    body("Player", {0, 1, 0.5f});
    playSeconds(0.5f);
    EXPECT_TRUE(lost());
    EXPECT_TRUE(lm->resultStarted());
}

TEST_F(Triggers, CheckpointsCountOnlyTheSubmarine) {
    auto& cp = zone<Checkpoints>({0, 0, 0}, true);
    Ref<SceneObject> handle(cp.object());
    body("Player", {0, 0, 0});
    playSeconds(0.2f);
    // This message comes for the player too, so it proves that the zone noticed the entry and that
    // the tag alone kept the count at 3.
    EXPECT_EQ(world.log().count("Before Trigger Enter"), 1);
    EXPECT_EQ(lm->Objectives, 3);
    body("Submarine", {0, 0, 0});
    playSeconds(0.2f);
    EXPECT_EQ(lm->Objectives, 2);
    EXPECT_TRUE(world.log().contains("Submarine Trigger Enter"));
    EXPECT_FALSE(handle);
}

TEST_F(Triggers, ACheckpointCountsOnceWhenTwoPartsOfTheSubmarineEnterTogether) {
    auto& cp = zone<Checkpoints>({0, 0, 0}, true);
    Ref<SceneObject> handle(cp.object());
    body("Submarine", {0, 0, 0});
    // Only 0.3 to the side of the first, so both are inside the zone from the start.
    body("Submarine", {0.3f, 0, 0});
    playSeconds(0.2f);
    // Its removal waits for the end of the frame; the second entry finds it already counted.
    EXPECT_EQ(world.log().count("Before Trigger Enter"), 2);
    EXPECT_EQ(world.log().count("Submarine Trigger Enter"), 1);
    EXPECT_EQ(lm->Objectives, 2);
    EXPECT_FALSE(handle);
}

TEST_F(Triggers, MinesFailAtTheNextCheckAndAGuardedPlaceFailsOnEnemies) {
    zone<gameover>({0, 0, 0}, true);
    body("Submarine", {0, 0, 0});
    playSeconds(0.2f);
    EXPECT_TRUE(lost());
    EXPECT_FALSE(lm->resultStarted());  // no check of its own
    // The zone has only set the lost flag. Using up the three objectives makes the level check
    // itself, and it then has to choose the failed dialog.
    lm->reachedObjective();
    lm->reachedObjective();
    lm->reachedObjective();
    // Just past the two seconds between the result starting and its dialog.
    playSeconds(2.1f);
    EXPECT_TRUE(active(lm->Game_Elements.LevelFailed));
}

TEST_F(Triggers, AGuardedPlaceFailsWhenAnEnemyArrives) {
    zone<EnemyWin>({0, 0, 0}, true);
    body("Player", {0, 0, 0});
    playSeconds(0.2f);
    EXPECT_FALSE(lost());
    body("Enemy", {0, 0, 0});
    playSeconds(0.2f);
    EXPECT_TRUE(lost());
    EXPECT_GE(world.log().count("Trigger for Enemy done"), 2);
}

TEST_F(Triggers, ANoticeZoneShowsItsImagesForFiveSecondsOnce) {
    auto& notice = zone<LevelFailTrigger>({0, 0, 0}, true);
    notice.isNotify = true;
    SceneObject& picture = make("notice");
    // The object stays active and only its image is off; the zone shows it by enabling the image
    // and later ends the notice by switching off the whole object.
    picture.addComponent<Image>().setEnabled(false);
    notice.Image = Ref<SceneObject>(picture);
    auto& cross = make<Image>("cross");
    notice.Crosshairs.emplace_back(cross);
    step();
    EXPECT_FALSE(cross.enabled());  // hidden at start
    body("Player", {0, 0, 0});
    playSeconds(0.2f);
    EXPECT_TRUE(picture.getComponent<Image>()->enabled());
    EXPECT_TRUE(cross.enabled());
    // With the 0.2 seconds above this makes 5.2, past the five the notice lasts. The disabled
    // collider then keeps a second entry from starting it again.
    playSeconds(5);
    EXPECT_FALSE(picture.activeSelf());
    EXPECT_FALSE(notice.object().getComponent<BoxCollider>()->enabled());
    EXPECT_FALSE(lost());
}

TEST_F(Triggers, ALosingZoneFailsThePlayer) {
    zone<LevelFailTrigger>({0, 0, 0}, true);
    body("Player", {0, 0, 0});
    playSeconds(0.2f);
    EXPECT_TRUE(lost());
    EXPECT_TRUE(world.log().contains("here in trigger"));
}

TEST_F(Triggers, PlayerFallFailsOnceWhenTheHealthBarEmpties) {
    auto& fall = make<PlayerFall>("fall");
    auto& bar = make<Slider>("bar");
    bar.setValue(1);
    fall.playerHealth = Ref<Slider>(bar);
    step(3);
    EXPECT_FALSE(lost());
    bar.setValue(0);
    step();
    EXPECT_TRUE(lost());
    EXPECT_TRUE(fall.isGameover);
    EXPECT_TRUE(lm->resultStarted());
}

TEST_F(Triggers, RotationAlignsWithTheVelocityAfterTheFirstContactEnds) {
    zone<Rotation>({0, 0, 0}, false);  // a static ground piece with the aligner is not moved
    SceneObject& shell = make("shell");
    shell.transform().setPosition({0, 1.5f, 0});
    shell.addComponent<SphereCollider>().radius = 0.2f;
    auto& rb = shell.addComponent<RigidBody>();
    auto& rot = shell.addComponent<Rotation>();
    step();
    EXPECT_FALSE(rot._rotate);
    playSeconds(1);  // lands on the ground piece
    rb.setVelocity({0, 8, 8});
    playSeconds(0.2f);  // leaves it
    EXPECT_TRUE(rot._rotate);
    Vec3 f = shell.transform().forward();
    // An aligned shell starts with a z share of 8 / sqrt(128), about 0.71, and gravity first
    // lowers only the y part, so 0.3 leaves a wide margin.
    EXPECT_GT(f.z, 0.3f);
}

}  // namespace
}  // namespace iw
