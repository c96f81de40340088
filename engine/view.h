#pragma once
// The view: a named window with an icon, a design resolution with a fit
// policy, and the frame (pixels). Fixed-height fit: scale = frame height /
// design height, and the visible size is (frame width / scale) x design
// height, so a 16:9 frame sees 1138 x 640 points and a 4:3 frame 853 x 640.
#include <string>

#include "engine/ref.h"
#include "engine/types.h"

namespace engine {

enum class ResolutionPolicy { FIXED_HEIGHT, FIXED_WIDTH, SHOW_ALL, EXACT_FIT };

class View : public Ref {
 public:
  // Creates the window through the backend (frame size: the backend's
  // default or FLAK_WINDOW=WxH).
  static View* create(const std::string& name);
  static View* createWithFrameSize(const std::string& name, float widthPx, float heightPx);

  const std::string& getName() const { return name_; }
  void setIcon(const std::string& resourceName);
  void setDesignResolutionSize(float w, float h, ResolutionPolicy policy);
  Size getDesignResolutionSize() const { return design_; }
  ResolutionPolicy getResolutionPolicy() const { return policy_; }
  Size getFrameSize() const { return frame_; }
  // Also on window resize; the scenes are told before this returns.
  void setFrameSize(float widthPx, float heightPx);
  Size getVisibleSize() const { return visible_; }  // points
  float getScale() const { return scale_; }         // pixels per point
  // Frame pixels (origin top-left) to points (origin bottom-left).
  Vec2 pixelsToPoints(float xPx, float yPx) const;

 private:
  View() = default;
  void recompute();
  std::string name_;
  Size design_{960, 640}, frame_{960, 640}, visible_{960, 640};
  ResolutionPolicy policy_ = ResolutionPolicy::FIXED_HEIGHT;
  float scale_ = 1;
};

}  // namespace engine
