// The pause overlay over a real main-mode battle: its layout, resume, the
// buttons that leave the battle, share, and the sound switch.
#include "overlays/pause_layer.h"

#include <gtest/gtest.h>

#include "battle/challenge_mode_layer.h"
#include "engine/audio.h"
#include "engine/label.h"
#include "menus/main_menu_layer.h"
#include "menus/purchase_layer.h"
#include "menus/zoom_button.h"
#include "tests/overlays/around_battle_probe.h"
#include "tests/support/battle_access.h"

namespace flaktest {
namespace {

// Each test pauses a running battle through its HUD, then taps the overlay's own buttons and
// checks the state that follows. Pausing shows in three places that must move together: the game
// manager's flag, the battle layer's own paused state and the HUD's enabled buttons. The helper
// that opens the overlay must run first, because it starts the battle the other checks read.
// Buttons are reached by their place in the overlay's menu, so the enum has to keep the order in
// which the menu holds its children.
class PauseOverlay : public AroundBattleTest {
 protected:
  // Starts wave n and pauses it the way the pause button does.
  PauseLayer* pauseWave(int wave) {
    if (!startBattle(wave)) return nullptr;
    // Calls the host received while the battle started are dropped here, so later counts cover
    // only the opening of the overlay and what follows it.
    host.calls.clear();
    hud->actionPause(hud->pauseButton);
    runFrames(1);
    std::vector<PauseLayer*> open = childrenOf<PauseLayer>(hud);
    // Null unless exactly one overlay is open, so a pause that opened none or two fails the
    // caller's assertion.
    return open.size() == 1 ? open[0] : nullptr;
  }
  engine::Node* button(PauseLayer* p, int i) { return p->buttonMenu->getChildren().at(size_t(i)); }
  enum { kResume, kMenu, kRestart, kShop, kShare };
};

TEST_F(PauseOverlay, ShowsTheWaveAboveThePictureAndFiveButtonsBelowIt) {
  PauseLayer* p = pauseWave(3);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->getOpacity(), 64);
  EXPECT_EQ(p->getContentSize(), engine::Size(960, 640));
  EXPECT_EQ(p->gameLayer, battle);
  EXPECT_FALSE(p->challengeMode);
  ASSERT_NE(p->waveLabel, nullptr);
  EXPECT_EQ(p->waveLabel->getString(), "WAVE 3");
  EXPECT_EQ(p->waveLabel->getFontSize(), 54.0f);
  EXPECT_EQ(p->waveLabel->getColor(), engine::Color3B(0, 218, 254));
  // The picture has to be the overlay's first child. Its edges are worked out as centre plus or
  // minus half its height.
  const engine::Node* picture = p->getChildren().at(0);
  const float top = picture->getPositionY() + picture->getContentSize().height / 2;
  const float bottom = picture->getPositionY() - picture->getContentSize().height / 2;
  EXPECT_EQ(picture->getPosition(), engine::Vec2(480, 320));
  // The label's centre lies 0.75 of its height above the picture's top edge; half of that is the
  // label itself, which leaves a gap of a quarter of its height. The buttons below mirror this.
  EXPECT_NEAR(p->waveLabel->getPositionY(), top + 0.75f * p->waveLabel->getContentSize().height, 1e-3);
  ASSERT_EQ(p->buttonMenu->getChildrenCount(), 5u);
  EXPECT_NEAR(p->buttonMenu->getPositionY(), bottom - 0.75f * button(p, kResume)->getContentSize().height,
              1e-3);
  EXPECT_LT(button(p, kResume)->getPositionX(), button(p, kShare)->getPositionX());
  // The sound switch sits in the bottom-left corner.
  ASSERT_NE(p->musicToggle, nullptr);
  const engine::Vec2 corner = p->musicToggle->getParent()->getPosition();
  // 9.6 is one hundredth of the 960 width: the gap between the screen's left edge and the switch's
  // own left edge.
  EXPECT_NEAR(corner.x, 9.6f + p->musicToggle->getContentSize().width / 2, 1e-3);
  EXPECT_NEAR(corner.y, p->musicToggle->getContentSize().height, 1e-3);
  // Opening the overlay asks the host for ad 2 and nothing else.
  EXPECT_EQ(host.codes("geneAD"), std::vector<int>{2});
  EXPECT_TRUE(missingAssetLines().empty());
}

TEST_F(PauseOverlay, ResumeRunsTheBattleAgainReenablesTheHudAndClosesWithoutAClick) {
  PauseLayer* p = pauseWave(2);
  ASSERT_NE(p, nullptr);
  // All three are asserted beforehand, since the checks after the tap would prove nothing if the
  // pause had never taken hold.
  ASSERT_TRUE(gm().paused);
  ASSERT_TRUE(battle->isPaused());
  ASSERT_FALSE(hud->pauseButton->isEnabled());
  const int left = battle->snapshot().clock;
  runSeconds(3.0f);
  EXPECT_EQ(battle->snapshot().clock, left);  // the clock waits under the overlay
  const int clicks = played("click.mp3");

  tapNode(button(p, kResume));
  EXPECT_FALSE(gm().paused);
  EXPECT_FALSE(battle->isPaused());
  EXPECT_TRUE(hud->pauseButton->isEnabled());
  EXPECT_TRUE(hud->propButtons[0]->isEnabled());
  EXPECT_TRUE(childrenOf<PauseLayer>(hud).empty());
  EXPECT_EQ(played("click.mp3"), clicks);
  runSeconds(2.0f);
  // Only running time counts: a clock at 60 when paused still reads 60 after the three paused
  // seconds and 58 after two more seconds of play. A reading of 55 would mean the pause had been
  // charged.
  EXPECT_EQ(battle->snapshot().clock, left - 2);

  // The pause button opens a fresh overlay afterwards.
  hud->actionPause(hud->pauseButton);
  EXPECT_EQ(childrenOf<PauseLayer>(hud).size(), 1u);
  EXPECT_TRUE(gm().paused);
}

TEST_F(PauseOverlay, ShareAsksTheHostAndLeavesTheBattlePausedUnderTheOverlay) {
  PauseLayer* p = pauseWave(2);
  ASSERT_NE(p, nullptr);
  tapNode(button(p, kShare));
  EXPECT_EQ(host.count("shareME"), 1);
  // The overlay was opened by a direct call and not a tap, so this single click belongs to the
  // share button.
  EXPECT_EQ(played("click.mp3"), 1);
  EXPECT_TRUE(gm().paused);
  EXPECT_TRUE(battle->isPaused());
  ASSERT_EQ(childrenOf<PauseLayer>(hud).size(), 1u);
  runSeconds(1.0f);
  // A second later the same battle layer is still on screen, so sharing started no change of
  // scene.
  EXPECT_EQ(layerOf<mainModeLayer>(), battle);
  tapNode(button(p, kResume));
  EXPECT_FALSE(gm().paused);
  EXPECT_FALSE(battle->isPaused());
}

TEST_F(PauseOverlay, MenuAndShopLeaveTheBattleWithAClickAndClearThePause) {
  for (int which : {int(kMenu), int(kShop)}) {
    SCOPED_TRACE(which == kMenu ? "menu" : "shop");
    PauseLayer* p = pauseWave(2);
    ASSERT_NE(p, nullptr);
    // Clicks add up over both passes of the loop, so each pass compares with its own starting
    // count.
    const int clicks = played("click.mp3");
    tapNode(button(p, which));
    // Checked before the next screen is waited for: the tap itself must clear the flag, which
    // lives in the shared manager and outlasts the battle.
    EXPECT_FALSE(gm().paused);
    EXPECT_EQ(played("click.mp3"), clicks + 1);
    if (which == kMenu)
      EXPECT_NE(waitForScreen<mainMenuLayer>(), nullptr);
    else
      EXPECT_NE(waitForScreen<PurchaseLayer>(), nullptr);
  }
  // One release for each pass; a battle kept alive after leaving would make the count fall short.
  EXPECT_EQ(logCount("dealloc", "mainModeLayer"), 2);
}

TEST_F(PauseOverlay, RestartReplaysTheWaveWithTheLifeItStartedWith) {
  gm().toLevel(1);
  gs().maxLifeLevel = 3;  // max life 160
  // 120 differs from both the maximum of 160 and the 35 set later, so the final check tells a
  // restored life from a refilled or a carried-over one.
  gs().life = 120;
  gs().coins = 9;
  PauseLayer* p = pauseWave(5);
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(battle->snapshot().cannonLife, 120);
  BattleAccess::setCannonLife(*battle, 35);  // hit hard during the attempt
  gs().coins = 14;                           // coins won in it stay
  tapNode(button(p, kRestart));
  EXPECT_FALSE(gm().paused);
  EXPECT_EQ(played("click.mp3"), 1);
  mainModeLayer* again = waitForScreen<mainModeLayer>();
  ASSERT_NE(again, nullptr);
  EXPECT_NE(again, battle);
  EXPECT_EQ(gs().level, 5);
  EXPECT_EQ(again->snapshot().cannonLife, 120);
  EXPECT_EQ(again->snapshot().clock, 60);
  EXPECT_EQ(gs().coins, 14);
  EXPECT_FALSE(again->isPaused());
}

TEST_F(PauseOverlay, AChallengeBattlesOverlayResumesItsHudAndRestartsAChallenge) {
  runScene(challengeModeLayer::scene());
  auto* challenge = layerOf<challengeModeLayer>();
  ASSERT_NE(challenge, nullptr);
  BattleHud* challengeHud = BattleHud::of(challenge);
  ASSERT_NE(challengeHud, nullptr);
  challengeHud->actionPause(nullptr);
  std::vector<PauseLayer*> open = childrenOf<PauseLayer>(challengeHud);
  ASSERT_EQ(open.size(), 1u);
  EXPECT_TRUE(open[0]->challengeMode);
  EXPECT_EQ(open[0]->gameLayer, challenge);
  // The wave label shows the saved main-mode wave.
  EXPECT_EQ(open[0]->waveLabel->getString(), "WAVE 1");
  tapNode(button(open[0], kResume));
  EXPECT_FALSE(gm().paused);
  EXPECT_FALSE(challenge->isPaused());
  EXPECT_TRUE(challengeHud->pauseButton->isEnabled());

  challengeHud->actionPause(nullptr);
  // Resume removed the first overlay, so the list is fetched again; the old pointer must not be
  // used.
  open = childrenOf<PauseLayer>(challengeHud);
  ASSERT_EQ(open.size(), 1u);
  tapNode(button(open[0], kRestart));
  EXPECT_FALSE(gm().paused);
  challengeModeLayer* again = waitForScreen<challengeModeLayer>();
  ASSERT_NE(again, nullptr);
  EXPECT_NE(again, challenge);
  EXPECT_EQ(logCount("dealloc", "challengeModeLayer"), 1);
}

TEST_F(PauseOverlay, TheSoundSwitchSetsBothVolumesAndSlotZeroButDoesNotWriteTheFile) {
  struct Case {
    float musicVolume;
    unsigned opensOn;
    float volumeAfter;
    int slotAfter;
  };
  // The switch opens on index 1 when the volume is 0 and on index 0 when it is 1. One tap flips
  // it: from silence both volumes and slot 0 become 1, from full volume they become 0.
  for (const Case c : {Case{0.0f, 1u, 1.0f, 1}, Case{1.0f, 0u, 0.0f, 0}}) {
    SCOPED_TRACE(c.musicVolume);
    // The volumes are set before the overlay is built, because the index it opens on is taken from
    // them.
    engine::Audio::getInstance()->setBackgroundMusicVolume(c.musicVolume);
    engine::Audio::getInstance()->setEffectsVolume(c.musicVolume);
    PauseLayer* p = pauseWave(2);
    ASSERT_NE(p, nullptr);
    ASSERT_NE(p->musicToggle, nullptr);
    EXPECT_EQ(p->musicToggle->getSelectedIndex(), c.opensOn);
    // -1 is neither expected result, so a tap that leaves the slot alone cannot pass.
    gs().settings[0] = -1;
    // Read after the battle has started and right before the tap, so the byte-for-byte comparison
    // covers the tap alone.
    const std::vector<uint8_t> before = readProfile();
    tapNode(p->musicToggle);
    EXPECT_EQ(engine::Audio::getInstance()->getBackgroundMusicVolume(), c.volumeAfter);
    EXPECT_EQ(engine::Audio::getInstance()->getEffectsVolume(), c.volumeAfter);
    EXPECT_EQ(gs().settings[0], c.slotAfter);
    EXPECT_EQ(readProfile(), before);
    // The switch leaves the pause as it was.
    EXPECT_TRUE(gm().paused);
  }
}

}  // namespace
}  // namespace flaktest
