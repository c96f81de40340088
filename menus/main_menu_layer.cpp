#include "menus/main_menu_layer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "battle/layout.h"
#include "battle/particle_effect.h"
#include "engine/action.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/exact_math.h"
#include "engine/file_utils.h"
#include "engine/game_random.h"
#include "engine/label.h"
#include "engine/log.h"
#include "engine/math.h"
#include "host/host_bridge.h"
#include "menus/save_notice.h"
#include "menus/zoom_button.h"
#include "physics/contact_listener.h"
#include "physics/physics.h"
#include "rules/game_manager.h"
#include "rules/game_state.h"
#include "rules/links.h"
#include "rules/screen_exit.h"

namespace {

constexpr int kTouchPriority = 10;
constexpr int kKeyPriority = 10;
// Every slide of the big buttons and the hint carries this tag, so a new
// slide replaces the one still running instead of fighting it.
constexpr int kSlideTag = 0x51DE;
// The not-saving notice is over everything (the exit notice included).
constexpr int kNoticeZ = 100;

constexpr const char* kTitlePictures[mainMenuLayer::kTitleTiles] = {"title1.png", "title2.png", "title3.png",
                                                                    "title4.png", "title5.png", "title6.png"};
// The title's row width that the centring of the first tile assumes.
constexpr float kTitleRowWidth = 908.8f;
// On a narrow window: the room left each side of the title, and how far the
// version plate (60 points wide, centred under the row's right end) reaches
// past the row.
constexpr float kTitleMargin = 4.0f;
constexpr float kVersionOverhang = 2 * 30.0f;
// Room between the bottom row of buttons and the cannon on a narrow window.
constexpr float kRowCannonGap = 8.0f;
// The sign behind the big buttons: its centre as fractions of the window,
// its turn, and the board's rectangle in its picture about the centre
// (posts below it, a transparent margin above; tools/assets/ui.py).
constexpr float kSignX = 0.8f;
constexpr float kSignY = 0.3f;
constexpr float kSignTurn = 5.0f;
constexpr engine::Rect kSignBoard{-144, -156, 288, 374};
// Where the hint picture rests, as fractions of the window (it waits at
// -kHintX while the exit notice is up).
constexpr float kHintX = 0.29f;
constexpr float kHintY = 0.48f;
// Room the swinging version plate keeps from the sign and the hint.
constexpr float kPlateClearance = 3.0f;
// Where the big buttons rest once slid in, as fractions of the window.
constexpr float kMenuRestX = 0.8f;
constexpr float kMenuRestY = 0.35f;
// Where they wait, off the right edge, while the exit notice is up.
constexpr float kMenuAwayX = 1.25f;
// The smoke behind a rocket, as a fraction of the width.
constexpr float kTrailOffset = 0.03f;

// An upright window (a phone held upright, a tall desktop window: 288
// points wide at 9:20) stacks the menu instead: the small row along the
// top, the title, the hint, the sign with its buttons, and the cannon with
// the music switch at the bottom. The sign, its buttons, the hint and the
// notices are scaled down to kUprightScale of their size (less on a window
// narrower than kUprightWidth); heights are fractions of the window.
constexpr float kUprightScale = 0.6f;
constexpr float kUprightWidth = 288.0f;
constexpr float kUprightMargin = 8.0f;  // from the window's edges
constexpr float kUprightTitleTop = 0.885f;
constexpr float kUprightHintY = 0.7f;
constexpr float kUprightSignY = 0.375f;
constexpr float kUprightMenuY = 0.405f;
// Off the edges while the exit notice is up (the hint and the buttons are
// narrower than the window there).
constexpr float kUprightHintAwayX = -1.0f;
constexpr float kUprightMenuAwayX = 1.5f;

bool isUpright(const engine::Size& win) { return win.width < win.height; }

// Where the sign, the big buttons and the hint stand in a window, and
// their scale.
struct MenuPlaces {
  engine::Vec2 sign;
  engine::Vec2 menuRest, menuAway;
  engine::Vec2 hintRest, hintAway;
  float scale = 1.0f;
};

MenuPlaces placesFor(const engine::Size& win) {
  MenuPlaces p;
  if (!isUpright(win)) {
    p.sign = engine::Vec2(kSignX * win.width, kSignY * win.height);
    p.menuRest = engine::Vec2(kMenuRestX * win.width, kMenuRestY * win.height);
    p.menuAway = engine::Vec2(kMenuAwayX * win.width, kMenuRestY * win.height);
    p.hintRest = engine::Vec2(kHintX * win.width, kHintY * win.height);
    p.hintAway = engine::Vec2(-kHintX * win.width, kHintY * win.height);
    return p;
  }
  p.scale = kUprightScale * std::min(1.0f, win.width / kUprightWidth);
  p.sign = engine::Vec2(0.5f * win.width, kUprightSignY * win.height);
  p.menuRest = engine::Vec2(0.5f * win.width, kUprightMenuY * win.height);
  p.menuAway = engine::Vec2(kUprightMenuAwayX * win.width, kUprightMenuY * win.height);
  p.hintRest = engine::Vec2(0.5f * win.width, kUprightHintY * win.height);
  p.hintAway = engine::Vec2(kUprightHintAwayX * win.width, kUprightHintY * win.height);
  return p;
}

// A notice's scale in an upright window: as wide as the window allows
// (within its margins), never enlarged. 1 in a landscape window.
float uprightFit(const engine::Size& win, float width) {
  if (!isUpright(win) || width <= 0) return 1.0f;
  return std::min(1.0f, (win.width - 2 * kUprightMargin) / width);
}

std::string localised(const char* name) { return GameManager::localeImage(name); }

using Quad = std::array<engine::Vec2, 4>;

Quad cornersOf(const engine::Rect& r) {
  return {engine::Vec2(r.getMinX(), r.getMinY()), engine::Vec2(r.getMaxX(), r.getMinY()),
          engine::Vec2(r.getMaxX(), r.getMaxY()), engine::Vec2(r.getMinX(), r.getMaxY())};
}

// Two convex quads overlap unless an edge of one separates them.
bool quadsOverlap(const Quad& a, const Quad& b) {
  for (const Quad* q : {&a, &b}) {
    for (size_t i = 0; i < 4; ++i) {
      const engine::Vec2 e = (*q)[(i + 1) % 4] - (*q)[i];
      const engine::Vec2 axis(-e.y, e.x);
      float aLo = 1e30f, aHi = -1e30f, bLo = 1e30f, bHi = -1e30f;
      for (const engine::Vec2& p : a) {
        aLo = std::min(aLo, p.x * axis.x + p.y * axis.y);
        aHi = std::max(aHi, p.x * axis.x + p.y * axis.y);
      }
      for (const engine::Vec2& p : b) {
        bLo = std::min(bLo, p.x * axis.x + p.y * axis.y);
        bHi = std::max(bHi, p.x * axis.x + p.y * axis.y);
      }
      if (aHi <= bLo || bHi <= aLo) return false;
    }
  }
  return true;
}

// The sign's board where it stands in a window: turned clockwise about the
// sign's centre.
Quad signBoard(const engine::Size& win) {
  const MenuPlaces places = placesFor(win);
  const engine::Vec2 centre = places.sign;
  const float a = -kSignTurn * 3.14159265f / 180.0f;  // clockwise
  Quad q = cornersOf(kSignBoard);
  for (engine::Vec2& p : q) {
    p = p * places.scale;
    p = centre + engine::Vec2(p.x * engine::exact::cos(a) - p.y * engine::exact::sin(a),
                              p.x * engine::exact::sin(a) + p.y * engine::exact::cos(a));
  }
  return q;
}

// Between the yes and no of the exit notice and the restart question.
constexpr float kAnswerPadding = 64.0f;
// The restart question's panel.
constexpr float kRestartPanelW = 520, kRestartPanelH = 230;

// The yes-and-no row's width (what an upright window fits).
float answerRowWidth(const engine::Node* yes, const engine::Node* no) {
  return (yes ? yes->getContentSize().width : 0.0f) + kAnswerPadding +
         (no ? no->getContentSize().width : 0.0f);
}

// The challenge battle comes from its own screen; the menu reaches it
// through this one function.

}  // namespace

engine::Scene* mainMenuLayer::scene() {
  // A fresh draw sequence for every visit to the menu, from the engine's
  // clock so that a headless run stays repeatable, mixed with the sequence
  // so far so that the program's --seed still decides the run.
  engine::seedGameRand(static_cast<unsigned>(engine::gameRand()) ^
                       static_cast<unsigned>(engine::getTickMilliseconds()));
  return engine::sceneWith<mainMenuLayer>("mainMenuLayer: the main menu", kSceneZ);
}

mainMenuLayer* mainMenuLayer::create() { return engine::make(new mainMenuLayer()); }

mainMenuLayer::mainMenuLayer() = default;

mainMenuLayer::~mainMenuLayer() {
  // The world first (it frees every body and joint), then the listener it
  // reports to.
  world.reset();
  contactListener.reset();
}

bool mainMenuLayer::init() {
  if (!Layer::init()) return false;
  laidOutFor = engine::Director::getInstance()->getWinSize();

  GameManager::sharedGameManager()->playBgAudio(true);
  initBox2dWorld();

  engine::Sprite* background = engine::Sprite::create("background_menu.png");
  placements.add(background, [](engine::Node& n, const engine::Size& win) {
    n.setPosition(0.5f * win.width, 0.5f * win.height);
  });
  addChild(background, 1);

  engine::Sprite* ground = engine::Sprite::create("ground.png");
  placements.add(ground, [](engine::Node& n, const engine::Size& win) {
    n.setPosition(0.5f * win.width, 0.5f * n.getContentSize().height);
  });
  addChild(ground, 10);

  tipsSprite = engine::Sprite::create(localised("tips.png"));
  // Where the hint rests, or off the left edge while the exit notice is up.
  placements.add(tipsSprite, [this](engine::Node& n, const engine::Size& win) {
    n.stopActionByTag(kSlideTag);
    const MenuPlaces places = placesFor(win);
    n.setScale(places.scale);
    n.setPosition(menuShown ? places.hintRest : places.hintAway);
  });
  tipsSprite->setOpacity(128);
  addChild(tipsSprite, 2);

  addTitle2();

  // The version plate hangs under the last tile's right corner.
  versionPlate = engine::Sprite::create("version2.png");
  versionPlate->setTag(tagTitleTile);
  placeTitle(laidOutFor);
  addChild(versionPlate, 3);
  addSpriteInBox2d(versionPlate, kTitleTiles);

  displayMainMenu();

  cannonDown = engine::Sprite::create("cannondown.png");
  cannonDown->setTag(tagCannon);
  placements.add(cannonDown, [](engine::Node& n, const engine::Size& win) {
    n.setPosition(0.5f * win.width, 0.5f * n.getContentSize().height + GameManager::groundHeight());
  });
  cannonUp = engine::Sprite::create("cannonup.png");
  cannonUp->setAnchorPoint(engine::Vec2(0.5f, 0.3f));
  // The barrel keeps its angle: only its pivot moves with the base.
  placements.add(cannonUp, [this](engine::Node& n, const engine::Size& win) {
    const float baseHeight = cannonDown->getContentSize().height;
    n.setPosition(cannonDown->getPositionX() - 1,
                  0.5f * baseHeight + GameManager::groundHeight() + 0.0326f * win.height);
  });
  // The base goes in second so that it covers the barrel's foot.
  addChild(cannonUp, 5);
  addChild(cannonDown, 5);

  showMusicButton();
  showFTMenu();
  if (SaveNotice* notice = SaveNotice::createIfNotSaving()) addChild(notice, kNoticeZ);

  for (int i = 0; i < kTitleTiles; ++i) addSpriteInBox2d(titleTiles[i], i);

  engine::EventDispatcher* dispatcher = engine::Director::getInstance()->getEventDispatcher();
  // Behind the menus, so touches on buttons stay theirs; every other touch
  // is the cannon's.
  auto* touch = engine::EventListenerTouchOneByOne::create();
  touch->setSwallowTouches(true);
  touch->onTouchBegan = [this](engine::Touch* t) { return fireAt(t->getLocation()); };
  touch->onTouchMoved = [](engine::Touch*) {};
  touch->onTouchEnded = [](engine::Touch*) {};
  touchListener = dispatcher->listen(touch, kTouchPriority);

  auto* keys = engine::EventListenerKeyboard::create();
  keys->onKeyReleased = [this](engine::KeyCode key) {
    if (key == engine::KeyCode::BACK) onBackKey();
  };
  keyListener = dispatcher->listen(keys, kKeyPriority);

  scheduleUpdate();
  geneADJNI(AdCode::ScreenOpens);
  return true;
}

// --- the world -------------------------------------------------------------------

void mainMenuLayer::initBox2dWorld() {
  world = std::make_unique<physics::GameWorld>(b2Vec2(0.0f, -GameManager::getGravity()));
  world->SetAllowSleeping(true);
  world->SetContinuousPhysics(true);

  b2BodyDef groundDef;
  groundDef.type = b2_staticBody;
  groundDef.position.Set(0.0f, GameManager::groundHeight() / PTM_RATIO);
  groundBody = world->CreateBody(&groundDef);
  buildWalls(engine::Director::getInstance()->getWinSize());

  contactListener = std::make_unique<ContactListener>();
  world->SetContactListener(contactListener.get());
}

void mainMenuLayer::buildWalls(const engine::Size& win) {
  for (b2Fixture* f = groundBody->GetFixtureList(); f;) {
    b2Fixture* next = f->GetNext();
    groundBody->DestroyFixture(f);
    f = next;
  }
  // Floor and two walls; no ceiling, so nothing is boxed in from above.
  const float w = win.width / PTM_RATIO;
  const float h = 10.0f * win.height / PTM_RATIO;
  const b2Vec2 edges[3][2] = {{{0, 0}, {w, 0}}, {{0, 0}, {0, h}}, {{w, h}, {w, 0}}};
  for (const auto& e : edges) {
    b2EdgeShape edge;
    edge.SetTwoSided(e[0], e[1]);
    b2FixtureDef fd;
    fd.shape = &edge;
    fd.density = 0.0f;
    groundBody->CreateFixture(&fd);
  }
}

void mainMenuLayer::addTitle2() {
  for (int i = 0; i < kTitleTiles; ++i) {
    engine::Sprite* tile = engine::Sprite::create(kTitlePictures[i]);
    tile->setTag(tagTitleTile);
    addChild(tile, 3);
    titleTiles[i] = tile;
  }
}

float mainMenuLayer::placeTitle(const engine::Size& win, engine::Vec2* at) {
  // A narrow window shrinks the whole row (tiles, gaps and the version
  // plate under its right end) until it fits with a margin each side.
  const float k = GameManager::isNarrowWindow()
                      ? std::min(1.0f, (win.width - 2 * kTitleMargin) / (kTitleRowWidth + kVersionOverhang))
                      : 1.0f;
  const float inWord = 0.01f * win.height * k;
  const float betweenWords = 0.049f * win.width * k;
  engine::Vec2 rest[kTitleTiles + 1];
  engine::Vec2 prev;
  float prevHalf = 0;
  for (int i = 0; i < kTitleTiles; ++i) {
    const engine::Size size = titleTiles[i]->getContentSize();
    const float half = 0.5f * k * size.width;
    if (i == 0) {
      const float top = isUpright(win) ? kUprightTitleTop * win.height : win.height - 0.15f * win.height;
      rest[i] = engine::Vec2((win.width - k * kTitleRowWidth) * 0.5f + half, top - 0.5f * k * size.height);
    } else {
      const float gap = i == 2 ? betweenWords : inWord;  // the second word starts at tile 3
      rest[i] = engine::Vec2(prev.x + prevHalf + gap + half, rest[0].y);
    }
    prev = rest[i];
    prevHalf = half;
  }
  if (versionPlate) {
    // Under the right corner of the last tile that leaves the plate clear
    // of the sign and the hint (the last tile itself when none does).
    const engine::Size plate(k * versionPlate->getContentSize().width,
                             k * versionPlate->getContentSize().height);
    const Quad sign = signBoard(win);
    engine::Rect hint;
    if (tipsSprite) {
      const MenuPlaces places = placesFor(win);
      const engine::Size t(places.scale * tipsSprite->getContentSize().width,
                           places.scale * tipsSprite->getContentSize().height);
      hint = engine::Rect(places.hintRest.x - 0.5f * t.width, places.hintRest.y - 0.5f * t.height, t.width,
                          t.height);
    }
    for (int i = kTitleTiles - 1; i >= 0; --i) {
      const engine::Size tile(k * titleTiles[i]->getContentSize().width,
                              k * titleTiles[i]->getContentSize().height);
      const engine::Vec2 at(rest[i].x + 0.5f * tile.width,
                            rest[i].y - 0.5f * tile.height - 0.5f * plate.height);
      const engine::Rect room(at.x - 0.5f * plate.width - kPlateClearance,
                              at.y - 0.5f * plate.height - kPlateClearance, plate.width + 2 * kPlateClearance,
                              plate.height + 2 * kPlateClearance);
      if (i == kTitleTiles - 1) rest[kTitleTiles] = at;
      if (!quadsOverlap(cornersOf(room), sign) && !quadsOverlap(cornersOf(room), cornersOf(hint))) {
        rest[kTitleTiles] = at;
        break;
      }
    }
  }
  if (at) {
    std::copy(std::begin(rest), std::end(rest), at);
  } else {
    for (int i = 0; i <= kTitleTiles; ++i) {
      engine::Sprite* s = i < kTitleTiles ? titleTiles[i] : versionPlate;
      if (!s) continue;
      s->setScale(k);
      s->setPosition(rest[i]);
    }
  }
  return k;
}

void mainMenuLayer::rehangTitle(const engine::Size& win) {
  if (!world) return;
  const float oldK = titleTiles[0] ? titleTiles[0]->getScale() : 1.0f;
  engine::Vec2 rest[kTitleTiles + 1];
  const float k = placeTitle(win, rest);
  const float grow = oldK > 0 ? k / oldK : 1.0f;
  for (int i = 0; i <= kTitleTiles; ++i) {
    engine::Sprite* sprite = i < kTitleTiles ? titleTiles[i] : versionPlate;
    b2Body* body = nullptr;
    for (b2Body* b = world->GetBodyList(); b && !body; b = b->GetNext())
      if (physics::spriteOf(b) == sprite) body = b;
    if (!sprite || !body) continue;
    // A hanging piece keeps its swing about its pin, which goes where the
    // new row puts it; a piece knocked down stays down, as far along the
    // floor as it was.
    const bool pinned = body->GetJointList() != nullptr;
    const float angle = body->GetAngle();
    const b2Vec2 velocity = body->GetLinearVelocity();
    const float spin = body->GetAngularVelocity();
    const engine::Size size(k * sprite->getContentSize().width, k * sprite->getContentSize().height);
    const b2Vec2 pin(rest[i].x / PTM_RATIO, (rest[i].y + 0.5f * size.height) / PTM_RATIO);
    b2Vec2 at = body->GetPosition();
    if (pinned) {
      const b2Vec2 from = at - body->GetJointList()->joint->GetAnchorA();
      at = pin + grow * from;
    } else if (laidOutFor.width > 0) {
      at.x *= win.width / laidOutFor.width;
    }
    world->DestroyBody(body);  // and its pin
    sprite->setScale(k);
    sprite->setPosition(at.x * PTM_RATIO, at.y * PTM_RATIO);
    b2Body* fresh = physics::createBody(*world, BodyKind::TitleTile, sprite, sprite->getPosition(),
                                        physics::boxShape(size));
    if (!fresh) continue;
    fresh->SetTransform(at, angle);
    fresh->SetLinearVelocity(velocity);
    fresh->SetAngularVelocity(spin);
    if (pinned) {
      b2RevoluteJointDef def;
      def.Initialize(groundBody, fresh, pin);
      def.collideConnected = false;
      world->CreateJoint(&def);
    }
  }
}

void mainMenuLayer::onFrameResize(const engine::Size& win) {
  Layer::onFrameResize(win);
  if (world) buildWalls(win);
  rehangTitle(win);
  placements.apply(win);
  laidOutFor = win;
}

void mainMenuLayer::addSpriteInBox2d(engine::Sprite* sprite, int /*index*/) {
  if (!sprite || !world) return;
  // The body is the picture as shown (a narrow window's title is scaled).
  const engine::Size size = sprite->getBoundingBox().size;
  const b2PolygonShape box = physics::boxShape(size);
  b2Body* body = physics::createBody(*world, BodyKind::TitleTile, sprite, sprite->getPosition(), box);
  if (!body) return;

  // The pin at the top centre of the picture.
  b2RevoluteJointDef pin;
  pin.Initialize(
      groundBody, body,
      b2Vec2(sprite->getPositionX() / PTM_RATIO, (sprite->getPositionY() + 0.5f * size.height) / PTM_RATIO));
  pin.enableLimit = false;
  pin.enableMotor = false;
  pin.collideConnected = false;
  world->CreateJoint(&pin);

  // Every tile starts swinging to the right at 0.5 m/s; nothing damps it.
  body->ApplyLinearImpulse(b2Vec2(0.5f * body->GetMass(), 0.0f), body->GetWorldCenter(), true);
}

void mainMenuLayer::addProjectileInBox2d(engine::Sprite* sprite) {
  if (!sprite || !world) return;
  const engine::Size win = engine::Director::getInstance()->getWinSize();
  const float theta = engine::degToRad(cannonUp->getRotation());
  const b2Vec2 velocity(layout::kRocketSpeed * win.width * engine::exact::sin(theta),
                        layout::kRocketSpeed * win.width * engine::exact::cos(theta));
  const b2PolygonShape box = physics::boxShape(sprite->getContentSize());
  // The menu's rocket is a heavy shell: it meets the tiles and nothing else.
  constexpr float kRocketDensity = 10.0f;
  b2Body* body = physics::createBody(*world, BodyKind::CannonShell, sprite, sprite->getPosition(), box,
                                     velocity, kRocketDensity);
  if (body) physics::applyWeightlessForce(body);
}

// --- buttons ---------------------------------------------------------------------

void mainMenuLayer::displayMainMenu() {
  const engine::Size win = engine::Director::getInstance()->getWinSize();
  engine::Sprite* bar = engine::Sprite::create("menu_bar.png");
  placements.add(bar, [](engine::Node& n, const engine::Size& win) {
    const MenuPlaces places = placesFor(win);
    n.setScale(places.scale);
    n.setPosition(places.sign);
  });
  bar->setRotation(kSignTurn);
  addChild(bar, 6);

  auto big = [this](const char* picture, void (mainMenuLayer::*action)(engine::Node*)) {
    return ZoomButton::itemFromNormalImage4(
        localised(picture), "", [this, action](engine::Node* sender) { (this->*action)(sender); });
  };
  ZoomButton* cont = big("continue.png", &mainMenuLayer::actionContinue);
  ZoomButton* fresh = big("newgame.png", &mainMenuLayer::actionNewGame);
  ZoomButton* challenge = big("challenge.png", &mainMenuLayer::actionChallenge);
  ZoomButton* more = big("moregames.png", &mainMenuLayer::actionMoreGames);
  if (cont) cont->setName("continue");
  if (fresh) fresh->setName("newgame");
  if (challenge) challenge->setName("challenge");
  if (more) more->setName("moregames");

  std::vector<engine::MenuItem*> items;
  if (runToContinue()) items.push_back(cont);
  items.insert(items.end(), {fresh, challenge, more});
  mainMenu = engine::Menu::createWithArray(items);
  mainMenu->alignItemsVerticallyWithPadding(more ? 0.5f * more->getContentSize().height : 0.0f);
  // Where the buttons rest (or wait off screen while the exit notice is
  // up); a resize puts them there at once, ending any slide.
  placements.add(mainMenu, [this](engine::Node& n, const engine::Size& win) {
    n.stopActionByTag(kSlideTag);
    const MenuPlaces places = placesFor(win);
    n.setScale(places.scale);
    n.setPosition(menuShown ? places.menuRest : places.menuAway);
  });
  // An upright window scales the buttons about the menu's origin, where
  // they are centred (a menu covers the window: its anchor is the window's
  // centre).
  mainMenu->setAnchorPoint(engine::Vec2(0, 0));
  // A fresh menu slides in from the right.
  const MenuPlaces places = placesFor(win);
  mainMenu->setScale(places.scale);
  mainMenu->setPosition(2.0f * win.width, 0.52f * win.height);
  engine::Action* slide = engine::EaseIn::create(engine::MoveTo::create(0.5f, places.menuRest), 1.0f);
  slide->setTag(kSlideTag);
  mainMenu->runAction(slide);
  addChild(mainMenu, 20);

  const int type = GameManager::getVerType();
  if (more && (type == 7 || type == 10 || type == 11)) more->setVisible(false);
}

void mainMenuLayer::showFTMenu() {
  int font = GameManager::getMenuFontSize();  // not const: clang reads a const one as needing no capture, GCC
                                              // wants it captured
  auto small = [this, font](const char* picture, const char* name,
                            void (mainMenuLayer::*action)(engine::Node*)) {
    ZoomButton* b = ZoomButton::initFromNormalImage3(
        picture, "", font, [this, action](engine::Node* sender) { (this->*action)(sender); });
    if (b) b->setName(name);
    return b;
  };
  ZoomButton* facebook = small("facebookNormal.png", "facebook", &mainMenuLayer::actionFacebook);
  ZoomButton* twitter = small("twitterNormal.png", "twitter", &mainMenuLayer::actionTwitter);
  ZoomButton* about = small("aboutus.png", "about", &mainMenuLayer::actionAbout);
  ZoomButton* shop = small("shopMenuNormal.png", "shop", &mainMenuLayer::actionShop);
  engine::Menu* row = engine::Menu::create({facebook, twitter, about, shop});
  const engine::Size first = facebook ? facebook->getContentSize() : engine::Size();
  placements.add(row, [this, first](engine::Node& n, const engine::Size& win) {
    auto& row = static_cast<engine::Menu&>(n);
    if (isUpright(win)) {
      // Along the top, centred, closed up to the width.
      const float padding =
          std::clamp((win.width - 2 * kUprightMargin - 4 * first.width) / 3, 0.0f, 0.5f * first.width);
      row.alignItemsHorizontallyWithPadding(padding);
      row.setPosition(0.5f * win.width, win.height - kUprightMargin - 0.5f * first.height);
      return;
    }
    row.alignItemsHorizontallyWithPadding(0.5f * first.width);
    row.setPosition(4.5f * first.width + 0.01f * win.width, cannonDown->getPositionY() - 0.1f * first.height);
    // A narrow window brings the cannon closer: the row keeps its left end
    // and closes up so it ends short of the cannon.
    const float rowWidth = 4 * first.width + 3 * 0.5f * first.width;
    const float left = row.getPositionX() - 0.5f * rowWidth;
    const float limit =
        cannonDown->getPositionX() - 0.5f * cannonDown->getContentSize().width - kRowCannonGap;
    if (GameManager::isNarrowWindow() && left + rowWidth > limit) {
      const float padding = std::max(0.0f, (limit - left - 4 * first.width) / 3);
      row.alignItemsHorizontallyWithPadding(padding);
      row.setPositionX(left + 0.5f * (4 * first.width + 3 * padding));
    }
  });
  row->setName("ftMenu");
  addChild(row, 20);
  ftMenu = row;
}

void mainMenuLayer::showMusicButton() {
  auto nod = [this](engine::Node* sender) { actionNod(sender); };
  ZoomButton* on = ZoomButton::itemFromNormalImage4("musicOnNormal.png", "", nod);
  ZoomButton* off = ZoomButton::itemFromNormalImage4("musicOffNormal.png", "", nod);
  std::vector<engine::MenuItem*> states;
  for (engine::MenuItem* s : {static_cast<engine::MenuItem*>(on), static_cast<engine::MenuItem*>(off)})
    if (s) states.push_back(s);
  musicToggle = engine::MenuItemToggle::createWithCallback(
      [this](engine::Node* sender) { musicButtonTapped(sender); }, states);
  if (!musicToggle) return;
  if (engine::Audio::getInstance()->getBackgroundMusicVolume() == 0.0f && states.size() > 1)
    musicToggle->setSelectedIndex(1);
  engine::Menu* menu = engine::Menu::create({musicToggle});
  const engine::Size onSize = on ? on->getContentSize() : engine::Size();
  placements.add(menu, [this, onSize](engine::Node& n, const engine::Size& win) {
    n.setPosition(0.99f * win.width - 0.5f * onSize.width, cannonDown->getPositionY() - 0.1f * onSize.height);
  });
  menu->setName("musicMenu");
  addChild(menu, 20);
  musicMenu = menu;
}

void mainMenuLayer::musicButtonTapped(engine::Node* sender) {
  auto* toggle = dynamic_cast<engine::MenuItemToggle*>(sender);
  applySoundSwitch(toggle && toggle->getSelectedIndex() == 0);
}

void mainMenuLayer::showExitNotice() {
  exitNotice = engine::Sprite::create(localised("exitnotice.png"));
  placements.add(exitNotice, [](engine::Node& n, const engine::Size& win) {
    n.setScale(uprightFit(win, n.getContentSize().width));
    n.setPosition(0.5f * win.width, 0.65f * win.height);
  });
  addChild(exitNotice, 91);

  const int font = GameManager::getMenuFontSize();
  exitYesButton = ZoomButton::initFromNormalImage3(localised("exit_yes.png"), "", font,
                                                   [this](engine::Node* sender) { actionYes(sender); });
  exitNoButton = ZoomButton::initFromNormalImage3(localised("exit_no.png"), "", font,
                                                  [this](engine::Node* sender) { actionNo(sender); });
  engine::Menu* menu = engine::Menu::create({exitYesButton, exitNoButton});
  menu->alignItemsHorizontallyWithPadding(kAnswerPadding);
  menu->setAnchorPoint(engine::Vec2(0, 0));  // scaled about the row's centre, as the big buttons
  const float answersWidth = answerRowWidth(exitYesButton, exitNoButton);
  placements.add(menu, [answersWidth](engine::Node& n, const engine::Size& win) {
    n.setScale(uprightFit(win, answersWidth));
    n.setPosition(0.5f * win.width, 0.5f * win.height);
  });
  menu->setName("exitMenu");
  addChild(menu, 91);
}

void mainMenuLayer::showRestartQuestion() {
  if (!restartQuestion) {
    restartQuestion = engine::Node::create();
    auto* panel =
        engine::LayerColor::create(engine::Color4B(12, 24, 40, 235), kRestartPanelW, kRestartPanelH);
    panel->setIgnoreAnchorPointForPosition(false);
    panel->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    restartQuestion->addChild(panel);
    const float font = float(GameManager::getMenuFontSize());
    engine::Label* text = engine::Label::createWithTTF("Start again from wave 1?", "fonts/space.ttf", font);
    if (text) {
      text->setColor(GameManager::getMenuFontColor());
      text->setPosition(0, 0.22f * kRestartPanelH);
      restartQuestion->addChild(text);
    }
    restartYesButton = ZoomButton::initFromNormalImage3(
        localised("exit_yes.png"), "", int(font), [this](engine::Node* sender) { actionRestartYes(sender); });
    restartNoButton = ZoomButton::initFromNormalImage3(
        localised("exit_no.png"), "", int(font), [this](engine::Node* sender) { actionRestartNo(sender); });
    engine::Menu* buttons = engine::Menu::create({restartYesButton, restartNoButton});
    buttons->alignItemsHorizontallyWithPadding(kAnswerPadding);
    buttons->setPosition(0, -0.2f * kRestartPanelH);
    buttons->setName("restartMenu");
    restartQuestion->addChild(buttons);
    restartQuestion->setName("restartQuestion");
    placements.add(restartQuestion, [](engine::Node& n, const engine::Size& win) {
      n.setScale(uprightFit(win, kRestartPanelW));
      n.setPosition(0.5f * win.width, 0.55f * win.height);
    });
    addChild(restartQuestion, 91);
  }
  restartQuestion->setVisible(true);
  setMenuEnabled(false);
}

void mainMenuLayer::setMenuEnabled(bool enabled) {
  const MenuPlaces places = placesFor(engine::Director::getInstance()->getWinSize());
  menuShown = enabled;
  const engine::Vec2 menuAt = enabled ? places.menuRest : places.menuAway;
  const engine::Vec2 tipsAt = enabled ? places.hintRest : places.hintAway;
  auto slide = [](engine::Node* node, engine::Vec2 to) {
    if (!node) return;
    node->stopActionByTag(kSlideTag);
    engine::Action* a = engine::EaseIn::create(engine::MoveTo::create(0.5f, to), 0.5f);
    a->setTag(kSlideTag);
    node->runAction(a);
  };
  slide(mainMenu, menuAt);
  slide(tipsSprite, tipsAt);
  // The big buttons leave the screen; the bottom row cannot, so it is
  // switched off instead while the exit notice is up.
  for (engine::Menu* row : {ftMenu, musicMenu})
    if (row) row->setEnabled(enabled);
}

void mainMenuLayer::onBackKey() {
  // The restart question's own answer: no. The exit notice stays as it was.
  if (restartQuestion && restartQuestion->isVisible()) {
    actionRestartNo(nullptr);
    return;
  }
  // The host may take the key for itself (its own exit dialog, say).
  if (hasGSJNI(HostQuery::BackKeyTaken) != 0) return;
  auto showNotice = [this](bool show) {
    for (engine::Node* n : {static_cast<engine::Node*>(exitNotice), static_cast<engine::Node*>(exitYesButton),
                            static_cast<engine::Node*>(exitNoButton)})
      if (n) n->setVisible(show);
  };
  if (!exitNotice) {
    // The first press only asks for an interstitial; the question comes next.
    GameManager::sharedGameManager()->showITWrapper(1, this);
    showExitNotice();
    showNotice(false);
  } else if (exitNotice->isVisible()) {
    showNotice(false);
    setMenuEnabled(true);
  } else {
    showNotice(true);
    setMenuEnabled(false);
  }
}

void mainMenuLayer::leaveFor(engine::Scene* next) {
  if (!next) return;
  unscheduleUpdate();
  fadeToScene(next);
}

bool mainMenuLayer::runToContinue() {
  // Only part-way through: wave 1 is a new run and 9 one that is over.
  const int32_t level = GameState::sharedGameState()->level;
  return level >= 2 && level <= GameManager::kWaves;
}

void mainMenuLayer::actionContinue(engine::Node*) {
  playClickEffect();
  leaveFor(newBattleScene(false));
}

void mainMenuLayer::actionNewGame(engine::Node*) {
  playClickEffect();
  // One tap must not throw a run away: with Continue on offer, ask first.
  if (runToContinue()) {
    showRestartQuestion();
    return;
  }
  actionRestartYes(nullptr);
}

void mainMenuLayer::actionRestartYes(engine::Node*) {
  GameManager::sharedGameManager()->toLevel(1);
  leaveFor(newBattleScene(false));
}

void mainMenuLayer::actionRestartNo(engine::Node*) {
  if (restartQuestion) restartQuestion->setVisible(false);
  setMenuEnabled(true);
}

void mainMenuLayer::actionChallenge(engine::Node*) {
  playClickEffect();
  leaveFor(newBattleScene(true));
}

void mainMenuLayer::actionMoreGames(engine::Node*) {
  playClickEffect();
  GameManager::sharedGameManager()->MoreGames();
}

void mainMenuLayer::actionAbout(engine::Node*) {
  playClickEffect();
  leaveFor(newScreen(ScreenId::About));
}

void mainMenuLayer::actionShop(engine::Node*) {
  playClickEffect();
  leaveFor(newScreen(ScreenId::Shop));
}

void mainMenuLayer::actionFacebook(engine::Node*) { openURLJNI(links::kFacebook); }
void mainMenuLayer::actionTwitter(engine::Node*) { openURLJNI(links::kTwitter); }

void mainMenuLayer::actionYes(engine::Node*) {
  // Everything that matters is saved as it happens; one more write costs
  // nothing and covers the sound switch, which is not saved on its own.
  GameState::sharedGameState()->saveAndGoOn();
  engine::Director::getInstance()->end();
}

void mainMenuLayer::actionNo(engine::Node*) {
  for (engine::Node* n : {static_cast<engine::Node*>(exitNotice), static_cast<engine::Node*>(exitYesButton),
                          static_cast<engine::Node*>(exitNoButton)})
    if (n) n->setVisible(false);
  setMenuEnabled(true);
}

void mainMenuLayer::actionNod(engine::Node*) {}

// --- the cannon ----------------------------------------------------------------

bool mainMenuLayer::fireAt(engine::Vec2 touch) {
  if (!cannonUp || !world) return true;
  const engine::Vec2 c = cannonUp->getPosition();
  const int dy = static_cast<int>(touch.y - c.y);
  const int dx = static_cast<int>(touch.x - c.x);
  if (dy < 1) return true;  // at or below the pivot: claimed, nothing else

  cannonUp->setRotation(
      engine::radToDeg(engine::exact::atan(static_cast<float>(dx) / static_cast<float>(dy))));

  const engine::Size win = engine::Director::getInstance()->getWinSize();
  const float theta = engine::degToRad(cannonUp->getRotation());
  engine::Sprite* rocket = engine::Sprite::create("rocket.png");
  rocket->setTag(tagCannonShell);
  rocket->setPosition(c.x + engine::exact::sin(theta) * layout::kMuzzle * win.width,
                      c.y + engine::exact::cos(theta) * layout::kMuzzle * win.width);
  rocket->setRotation(cannonUp->getRotation() - 90.0f);
  addChild(rocket, 5);

  if (tailSmoke* trail = tailSmoke::create(50)) {
    addChild(trail, 5);
    placeTrail(rocket, trail);
    rocket->setUserData(static_cast<engine::ParticleSystem*>(trail));
  }
  addProjectileInBox2d(rocket);
  engine::Audio::getInstance()->playEffect("audio/rocket.mp3");
  return true;
}

void mainMenuLayer::placeTrail(engine::Node* rocket, engine::Node* trail) const {
  const float w = engine::Director::getInstance()->getWinSize().width;
  const float phi = engine::degToRad(rocket->getRotation() + 90.0f);
  trail->setPosition(rocket->getPositionX() - kTrailOffset * w * engine::exact::sin(phi),
                     rocket->getPositionY() - kTrailOffset * w * engine::exact::cos(phi));
}

void mainMenuLayer::initEmitter() {
  if (explosion) return;
  if (littleExplosion* e = littleExplosion::create(30)) {
    explosion = e;
    addChild(e, 5);
  }
}

void mainMenuLayer::removeRocket(b2Body* body) {
  engine::Node* sprite = physics::spriteOf(body);
  if (sprite) {
    if (auto* trail = static_cast<engine::ParticleSystem*>(sprite->getUserData())) {
      trail->stopSystem();
      trail->removeFromParentAndCleanup(true);
      sprite->setUserData(nullptr);
    }
    sprite->removeFromParentAndCleanup(true);
  }
  world->DestroyBody(body);
}

// --- the frame -------------------------------------------------------------------

void mainMenuLayer::handleCollision() {
  std::array<b2Body*, kMaxBurstsPerStep> bursts{};
  int count = 0;
  for (int32_t i = 0; i < contactListener->count && count < kMaxBurstsPerStep; ++i) {
    const ContactRecord& rec = contactListener->contacts[static_cast<size_t>(i)];
    for (b2Fixture* f : {rec.fixtureA, rec.fixtureB}) {
      if (!f || count >= kMaxBurstsPerStep) continue;
      b2Body* body = f->GetBody();
      const int tag = physics::tagOf(body);
      if (tag == tagCannonShell) {
        // A rocket may touch several things in one step; it bursts once.
        const auto seen = bursts.begin() + count;
        if (std::find(bursts.begin(), seen, body) == seen) bursts[static_cast<size_t>(count++)] = body;
      } else if (tag == tagTitleTile) {
        // Knocked off its pin: it falls and stays where it lands.
        for (b2JointEdge* j = body->GetJointList(); j;) {
          b2Joint* joint = j->joint;
          j = j->next;
          world->DestroyJoint(joint);
        }
      }
    }
  }
  for (auto it = bursts.begin(); it != bursts.begin() + count; ++it) {
    b2Body* body = *it;
    engine::Audio::getInstance()->playEffect("audio/expose.mp3");
    engine::Node* sprite = physics::spriteOf(body);
    initEmitter();
    if (explosion && sprite) {
      explosion->resetSystem();
      explosion->setPosition(sprite->getPosition());
    }
    removeRocket(body);
  }
}

void mainMenuLayer::update(float dt) {
  if (!world) return;
  world->Step(dt, 8, 1);
  handleCollision();

  const engine::Size win = engine::Director::getInstance()->getWinSize();
  std::array<b2Body*, kMaxRemovedBodies> gone{};
  int goneCount = 0;
  for (b2Body* body = world->GetBodyList(); body; body = body->GetNext()) {
    engine::Node* sprite = physics::spriteOf(body);
    if (!sprite) continue;
    const bool rocket = physics::tagOf(body) == tagCannonShell;
    if (rocket) {
      const engine::Vec2 p = sprite->getPosition();
      // Rockets pass through the walls; the window's edge is their end.
      if (p.x < 0 || p.x > win.width || p.y > win.height || p.y < 0) {
        if (goneCount < kMaxRemovedBodies) gone[static_cast<size_t>(goneCount++)] = body;
        continue;
      }
      physics::applyWeightlessForce(body);
    }
    const b2Vec2 at = body->GetPosition();
    sprite->setPosition(at.x * PTM_RATIO, at.y * PTM_RATIO);
    if (rocket) {
      if (auto* trail = static_cast<engine::ParticleSystem*>(sprite->getUserData()))
        placeTrail(sprite, trail);
    } else {
      sprite->setRotation(engine::radToDeg(-body->GetAngle()));
    }
  }
  for (int i = 0; i < goneCount; ++i) removeRocket(gone[static_cast<size_t>(i)]);
  contactListener->clear();
}
