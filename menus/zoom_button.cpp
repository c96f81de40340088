/*
 * Builds image menu buttons and runs their press feedback. A static factory constructs a bare
 * button and hands it to the matching underscore initialiser, which sets up the menu item first
 * and then adds captions or stars as children. Touches then drive a zoom, found again through its
 * action tag, that grows the button from restingScale and brings it back. Enabling and disabling
 * recolours the button and its captions through the stored pointers, which stay null where the
 * chosen layout has no such child.
 */
#include "menus/zoom_button.h"

#include <cstdio>

#include "engine/action.h"

namespace {

constexpr const char* kFont = "fonts/space.ttf";
constexpr int kCaptionZ = 100;
constexpr float kNumberFontSize = 40;
constexpr float kTextFontSize = 20;

const engine::Color3B kWhite{255, 255, 255};
const engine::Color3B kPressedTint{128, 128, 128};
const engine::Color3B kDisabledTint{200, 200, 200};
const engine::Color3B kDisabledCaption{190, 170, 2};

// A null sprite stands for "no such image"; selected() and setEnabled() later test for that to
// decide whether to zoom or tint.
engine::Sprite* spriteOrNothing(const std::string& name) {
  return name.empty() ? nullptr : engine::Sprite::create(name);
}

// Builds a button through one of the initialisers; nothing when it fails.
}  // namespace

// --- factories -----------------------------------------------------------------

// The constructor is protected; the factories are members, so they may use it.
ZoomButton* ZoomButton::initFromNormalImage3(const std::string& image, const std::string& caption,
                                             int fontSize, engine::MenuCallback callback) {
  // The lambda moves callback out of this call's parameter, so it can hand it over only once; the
  // factories below work the same way.
  return engine::make(new ZoomButton(), [&](ZoomButton& b) {
    return b.initFromNormalImage3_(image, caption, fontSize, std::move(callback));
  });
}

ZoomButton* ZoomButton::itemFromNormalImage4(const std::string& normal, const std::string& pressed,
                                             engine::MenuCallback callback) {
  return engine::make(new ZoomButton(), [&](ZoomButton& b) {
    return b.initFromNormalImage2_(normal, pressed, std::string(), std::move(callback));
  });
}

ZoomButton* ZoomButton::initFromNormalImage2(const std::string& normal, const std::string& pressed,
                                             const std::string& disabled, engine::MenuCallback callback) {
  return engine::make(new ZoomButton(), [&](ZoomButton& b) {
    return b.initFromNormalImage2_(normal, pressed, disabled, std::move(callback));
  });
}

ZoomButton* ZoomButton::initFromNormalImage1(const std::string& image, int number, const std::string& text,
                                             engine::MenuCallback callback) {
  return engine::make(new ZoomButton(), [&](ZoomButton& b) {
    return b.initFromNormalImage1_(image, number, text, std::move(callback));
  });
}

ZoomButton* ZoomButton::initFromNormalImage5(const std::string& image, int number, int stars,
                                             const std::string& text, engine::MenuCallback callback) {
  return engine::make(new ZoomButton(), [&](ZoomButton& b) {
    return b.initFromNormalImage5_(image, number, stars, text, std::move(callback));
  });
}

// --- initialisers --------------------------------------------------------------

bool ZoomButton::initWithImageOnly(const std::string& image, engine::MenuCallback callback) {
  return initWithNormalSprite(engine::Sprite::create(image), nullptr, nullptr, std::move(callback));
}

// Positions are fractions of the button's content size, so the image must be set up before a
// caption is added. On a button 100 points high, 0.6 puts the label at y = 60 and 0.2 at y = 20.
// The result may be null, which setEnabled checks for.
engine::Label* ZoomButton::addCaption(const std::string& text, float fontSize, float heightFraction) {
  engine::Label* label = engine::Label::createWithTTF(text, kFont, fontSize);
  if (label == nullptr) return nullptr;
  label->setColor(kWhite);
  const engine::Size size = getContentSize();
  label->setPosition(0.5f * size.width, heightFraction * size.height);
  addChild(label, kCaptionZ);
  return label;
}

bool ZoomButton::initFromNormalImage3_(const std::string& image, const std::string& caption, int fontSize,
                                       engine::MenuCallback callback) {
  if (!initWithImageOnly(image, std::move(callback))) return false;
  mainLabel = addCaption(caption, static_cast<float>(fontSize), 0.5f);
  return true;
}

bool ZoomButton::initFromNormalImage2_(const std::string& normal, const std::string& pressed,
                                       const std::string& disabled, engine::MenuCallback callback) {
  return initWithNormalSprite(spriteOrNothing(normal), spriteOrNothing(pressed), spriteOrNothing(disabled),
                              std::move(callback));
}

bool ZoomButton::initFromNormalImage1_(const std::string& image, int number, const std::string& text,
                                       engine::MenuCallback callback) {
  if (!initWithImageOnly(image, std::move(callback))) return false;
  // Room for the longest int: "-2147483648" is 11 characters plus the terminator.
  char digits[16];
  std::snprintf(digits, sizeof digits, "%d", number);
  mainLabel = addCaption(digits, kNumberFontSize, 0.6f);
  subLabel = addCaption(text, kTextFontSize, 0.2f);
  return true;
}

bool ZoomButton::initFromNormalImage5_(const std::string& image, int number, int stars, const std::string&,
                                       engine::MenuCallback callback) {
  if (!initWithImageOnly(image, std::move(callback))) return false;
  char digits[16];
  std::snprintf(digits, sizeof digits, "%d", number);
  mainLabel = addCaption(digits, kNumberFontSize, 0.6f);

  // A count outside 1..3 lights none.
  const int lit = stars >= 1 && stars <= 3 ? stars : 0;
  // Pointers to the members let one loop create the row and store it. With stars = 2, star1 and
  // star2 are yellow at x = 24 and 48, and star3 is grey at x = 72.
  engine::Sprite** row[3] = {&star1, &star2, &star3};
  for (int i = 0; i < 3; ++i) {
    engine::Sprite* star = engine::Sprite::create(i < lit ? "yellowstar.png" : "greystar.png");
    star->setPosition(24.0f * static_cast<float>(i + 1), 20.0f);
    addChild(star, 0);
    *row[i] = star;
  }
  return true;
}

ZoomButton::~ZoomButton() = default;

// --- touch and state -----------------------------------------------------------

void ZoomButton::selected() {
  MenuItemSprite::selected();
  if (!noZoom && getSelectedImage() == nullptr) {
    // Part-way through an earlier zoom the current scale is not the resting
    // one; only a press from rest may capture it, so repeated taps never
    // make the button creep larger.
    if (getActionByTag(kZoomActionTag) != nullptr) {
      stopActionByTag(kZoomActionTag);
    } else {
      restingScale = getScale();
    }
    // Aims from restingScale, not the current scale: with a resting scale of 1 and a factor of
    // 1.2, a press that lands at 1.1 while the button is still shrinking goes to 1.2, not 1.32.
    engine::Action* zoom = engine::ScaleTo::create(kZoomDuration, restingScale * zoomFactor);
    zoom->setTag(kZoomActionTag);
    runAction(zoom);
  }
  if (darkenOnPress) setColor(kPressedTint);
}

void ZoomButton::unselected() {
  MenuItemSprite::unselected();
  if (!noZoom) {
    // A growth still running must stop first, or two scale actions would pull the button to
    // different sizes. The shrink carries the same tag, which is how selected() knows the button
    // is not yet at rest.
    stopActionByTag(kZoomActionTag);
    engine::Action* back = engine::ScaleTo::create(kZoomDuration, restingScale);
    back->setTag(kZoomActionTag);
    runAction(back);
  }
  if (darkenOnPress) setColor(kWhite);
}

// The look follows one of two ways: a disabled image does the work alone, or the button and its
// captions are tinted here. Enabling sets captions to white, not to a remembered colour.
void ZoomButton::setEnabled(bool enabled) {
  MenuItemSprite::setEnabled(enabled);
  const bool hasDisabledImage = getDisabledImage() != nullptr;
  if (enabled) {
    // With a disabled image, disabling changed no tint or caption, so there is none to put back.
    if (hasDisabledImage) return;
    setColor(kWhite);
    if (mainLabel != nullptr) {
      mainLabel->setColor(kWhite);
      if (hideMainLabelWhenDisabled) mainLabel->setVisible(true);
    }
    if (subLabel != nullptr) subLabel->setColor(kWhite);
    return;
  }
  if (!hasDisabledImage) {
    setColor(kDisabledTint);
    if (mainLabel != nullptr) {
      mainLabel->setColor(kDisabledCaption);
      if (hideMainLabelWhenDisabled) mainLabel->setVisible(false);
    }
    if (subLabel != nullptr) subLabel->setColor(kDisabledCaption);
  }
  // Stars go with the disabled look and do not come back on enabling.
  for (engine::Sprite* star : {star1, star2, star3}) {
    if (star != nullptr) star->setVisible(false);
  }
}
