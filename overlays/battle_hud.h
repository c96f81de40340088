#pragma once
// The heads-up display both battles share: the money line, the clock, the
// life bar and its text, the coin balance, point pop-ups, the pause button
// and the prop menu. It holds no game rules: the battle layer calls it
// whenever a shown value changes, and it turns the pause button, the prop
// buttons and the back key into calls on the battle layer. Each mode
// derives from it and supplies its run values and a few layout values
// (Style).
//
// Labels are re-formatted only when their value changes (the battle calls
// numFiredChanged at most once a frame with its kills and hits, and every
// clock second); the life bar's slide is one action run again.
#include <array>
#include <cstdint>

#include "battle/battle_view.h"
#include "battle/run_values.h"
#include "engine/action.h"
#include "engine/label.h"
#include "engine/layer.h"
#include "engine/placements.h"
#include "engine/ref.h"
#include "engine/sprite.h"
#include "menus/fit_to_plate.h"

class BattleLayer;
class PauseLayer;
class ZoomButton;

class BattleHud : public engine::Layer, public BattleView {
 public:
  static constexpr int kProps = RunValues::kProps;
  static constexpr int kOverlayZ = 100;
  // Score pop-ups are a ring of labels made with the HUD, each with its
  // rise-and-fade made once too, hidden when done: a kill makes no label
  // or action. The next pop-up takes the oldest slot (cut short only past
  // kPopUps within a pop-up's 2 s).
  static constexpr size_t kPopUps = 24;
  // A new player's first battles name the prop buttons: one short hint at a
  // time above the prop board, pointing at its button, each once per
  // profile (the host's store remembers them, not the profile). Hints run
  // on the HUD's clock, so a paused battle holds them; they take no touch.
  static constexpr float kHintDelay = 1.0f;    // seconds of battle before the first
  static constexpr float kHintSeconds = 3.0f;  // each one shows
  static constexpr float kHintGap = 0.5f;      // between two
  // What prop `prop` does, as its hint says it.
  static const char* hintText(int prop);
  // How wide the plates are that the labels sit in (points, from the
  // pictures' wells less a little padding; tools/assets/SIZES.md). Each
  // label shrinks to fit its plate (fitToPlate).
  static constexpr float kClockPlate = 58;   // time_dollar.png's clock well
  static constexpr float kMoneyPlate = 104;  // time_dollar.png's money well
  static constexpr float kCoinsPlate = plate::kCoinBoard;
  static constexpr float kLifePlate = 240;  // life_bg.png
  static constexpr float kPropCountPlate = plate::kPropCount;

  // What differs between the two HUDs besides the run values.
  struct Style {
    const char* moneyFormatAtStart;  // the money line's first text
    int moneySize;                   // money line and clock label at creation
    int coinSize;                    // coin counter
    float coinIconPauseWidths;       // coin icon x = w - this * pause width - coin width / 2
    bool challengeMode;              // handed to the pause overlay
    // The clock's first text: the wave's full minute, or the count-up
    // clock's 0 (it would otherwise read 60 for the first second).
    const char* clockAtStart = "60";
  };

  ~BattleHud() override;
  [[nodiscard]] bool init() override;
  // The window changed size: every part (and an open overlay) is placed
  // again by the code that placed it at the build.
  void onFrameResize(const engine::Size& win) override;

  // The HUD of a battle built by makeScene; null for a battle without one
  // (or with another kind of view).
  static BattleHud* of(const BattleLayer* layer);

  virtual const RunValues& run() const = 0;
  virtual const Style& style() const = 0;

  void showInfo();
  void showPause();
  void showCoins();
  void showPropMenu();

  // Refreshes money line, clock, life bar, life text and coins.
  void numFiredChanged(int score, int life, int clock) override;
  // A points pop-up at `position` (kind 0 kill, 1 pilot hit).
  void ChangeScore(engine::Vec2 position, int kind, int amount) override;
  // The pause button and the four prop buttons together.
  void enableButtons(bool on) override;
  // Opens the pause overlay (sender: the button, or null for the back key,
  // the return from background and the revive).
  void actionPause(engine::Node* sender) override;
  // Closes the overlay opened by actionPause.
  void removePause() override;
  void pressProp(int index) override;
  void updatePropMenu() override;
  // Hands the sender's tag (0..3) to the battle layer's actionProps.
  void actionProp(engine::Node* sender);
  engine::Node* viewNode() override { return this; }
  void setBattle(BattleLayer* layer) override { gameLayer = layer; }

  // --- fields ---------------------------------------------------------------
  engine::Sprite* timeDollarBoard = nullptr;
  engine::Label* dollarsLabel = nullptr;
  engine::Label* timeLabel = nullptr;
  engine::Sprite* lifeBoard = nullptr;
  engine::Sprite* lifeBackground = nullptr;
  engine::Sprite* lifeBar = nullptr;
  engine::Label* lifeLabel = nullptr;
  // A dark copy of lifeLabel's text just below and right of it, so the
  // white text reads on the bright bar.
  engine::Label* lifeShadow = nullptr;
  float shownLifeFraction = 0;
  engine::Label* coinsLabel = nullptr;
  BattleLayer* gameLayer = nullptr;
  ZoomButton* pauseButton = nullptr;
  std::array<ZoomButton*, kProps> propButtons{};
  std::array<engine::Label*, kProps> propCountLabels{};
  engine::Sprite* propBoard = nullptr;
  // The hint on show (hidden between hints), and whose button it names.
  engine::Node* propHint = nullptr;
  int hintProp = -1;
  bool hintOn = false;  // a hint's time is running (it hides under the pause overlay)
  // Held while open, so removePause can tell whether the overlay already
  // closed itself.
  engine::RefPtr<PauseLayer> pauseOverlay;

 protected:
  BattleHud();

 private:
  // Life text "L / m" on lifeLabel and its shadow (re-formatted on change).
  void showLifeText(int life, int fullLife);
  void makePopUps();  // the ring, hidden
  // Shows the next prop hint not yet shown, if any, and schedules its end.
  void nextHint();
  void placeHint();

  // The values the labels show now (re-formatted only on change).
  int64_t shownMoney_ = INT64_MIN;
  int shownClock_ = INT32_MIN;
  int shownLife_ = INT32_MIN, shownMaxLife_ = INT32_MIN;
  int shownCoins_ = INT32_MIN;
  std::array<int32_t, kProps> shownProps_{INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN};

  struct PopUp {
    engine::RefPtr<engine::Label> label;
    engine::RefPtr<engine::Action> rise;
  };
  std::array<PopUp, kPopUps> popUps_;
  // The life bar's slide, made at the first change and run again at each.
  engine::RefPtr<engine::ScaleTo> lifeSlide_;
  size_t nextPopUp_ = 0;
  engine::Placements placements;
};
