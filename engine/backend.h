#pragma once
// What a platform backend provides to the engine. The engine talks to exactly
// one backend at a time (Director::setBackend). No SDL type appears here.
#include <string>
#include <vector>

#include "engine/render.h"
#include "engine/types.h"

namespace engine {

enum class KeyCode : int {
  NONE = 0,
  BACK,  // Escape / Backspace on the desktop, the back key on a phone
  MENU,
  ENTER,
  SPACE,
  LEFT,
  RIGHT,
  UP,
  DOWN,
  F1,
  // Keyboard play on the desktop and the web page: A/D turn the barrel as
  // the arrows do, P pauses, 1-4 use the props, Tab moves the focus (Shift
  // with it: backwards).
  A,
  D,
  P,
  TAB,
  BACKTAB,
  DIGIT_1,
  DIGIT_2,
  DIGIT_3,
  DIGIT_4,
  OTHER,
};

// The pointer's look over the window.
enum class Cursor { Arrow, Crosshair };

// Where a window is and how big, out of fullscreen (what a next start
// should open), in screen units; and whether it is fullscreen now.
struct WindowPlacement {
  int width = 0, height = 0;
  bool positioned = false;  // false where the platform gives no position
  int x = 0, y = 0;
  bool fullscreen = false;
};

enum class LanguageType { ENGLISH, CHINESE, OTHER };

// One raw input event in frame pixels (origin top-left, y down), as a
// window system reports it; the director converts to points.
struct InputEvent {
  enum class Type {
    TouchBegan,
    TouchMoved,
    TouchEnded,
    TouchCancelled,
    KeyPressed,
    KeyReleased,
    EnterBackground,
    EnterForeground,
    Resize,
    FocusLost,    // the window stopped taking the keyboard (another window took it)
    FocusGained,  // and took it again
    Quit
  };
  Type type = Type::TouchBegan;
  int touchId = 0;
  float x = 0, y = 0;  // pixels
  KeyCode key = KeyCode::NONE;
  int width = 0, height = 0;  // Resize
};

class Backend {
 public:
  virtual ~Backend() = default;

  // Window / frame.
  virtual bool createWindow(const std::string& title, int widthPx, int heightPx) = 0;
  virtual void setWindowIcon(const std::string& path) = 0;
  virtual Size frameSizePx() const = 0;
  virtual bool windowOpen() const = 0;

  // Seconds since an arbitrary start. Only the director reads it.
  virtual double now() const = 0;
  // Let time pass until the next frame is due (real sleep or virtual jump).
  virtual void waitUntil(double t) = 0;

  // Input gathered since the last call.
  virtual void pollEvents(std::vector<InputEvent>& out) = 0;
  // The pointer's look; a backend with no pointer ignores it.
  virtual void setCursor(Cursor) {}
  // The window's placement; false with no window of the desktop's.
  virtual bool windowPlacement(WindowPlacement&) const { return false; }

  // Pictures and text. Paths are full paths. A texture that cannot be
  // loaded answers an empty TextureRef.
  virtual TextureRef loadTexture(const std::string& path) = 0;
  // Text rasterised at pointSize * pixelScale pixels high.
  virtual TextureRef makeTextTexture(const std::string& text, const std::string& fontPath, float pointSize,
                                     float pixelScale) = 0;
  // Size in points of text at that size (no texture made).
  virtual Size measureText(const std::string& text, const std::string& fontPath, float pointSize) = 0;
  virtual void releaseTexture(int id) = 0;

  // pointsToPixels: the view's scale; viewHeightPts: height of the design
  // space in points (for the y flip).
  virtual void render(const DrawList& list, float pointsToPixels, Size viewSizePts) = 0;

  // Sound. Paths are full paths; a missing file is ignored with a log line.
  virtual void preloadEffect(const std::string& path) = 0;
  virtual int playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) = 0;
  virtual void stopAllEffects() = 0;
  virtual void setEffectsVolume(float v) = 0;
  virtual void playMusic(const std::string& path, bool loop) = 0;
  virtual void stopMusic() = 0;
  virtual void pauseMusic() = 0;
  virtual void resumeMusic() = 0;
  virtual void setMusicVolume(float v) = 0;
  virtual bool isMusicPlaying() const = 0;

  // Environment.
  virtual const std::string& writableDir() const = 0;  // no trailing slash; valid until it changes
  virtual LanguageType language() const = 0;
};

}  // namespace engine
