// The title screen on the headless engine: the buttons by saved wave, the
// cannon and its rockets against the hanging title, the music toggle, the
// exit notice and the back key, and the buttons that leave.
#include "menus/main_menu_layer.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <cmath>

#include "battle/challenge_mode_layer.h"
#include "battle/main_mode_layer.h"
#include "battle/particle_effect.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/menu.h"
#include "menus/purchase_layer.h"
#include "menus/zoom_button.h"
#include "physics/physics.h"
#include "rules/links.h"
#include "shell/about_layer.h"
#include "tests/menus/screen_probe.h"

namespace {

using engine::Vec2;

// The helpers below read through `menu`, which is null until open() has run and is replaced by
// each further open(). A test therefore opens the screen first, and takes sprites or bodies afresh
// after opening it again.
class MainMenuTest : public flaktest::ScreenTest {
 protected:
  // A missing layer is reported with EXPECT because ASSERT cannot be used in a function that
  // returns a value. Callers wrap the call in ASSERT_NE, which stops the test before a null `menu`
  // is followed.
  mainMenuLayer* open() {
    run(mainMenuLayer::scene());
    menu = flaktest::runningLayer<mainMenuLayer>();
    EXPECT_NE(menu, nullptr);
    return menu;
  }
  // Finds the body by walking the world's list and comparing the sprite attached to it. The result
  // is null when no body carries the sprite, so calls that follow it directly count on the sprite
  // still having one.
  b2Body* bodyOf(const engine::Node* sprite) const {
    for (b2Body* b = menu->getWorld()->GetBodyList(); b; b = b->GetNext())
      if (physics::spriteOf(b) == sprite) return b;
    return nullptr;
  }
  // Counts physics bodies, not nodes, which lets a test notice a body left behind after its sprite
  // has gone.
  int bodies(int tag) const {
    int n = 0;
    for (b2Body* b = menu->getWorld()->GetBodyList(); b; b = b->GetNext())
      if (physics::tagOf(b) == tag) ++n;
    return n;
  }
  int children(int tag) const {
    int n = 0;
    for (engine::Node* c : menu->getChildren())
      if (c->getTag() == tag) ++n;
    return n;
  }
  int smokes() const { return flaktest::countOf<tailSmoke>(menu); }
  // Null means that no rocket is in flight, and the waiting loops below use it as their stop
  // condition.
  engine::Node* rocket() const {
    for (engine::Node* c : menu->getChildren())
      if (c->getTag() == tagCannonShell) return c;
    return nullptr;
  }
  Vec2 pivot() const { return menu->cannonUp->getPosition(); }
  // One joint is enough to count as pinned. A sprite without a body counts as unpinned too.
  bool pinned(const engine::Node* sprite) const {
    b2Body* b = bodyOf(sprite);
    return b && b->GetJointList() != nullptr;
  }
  engine::Node* named(const std::string& name) const { return flaktest::findNamed(menu, name); }

  mainMenuLayer* menu = nullptr;
};

TEST_F(MainMenuTest, ContinueOnlyForARunPartWayThrough) {
  struct Case {
    int wave;
    size_t buttons;
  };
  // The four waves sit on both sides of the limits: 2 and 8 are the ends of the range that shows a
  // fourth button, 1 and 9 are the nearest waves outside it.
  for (const Case c : {Case{1, 3}, Case{2, 4}, Case{8, 4}, Case{9, 3}}) {
    SCOPED_TRACE(c.wave);
    // Without this, a later case could still see the wave held in memory by the case before it,
    // not the one written to the profile here.
    flaktest::purgeGameSingletons();
    flaktest::ProfileBytes p;
    p.put32(0, c.wave).put32(12, 100).put32(16, 1);
    writeProfile(p.bytes);
    ASSERT_NE(open(), nullptr);
    ASSERT_EQ(menu->mainMenu->getChildrenCount(), c.buttons);
    const std::string top = menu->mainMenu->getChildren().front()->getName();
    // The fourth button goes on top of the others, so the first child tells which layout was
    // built.
    EXPECT_EQ(top, c.buttons == 4 ? "continue" : "newgame");
    EXPECT_EQ(menu->mainMenu->getChildren().back()->getName(), "moregames");
    EXPECT_TRUE(named("moregames")->isVisible());  // version type 5 has the page
  }
}

TEST_F(MainMenuTest, OpensWithMusicTheTitleOnPinsAndTheMenuSlidingIn) {
  ASSERT_NE(open(), nullptr);
  EXPECT_EQ(backend().music.find("bgaudio.mp3") != std::string::npos, true);
  EXPECT_EQ(host.count("geneAD", 2), 1);
  // Six tiles and the plate hang on seven pins.
  EXPECT_EQ(bodies(tagTitleTile), 7);
  // pinned() accepts one joint or more, so the world's own count is what rules out a piece held by
  // two.
  int joints = 0;
  for (b2Joint* j = menu->getWorld()->GetJointList(); j; j = j->GetNext()) ++joints;
  EXPECT_EQ(joints, 7);
  for (engine::Sprite* tile : menu->titleTiles) EXPECT_TRUE(pinned(tile));
  // Tiles are laid out left to right on one row, the words 0.049 W apart.
  for (int i = 1; i < mainMenuLayer::kTitleTiles; ++i) {
    EXPECT_GT(menu->titleTiles[i]->getPositionX(), menu->titleTiles[i - 1]->getPositionX());
    EXPECT_FLOAT_EQ(menu->titleTiles[i]->getPositionY(), menu->titleTiles[0]->getPositionY());
  }
  // Every tile starts swinging to the right.
  runFrames(2);
  for (engine::Sprite* tile : menu->titleTiles) EXPECT_GT(bodyOf(tile)->GetLinearVelocity().x, 0.0f);

  // The menu begins beyond the right edge of the 960-point window and comes to rest at (768, 224).
  EXPECT_GT(menu->mainMenu->getPositionX(), 960);
  runSeconds(0.6f);
  EXPECT_EQ(menu->mainMenu->getPosition(), Vec2(0.8f * 960, 0.35f * 640));
  // The tiles swing for good: nothing damps them.
  runSeconds(5);
  for (engine::Sprite* tile : menu->titleTiles) {
    EXPECT_TRUE(pinned(tile));
    EXPECT_GT(bodyOf(tile)->GetLinearVelocity().Length() + std::fabs(bodyOf(tile)->GetAngularVelocity()),
              0.01f);
  }
}

TEST_F(MainMenuTest, TouchAboveTheCannonAimsAndFiresBelowDoesNothing) {
  ASSERT_NE(open(), nullptr);
  const Vec2 c = pivot();
  // At or below the pivot: claimed, nothing turns, nothing flies.
  for (float dy : {-10.0f, 0.0f, 0.5f}) {
    // The last offset, 0.5, is just above the pivot and still must not fire, so the barrel needs a
    // touch somewhat higher than its own pivot.
    tap(Vec2(c.x + 200, c.y + dy));
    runFrames(1);
    EXPECT_EQ(rocket(), nullptr) << dy;
    EXPECT_EQ(menu->cannonUp->getRotation(), 0.0f);
  }
  EXPECT_EQ(played("rocket.mp3"), 0);

  // Straight up: a vertical shot that keeps its line and speed.
  tap(Vec2(c.x + 0.5f, c.y + 300));
  runFrames(1);
  // The touch is half a point to the right and 300 up, about 0.1 degree off vertical, yet exactly
  // 0 is expected: so near the vertical the aim counts as straight up.
  EXPECT_EQ(menu->cannonUp->getRotation(), 0.0f);
  engine::Node* r = rocket();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(played("rocket.mp3"), 1);
  // The barrel's zero is straight up while the rocket needs -90 for the same direction; the two
  // rotations are a quarter turn apart.
  EXPECT_FLOAT_EQ(r->getRotation(), -90.0f);
  EXPECT_EQ(smokes(), 1);
  const Vec2 start = r->getPosition();
  runSeconds(0.25f);
  const Vec2 later = r->getPosition();
  EXPECT_NEAR(later.x, start.x, 0.01f);
  // 0.01 W metres a second, gravity cancelled.
  EXPECT_NEAR(later.y - start.y, 0.01f * 960 * PTM_RATIO * 0.25f, 0.05f * 0.01f * 960 * PTM_RATIO);

  // Far to either side the barrel turns almost flat.
  tap(Vec2(950, c.y + 20));
  runFrames(1);
  // Positive rotation leans the barrel to the right, negative to the left.
  EXPECT_GT(menu->cannonUp->getRotation(), 85.0f);
  tap(Vec2(10, c.y + 20));
  runFrames(1);
  EXPECT_LT(menu->cannonUp->getRotation(), -85.0f);
}

TEST_F(MainMenuTest, RocketThatHitsATileDropsThatTileOnlyAndBursts) {
  ASSERT_NE(open(), nullptr);
  engine::Sprite* target = menu->titleTiles[2];
  tap(target->getPosition());
  runFrames(1);
  ASSERT_NE(rocket(), nullptr);
  // The frame limit keeps a rocket that never bursts from hanging the test; the check after the
  // loop turns running out of frames into a failure.
  for (int i = 0; i < 120 && rocket(); ++i) runFrames(1);
  EXPECT_EQ(rocket(), nullptr);
  // Node, body and smoke must go together. A body left alone would go on colliding unseen, and
  // smoke left alone would trail nothing.
  EXPECT_EQ(bodies(tagCannonShell), 0);
  EXPECT_EQ(smokes(), 0);
  EXPECT_EQ(played("expose.mp3"), 1);
  ASSERT_NE(menu->explosion, nullptr);
  EXPECT_TRUE(menu->explosion->isActive());
  EXPECT_FALSE(pinned(target));
  for (int i = 0; i < mainMenuLayer::kTitleTiles; ++i) {
    if (i != 2) {
      EXPECT_TRUE(pinned(menu->titleTiles[i])) << i;
    }
  }
  EXPECT_TRUE(pinned(menu->versionPlate));

  // Knocked up and away, the tile comes down to the floor and stays there.
  for (int i = 0; i < 20 * 60 && bodyOf(target)->IsAwake(); ++i) runFrames(1);
  EXPECT_FALSE(bodyOf(target)->IsAwake());
  EXPECT_LT(target->getPositionY(), 0.3f * 640);
  EXPECT_GT(target->getPositionY(), 0.0f);

  // A second rocket into the fallen tile bursts and changes nothing else.
  tap(target->getPosition() + Vec2(0, 10));
  runFrames(1);
  ASSERT_NE(rocket(), nullptr);
  for (int i = 0; i < 120 && rocket(); ++i) runFrames(1);
  // The count runs on from the first burst, so 2 means one more.
  EXPECT_EQ(played("expose.mp3"), 2);
  for (int i = 0; i < mainMenuLayer::kTitleTiles; ++i) {
    if (i != 2) {
      EXPECT_TRUE(pinned(menu->titleTiles[i])) << i;
    }
  }
}

TEST_F(MainMenuTest, RocketThatMissesLeavesThroughTheEdgeWithItsSmoke) {
  ASSERT_NE(open(), nullptr);
  const Vec2 c = pivot();
  for (float x : {10.0f, 950.0f}) {
    SCOPED_TRACE(x);
    // A touch barely above the pivot gives a nearly flat shot, which keeps the rocket away from
    // the hanging tiles; expose.mp3 must stay silent to the end.
    tap(Vec2(x, c.y + 20));
    runFrames(1);
    ASSERT_NE(rocket(), nullptr);
    EXPECT_EQ(smokes(), 1);
    // Through the wall and out of the window.
    for (int i = 0; i < 180 && rocket(); ++i) runFrames(1);
    EXPECT_EQ(rocket(), nullptr);
    EXPECT_EQ(bodies(tagCannonShell), 0);
    EXPECT_EQ(smokes(), 0);
  }
  EXPECT_EQ(played("expose.mp3"), 0);
  for (engine::Sprite* tile : menu->titleTiles) EXPECT_TRUE(pinned(tile));
}

TEST_F(MainMenuTest, BackKeyAsksTheHostThenInterstitialThenTheQuestion) {
  // With the answer 0 the game handles the back key itself; the test with the answer 7 shows the
  // host keeping it.
  host.answerHasGS(52, 0);
  ASSERT_NE(open(), nullptr);
  runSeconds(0.6f);  // the menu has slid in
  const Vec2 home(0.8f * 960, 0.35f * 640);

  pressBack();  // first: the interstitial request only
  runFrames(1);
  EXPECT_EQ(host.count("geneAD", 3), 1);
  // The notice is built on the first press but stays hidden until the second.
  ASSERT_NE(menu->exitNotice, nullptr);
  EXPECT_FALSE(menu->exitNotice->isVisible());
  EXPECT_FALSE(menu->exitYesButton->isVisible());
  runSeconds(0.6f);
  EXPECT_EQ(menu->mainMenu->getPosition(), home);

  pressBack();  // second: the question, menus out
  runSeconds(0.6f);
  EXPECT_TRUE(menu->exitNotice->isVisible());
  EXPECT_TRUE(menu->exitYesButton->isVisible());
  EXPECT_TRUE(menu->exitNoButton->isVisible());
  // x is now 1200, past the right edge, while the tips go out on the left, from 278.4 to -278.4.
  EXPECT_EQ(menu->mainMenu->getPosition(), Vec2(1.25f * 960, 0.35f * 640));
  EXPECT_EQ(menu->tipsSprite->getPosition(), Vec2(-0.29f * 960, 0.48f * 640));

  pressBack();  // third: back as it was
  runSeconds(0.6f);
  EXPECT_FALSE(menu->exitNotice->isVisible());
  EXPECT_EQ(menu->mainMenu->getPosition(), home);
  EXPECT_EQ(menu->tipsSprite->getPosition(), Vec2(0.29f * 960, 0.48f * 640));
  // The host is asked on each of the three presses, but the interstitial is requested on the first
  // alone.
  EXPECT_EQ(host.count("hasGS", 52), 3);
  EXPECT_EQ(host.count("geneAD", 3), 1);

  // "No" puts the menu back too.
  pressBack();
  runSeconds(0.6f);
  // The interstitial request is not repeated, so this fourth press goes straight to the question.
  ASSERT_TRUE(menu->exitNoButton->isVisible());
  tapNode(menu->exitNoButton);
  runSeconds(0.6f);
  EXPECT_FALSE(menu->exitNotice->isVisible());
  EXPECT_EQ(menu->mainMenu->getPosition(), home);
  EXPECT_FALSE(engine::Director::getInstance()->isEnding());
}

// The big buttons slide away under the exit notice; the bottom row stays
// on screen, and none of it may act while the question is up.
TEST_F(MainMenuTest, TheBottomRowTakesNoTapsWhileTheExitNoticeIsUp) {
  host.answerHasGS(52, 0);
  host.answerGeneAD(3, 0);
  ASSERT_NE(open(), nullptr);
  runSeconds(0.6f);
  // Two presses are needed: the first spends the interstitial request, the second brings up the
  // question.
  pressBack();
  pressBack();
  runSeconds(0.6f);
  ASSERT_TRUE(menu->exitNotice->isVisible());
  ASSERT_NE(menu->musicToggle, nullptr);
  // Remembering the index lets the checks below hold whichever way the toggle starts.
  const unsigned music = menu->musicToggle->getSelectedIndex();
  for (const char* name : {"facebook", "twitter", "about", "shop"}) {
    SCOPED_TRACE(name);
    tapNode(named(name));
    runSeconds(0.6f);
    EXPECT_EQ(flaktest::runningLayer<mainMenuLayer>(), menu);
    EXPECT_FALSE(inTransition());
  }
  tapNode(menu->musicToggle);
  EXPECT_EQ(menu->musicToggle->getSelectedIndex(), music);
  EXPECT_EQ(played("click.mp3"), 0);
  EXPECT_EQ(host.count("openURL"), 0);
  EXPECT_EQ(rocket(), nullptr);  // below the barrel: the cannon does not fire either

  // "No" gives the row back.
  tapNode(menu->exitNoButton);
  runSeconds(0.6f);
  tapNode(menu->musicToggle);
  EXPECT_NE(menu->musicToggle->getSelectedIndex(), music);
  tapNode(named("facebook"));
  EXPECT_EQ(host.count("openURL"), 1);
  tapNode(named("shop"));
  // The count covers the taps above as well: the toggle and the Facebook button make no click, so
  // this one is the shop's.
  EXPECT_EQ(played("click.mp3"), 1);
  EXPECT_NE(waitFor<PurchaseLayer>(), nullptr);
}

TEST_F(MainMenuTest, BackKeyTakenByTheHostChangesNothing) {
  host.answerHasGS(52, 7);
  ASSERT_NE(open(), nullptr);
  runSeconds(0.6f);
  // Two presses would already bring up the question if the host left the key to the game.
  for (int i = 0; i < 3; ++i) {
    pressBack();
    runSeconds(0.6f);
  }
  EXPECT_EQ(host.count("hasGS", 52), 3);
  EXPECT_EQ(host.count("geneAD", 3), 0);
  EXPECT_EQ(menu->exitNotice, nullptr);
  EXPECT_EQ(menu->mainMenu->getPosition(), Vec2(0.8f * 960, 0.35f * 640));
}

TEST_F(MainMenuTest, YesEndsTheApplicationWithTheProfileSaved) {
  host.answerHasGS(52, 0);
  host.answerGeneAD(3, 0);
  ASSERT_NE(open(), nullptr);
  gs().settings[0] = 0;  // a change only the exit writes
  pressBack();
  pressBack();
  runSeconds(0.6f);
  tapNode(menu->exitYesButton);
  EXPECT_TRUE(engine::Director::getInstance()->isEnding());
  flaktest::ProfileBytes saved;
  saved.bytes = readProfile();
  // The size is checked before the field at byte 60, where settings[0] is stored, is read from the
  // file.
  ASSERT_EQ(saved.bytes.size(), 188u);
  EXPECT_EQ(saved.get32(60), 0);
}

TEST_F(MainMenuTest, MusicToggleFollowsAndSetsTheVolume) {
  // The volume has to be set before open(), since the toggle takes its starting side from it.
  // Index 0 is "on", index 1 is "off".
  engine::Audio::getInstance()->setBackgroundMusicVolume(0.0f);
  ASSERT_NE(open(), nullptr);
  ASSERT_NE(menu->musicToggle, nullptr);
  EXPECT_EQ(menu->musicToggle->getSelectedIndex(), 1u);  // starts on "off"

  tapNode(menu->musicToggle);
  EXPECT_EQ(menu->musicToggle->getSelectedIndex(), 0u);
  EXPECT_EQ(engine::Audio::getInstance()->getBackgroundMusicVolume(), 1.0f);
  EXPECT_EQ(engine::Audio::getInstance()->getEffectsVolume(), 1.0f);
  EXPECT_EQ(gs().settings[0], 1);
  EXPECT_EQ(rocket(), nullptr);  // the button's touch is not the cannon's

  tapNode(menu->musicToggle);
  EXPECT_EQ(menu->musicToggle->getSelectedIndex(), 1u);
  EXPECT_EQ(engine::Audio::getInstance()->getBackgroundMusicVolume(), 0.0f);
  EXPECT_EQ(engine::Audio::getInstance()->getEffectsVolume(), 0.0f);
  EXPECT_EQ(gs().settings[0], 0);
}

TEST_F(MainMenuTest, MusicToggleStartsOnWhenTheMusicPlays) {
  ASSERT_NE(open(), nullptr);
  EXPECT_EQ(menu->musicToggle->getSelectedIndex(), 0u);
}

TEST_F(MainMenuTest, SocialButtonsOpenPagesAndStay) {
  ASSERT_NE(open(), nullptr);
  tapNode(named("facebook"));
  tapNode(named("twitter"));
  // The bottom row can be tapped at once, but "moregames" belongs to the menu that is still
  // sliding in.
  runSeconds(0.6f);
  tapNode(named("moregames"));
  ASSERT_EQ(host.count("openURL"), 3);
  // The pages are looked up from the end of the list because the host has also recorded calls made
  // while the screen opened.
  EXPECT_EQ(host.calls[host.calls.size() - 3].text, links::kFacebook);
  EXPECT_EQ(host.calls[host.calls.size() - 2].text, links::kTwitter);
  EXPECT_EQ(host.calls.back().text, links::kMoreGames);
  EXPECT_EQ(played("click.mp3"), 1);  // only more games clicks
  EXPECT_FALSE(inTransition());
  EXPECT_EQ(rocket(), nullptr);
}

TEST_F(MainMenuTest, AboutAndShopButtonsLeaveWithAClick) {
  ASSERT_NE(open(), nullptr);
  tapNode(named("about"));
  EXPECT_EQ(played("click.mp3"), 1);
  ASSERT_NE(waitFor<AboutLayer>(), nullptr);

  ASSERT_NE(open(), nullptr);
  tapNode(named("shop"));
  ASSERT_NE(waitFor<PurchaseLayer>(), nullptr);
}

TEST_F(MainMenuTest, ContinueKeepsTheSavedWaveNewGameStartsOverOnceTheQuestionIsAnswered) {
  struct Case {
    const char* button;
    int waveBefore;
    bool asks;  // "Start again from wave 1?" before the new run
    int waveAfter;
  };
  for (const Case c : {Case{"continue", 4, false, 4}, Case{"newgame", 4, true, 1},
                       Case{"newgame", 1, false, 1}, Case{"newgame", 9, false, 1}}) {
    SCOPED_TRACE(std::string(c.button) + " from wave " + std::to_string(c.waveBefore));
    gm().toLevel(c.waveBefore);
    ASSERT_NE(open(), nullptr);
    runSeconds(0.6f);
    tapNode(named(c.button));
    EXPECT_EQ(played("click.mp3"), 1);
    if (c.asks) {
      runSeconds(0.6f);
      EXPECT_FALSE(inTransition());
      ASSERT_NE(menu->restartQuestion, nullptr);
      EXPECT_TRUE(menu->restartQuestion->isVisible());
      tapNode(menu->restartYesButton);
    }
    ASSERT_NE(waitFor<mainModeLayer>(), nullptr);
    EXPECT_EQ(gs().level, c.waveAfter);
    backend().effectsPlayed.clear();
  }
}

// No and the back key keep the run and bring the menu back; the back key
// answers the question without stepping the exit notice.
TEST_F(MainMenuTest, TheRestartQuestionsNoAndBackKeepTheRun) {
  host.answerHasGS(52, 0);
  const Vec2 home(0.8f * 960, 0.35f * 640);
  for (bool byBack : {false, true}) {
    SCOPED_TRACE(byBack ? "back key" : "no");
    gm().toLevel(5);
    ASSERT_NE(open(), nullptr);
    runSeconds(0.6f);
    tapNode(named("newgame"));
    runSeconds(0.6f);
    ASSERT_TRUE(menu->restartQuestion && menu->restartQuestion->isVisible());
    EXPECT_EQ(menu->mainMenu->getPosition(), Vec2(1.25f * 960, 0.35f * 640)) << "the big buttons make way";
    if (byBack)
      pressBack();
    else
      tapNode(menu->restartNoButton);
    runSeconds(0.6f);
    EXPECT_FALSE(menu->restartQuestion->isVisible());
    EXPECT_EQ(menu->mainMenu->getPosition(), home);
    EXPECT_EQ(menu->exitNotice, nullptr) << "the exit notice was not stepped";
    EXPECT_EQ(host.count("geneAD", 3), 0);
    EXPECT_EQ(gs().level, 5);
    EXPECT_EQ(flaktest::runningLayer<mainMenuLayer>(), menu);
  }
  // The back key after the question is the menu's own again.
  pressBack();
  runFrames(1);
  EXPECT_NE(menu->exitNotice, nullptr);
}

TEST_F(MainMenuTest, ChallengeButtonOpensTheChallengeBattle) {
  // Wave 3 differs from the 1 a new run would start on, so a reset would show in the last check.
  gm().toLevel(3);
  ASSERT_NE(open(), nullptr);
  runSeconds(0.6f);
  tapNode(named("challenge"));
  EXPECT_EQ(played("click.mp3"), 1);
  ASSERT_NE(waitFor<challengeModeLayer>(), nullptr);
  EXPECT_EQ(gs().level, 3);  // the saved run is left alone
}

TEST_F(MainMenuTest, LeavingStopsTheToyWorld) {
  ASSERT_NE(open(), nullptr);
  engine::Sprite* tile = menu->titleTiles[0];
  tapNode(named("about"));
  // While the fade runs the old screen's world no longer steps.
  const b2Vec2 at = bodyOf(tile)->GetPosition();
  runFrames(10);
  // The ten frames have to end inside the fade, while the old screen and its world are still there
  // to be read.
  ASSERT_TRUE(inTransition());
  EXPECT_EQ(bodyOf(tile)->GetPosition(), at);
}

}  // namespace
