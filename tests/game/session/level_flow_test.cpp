/*
 * Plays LevelManager through a whole level: start-up, the paused instruction, the countdown or
 * objectives, and the result. Tests build the scene, step one frame so that the flow starts, and
 * mostly call HideInstruction() to let time run. An outcome is settled at once in GameStatus or
 * the objective count, but its panel, adverts and stored progress are checked after a two-second
 * wait, which playSeconds(2.05f) passes by three frames. The time scale, the panels, the advert
 * requests and Preferences show what the flow did.
 */
#include "tests/game/session/gameplay_fixture.h"

namespace iw {
namespace {

using LevelFlow = test::Gameplay;

// Level 2 is Levels[1] with its spawn point at x = 10, and vehicle 2 is players[2]. The level
// number counts from 1 and the vehicle from 0, so a slip in either conversion shows here.
TEST_F(LevelFlow, StartUpActivatesTheVehicleTemplateLevelAndPausedInstruction) {
    LevelManager& level = build({{}, {}, {}}, 2, 2);
    step();
    EXPECT_EQ(LevelManager::instance.get(), &level);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(level.players[i]->activeSelf(), i == 2) << i;
    EXPECT_EQ(level.PlayerMain, level.players[2]);
    EXPECT_EQ(level.PlayerMain->transform().position(), Vec3(10, 0, 5));
    EXPECT_TRUE(level.Levels[1].LevelObject->activeSelf());
    EXPECT_FALSE(level.Levels[0].LevelObject->activeSelf());
    EXPECT_FALSE(active(level.Game_Elements.WelcomePanel));
    EXPECT_TRUE(active(level.Game_Elements.Instruction_Panel));
    EXPECT_EQ(level.Game_Elements.InstructionText->text, "Instruction 2");
    // The instruction stops game time and sound together, and closing it must restore both.
    EXPECT_EQ(world.time().scale, 0);
    EXPECT_TRUE(audio->paused());
    EXPECT_FALSE(active(level.Game_Elements.Timer));
    EXPECT_EQ(adverts->requests().front().action, AdvertAction::HideLargeBanner);
    EXPECT_EQ(adverts->requests().back().action, AdvertAction::ShowBanner);
    level.HideInstruction();
    EXPECT_EQ(world.time().scale, 1);
    EXPECT_FALSE(audio->paused());
    EXPECT_FALSE(active(level.Game_Elements.Instruction_Panel));
}

TEST_F(LevelFlow, TheFirstLevelShowsTheWelcomePanelAndClearsALostStatus) {
    // GameStatus is an optional string, and "Loose" is the value that marks a lost game. Left in
    // place, it would make the new level count as lost from its start.
    GameManager::Instance().GameStatus = "Loose";
    LevelManager& level = build({{}, {}});
    step();
    EXPECT_TRUE(active(level.Game_Elements.WelcomePanel));
    EXPECT_FALSE(GameManager::Instance().GameStatus.has_value());
}

struct OutOfRange {
    int level, vehicle;
    const char* text;
};

class LevelFlowOutOfRange : public test::Gameplay,
                            public ::testing::WithParamInterface<OutOfRange> {};

// A level or vehicle out of range still starts a clean, paused scene whose panel says what
// is wrong, rather than a blank game with a stale outcome.
TEST_P(LevelFlowOutOfRange, ShowsThePanelWithTheError) {
    GameManager::Instance().GameStatus = "Loose";
    LevelManager& level = build({{}, {}}, GetParam().level, GetParam().vehicle);
    step();
    EXPECT_FALSE(GameManager::Instance().GameStatus.has_value());
    EXPECT_TRUE(active(level.Game_Elements.Instruction_Panel));
    EXPECT_EQ(level.Game_Elements.InstructionText->text, GetParam().text);
}

// A bad level leaves no instruction to show, so the error stands alone. With a bad vehicle the
// level is still valid, and the error follows its instruction on a second line. Level 0 is out of
// range because levels count from 1.
INSTANTIATE_TEST_SUITE_P(
    Table, LevelFlowOutOfRange,
    ::testing::Values(OutOfRange{3, 0, "Error: level 3 is not among the 2 levels"},
                      OutOfRange{0, 0, "Error: level 0 is not among the 2 levels"},
                      OutOfRange{2, 5, "Instruction 2\nError: no player template 5 among the 5"},
                      OutOfRange{2, -1,
                                 "Instruction 2\nError: no player template -1 among the 5"}));

TEST_F(LevelFlow, ALevelCanRequireItsOwnPlayerTemplate) {
    // The second level asks for template 4, which must win over the selected vehicle 1.
    LevelManager& level = build({{}, {1, false, 0, 4}}, 2, 1);
    step();
    EXPECT_EQ(level.PlayerMain, level.players[4]);
    EXPECT_FALSE(level.players[1]->activeSelf());
}

// The 20 seconds lose their first one during start-up, although the instruction has stopped time,
// and then hold at 19. Four seconds of play bring 15, where the text is red and the warning sound
// is on; fifteen more bring zero.
TEST_F(LevelFlow, CountdownRunsBehindThePausedInstructionOnlyOnceThenFailsAtZero) {
    LevelManager& level = build({{3, true, 20}});
    step(2);
    Text& text = *level.Game_Elements.Timer_txt;
    EXPECT_TRUE(active(level.Game_Elements.Timer));
    EXPECT_EQ(text.text, "00:19");
    playSeconds(10);  // still paused
    EXPECT_EQ(text.text, "00:19");
    level.HideInstruction();
    playSeconds(4.05f);
    EXPECT_EQ(text.text, "00:15");
    EXPECT_EQ(text.color, Color::red());
    EXPECT_TRUE(active(level.SFX_Elements.CoundDownSFX));
    playSeconds(15);
    EXPECT_EQ(text.text, "00:00");
    EXPECT_TRUE(GameManager::Instance().isLost());
    // The loss is already recorded and its sound playing, but the panel waits two seconds more.
    EXPECT_FALSE(active(level.Game_Elements.LevelFailed));
    EXPECT_FALSE(active(level.SFX_Elements.Background_SFX));
    EXPECT_TRUE(level.SFX_Elements.FXAudioSource->isPlaying());
    playSeconds(2.05f);
    EXPECT_TRUE(active(level.Game_Elements.LevelFailed));
    EXPECT_EQ(world.time().scale, 0);
    // Placement 3 is requested once even in a run that ends in completion; the failure accounts
    // for the second request.
    EXPECT_EQ(interstitials(3), 2);
    EXPECT_EQ(Preferences::Instance().Level(), 1);
}

// Whole-second steps from 5.5 go through 0.5 to -0.5 and never meet zero exactly. The end must
// therefore be found by passing zero, and the text must not show a negative time.
TEST_F(LevelFlow, ACountdownOfNonWholeSecondsStillFailsAndShowsZero) {
    LevelManager& level = build({{3, true, 5.5f}});
    step();
    level.HideInstruction();
    playSeconds(8);
    EXPECT_EQ(level.Game_Elements.Timer_txt->text, "00:00");
    EXPECT_TRUE(GameManager::Instance().isLost());
    playSeconds(2.1f);
    EXPECT_TRUE(active(level.Game_Elements.LevelFailed));
}

// The stored level is the highest one unlocked. It starts at 1, so completing level 1 raises it to
// 2, both in Preferences and under the settings key.
TEST_F(LevelFlow, CompletingTheNewestLevelUnlocksTheNextOnce) {
    LevelManager& level = build({{1}, {1}, {1}});
    step();
    level.HideInstruction();
    level.reachedObjective();
    EXPECT_TRUE(world.log().contains("Objectives0"));
    playSeconds(2.05f);
    EXPECT_TRUE(active(level.Game_Elements.LevelComplete));
    EXPECT_EQ(Preferences::Instance().Level(), 2);
    EXPECT_EQ(settings->getInt("level", 0), 2);
    EXPECT_EQ(interstitials(4), 1);
    EXPECT_EQ(world.time().scale, 0);
    // The stopped countdown and sounds: only the result source stays enabled.
    EXPECT_TRUE(level.SFX_Elements.FXAudioSource->enabled());
}

TEST_F(LevelFlow, ReplayingAnOlderLevelOrFinishingTheLastStoresNothing) {
    // With level 3 already unlocked, finishing level 1 must not lower the stored value to 2.
    Preferences::Instance().SetLevel(3);
    LevelManager& older = build({{1}, {1}, {1}}, 1);
    step();
    older.HideInstruction();
    older.reachedObjective();
    playSeconds(2.05f);
    EXPECT_EQ(Preferences::Instance().Level(), 3);

    // The new scene replaces the old controller, so the reference to the older level must not be
    // used from here on.
    world.replaceScene(world.makeScene("again"));
    // The finished level stopped time, and the second run begins with it running.
    world.setTimeScale(1);
    LevelManager& last = build({{1}, {1}, {1}}, 3);
    step();
    last.HideInstruction();
    last.reachedObjective();
    playSeconds(2.05f);
    EXPECT_TRUE(active(last.Game_Elements.FinalComplete));
    EXPECT_FALSE(active(last.Game_Elements.LevelComplete));
    EXPECT_EQ(Preferences::Instance().Level(), 3);
    // No fourth level exists, so the current level must stay at 3.
    last.NextLevel();
    EXPECT_EQ(GameManager::Instance().CurrentLevel, 3);
}

// The result stays pending for two seconds, and further kills or checks can arrive in that time.
// They must not start a second wait, which would repeat the sound and the advert.
TEST_F(LevelFlow, TheResultIsResolvedOnce) {
    LevelManager& level = build({{1}, {1}});
    step();
    level.HideInstruction();
    level.reachedObjective();
    level.reachedObjective();  // a second kill inside the two seconds
    level.OnLevelCheck();
    step();
    // The clip lasts 3 seconds and the scene's music object has no audio source, so a second voice
    // could come only from a repeated result.
    EXPECT_EQ(audio->playingVoiceCount(), 1);  // one completion sound
    playSeconds(2.05f);
    EXPECT_EQ(interstitials(4), 1);
    EXPECT_EQ(interstitials(3), 1);
    EXPECT_EQ(Preferences::Instance().Level(), 2);
}

// The status is read when the panel is due, not just when the objective is reached. A loss
// therefore overrides the completion, and level 2 stays locked.
TEST_F(LevelFlow, CompletionWhileLostPlaysCompletionButShowsFailure) {
    LevelManager& level = build({{1}, {1}});
    step();
    level.HideInstruction();
    GameManager::Instance().GameStatus = "Loose";  // as a mine does, without a check
    level.reachedObjective();
    playSeconds(2.05f);
    EXPECT_TRUE(active(level.Game_Elements.LevelFailed));
    EXPECT_EQ(Preferences::Instance().Level(), 1);
}

// Pausing stops time and sound and requests placement 2; resuming starts time again and ends by
// hiding the large banner.
TEST_F(LevelFlow, PauseAndResume) {
    LevelManager& level = build({{1}});
    step();
    level.HideInstruction();
    level.PauseGame();
    EXPECT_EQ(world.time().scale, 0);
    EXPECT_TRUE(audio->paused());
    EXPECT_EQ(interstitials(2), 1);
    level.ResumeGame();
    EXPECT_EQ(world.time().scale, 1);
    EXPECT_EQ(adverts->requests().back().action, AdvertAction::HideLargeBanner);
}

TEST_F(LevelFlow, TheThirdShootingTargetReleasesTheBarrier) {
    LevelManager& level = build({{1}});
    auto& cross = make<Image>("cross");
    // The crosshair has to be in the list before the third call, which hides what the list holds.
    level.crosshairs.emplace_back(cross);
    step();
    SceneObject& barrier = make("barrier");
    auto& box = barrier.addComponent<BoxCollider>();
    // Calls are counted in shootCount, whichever target died. The first two leave the collider on;
    // the third turns it off, so the barrier no longer blocks, and puts the shooting controls
    // away.
    level.ActionOnDeath(box);
    level.ActionOnDeath(box);
    EXPECT_TRUE(box.enabled());
    level.ActionOnDeath(box);
    EXPECT_FALSE(box.enabled());
    EXPECT_FALSE(active(level.Game_Elements.ShootButton));
    EXPECT_FALSE(cross.object().activeSelf());
    EXPECT_EQ(level.shootCount, 3);
    EXPECT_EQ(world.log().count("callbak i"), 3);
}

TEST_F(LevelFlow, BreathBarWarnsBelowHalfRecoversAtFourFifthsAndFailsWhenEmpty) {
    LevelManager& level = build({{1}});
    auto& bar = make<Image>("breath");
    SceneObject& warning = make("warning");
    warning.setActive(false);
    level.playerLifeSwiming = Ref<Image>(bar);
    level.Diag = Ref<SceneObject>(warning);
    step();
    level.HideInstruction();
    // The bar changes per call, not per frame. From a full bar each call takes 0.004, so 124 calls
    // leave 0.504 and the next reaches the warning at 0.5.
    for (int i = 0; i < 124; ++i) level.playerLifeWhileSwiming();
    EXPECT_FALSE(warning.activeSelf());
    level.playerLifeWhileSwiming();  // 125 calls: 0.5 left
    EXPECT_TRUE(warning.activeSelf());
    // The warning goes off at 0.8, not at 0.5 where it came on, so small changes around one level
    // cannot make it flicker.
    for (int i = 0; i < 155; ++i) level.ResetLife();  // back above 0.8
    EXPECT_FALSE(warning.activeSelf());
    // At 0.004 a call, 300 calls would take 1.2, more than a full bar holds, so the fill must stop
    // at 0.
    for (int i = 0; i < 300; ++i) level.playerLifeWhileSwiming();
    EXPECT_EQ(bar.fillAmount(), 0);
    // The loss is looked for after a frame has run, and its panel two seconds later.
    step();
    EXPECT_TRUE(GameManager::Instance().isLost());
    playSeconds(2.05f);
    EXPECT_TRUE(active(level.Game_Elements.LevelFailed));
}

}  // namespace
}  // namespace iw
