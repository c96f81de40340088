/*
 * Turns touches into item callbacks. A Menu listens while it is on stage, remembers the item a
 * touch began on, highlights it while the finger is over it and activates it if the touch ends
 * there. Items keep the enabled and selected flags in MenuItem; the sprite, label and toggle kinds
 * add what is seen, as swapped images, a zoom or a changing sub-item. The menu follows one touch
 * at a time, and tracking_ and selectedItem_ are set and cleared together.
 */
#include "engine/menu.h"

#include <climits>

#include "engine/action.h"
#include "engine/director.h"
#include "engine/log.h"

namespace engine {

namespace {
constexpr int kNormalTag = 0x4e4f524d;
constexpr int kSelectedTag = 0x53454c45;
constexpr int kDisabledTag = 0x44495341;
// Shared by the growing and the shrinking action, so that starting either one can find and stop
// the other.
constexpr int kZoomActionTag = 0x5a4f4f4d;
constexpr int kToggleItemTag = 0x544f4747;
constexpr float kDefaultPadding = 5;

// A node can be visible itself under a hidden parent, so the whole chain up to the root is
// checked; one hidden ancestor is enough to refuse touches.
bool liveInScene(const Node* n) {
  if (!n->isRunning()) return false;
  for (const Node* p = n; p; p = p->getParent())
    if (!p->isVisible()) return false;
  return true;
}
}  // namespace

// --- MenuItem ------------------------------------------------------------

MenuItem::MenuItem() = default;

MenuItem* MenuItem::create(MenuCallback cb) {
  return make(new MenuItem(), [&](MenuItem& m) { return m.initWithCallback(std::move(cb)); });
}

bool MenuItem::initWithCallback(MenuCallback cb) {
  if (!Node::init()) return false;
  setAnchorPoint(Vec2(0.5f, 0.5f));
  callback_ = std::move(cb);
  enabled_ = true;
  selected_ = false;
  // Colour and opacity set on the item have to reach its images or label, which are children; the
  // grey of a disabled label item depends on this.
  setCascadeColorEnabled(true);
  setCascadeOpacityEnabled(true);
  return true;
}

void MenuItem::activate() {
  if (!enabled_ || !callback_) return;
  // The callback may drop the last hold on this item or replace the
  // callback itself; keep both alive until it returns.
  RefPtr<Node> hold(this);
  MenuCallback cb = callback_;
  cb(this);
}

void MenuItem::selected() { selected_ = true; }
void MenuItem::unselected() { selected_ = false; }
void MenuItem::setEnabled(bool e) { enabled_ = e; }

// The box in the parent's coordinates, without scale or rotation. An item of 40 x 20 at (100, 50)
// with a centred anchor gives origin (80, 40).
Rect MenuItem::rect() const {
  return Rect(position_.x - contentSize_.width * anchor_.x, position_.y - contentSize_.height * anchor_.y,
              contentSize_.width, contentSize_.height);
}

// --- MenuItemSprite ------------------------------------------------------

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Node* disabled, MenuCallback cb) {
  return make(new MenuItemSprite(), [&](MenuItemSprite& m) {
    return m.initWithNormalSprite(normal, selected, disabled, std::move(cb));
  });
}

bool MenuItemSprite::initWithNormalSprite(Node* normal, Node* selected, Node* disabled, MenuCallback cb) {
  if (!initWithCallback(std::move(cb))) return false;
  setNormalImage(normal);
  setSelectedImage(selected);
  setDisabledImage(disabled);
  updateImagesVisibility();
  return true;
}

namespace {
// Swaps one of an item's image children; false when the new node belongs
// to someone else already.
bool swapImage(Node* owner, Node*& slot, Node* n, int tag) {
  // Also covers an empty slot given null: nothing changes, and the caller skips its own follow-up
  // work.
  if (n == slot) return false;
  // One node cannot serve two states: a node given as both normal and selected image is a child of
  // the item by the second call, and is refused there.
  if (n && n->getParent()) {
    logWarning("menu.item_refused", "MenuItemSprite: image already has a parent; ignored");
    return false;
  }
  if (slot) owner->removeChild(slot, true);
  slot = n;
  if (n) {
    owner->addChild(n, 0, tag);
    // The image's lower left corner goes on the item's origin, so images of one size lie exactly
    // over each other.
    n->setAnchorPoint(Vec2(0, 0));
    n->setPosition(Vec2(0, 0));
  }
  return true;
}
}  // namespace

void MenuItemSprite::setNormalImage(Node* n) {
  if (!swapImage(this, normal_, n, kNormalTag)) return;
  // Only the normal image sets the item's size, and with it the touch area; a larger selected
  // image does not widen it.
  setContentSize(n ? n->getContentSize() : Size());
  updateImagesVisibility();
}

void MenuItemSprite::setSelectedImage(Node* n) {
  if (swapImage(this, selectedImg_, n, kSelectedTag)) updateImagesVisibility();
}

void MenuItemSprite::setDisabledImage(Node* n) {
  if (swapImage(this, disabled_, n, kDisabledTag)) updateImagesVisibility();
}

// Shows one image at a time and falls back to the normal one: a disabled item without a disabled
// image, or a selected one without a selected image, still looks normal. Being disabled wins over
// being selected.
void MenuItemSprite::updateImagesVisibility() {
  bool showNormal = true, showSelected = false, showDisabled = false;
  if (!enabled_ && disabled_) {
    showNormal = false;
    showDisabled = true;
  } else if (enabled_ && selected_ && selectedImg_) {
    showNormal = false;
    showSelected = true;
  }
  if (normal_) normal_->setVisible(showNormal);
  if (selectedImg_) selectedImg_->setVisible(showSelected);
  if (disabled_) disabled_->setVisible(showDisabled);
}

// The base call comes first because the images are chosen from the flag it sets; unselected() and
// setEnabled() keep the same order.
void MenuItemSprite::selected() {
  MenuItem::selected();
  updateImagesVisibility();
}

void MenuItemSprite::unselected() {
  MenuItem::unselected();
  updateImagesVisibility();
}

void MenuItemSprite::setEnabled(bool e) {
  MenuItem::setEnabled(e);
  updateImagesVisibility();
}

// --- MenuItemImage -------------------------------------------------------

MenuItemImage* MenuItemImage::create(const std::string& normal, const std::string& selected,
                                     MenuCallback cb) {
  return create(normal, selected, std::string(), std::move(cb));
}

MenuItemImage* MenuItemImage::create(const std::string& normal, const std::string& selected,
                                     const std::string& disabled, MenuCallback cb) {
  return make(new MenuItemImage(), [&](MenuItemImage& m) {
    return m.initWithNormalImage(normal, selected, disabled, std::move(cb));
  });
}

bool MenuItemImage::initWithNormalImage(const std::string& normal, const std::string& selected,
                                        const std::string& disabled, MenuCallback cb) {
  // An empty name means no image for that state, and no sprite is tried for it.
  Node* n = normal.empty() ? nullptr : Sprite::create(normal);
  Node* s = selected.empty() ? nullptr : Sprite::create(selected);
  Node* d = disabled.empty() ? nullptr : Sprite::create(disabled);
  return initWithNormalSprite(n, s, d, std::move(cb));
}

// --- MenuItemLabel -------------------------------------------------------

MenuItemLabel* MenuItemLabel::create(Node* label, MenuCallback cb) {
  return make(new MenuItemLabel(), [&](MenuItemLabel& m) { return m.initWithLabel(label, std::move(cb)); });
}

bool MenuItemLabel::initWithLabel(Node* label, MenuCallback cb) {
  if (!initWithCallback(std::move(cb))) return false;
  if (!label) {
    logWarning("menu.item_refused", "MenuItemLabel: no label");
    return false;
  }
  if (label->getParent()) {
    logWarning("menu.item_refused", "MenuItemLabel: label already has a parent");
    return false;
  }
  label_ = label;
  label->setAnchorPoint(Vec2(0, 0));
  label->setPosition(Vec2(0, 0));
  addChild(label);
  setContentSize(label->getContentSize());
  // The scale to come back to after a zoom; selected() reads it again, as the item may be rescaled
  // later.
  originalScale_ = getScaleX();
  return true;
}

void MenuItemLabel::setEnabled(bool e) {
  // Compared before the base call overwrites enabled_. A repeated call with the same value leaves
  // the colour alone, while a real change sets white or grey over whatever colour the item had.
  if (e != enabled_) setColor(e ? Color3B::WHITE : Color3B(126, 126, 126));
  MenuItem::setEnabled(e);
}

void MenuItemLabel::selected() {
  if (!enabled_) return;
  MenuItem::selected();
  // While a zoom is still running the current scale lies somewhere in between and must not be
  // taken as the resting one. Caught at 1.1 on the way back to 1.0, it would make 1.1 the new rest
  // and 1.32 the next target, and the item would grow with each quick tap.
  if (Action* zoom = getActionByTag(kZoomActionTag)) {
    stopAction(zoom);
  } else {
    originalScale_ = getScaleX();
  }
  Action* zoom = ScaleTo::create(0.1f, originalScale_ * 1.2f);
  zoom->setTag(kZoomActionTag);
  runAction(zoom);
}

void MenuItemLabel::unselected() {
  if (!enabled_) return;
  MenuItem::unselected();
  stopActionByTag(kZoomActionTag);
  Action* back = ScaleTo::create(0.1f, originalScale_);
  back->setTag(kZoomActionTag);
  runAction(back);
}

void MenuItemLabel::activate() {
  if (!enabled_) return;
  // When a touch ends, the menu calls unselected() first, which starts the shrinking. That action
  // is stopped and the resting scale set at once, so the callback finds the item at its normal
  // size.
  stopActionByTag(kZoomActionTag);
  setScale(originalScale_);
  MenuItem::activate();
}

void MenuItemLabel::visit(Renderer& renderer, const Affine& parentTransform) {
  // A label whose text changed has a new size. It is taken over before the item is visited, so the
  // item is placed by its new box; until that visit, touches are tested against the old one.
  if (label_ && !(label_->getContentSize() == contentSize_)) setContentSize(label_->getContentSize());
  MenuItem::visit(renderer, parentTransform);
}

// --- MenuItemToggle ------------------------------------------------------

MenuItemToggle* MenuItemToggle::createWithCallback(MenuCallback cb, const std::vector<MenuItem*>& items) {
  return make(new MenuItemToggle(),
              [&](MenuItemToggle& m) { return m.initWithCallback(std::move(cb), items); });
}

bool MenuItemToggle::initWithCallback(MenuCallback cb, const std::vector<MenuItem*>& items) {
  if (!MenuItem::initWithCallback(std::move(cb))) return false;
  for (MenuItem* i : items) {
    if (!i) continue;
    // Only the sub-item on show is a child of the toggle. This hold keeps the others alive while
    // they are off stage, and the destructor gives it back, once per entry.
    i->retain();
    items_.push_back(i);
  }
  // An index no item has, so that setSelectedIndex(0) does not take item 0 for the current one and
  // return before adding it.
  index_ = UINT_MAX;
  if (items_.empty()) {
    logWarning("menu.item_refused", "MenuItemToggle: no sub-items");
    index_ = 0;
    return true;
  }
  setSelectedIndex(0);
  return true;
}

MenuItemToggle::~MenuItemToggle() {
  for (MenuItem* i : items_) i->release();
}

void MenuItemToggle::setSelectedIndex(unsigned i) {
  if (i >= items_.size()) {
    logWarning("menu.index", "MenuItemToggle: index %u out of range (%zu items)", i, items_.size());
    return;
  }
  if (i == index_) return;
  // Removed without cleanup, since the sub-item may be shown again; the toggle's own hold keeps it
  // alive meanwhile.
  if (Node* current = getChildByTag(kToggleItemTag)) removeChild(current, false);
  index_ = i;
  MenuItem* item = items_[i];
  if (item->getParent()) {
    logWarning("menu.item_refused", "MenuItemToggle: sub-item already has a parent");
    return;
  }
  addChild(item, 0, kToggleItemTag);
  const Size s = item->getContentSize();
  // The toggle takes the size of the sub-item on show, so its touch area changes with each switch.
  // The sub-item sits at the middle because items have a centred anchor: 80 x 30 puts it at (40,
  // 15).
  setContentSize(s);
  item->setPosition(Vec2(s.width / 2, s.height / 2));
}

MenuItem* MenuItemToggle::getSelectedItem() const {
  // With no sub-items the index is 0 and the size is 0, so this gives null; the callers test for
  // it.
  return index_ < items_.size() ? items_[index_] : nullptr;
}

void MenuItemToggle::activate() {
  if (!enabled_) return;
  // Moves on before the callback runs, so the callback reads the new choice. With two items, index
  // 1 goes to (1 + 1) % 2 = 0. The switch happens even when no callback is set.
  if (!items_.empty()) setSelectedIndex((index_ + 1) % static_cast<unsigned>(items_.size()));
  MenuItem::activate();
}

void MenuItemToggle::selected() {
  MenuItem::selected();
  if (MenuItem* i = getSelectedItem()) i->selected();
}

void MenuItemToggle::unselected() {
  MenuItem::unselected();
  if (MenuItem* i = getSelectedItem()) i->unselected();
}

void MenuItemToggle::setEnabled(bool e) {
  MenuItem::setEnabled(e);
  // All sub-items are told, not just the one on show, so that one switched in later has the right
  // state.
  for (MenuItem* i : items_) i->setEnabled(e);
}

// --- Menu ----------------------------------------------------------------

Menu::Menu() = default;

Menu* Menu::create() { return createWithArray({}); }

Menu* Menu::create(std::initializer_list<MenuItem*> items) {
  return createWithArray(std::vector<MenuItem*>(items));
}

Menu* Menu::createWithArray(const std::vector<MenuItem*>& items) {
  return make(new Menu(), [&](Menu& m) { return m.initWithArray(items); });
}

bool Menu::initWithArray(const std::vector<MenuItem*>& items) {
  if (!Layer::init()) return false;
  enabled_ = true;
  // The menu's origin starts at the centre of the window, so items placed
  // at (0, 0) or aligned around it appear centred.
  const Size win = Director::getInstance()->getWinSize();
  setPosition(Vec2(win.width / 2, win.height / 2));
  setCascadeColorEnabled(true);
  setCascadeOpacityEnabled(true);
  for (MenuItem* i : items)
    if (i) addChild(i);
  return true;
}

// The listener's handle unregisters it. Its callbacks outlive the menu only
// while the dispatcher holds it for a dispatch under way (an item's callback
// that dropped the menu); an unregistered listener is never called again.
Menu::~Menu() = default;

void Menu::addChild(Node* child) {
  if (child) addChild(child, child->getLocalZOrder(), child->getTag());
}

void Menu::addChild(Node* child, int z) {
  if (child) addChild(child, z, child->getTag());
}

// The shorter overloads end here with the child's own z-order and tag, so the type check covers
// them too.
void Menu::addChild(Node* child, int z, int tag) {
  if (child && !dynamic_cast<MenuItem*>(child))
    logWarning("menu.child", "Menu: child is not a menu item; it will not take touches");
  Layer::addChild(child, z, tag);
}

void Menu::alignItemsVertically() { alignItemsVerticallyWithPadding(kDefaultPadding); }

void Menu::alignItemsVerticallyWithPadding(float padding) {
  // Items are laid out in child order, so pending z-order changes have to be applied first.
  sortAllChildren();
  // There is one gap fewer than there are children, hence the start at minus one padding. Heights
  // 20, 30 and 40 with padding 5 add up to 100; y starts at 50 and the centres land at 40, 10 and
  // -30. Hidden children take up room too.
  float height = -padding;
  for (Node* c : children_) height += c->getContentSize().height * c->getScaleY() + padding;
  float y = height / 2;
  for (Node* c : children_) {
    const float h = c->getContentSize().height * c->getScaleY();
    c->setPosition(Vec2(0, y - h / 2));
    y -= h + padding;
  }
}

void Menu::alignItemsHorizontally() { alignItemsHorizontallyWithPadding(kDefaultPadding); }

void Menu::alignItemsHorizontallyWithPadding(float padding) {
  sortAllChildren();
  // The same sum from left to right: widths 40 and 60 with padding 10 give 110, x starts at -55
  // and the centres land at -35 and 25.
  float width = -padding;
  for (Node* c : children_) width += c->getContentSize().width * c->getScaleX() + padding;
  float x = -width / 2;
  for (Node* c : children_) {
    const float w = c->getContentSize().width * c->getScaleX();
    c->setPosition(Vec2(x + w / 2, 0));
    x += w + padding;
  }
}

void Menu::onEnter() {
  Layer::onEnter();
  // Registered afresh on every entrance (a dispatcher reset may have dropped
  // the registration while the menu was on stage).
  if (!listener_ || !listener_->isRegistered()) {
    auto* l = EventListenerTouchOneByOne::create();
    l->setSwallowTouches(true);
    l->onTouchBegan = [this](Touch* t) { return onTouchBegan(t); };
    l->onTouchMoved = [this](Touch* t) { onTouchMoved(t); };
    l->onTouchEnded = [this](Touch* t) { onTouchEnded(t); };
    l->onTouchCancelled = [this](Touch* t) { onTouchCancelled(t); };
    listener_ = Director::getInstance()->getEventDispatcher()->listenForMenu(l, this);
  }
}

void Menu::onExit() {
  // Leaving the stage in the middle of a touch counts as a cancel. If tracking_ stayed set,
  // onTouchBegan would refuse every touch after the menu came back.
  if (tracking_ && selectedItem_ && selectedItem_->isSelected()) selectedItem_->unselected();
  tracking_ = false;
  selectedItem_ = nullptr;
  listener_.reset();
  Layer::onExit();
}

MenuItem* Menu::itemForTouch(Touch* t) const {
  const Vec2 loc = t->getLocation();
  // Backwards, so that of two overlapping items the one later in child order wins. The test lowers
  // i before the body uses it, so the unsigned index never wraps, and an empty menu skips the
  // loop.
  for (size_t i = children_.size(); i-- > 0;) {
    auto* item = dynamic_cast<MenuItem*>(children_[i]);
    // Hidden and disabled items are passed over rather than blocking, so an enabled item beneath
    // one can still be hit.
    if (!item || !item->isVisible() || !item->isEnabled()) continue;
    // In the item's own space its box starts at (0, 0) whatever its position or scale, so a zoomed
    // item is hit over its enlarged area.
    const Vec2 local = item->convertToNodeSpace(loc);
    const Size s = item->getContentSize();
    if (Rect(0, 0, s.width, s.height).containsPoint(local)) return item;
  }
  return nullptr;
}

bool Menu::onTouchBegan(Touch* t) {
  // A second finger is refused while the first is being followed.
  if (!t || !enabled_ || tracking_ || !liveInScene(this)) return false;
  // The hit test relies on child order, which may be out of date after a z-order change.
  sortAllChildren();
  MenuItem* item = itemForTouch(t);
  if (!item) return false;
  selectedItem_ = item;
  tracking_ = true;
  item->selected();
  return true;
}

void Menu::onTouchMoved(Touch* t) {
  if (!t || !tracking_ || !selectedItem_) return;
  // Only the item the touch began on lights up, and only while the finger
  // is over it.
  const bool over = itemForTouch(t) == selectedItem_;
  // Acts only when the finger crosses the item's edge; otherwise every small move would start a
  // label's zoom again.
  if (over && !selectedItem_->isSelected()) selectedItem_->selected();
  if (!over && selectedItem_->isSelected()) selectedItem_->unselected();
}

void Menu::onTouchEnded(Touch* t) {
  if (!t || !tracking_) return;
  // Cleared before any callback runs: if the callback takes the menu off stage, onExit finds no
  // touch to undo.
  tracking_ = false;
  MenuItem* item = selectedItem_;
  selectedItem_ = nullptr;
  if (!item) return;
  RefPtr<Node> holdMenu(this);
  RefPtr<Node> holdItem(item);
  // Decided again at the end, because the menu or the item may have been disabled or hidden since
  // the touch began; then nothing is activated.
  const bool over = enabled_ && liveInScene(this) && itemForTouch(t) == item;
  // Before activate(), since a toggle switches sub-items there and the highlight must come off the
  // one that was touched.
  if (item->isSelected()) item->unselected();
  if (over) item->activate();
}

void Menu::onTouchCancelled(Touch* t) {
  if (!t || !tracking_) return;
  tracking_ = false;
  MenuItem* item = selectedItem_;
  selectedItem_ = nullptr;
  if (item && item->isSelected()) item->unselected();
}

}  // namespace engine
