#pragma once
// The one button of every screen: an image menu item that grows while the
// finger is on it and shrinks back when it leaves, optionally carrying white
// captions and a row of three stars, and greying itself when disabled (so
// most buttons need no disabled picture).
//
// The factories are named by what the button shows. Each returns the button
// autoreleased (the menu it is added to keeps it), or nullptr when the image
// item cannot be initialised. Captions and stars are children of the button;
// the pointers below only let the button recolour or hide them.
#include <string>

#include "engine/label.h"
#include "engine/menu.h"
#include "engine/sprite.h"

class ZoomButton : public engine::MenuItemSprite {
 public:
  // Every scale action the button runs on itself carries this tag, so a new
  // press or release can find and stop the one still running.
  static constexpr int kZoomActionTag = static_cast<int>(0xC0C06102u);
  static constexpr float kZoomDuration = 0.1f;

  // Image and a centred caption (an empty caption still makes the label).
  static ZoomButton* initFromNormalImage3(const std::string& image, const std::string& caption, int fontSize,
                                          engine::MenuCallback callback);
  // Normal image and a pressed image (empty: none, so the button zooms).
  static ZoomButton* itemFromNormalImage4(const std::string& normal, const std::string& pressed,
                                          engine::MenuCallback callback);
  // Normal, pressed and disabled images; an empty name gives no such image.
  static ZoomButton* initFromNormalImage2(const std::string& normal, const std::string& pressed,
                                          const std::string& disabled, engine::MenuCallback callback);
  // Image, a big number and a small text line below it.
  static ZoomButton* initFromNormalImage1(const std::string& image, int number, const std::string& text,
                                          engine::MenuCallback callback);
  // Image, a big number and a row of three stars, `stars` of them yellow
  // (1..3; any other count shows three grey ones). The text is not shown.
  static ZoomButton* initFromNormalImage5(const std::string& image, int number, int stars,
                                          const std::string& text, engine::MenuCallback callback);

  // The same, on a button already constructed; true on success.
  [[nodiscard]] bool initFromNormalImage1_(const std::string& image, int number, const std::string& text,
                                           engine::MenuCallback callback);
  [[nodiscard]] bool initFromNormalImage2_(const std::string& normal, const std::string& pressed,
                                           const std::string& disabled, engine::MenuCallback callback);
  [[nodiscard]] bool initFromNormalImage3_(const std::string& image, const std::string& caption, int fontSize,
                                           engine::MenuCallback callback);
  [[nodiscard]] bool initFromNormalImage5_(const std::string& image, int number, int stars,
                                           const std::string& text, engine::MenuCallback callback);

  ~ZoomButton() override;
  void selected() override;
  void unselected() override;
  void setEnabled(bool enabled) override;

  // The scale a release returns to; captured by a press that starts from rest.
  float restingScale = 1.0f;
  engine::Label* mainLabel = nullptr;
  engine::Label* subLabel = nullptr;
  // Screens set these after creating the button.
  bool noZoom = false;
  bool hideMainLabelWhenDisabled = false;
  bool darkenOnPress = false;
  engine::Sprite* star1 = nullptr;
  engine::Sprite* star2 = nullptr;
  engine::Sprite* star3 = nullptr;
  // Pressed scale relative to restingScale.
  float zoomFactor = 1.2f;

 protected:
  ZoomButton() = default;

 private:
  // Image item with the image as its only picture, so the button zooms.
  [[nodiscard]] bool initWithImageOnly(const std::string& image, engine::MenuCallback callback);
  engine::Label* addCaption(const std::string& text, float fontSize, float heightFraction);
};
