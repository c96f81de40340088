/*
 * Builds the in-battle display once and afterwards only refreshes it. init makes the boards,
 * labels, buttons and pop-up ring in a fixed order, because later parts read the size or position
 * of earlier ones. Each placement rule is kept in placements and applied again when the window
 * changes size. Changed values arrive through numFiredChanged, ChangeScore and updatePropMenu, and
 * the first and last of these compare with the value on show before touching a label. Button
 * presses go the other way, to the battle layer. The manager's paused flag, the buttons' enabled
 * state and hintOn together carry the display through a pause and back.
 */
#include "overlays/battle_hud.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "battle/battle_layer.h"
#include "engine/action.h"
#include "engine/director.h"
#include "engine/menu.h"
#include "host/host_store.h"
#include "menus/fit_to_plate.h"
#include "menus/zoom_button.h"
#include "overlays/number_text.h"
#include "overlays/pause_layer.h"
#include "rules/clamped_sum.h"
#include "rules/game_manager.h"
#include "rules/game_state.h"

namespace {

constexpr const char* kFont = "fonts/space.ttf";
constexpr int kPopUpSize = 20;
constexpr const char* kPopUpAtStart = "Inc 0";
constexpr int kPropFontSize = 28;
constexpr engine::Color3B kLifeShadowColour{8, 20, 36};
// Added to x and subtracted from y, so the shadow lies to the right of the white text and below
// it.
constexpr float kLifeShadowOffset = 1.5f;
constexpr float kBoardGap = 4.0f;  // between the life board and the prop board on a narrow window

// The bar's share of its frame. A damaged profile can carry a life above
// the maximum (or a maximum of 0): the bar never leaves its frame and is
// never divided by zero; the text still shows the real numbers.
float lifeFraction(int life, int fullLife) {
  // With life 30 of 120 the bar gets 0.25; with 150 of 100 the quotient 1.5 is cut to 1, and a
  // negative life gives 0.
  if (fullLife <= 0) return 0.0f;
  return std::clamp(float(life) / float(fullLife), 0.0f, 1.0f);
}

// Shown money is x1000; a damaged balance must not wrap the display.
int32_t thousands(int64_t v) { return clampToInt32(v * 1000); }

// The life bar's half-second slide to its new length: one action made
// with the HUD and aimed anew at every change of life.
class LifeBarSlide : public engine::ScaleTo {
 public:
  // The half second is fixed here for the life of the action; only the target changes, through
  // aim.
  static LifeBarSlide* create() {
    auto* a = new LifeBarSlide();
    a->initWithDuration(0.5f);
    return engine::make(a);
  }
  // Call this while the action is stopped and before it is run, as numFiredChanged does. The
  // height always ends at 1, so only the bar's length moves.
  void aim(float fraction) {
    endX_ = fraction;
    endY_ = 1.0f;
  }
};

engine::Label* makeLabel(const char* text, float size, engine::Color3B color) {
  engine::Label* l = engine::Label::createWithTTF(text, kFont, size);
  l->setColor(color);
  return l;
}

}  // namespace

// Constructor and destructor are defined here because the header only forward-declares PauseLayer,
// while the RefPtr member that holds the overlay needs the whole type to release it.
BattleHud::BattleHud() = default;
BattleHud::~BattleHud() = default;

void BattleHud::onFrameResize(const engine::Size& win) {
  engine::Layer::onFrameResize(win);  // and an open pause overlay
  placements.apply(win);
  placeHint();  // after the prop board and buttons it points at
}

bool BattleHud::init() {
  if (!engine::Layer::init()) return false;
  // The order of these calls matters: showPropMenu measures the life board made by showInfo, and
  // showCoins leaves room for the pause button made by showPause. It also sets the drawing order,
  // since these children are all added without a z value of their own.
  showInfo();
  showPause();
  showPropMenu();
  showCoins();
  makePopUps();
  scheduleOnce([this](float) { nextHint(); }, kHintDelay, "BattleHud.hint");
  return true;
}

const char* BattleHud::hintText(int prop) {
  static constexpr const char* kTexts[kProps] = {
      "Stones: rocks rain on the helicopters",
      "Storm: a wind that blows them back",
      "Shield: stops their bullets",
      "Repair: life back to full",
  };
  // An index outside 0..3 gives an empty text instead of reading past the table.
  return prop >= 0 && prop < kProps ? kTexts[prop] : "";
}

// The hints form a chain on one timer at a time. With four buttons and nothing shown yet, they
// appear at 1.0, 4.5, 8.0 and 11.5 seconds of the HUD's clock: 3 seconds on show plus a gap of
// 0.5. The call at 15.0 finds nothing left and schedules no more, which ends the chain.
void BattleHud::nextHint() {
  HostStore& store = HostStore::shared();
  // Stops at the first prop that has a button and whose hint the store has not recorded; reaching
  // kProps means there is none.
  int prop = 0;
  while (prop < kProps && (!propButtons[size_t(prop)] || store.hintShown(prop))) ++prop;
  if (prop == kProps) {
    if (propHint) propHint->setVisible(false);
    return;
  }
  // The hint node is built at the first hint and reused by the later ones, so a profile that has
  // seen them all never makes it. placeHint finds the three children by the names given here.
  if (!propHint) {
    propHint = engine::Node::create();
    propHint->setName("propHint");
    auto* plate = engine::LayerColor::create(engine::Color4B(12, 24, 40, 210), 10, 10);
    plate->setName("plate");
    propHint->addChild(plate);
    auto* pointer = engine::LayerColor::create(engine::Color4B(255, 196, 0, 255), 4, 10);
    pointer->setName("pointer");
    propHint->addChild(pointer);
    engine::Label* text = makeLabel("", float(kPropFontSize), engine::Color3B(255, 255, 255));
    text->setName("text");
    propHint->addChild(text);
    addChild(propHint, kOverlayZ - 1);  // under the pause and game-over overlays
  }
  hintProp = prop;
  // The text must be set before placeHint, which sizes the plate from the label's content size.
  static_cast<engine::Label*>(propHint->getChildByName("text"))->setString(hintText(prop));
  placeHint();
  // If a pause overlay is open the hint stays hidden, but hintOn is still set below, so closing
  // the overlay brings it into view.
  propHint->setVisible(!(pauseOverlay && pauseOverlay->getParent() == this));
  hintOn = true;
  // Recorded when the hint appears, not when it ends, so one cut off by the end of the battle is
  // not shown again.
  store.markHintShown(prop);
  scheduleOnce(
      [this](float) {
        hintOn = false;
        propHint->setVisible(false);
        scheduleOnce([this](float) { nextHint(); }, kHintGap, "BattleHud.hint");
      },
      kHintSeconds, "BattleHud.hintEnd");
}

void BattleHud::placeHint() {
  // hintProp is -1 until the first hint, so a resize before then leaves by the check below.
  ZoomButton* button = hintProp >= 0 ? propButtons[size_t(hintProp)] : nullptr;
  if (!propHint || !button || !propBoard) return;
  const engine::Size win = engine::Director::getInstance()->getWinSize();
  auto* text = static_cast<engine::Label*>(propHint->getChildByName("text"));
  engine::Node* plate = propHint->getChildByName("plate");
  engine::Node* pointer = propHint->getChildByName("pointer");
  constexpr float kPad = 8, kPointer = 14;
  const engine::Size t = text->getContentSize();
  const engine::Size p(t.width + 2 * kPad, t.height + 2 * kPad);
  // Above the prop board, clear of every button: the pointer drops from
  // the plate towards the button it names; the plate stays on screen.
  const float buttonX = button->convertToWorldSpace(engine::Vec2(button->getContentSize().width / 2, 0)).x;
  // The plate must clear whichever is higher, the board or a button. The board's box is in HUD
  // coordinates and the buttons' tops in world coordinates; the two agree as long as the HUD sits
  // unscaled at the window's origin.
  float top = propBoard->getBoundingBox().getMaxY();
  for (ZoomButton* b : propButtons)
    if (b) top = std::max(top, b->convertToWorldSpace(engine::Vec2(0, b->getContentSize().height)).y);
  const float bottom = top + kPointer;
  // The plate is centred on the button, then pushed inside the margins. With a plate 216 wide in a
  // window of 480, a button at x 440 asks for 332 and gets 256, and one at x 100 asks for -8 and
  // gets 8. The inner max keeps the upper bound from falling below the lower one in a window
  // narrower than the plate, which std::clamp does not allow.
  const float left = std::clamp(buttonX - p.width / 2, kPad, std::max(kPad, win.width - kPad - p.width));
  plate->setContentSize(p);
  plate->setPosition(left, bottom);
  text->setPosition(left + p.width / 2, bottom + p.height / 2);
  pointer->setContentSize(engine::Size(4, kPointer));
  // The pointer is 4 wide, so 2 is taken off to centre it. It follows the button even where the
  // plate has been pushed aside.
  pointer->setPosition(buttonX - 2, bottom - kPointer);
}

void BattleHud::makePopUps() {
  // Made last, so they draw over everything else of the HUD as a pop-up
  // made at its kill would. Their first text measures the pop-ups' font
  // with the glyphs and neighbours every score shows, so the first kill of
  // a battle does not learn them inside its frame.
  for (PopUp& slot : popUps_) {
    slot.label = makeLabel(kPopUpAtStart, float(kPopUpSize), engine::Color3B(255, 255, 255));
    slot.label->setVisible(false);
    addChild(slot.label.get());
    // Hidden once faded: the ring holds at most kPopUps, however long the wave.
    slot.rise = engine::Sequence::create(
        {engine::Spawn::create({engine::ScaleBy::create(2.0f, 2.0f), engine::FadeOut::create(2.0f)}),
         engine::Hide::create()});
  }
}

void BattleHud::showInfo() {
  const engine::Color3B menuColor = GameManager::getMenuFontColor();
  const Style& st = style();

  timeDollarBoard = engine::Sprite::create("time_dollar.png");
  const engine::Size b = timeDollarBoard->getContentSize();
  // The size is captured by value because the rule runs again at later resizes, long after this
  // method has returned. The labels' rules read the board's position, so the board's own rule has
  // to be added first.
  placements.add(timeDollarBoard, [b](engine::Node& n, const engine::Size& win) {
    n.setPosition(b.width / 2, win.height - b.height / 2);
  });
  addChild(timeDollarBoard);

  timeLabel = makeLabel(st.clockAtStart, float(st.moneySize), menuColor);
  placements.add(timeLabel, [this, b](engine::Node& n, const engine::Size&) {
    const engine::Vec2 bp = timeDollarBoard->getPosition();
    n.setPosition(bp.x - 0.2f * b.width, bp.y + 0.1f * b.height);
  });
  fitToPlate(timeLabel, kClockPlate);
  addChild(timeLabel);

  char text[32];
  // The mode's format must take exactly one int, and its result is cut to the 32-byte buffer. Only
  // the run's dollars are shown here; numFiredChanged adds the score.
  std::snprintf(text, sizeof text, st.moneyFormatAtStart, thousands(run().runDollars()));
  dollarsLabel = makeLabel(text, float(st.moneySize), menuColor);
  placements.add(dollarsLabel, [this, b](engine::Node& n, const engine::Size&) {
    const engine::Vec2 bp = timeDollarBoard->getPosition();
    n.setPosition(bp.x + 0.24f * b.width, bp.y + 0.1f * b.height);
  });
  fitToPlate(dollarsLabel, kMoneyPlate);
  addChild(dollarsLabel);

  engine::Sprite* board = engine::Sprite::create("hp_board.png");
  placements.add(board, [](engine::Node& n, const engine::Size& win) {
    n.setPosition(win.width / 2, n.getContentSize().height / 2);
  });
  addChild(board);
  // Kept for showPropMenu, which shifts the life parts on a narrow window.
  lifeBoard = board;

  lifeBackground = engine::Sprite::create("life_bg.png");
  placements.add(lifeBackground,
                 [board](engine::Node& n, const engine::Size&) { n.setPosition(board->getPosition()); });
  addChild(lifeBackground);

  lifeBar = engine::Sprite::create("lifeline.png");
  // Anchored at its left edge, so a change of the x scale moves only the right end. The rule below
  // puts that edge half the bar's full width left of the background's centre.
  lifeBar->setAnchorPoint(engine::Vec2(0.0f, 0.5f));
  placements.add(lifeBar, [this](engine::Node& n, const engine::Size&) {
    n.setPosition(lifeBackground->getPositionX() - n.getContentSize().width / 2,
                  lifeBackground->getPositionY());
  });
  // The bar's half-second slide is the HUD's own, not the battle's: after a
  // revive it fills to full life under the pause overlay, not after it.
  lifeBar->setRunsWhileTreePaused(true);
  addChild(lifeBar);

  const float lifeSize = float(GameManager::getBigFontSize());
  lifeShadow = makeLabel("", lifeSize, kLifeShadowColour);
  placements.add(lifeShadow, [this](engine::Node& n, const engine::Size&) {
    n.setPosition(lifeBackground->getPosition() + engine::Vec2(kLifeShadowOffset, -kLifeShadowOffset));
  });
  // Added before lifeLabel, so the white text is drawn over it.
  addChild(lifeShadow);
  lifeLabel = engine::Label::createWithTTF("", kFont, lifeSize);
  placements.add(lifeLabel, [this](engine::Node& n, const engine::Size&) {
    n.setPosition(lifeBackground->getPosition());
  });
  addChild(lifeLabel);
  // The battle's first report comes with its first clock second; until
  // then the bar and its text show the life the battle starts with. The
  // first report still animates (shownLifeFraction stays 0).
  const int start = std::max(0, run().startLife());
  lifeBar->setScaleX(lifeFraction(start, run().fullLife()));
  showLifeText(start, run().fullLife());
}

// Writes the text in three pieces: for 80 of 100, n is 2, the separator fills places 2 to 4 and
// the maximum starts at 5. Two ints of up to 11 characters, the separator and the end mark need 26
// of the 32 bytes.
void BattleHud::showLifeText(int life, int fullLife) {
  if (life == shownLife_ && fullLife == shownMaxLife_) return;
  char text[32];
  const size_t n = overlays::appendInt(text, life);
  std::memcpy(text + n, " / ", 3);
  overlays::appendInt(text + n + 3, fullLife);
  lifeLabel->setString(text);
  lifeShadow->setString(text);
  // Both labels hold the same string at the same font size and are fitted to the same width, so
  // the shadow keeps matching the text.
  fitToPlate(lifeLabel, kLifePlate);
  fitToPlate(lifeShadow, kLifePlate);
  shownLife_ = life;
  shownMaxLife_ = fullLife;
}

void BattleHud::showPause() {
  pauseButton = ZoomButton::initFromNormalImage3("pauseNormal.png", "", GameManager::getMenuFontSize(),
                                                 [this](engine::Node* sender) { actionPause(sender); });
  engine::Menu* menu = engine::Menu::create({pauseButton});
  // In a battle the arrows turn the barrel: no keyboard focus here.
  menu->setKeyboardFocusable(false);
  const engine::Size s = pauseButton ? pauseButton->getContentSize() : engine::Size();
  placements.add(menu, [s](engine::Node& n, const engine::Size& win) {
    n.setPosition(0.99f * win.width - s.width / 2, win.height - s.height / 2);
  });
  addChild(menu);
}

void BattleHud::showCoins() {
  // Without a pause button the width counts as 0 and the coin icon moves to the window's right
  // edge.
  const float pw = pauseButton ? pauseButton->getContentSize().width : 0.0f;
  engine::Sprite* coin = engine::Sprite::create("shop_coins.png");
  const engine::Size c = coin->getContentSize();
  const float pauseWidths = style().coinIconPauseWidths;
  placements.add(coin, [c, pw, pauseWidths](engine::Node& n, const engine::Size& win) {
    n.setPosition(win.width - pauseWidths * pw - c.width / 2, win.height - c.height / 2);
  });
  addChild(coin);

  char text[16];
  std::snprintf(text, sizeof text, "%d", run().context().state().coins);
  coinsLabel = makeLabel(text, float(style().coinSize), GameManager::getMenuFontColor());
  placements.add(coinsLabel, [coin, c](engine::Node& n, const engine::Size&) {
    n.setPosition(coin->getPositionX() + 0.1f * c.width, coin->getPositionY());
  });
  fitToPlate(coinsLabel, kCoinsPlate);
  addChild(coinsLabel);
}

void BattleHud::showPropMenu() {
  engine::Sprite* board = engine::Sprite::create("prop_board.png");
  const engine::Size bs = board->getContentSize();
  placements.add(board, [bs](engine::Node& n, const engine::Size& win) {
    n.setPosition(win.width - 0.525f * bs.width, bs.height / 2);
  });
  board->setOpacity(172);
  addChild(board);
  propBoard = board;

  std::vector<engine::MenuItem*> items;
  for (int i = 0; i < kProps; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "prop%d.png", i + 1);
    ZoomButton* button = ZoomButton::initFromNormalImage3(
        name, "", kPropFontSize, [this](engine::Node* sender) { actionProp(sender); });
    if (button) {
      // The tag is the prop's index, and actionProp hands it to the battle layer unchanged.
      button->setTag(i);
      items.push_back(button);
    }
    // A button that could not be made stays null in its slot, so the indexes of the others still
    // match their props; code that reads this array has to check for null.
    propButtons[size_t(i)] = button;
  }
  engine::Menu* menu = engine::Menu::createWithArray(items);
  menu->setKeyboardFocusable(false);
  const float w0 = propButtons[0] ? propButtons[0]->getContentSize().width : 0.0f;
  menu->alignItemsHorizontallyWithPadding(0.2f * w0);
  placements.add(menu, [board](engine::Node& n, const engine::Size& win) {
    n.setPosition(board->getPositionX(), 0.1f * win.height);
  });
  addChild(menu);

  // A narrow window moves the life board (bar and text with it) left until
  // it ends short of the prop board. Placed after them, so it runs after
  // their own placements at every resize.
  placements.add(board, [this](engine::Node& board, const engine::Size&) {
    // If the life board ends at 300 and the prop board begins at 280, the overlap is 300 + 4 - 280
    // = 24, and all five life parts move 24 to the left. The shift is relative, so it would add up
    // from resize to resize if their own rules had not put them back first.
    const float overlap =
        lifeBoard ? lifeBoard->getBoundingBox().getMaxX() + kBoardGap - board.getBoundingBox().getMinX()
                  : 0.0f;
    if (GameManager::isNarrowWindow() && overlap > 0) {
      for (engine::Node* n : {static_cast<engine::Node*>(lifeBoard),
                              static_cast<engine::Node*>(lifeBackground), static_cast<engine::Node*>(lifeBar),
                              static_cast<engine::Node*>(lifeShadow), static_cast<engine::Node*>(lifeLabel)})
        if (n) n->setPositionX(n->getPositionX() - overlap);
    }
  });

  engine::Sprite* boards[kProps];
  for (int i = 0; i < kProps; ++i) {
    // The button's x inside the menu, read after the alignment above. Added to the menu's x it
    // gives the place of the count board, so the menu's rule must run before this one.
    const float bx = propButtons[size_t(i)] ? propButtons[size_t(i)]->getPositionX() : 0.0f;
    engine::Sprite* countBoard = engine::Sprite::create("prop_txt_board.png");
    placements.add(countBoard, [menu, board, bx](engine::Node& n, const engine::Size&) {
      n.setPosition(menu->getPositionX() + bx, board->getPositionY());
    });
    addChild(countBoard);
    boards[i] = countBoard;
  }
  // A second loop, so that every count label is added after all the count boards and drawn over
  // them.
  for (int i = 0; i < kProps; ++i) {
    const int32_t n = run().propCount(i);
    char text[16];
    std::snprintf(text, sizeof text, "X%d", n);
    engine::Label* l = makeLabel(text, float(kPropFontSize), GameManager::getMenuFontColor());
    engine::Sprite* countBoard = boards[i];
    placements.add(
        l, [countBoard](engine::Node& n, const engine::Size&) { n.setPosition(countBoard->getPosition()); });
    fitToPlate(l, kPropCountPlate);
    addChild(l);
    propCountLabels[size_t(i)] = l;
    // Remembers what is on show, so updatePropMenu leaves the label alone until the count changes.
    shownProps_[size_t(i)] = n;
  }
}

void BattleHud::numFiredChanged(int score, int life, int clock) {
  char text[32];
  // Widened to 64 bits before adding, so a large score and balance cannot overflow. A score of 12
  // with 30 run dollars shows as 42000.
  const int32_t money = thousands(int64_t(score) + run().runDollars());
  // shownMoney_ starts at a value no 32-bit amount can equal, so the first report always writes
  // the label.
  if (money != shownMoney_) {
    overlays::appendInt(text, money, 7);
    dollarsLabel->setString(text);
    fitToPlate(dollarsLabel, kMoneyPlate);
    // Repeats the position rule given in showInfo; change the two together, or the line will jump
    // at the first new amount or the next resize.
    const engine::Vec2 bp = timeDollarBoard->getPosition();
    const engine::Size b = timeDollarBoard->getContentSize();
    dollarsLabel->setPosition(bp.x + 0.24f * b.width, bp.y + 0.1f * b.height);
    shownMoney_ = money;
  }
  if (clock != shownClock_) {
    overlays::appendInt(text, clock, 2);
    timeLabel->setString(text);
    fitToPlate(timeLabel, kClockPlate);
    shownClock_ = clock;
  }

  const int m = run().fullLife();
  const int L = life < 0 ? 0 : life;
  const float f = lifeFraction(L, m);
  // The share is compared, not the life: going from 50 of 100 to 60 of 120 keeps 0.5 and starts no
  // slide, while showLifeText below still writes the new numbers.
  if (f != shownLifeFraction) {
    // The same action object is run each time, so a slide still under way has to be stopped before
    // it is aimed and started again.
    lifeBar->stopAllActions();
    if (!lifeSlide_) lifeSlide_.reset(LifeBarSlide::create());
    static_cast<LifeBarSlide*>(lifeSlide_.get())->aim(f);
    lifeBar->runAction(lifeSlide_.get());
    shownLifeFraction = f;
  }
  showLifeText(L, m);
  // Coins are not among the arguments; they are read from the game state at each report.
  const int coins = run().context().state().coins;
  if (coins != shownCoins_) {
    overlays::appendInt(text, coins);
    coinsLabel->setString(text);
    fitToPlate(coinsLabel, kCoinsPlate);
    shownCoins_ = coins;
  }
}

void BattleHud::ChangeScore(engine::Vec2 position, int kind, int amount) {
  char text[32];
  // The number is written from place 4 on and the four-letter prefix is copied in front of it
  // afterwards, without an end mark. An amount of 3 gives "Inc 3000" and -2 gives "Dec 2000"; 0
  // counts as a decrease. The negation is done in 64 bits because the lowest int has no positive
  // counterpart.
  if (amount >= 1)
    overlays::appendInt(text + 4, thousands(amount));
  else
    overlays::appendInt(text + 4, thousands(-int64_t(amount)));
  std::memcpy(text, amount >= 1 ? "Inc " : "Dec ", 4);
  engine::Color3B color(255, 255, 255);
  if (kind == 1) color = engine::Color3B(252, 143, 5);
  if (kind == 0) color = engine::Color3B(255, 226, 4);
  PopUp& slot = popUps_[nextPopUp_];
  // Steps round the ring, from slot 23 back to 0.
  nextPopUp_ = (nextPopUp_ + 1) % kPopUps;
  if (!slot.label) return;  // the HUD was never set up
  // A target means the slot's previous rise is still running, and it must be stopped before the
  // same action is run again.
  if (slot.rise->getTarget()) slot.label->stopAction(slot.rise.get());
  slot.label->setString(text);
  slot.label->setColor(color);
  engine::Label* popUp = slot.label.get();
  // The last rise left the label doubled in size, faded out and hidden, so all three are put back
  // before the next run.
  popUp->setScale(1.0f);
  popUp->setOpacity(255);
  popUp->setVisible(true);
  popUp->setPosition(position);
  popUp->runAction(slot.rise.get());
}

BattleHud* BattleHud::of(const BattleLayer* layer) {
  return layer ? dynamic_cast<BattleHud*>(layer->hudView()) : nullptr;
}

void BattleHud::enableButtons(bool on) {
  if (pauseButton) pauseButton->setEnabled(on);
  for (ZoomButton* b : propButtons)
    if (b) b->setEnabled(on);
}

void BattleHud::actionPause(engine::Node*) {
  GameManager* gm = &run().context().manager();
  // The flag stops a second overlay, for example when the back key comes while one is already
  // open.
  if (gm->paused) return;
  if (gameLayer) gameLayer->pauseBattle();
  enableButtons(false);
  // A hint waits out the pause unseen: the overlay's buttons come first.
  if (propHint) propHint->setVisible(false);
  PauseLayer* overlay = PauseLayer::create(run().context());
  if (overlay) {
    overlay->gameLayer = gameLayer;
    overlay->setChallengeMode(style().challengeMode);
    // Runs when the overlay resumes by itself without going through removePause, so it repeats the
    // two steps that belong to the HUD: the buttons and the hint.
    overlay->onResume = [this] {
      enableButtons(true);
      if (propHint) propHint->setVisible(hintOn);
    };
    addChild(overlay, kOverlayZ);
  }
  pauseOverlay.reset(overlay);
  gm->paused = true;
}

void BattleHud::removePause() {
  if (gameLayer) gameLayer->resumeBattle();
  enableButtons(true);
  // The overlay may already have closed itself (its own resume button).
  if (pauseOverlay && pauseOverlay->getParent() == this) removeChild(pauseOverlay.get(), true);
  run().context().manager().paused = false;
  // Released only after the parent check above, which needs the pointer.
  pauseOverlay.reset();
  // hintOn is still true if the pause interrupted a hint, which then shows for the rest of its
  // time; between hints the node stays hidden.
  if (propHint) propHint->setVisible(hintOn);
}

void BattleHud::updatePropMenu() {
  for (int i = 0; i < kProps; ++i) {
    const int32_t n = run().propCount(i);
    if (n == shownProps_[size_t(i)] || !propCountLabels[size_t(i)]) continue;
    char text[16];
    std::snprintf(text, sizeof text, "X%d", n);
    propCountLabels[size_t(i)]->setString(text);
    fitToPlate(propCountLabels[size_t(i)], kPropCountPlate);
    shownProps_[size_t(i)] = n;
  }
}

void BattleHud::actionProp(engine::Node* sender) {
  // A null sender has no tag to pass on, and without a battle there is nobody to receive it; both
  // are ignored.
  if (sender && gameLayer) gameLayer->actionProps(sender->getTag());
}

void BattleHud::pressProp(int index) {
  if (index < 0 || index >= kProps) return;
  ZoomButton* b = propButtons[size_t(index)];
  // Activating the button runs the callback set in showPropMenu, so this path ends in actionProp
  // just as a touch does. During a pause enableButtons has switched the button off, and the call
  // does nothing.
  if (b && b->isEnabled() && b->isVisible() && b->isRunning()) b->activate();
}
