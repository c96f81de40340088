/*
 * Derives a scale and a visible size from a frame in pixels, a design size and a fit policy, and
 * turns pixel positions back into points. Creation and the two size setters store their input and
 * then call recompute(), whose results pixelsToPoints() reads, so a change to frame_, design_ or
 * policy_ needs a recompute() before the next conversion. The setters tell the Director when the
 * visible size has changed; creation does not.
 */
#include "engine/view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/log.h"

namespace engine {

namespace {
// Frame and design sizes end up as divisors, so zero, negative, infinite and NaN values are turned
// away here.
bool sane(float v) { return std::isfinite(v) && v > 0; }

}  // namespace

View* View::create(const std::string& name) {
  float w = 960, h = 640;
  const Settings& settings = Director::getInstance()->settings();
  // The settings win over the backend, but just as a pair: a width without a height is passed over
  // and the backend's frame size is tried next.
  if (settings.windowWidth > 0 && settings.windowHeight > 0) {
    w = static_cast<float>(settings.windowWidth);
    h = static_cast<float>(settings.windowHeight);
  } else if (Backend* b = Director::getInstance()->getBackend()) {
    const Size s = b->frameSizePx();
    if (sane(s.width) && sane(s.height)) {
      w = s.width;
      h = s.height;
    }
  }
  return createWithFrameSize(name, w, h);
}

View* View::createWithFrameSize(const std::string& name, float widthPx, float heightPx) {
  if (!sane(widthPx) || !sane(heightPx)) {
    logWarning("view.frame", "view '%s': frame %gx%g is not usable; using 960x640", name.c_str(), widthPx,
               heightPx);
    widthPx = 960;
    heightPx = 640;
  }
  View* v = make(new View());
  v->name_ = name;
  v->frame_ = Size(widthPx, heightPx);
  if (Backend* b = Director::getInstance()->getBackend()) {
    if (!b->createWindow(name, static_cast<int>(widthPx), static_cast<int>(heightPx)))
      logError("view.window", "view '%s': the window could not be created", name.c_str());
    // The window system may have given a different size than asked.
    const Size s = b->frameSizePx();
    // An unusable answer leaves the requested size in place, so the view has a valid frame even
    // when the window could not be created.
    if (sane(s.width) && sane(s.height)) v->frame_ = s;
  } else {
    logWarning("view.window", "view '%s': no backend; the view has no window", name.c_str());
  }
  v->recompute();
  return v;
}

void View::setIcon(const std::string& resourceName) {
  const std::string path = FileUtils::getInstance()->fullPathForFilename(resourceName);
  if (path.empty()) {
    logWarning("asset.missing", "view icon '%s' not found", resourceName.c_str());
    return;
  }
  if (Backend* b = Director::getInstance()->getBackend()) b->setWindowIcon(path);
}

void View::setDesignResolutionSize(float w, float h, ResolutionPolicy policy) {
  if (!sane(w) || !sane(h)) {
    logWarning("view.design", "design resolution %gx%g ignored", w, h);
    return;
  }
  const Size before = visible_;
  design_ = Size(w, h);
  policy_ = policy;
  recompute();
  if (visible_ != before) Director::getInstance()->viewResized(this);
}

void View::setFrameSize(float widthPx, float heightPx) {
  if (!sane(widthPx) || !sane(heightPx)) {
    logWarning("view.frame", "frame size %gx%g ignored", widthPx, heightPx);
    return;
  }
  const Size before = visible_;
  frame_ = Size(widthPx, heightPx);
  recompute();
  // A change of scale alone is not reported: under FIXED_HEIGHT with a 960x640 design, going from
  // 960x640 to 1920x1280 doubles scale_ but leaves visible_ as it was.
  if (visible_ != before) Director::getInstance()->viewResized(this);
}

void View::recompute() {
  const float fw = frame_.width, fh = frame_.height;
  const float dw = design_.width, dh = design_.height;
  switch (policy_) {
    case ResolutionPolicy::FIXED_HEIGHT:
      scale_ = fh / dh;
      // Whole points, as a 16:9 frame's 1137.8 points wide reads 1138.
      visible_ = Size(std::max(1.0f, std::round(fw / scale_)), dh);
      break;
    case ResolutionPolicy::FIXED_WIDTH:
      scale_ = fw / dw;
      visible_ = Size(dw, std::max(1.0f, std::round(fh / scale_)));
      break;
    case ResolutionPolicy::SHOW_ALL:
      // The smaller ratio makes the whole design fit: 1280x720 over 960x640 gives min(1.333,
      // 1.125) = 1.125, a box of 1080x720 pixels.
      scale_ = std::min(fw / dw, fh / dh);
      visible_ = design_;
      break;
    case ResolutionPolicy::EXACT_FIT:
      // Holds just the vertical scale; pixelsToPoints() works out the horizontal one itself.
      scale_ = fh / dh;
      visible_ = design_;
      break;
  }
}

Vec2 View::pixelsToPoints(float xPx, float yPx) const {
  switch (policy_) {
    case ResolutionPolicy::SHOW_ALL: {
      // Letterboxed: the design box sits centred in the frame.
      const float ox = (frame_.width - design_.width * scale_) / 2;
      const float oy = (frame_.height - design_.height * scale_) / 2;
      // With a 1280x720 frame and a 960x640 design ox is 100, so pixel x 640 gives (640 - 100) /
      // 1.125 = 480; a pixel in the left bar gives a negative x.
      return Vec2((xPx - ox) / scale_, design_.height - (yPx - oy) / scale_);
    }
    case ResolutionPolicy::EXACT_FIT: {
      const float sx = frame_.width / design_.width;
      return Vec2(xPx / sx, design_.height - yPx / scale_);
    }
    default:
      return Vec2(xPx / scale_, visible_.height - yPx / scale_);
  }
}

}  // namespace engine
