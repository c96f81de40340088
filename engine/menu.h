#pragma once
// Menus route touches to their items: an item is selected while a touch
// that began on it is over it, and activated when the touch ends on it.
// A menu takes (swallows) every touch that begins on one of its enabled,
// visible items; touches elsewhere pass through to other listeners.
#include <functional>
#include <string>
#include <vector>

#include "engine/event.h"
#include "engine/label.h"
#include "engine/layer.h"
#include "engine/sprite.h"

namespace engine {

class MenuItem;
using MenuCallback = std::function<void(Node* sender)>;

class MenuItem : public Node {
 public:
  static MenuItem* create(MenuCallback cb);
  [[nodiscard]] bool initWithCallback(MenuCallback cb);
  virtual void activate();
  virtual void selected();
  virtual void unselected();
  virtual void setEnabled(bool e);
  bool isEnabled() const { return enabled_; }
  bool isSelected() const { return selected_; }
  void setCallback(MenuCallback cb) { callback_ = std::move(cb); }
  // The item's box in its parent's space.
  Rect rect() const;

 protected:
  MenuItem();
  MenuCallback callback_;
  bool enabled_ = true;
  bool selected_ = false;
};

// An item showing one of three nodes: normal, selected (while pressed) and
// disabled. Missing selected/disabled images fall back to the normal one.
class MenuItemSprite : public MenuItem {
 public:
  static MenuItemSprite* create(Node* normal, Node* selected, Node* disabled, MenuCallback cb);
  [[nodiscard]] bool initWithNormalSprite(Node* normal, Node* selected, Node* disabled, MenuCallback cb);
  Node* getNormalImage() const { return normal_; }
  Node* getSelectedImage() const { return selectedImg_; }
  Node* getDisabledImage() const { return disabled_; }
  void setNormalImage(Node* n);
  void setSelectedImage(Node* n);
  void setDisabledImage(Node* n);
  void selected() override;
  void unselected() override;
  void setEnabled(bool e) override;

 protected:
  void updateImagesVisibility();
  Node* normal_ = nullptr;
  Node* selectedImg_ = nullptr;
  Node* disabled_ = nullptr;
};

// Image item from file names; an empty name means no such image.
class MenuItemImage : public MenuItemSprite {
 public:
  static MenuItemImage* create(const std::string& normal, const std::string& selected, MenuCallback cb);
  static MenuItemImage* create(const std::string& normal, const std::string& selected,
                               const std::string& disabled, MenuCallback cb);
  [[nodiscard]] bool initWithNormalImage(const std::string& normal, const std::string& selected,
                                         const std::string& disabled, MenuCallback cb);
};

class MenuItemLabel : public MenuItem {
 public:
  static MenuItemLabel* create(Node* label, MenuCallback cb);
  [[nodiscard]] bool initWithLabel(Node* label, MenuCallback cb);
  Node* getLabel() const { return label_; }
  void setEnabled(bool e) override;
  // Pressed, the label zooms to 1.2x its scale and back when released.
  void selected() override;
  void unselected() override;
  void activate() override;
  // Keeps the item's size in step with the label's (setString).
  void visit(Renderer& renderer, const Affine& parentTransform) override;

 protected:
  MenuItemLabel() { overridesVisit_ = true; }
  Node* label_ = nullptr;
  float originalScale_ = 1;
};

// Shows one of its sub-items; activating switches to the next (wrapping)
// and then calls the callback.
class MenuItemToggle : public MenuItem {
 public:
  static MenuItemToggle* createWithCallback(MenuCallback cb, const std::vector<MenuItem*>& items);
  [[nodiscard]] bool initWithCallback(MenuCallback cb, const std::vector<MenuItem*>& items);
  ~MenuItemToggle() override;
  void setSelectedIndex(unsigned i);
  unsigned getSelectedIndex() const { return index_; }
  MenuItem* getSelectedItem() const;
  const std::vector<MenuItem*>& getSubItems() const { return items_; }
  void activate() override;
  void selected() override;
  void unselected() override;
  void setEnabled(bool e) override;

 protected:
  std::vector<MenuItem*> items_;  // retained
  unsigned index_ = 0;
};

class Menu : public Layer {
 public:
  static Menu* create();
  static Menu* create(std::initializer_list<MenuItem*> items);
  static Menu* createWithArray(const std::vector<MenuItem*>& items);
  [[nodiscard]] bool initWithArray(const std::vector<MenuItem*>& items);
  ~Menu() override;

  void addChild(Node* child) override;
  void addChild(Node* child, int z) override;
  void addChild(Node* child, int z, int tag) override;

  void alignItemsVertically();
  void alignItemsVerticallyWithPadding(float padding);
  void alignItemsHorizontally();
  void alignItemsHorizontallyWithPadding(float padding);
  void setEnabled(bool e) { enabled_ = e; }
  bool isEnabled() const { return enabled_; }
  // Whether the keyboard's focus (engine/menu_focus.h) visits these items;
  // a screen whose keys mean something else (the battle's HUD) says no.
  void setKeyboardFocusable(bool f) { keyboardFocusable_ = f; }
  bool isKeyboardFocusable() const { return keyboardFocusable_; }

  void onEnter() override;
  void onExit() override;

  // Touch handling (also callable from tests).
  bool onTouchBegan(Touch* t);
  void onTouchMoved(Touch* t);
  void onTouchEnded(Touch* t);
  void onTouchCancelled(Touch* t);

 protected:
  Menu();
  MenuItem* itemForTouch(Touch* t) const;
  bool enabled_ = true;
  bool keyboardFocusable_ = true;
  MenuItem* selectedItem_ = nullptr;
  bool tracking_ = false;
  ListenerHandle<EventListenerTouchOneByOne> listener_;  // registered while on stage
};

}  // namespace engine
