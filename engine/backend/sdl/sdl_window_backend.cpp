/*
 * Owns the SDL window, renderer, fonts, textures and audio, and turns SDL's events into the
 * engine's InputEvents. Construction starts only timers and events; createWindow brings up video,
 * makes the renderer, attaches the textures to it and then builds the drawer. Per frame,
 * pollEvents drains SDL's queue through translate, which keeps the finger, mouse, background and
 * fullscreen state, and render draws, saves a screenshot if one is due, and presents. Pointer
 * positions are scaled by frame_, the output size in pixels, so it has to follow the window's
 * size.
 */
#include "engine/backend/sdl/sdl_window_backend.h"

#include <SDL_image.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "engine/backend/png/png_file.h"
#include "engine/backend/sdl/sdl_backend.h"
#include "engine/log.h"

namespace engine {

namespace {

// Used as a pair: if either side of a requested size is zero or negative, both are replaced, so
// 800x0 opens 960x640.
constexpr int kDefaultWidth = 960, kDefaultHeight = 640;
// Below this the picture is unreadable and the view's scale gets silly.
constexpr int kMinWidth = 160, kMinHeight = 120;

// SDL keycodes follow the keyboard layout, not the key's place, so A is whichever key types an a.
// Several keys fold into one code: Escape, Backspace and Android's back button all give BACK. A
// key not listed gives OTHER, which translate still delivers as a press and a release.
KeyCode mapKey(SDL_Keycode k, Uint16 mod) {
  switch (k) {
    case SDLK_TAB:
      return mod & KMOD_SHIFT ? KeyCode::BACKTAB : KeyCode::TAB;
    case SDLK_a:
      return KeyCode::A;
    case SDLK_d:
      return KeyCode::D;
    case SDLK_p:
      return KeyCode::P;
    case SDLK_1:
    case SDLK_KP_1:
      return KeyCode::DIGIT_1;
    case SDLK_2:
    case SDLK_KP_2:
      return KeyCode::DIGIT_2;
    case SDLK_3:
    case SDLK_KP_3:
      return KeyCode::DIGIT_3;
    case SDLK_4:
    case SDLK_KP_4:
      return KeyCode::DIGIT_4;
    case SDLK_ESCAPE:
    case SDLK_BACKSPACE:
    case SDLK_AC_BACK:
      return KeyCode::BACK;
    case SDLK_MENU:
    case SDLK_APPLICATION:
      return KeyCode::MENU;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return KeyCode::ENTER;
    case SDLK_SPACE:
      return KeyCode::SPACE;
    case SDLK_LEFT:
      return KeyCode::LEFT;
    case SDLK_RIGHT:
      return KeyCode::RIGHT;
    case SDLK_UP:
      return KeyCode::UP;
    case SDLK_DOWN:
      return KeyCode::DOWN;
    case SDLK_F1:
      return KeyCode::F1;
    default:
      return KeyCode::OTHER;
  }
}

// Only the first two letters count, so "zh" and "zh-Hant" are both CHINESE. Null, or any other
// language, is OTHER.
LanguageType languageFromCode(const char* code) {
  if (!code) return LanguageType::OTHER;
  if (std::strncmp(code, "zh", 2) == 0) return LanguageType::CHINESE;
  if (std::strncmp(code, "en", 2) == 0) return LanguageType::ENGLISH;
  return LanguageType::OTHER;
}

// The forced code must match exactly: "zh-CN" is warned about and then ignored. An empty string
// means no wish and falls through without a warning.
LanguageType preferredLanguage(const std::string& forced) {
  if (forced == "zh") return LanguageType::CHINESE;
  if (forced == "en") return LanguageType::ENGLISH;
  if (!forced.empty())
    logWarning("settings.lang", "language %s is neither zh nor en; using the system's language",
               forced.c_str());
  LanguageType lang = LanguageType::ENGLISH;  // when the system says nothing
  if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
    // SDL lists locales by preference and only the first is looked at: a system set to French,
    // then English, gives OTHER and not ENGLISH.
    if (locales[0].language) lang = languageFromCode(locales[0].language);
    // The list and its strings are one allocation, so this single free is enough, and it must come
    // after the language code has been read.
    SDL_free(locales);
  }
  return lang;
}

// x and y are pixels of the frame, already scaled by the caller; id 0 is shared between the mouse
// and the first finger.
InputEvent touchEvent(InputEvent::Type type, int id, float x, float y) {
  InputEvent e;
  e.type = type;
  e.touchId = id;
  e.x = x;
  e.y = y;
  return e;
}

InputEvent plainEvent(InputEvent::Type type) {
  InputEvent e;
  e.type = type;
  return e;
}

}  // namespace

LanguageType sdlLanguage(const std::string& forced) { return preferredLanguage(forced); }

SdlWindowBackend::SdlWindowBackend(const std::string& writableDir)
    : SdlWindowBackend(writableDir, settingsFromEnvironment()) {}

// Needs no display: video is left to createWindow. Failures here are logged and do not stop
// construction.
SdlWindowBackend::SdlWindowBackend(const std::string& writableDir, const Settings& settings)
    : writableDir_(writableDir) {
  while (writableDir_.size() > 1 && writableDir_.back() == '/') writableDir_.pop_back();
  // Trailing slashes are gone by now ("save//" became "save"), while a lone "/" keeps its one
  // character. Missing parents are created too, and the error_code form reports failure without
  // throwing.
  if (!writableDir_.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(writableDir_, ec);
    if (ec)
      logError("backend.writable_dir", "cannot create the writable directory %s (%s)", writableDir_.c_str(),
               ec.message().c_str());
  }

  // Touches are touches: no mouse events made up from fingers, and no
  // touch events made up from the mouse (we do that ourselves, as id 0).
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  // With this hint Android's back button arrives as the key SDLK_AC_BACK, which mapKey turns into
  // BACK; without it the system would act on the button itself.
  SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
  // SDL turns batching off when SDL_RENDER_DRIVER names a driver; we never
  // draw around SDL's back, so keep it on.
  SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");

  sdlReady_ = SDL_InitSubSystem(SDL_INIT_TIMER | SDL_INIT_EVENTS) == 0;
  if (!sdlReady_) logError("backend.sdl", "SDL: cannot start (%s)", SDL_GetError());
  // The zero point of now(): every time this backend reports is in seconds since this line.
  start_ = SDL_GetPerformanceCounter();
  frequency_ = double(SDL_GetPerformanceFrequency());

  settings_ = settings;
  language_ = sdlLanguage(settings.language);
  screenshotPath_ = settings.screenshotPath;
  screenshotFrame_ = settings.screenshotFrame;

  // Fonts come first because SdlTextures keeps a reference to them; the destructor lets go of the
  // two in the opposite order.
  fonts_ = std::make_unique<SdlFonts>();
  textures_ = std::make_unique<SdlTextures>(*fonts_);
  audio_ = std::make_unique<SdlAudio>();
}

// The order matters. The cursor goes while video is still up. The drawer was built on the renderer
// and the textures, so it goes before both. attach(nullptr) drops the SDL textures while their
// renderer still exists, and the renderer goes before its window. SDL counts subsystem starts, so
// only those that succeeded here are quit.
SdlWindowBackend::~SdlWindowBackend() {
  if (crosshair_) SDL_FreeCursor(crosshair_);
  audio_.reset();
  drawer_.reset();
  textures_->attach(nullptr);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  textures_.reset();
  fonts_.reset();
  if (videoReady_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  if (sdlReady_) SDL_QuitSubSystem(SDL_INIT_TIMER | SDL_INIT_EVENTS);
}

// Can be called again: with a window open it only changes title and size. After a failure window_
// is null, so another call starts afresh, while videoReady_ keeps video from being started twice.
bool SdlWindowBackend::createWindow(const std::string& title, int widthPx, int heightPx) {
  if (widthPx <= 0 || heightPx <= 0) {
    logWarning("backend.window_size", "window size %dx%d makes no sense; using %dx%d", widthPx, heightPx,
               kDefaultWidth, kDefaultHeight);
    widthPx = kDefaultWidth;
    heightPx = kDefaultHeight;
  }
  if (window_) {
    SDL_SetWindowTitle(window_, title.c_str());
    SDL_SetWindowSize(window_, widthPx, heightPx);
    // Brings frame_ up to date at once, so that the new size counts before the next pollEvents.
    updateFrameSize();
    return true;
  }
  if (!videoReady_) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      logError("backend.display", "SDL: no display (%s)", SDL_GetError());
      return false;
    }
    videoReady_ = true;
  }
  int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
  // Has to come after video is started, as it asks SDL for the displays. x and y stay centred
  // unless a remembered position is usable.
  chooseWindowBox(x, y, widthPx, heightPx);
  window_ = SDL_CreateWindow(title.c_str(), x, y, widthPx, heightPx,
                             SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
  if (!window_) {
    logError("backend.window", "SDL: cannot open a %dx%d window (%s)", widthPx, heightPx, SDL_GetError());
    return false;
  }
  // Dragging the window down to a sliver would leave the view nothing to
  // scale to; a smaller size asked for on purpose is kept.
  SDL_SetWindowMinimumSize(window_, std::min(widthPx, kMinWidth), std::min(heightPx, kMinHeight));

  // SDL_RENDER_DRIVER, when set, picks the driver inside SDL_CreateRenderer.
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
  if (!renderer_) {
    logInfo("backend.renderer", "SDL: no accelerated renderer (%s); drawing in software", SDL_GetError());
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  }
  if (!renderer_) {
    logError("backend.renderer", "SDL: cannot draw into the window (%s)", SDL_GetError());
    // Keeps the rule that an open window has a renderer. The early return for an existing window
    // relies on it: a window left here without one would make the next call report success.
    SDL_DestroyWindow(window_);
    window_ = nullptr;
    return false;
  }
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer_, &info) == 0) logDebug("backend.renderer", "SDL renderer: %s", info.name);
  // Rebuilds the textures already held on the new renderer, before the drawer that reads them is
  // made.
  textures_->attach(renderer_);
  drawer_ = std::make_unique<SdlFrameRenderer>(renderer_, *textures_);
  // Shown only now: a GL renderer recreates the window it is given, and on
  // X11 that came out as shown-hidden-shown, which read as a trip to the
  // background and back (a battle would open its pause overlay at once).
  // Whatever window events the making of the window left are not news.
  SDL_ShowWindow(window_);
  // Pumping first moves events still waiting in the system into SDL's queue; the flush removes
  // only what is already queued.
  SDL_PumpEvents();
  SDL_FlushEvent(SDL_WINDOWEVENT);
  open_ = true;
  // After the flush, so that the size event of going fullscreen is kept and reaches translate.
  if (settings_.fullscreen) toggleFullscreen();
  updateFrameSize();
  return true;
}

// Takes the wanted box and changes it in place. The size is cut down only if fitWindowToScreen is
// set; x and y are written only when the remembered position is on a screen, and otherwise keep
// the caller's values.
void SdlWindowBackend::chooseWindowBox(int& x, int& y, int& w, int& h) const {
  const int displays = SDL_GetNumVideoDisplays();
  if (settings_.fitWindowToScreen && displays > 0) {
    // The largest width and the largest height are found separately: a 1920x1080 screen beside a
    // 1080x1920 one gives a limit of 1920x1920. Usable bounds, which leave out task bars and the
    // like, are preferred to the full ones.
    int maxW = 0, maxH = 0;
    for (int d = 0; d < displays; ++d) {
      SDL_Rect r;
      if (SDL_GetDisplayUsableBounds(d, &r) == 0 || SDL_GetDisplayBounds(d, &r) == 0) {
        maxW = std::max(maxW, r.w);
        maxH = std::max(maxH, r.h);
      }
    }
    if (maxW > 0 && maxH > 0 && (w > maxW || h > maxH)) {
      logInfo("window.size", "the remembered window %dx%d is larger than every screen; opened at %dx%d", w, h,
              std::min(w, maxW), std::min(h, maxH));
      w = std::min(w, maxW);
      h = std::min(h, maxH);
    }
  }
  if (!settings_.windowPositioned) return;
  // On a screen when a good part of the window's top is: the title bar
  // must be reachable to move it.
  const SDL_Rect top{settings_.windowX, settings_.windowY, std::max(1, std::min(w, 64)), 16};
  // At least half of the strip must lie on one screen. For a 64x16 strip (1024 pixels) and a
  // screen starting at x = 0, windowX = -32 leaves 32x16 = 512, and 512 * 2 >= 1024 passes; at -33
  // it is 496 * 2 = 992 and fails. Negative positions can be valid, on a screen left of the main
  // one.
  for (int d = 0; d < displays; ++d) {
    SDL_Rect r, overlap;
    if (SDL_GetDisplayBounds(d, &r) == 0 && SDL_IntersectRect(&top, &r, &overlap) &&
        overlap.w * overlap.h * 2 >= top.w * top.h) {
      x = settings_.windowX;
      y = settings_.windowY;
      return;
    }
  }
  logWarning("window.position", "the remembered window position %d,%d is on no screen; the window is centred",
             settings_.windowX, settings_.windowY);
}

void SdlWindowBackend::toggleFullscreen() {
  if (!window_) return;
#ifdef __EMSCRIPTEN__
  // The page asks the browser itself (web_main): only a key handler may.
  return;
#else
  // The windowed box must be read before the switch, since afterwards SDL reports the fullscreen
  // one. windowPlacement hands out these values while fullscreen lasts.
  if (!fullscreen_) {
    SDL_GetWindowPosition(window_, &windowedX_, &windowedY_);
    SDL_GetWindowSize(window_, &windowedW_, &windowedH_);
  }
  if (SDL_SetWindowFullscreen(window_, fullscreen_ ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
    logWarning("window.fullscreen", "fullscreen could not be %s (%s)", fullscreen_ ? "left" : "entered",
               SDL_GetError());
    return;
  }
  // Flipped only once SDL has agreed, so a refused switch leaves the flag matching the window.
  fullscreen_ = !fullscreen_;
  logDebug("window.fullscreen", "fullscreen %s", fullscreen_ ? "on" : "off");
  // The size change arrives as a window event, and the layout follows it.
#endif
}

// In fullscreen this gives the box the window had before, so that remembering it does not bring
// back a window the size of the screen. Returns false without a window, leaving out as it was, or
// when the size is not positive.
bool SdlWindowBackend::windowPlacement(WindowPlacement& out) const {
  if (!window_) return false;
  out = WindowPlacement{};
  out.fullscreen = fullscreen_;
  if (fullscreen_) {
    out.width = windowedW_;
    out.height = windowedH_;
    out.x = windowedX_;
    out.y = windowedY_;
  } else {
    SDL_GetWindowSize(window_, &out.width, &out.height);
    SDL_GetWindowPosition(window_, &out.x, &out.y);
  }
  // Wayland keeps a window's place to itself.
  const char* driver = SDL_GetCurrentVideoDriver();
  // When this is false, out.x and out.y carry no meaning and only the size is worth keeping.
  out.positioned = !(driver && std::strcmp(driver, "wayland") == 0);
  return out.width > 0 && out.height > 0;
}

void SdlWindowBackend::setWindowIcon(const std::string& path) {
#ifdef __EMSCRIPTEN__
  // A page shows its own icon; decoding this one only held up the start.
  (void)path;
#else
  if (!window_) return;
  SDL_Surface* icon = IMG_Load(path.c_str());
  if (!icon) {
    logWarning("asset.unreadable", "cannot load window icon %s (%s)", path.c_str(), IMG_GetError());
    return;
  }
  SDL_SetWindowIcon(window_, icon);
  // SDL makes its own copy of the icon, so the surface can go at once.
  SDL_FreeSurface(icon);
#endif
}

// Reads the output in pixels, which can exceed the window's size: 960x640 at double density is
// 1920x1280. If the query fails or gives zero, the last good size stays, so pointer scaling keeps
// working.
void SdlWindowBackend::updateFrameSize() {
  int w = 0, h = 0;
  if (renderer_ && SDL_GetRendererOutputSize(renderer_, &w, &h) == 0 && w > 0 && h > 0)
    frame_ = Size(float(w), float(h));
}

// The subtraction is done in whole ticks before turning to double; converting two large counters
// first could lose the low digits.
double SdlWindowBackend::now() const { return double(SDL_GetPerformanceCounter() - start_) / frequency_; }

// t is on the clock of now(); a time already past returns at once. The wait is cut to whole
// milliseconds and measured again: with 16.7 ms left it sleeps 16, then returns if under 1 ms
// remains.
void SdlWindowBackend::waitUntil(double t) {
  while (true) {
    const double remaining = t - now();
    const Uint32 ms = remaining > 0 ? Uint32(remaining * 1000.0) : 0;
    if (ms == 0) return;  // under a millisecond: close enough for a frame
    SDL_Delay(ms);
  }
}

// Appends to out and does not clear it.
void SdlWindowBackend::pollEvents(std::vector<InputEvent>& out) {
  SDL_Event e;
  while (SDL_PollEvent(&e)) translate(e, out);
  // Moving the window to a screen of another density changes its pixels
  // without a size event on some systems.
  int w = 0, h = 0;
  // A size event handled in the loop above has already updated frame_, so the comparison finds no
  // difference and no second Resize is sent.
  if (renderer_ && SDL_GetRendererOutputSize(renderer_, &w, &h) == 0 && w > 0 && h > 0 &&
      (float(w) != frame_.width || float(h) != frame_.height)) {
    frame_ = Size(float(w), float(h));
    InputEvent r = plainEvent(InputEvent::Type::Resize);
    r.width = w;
    r.height = h;
    out.push_back(r);
  }
}

// The crosshair is made on first use and kept until the destructor. If it cannot be made, the
// default cursor is shown; that one belongs to SDL and is not freed here.
void SdlWindowBackend::setCursor(Cursor cursor) {
  if (!videoReady_) return;
  if (cursor == Cursor::Crosshair && !crosshair_)
    crosshair_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_CROSSHAIR);
  if (cursor == Cursor::Crosshair && crosshair_)
    SDL_SetCursor(crosshair_);
  else
    SDL_SetCursor(SDL_GetDefaultCursor());
}

// For a window 960 wide with a frame of 1920, x = 100 becomes 200. Without a window or a frame
// size the scale is 1.
Vec2 SdlWindowBackend::mousePixels(int x, int y) const {
  // Mouse positions are in window coordinates, which are not pixels on a
  // high-density screen.
  int ww = 0, wh = 0;
  if (window_) SDL_GetWindowSize(window_, &ww, &wh);
  const float sx = ww > 0 && frame_.width > 0 ? frame_.width / float(ww) : 1.0f;
  const float sy = wh > 0 && frame_.height > 0 ? frame_.height / float(wh) : 1.0f;
  return {float(x) * sx, float(y) * sy};
}

// Gives SDL's arbitrary finger ids small numbers that are used again: with 0, 1 and 2 down,
// lifting 1 gives the next finger 1. Without create an unknown finger returns -1. The search ends
// because only as many ids are taken as there are fingers, plus one for the mouse.
int SdlWindowBackend::fingerId(SDL_FingerID finger, bool create) {
  for (const Finger& f : fingers_)
    if (f.sdl == finger) return f.id;
  if (!create) return -1;
  // The smallest id nobody holds; 0 is the mouse's while its button is down.
  for (int id = 0;; ++id) {
    bool taken = id == 0 && mouseDown_;
    for (const Finger& f : fingers_) taken = taken || f.id == id;
    if (!taken) {
      // The position is a placeholder; translate fills it in while handling the same event.
      fingers_.push_back({finger, id, 0, 0});
      return id;
    }
  }
}

// Ends every touch at its last known position. Once the state is cleared, a late lift or move
// finds no finger and no held button and is dropped, so a cancelled touch is not ended a second
// time.
void SdlWindowBackend::cancelTouches(std::vector<InputEvent>& out) {
  if (mouseDown_) out.push_back(touchEvent(InputEvent::Type::TouchCancelled, 0, lastMouseX_, lastMouseY_));
  mouseDown_ = false;
  for (const Finger& f : fingers_)
    out.push_back(touchEvent(InputEvent::Type::TouchCancelled, f.id, f.x, f.y));
  fingers_.clear();
}

// SDL can report one departure several times, for instance as minimized and hidden; the flag lets
// a single EnterBackground through. The touches are cancelled ahead of it in out.
void SdlWindowBackend::enterBackground(std::vector<InputEvent>& out) {
  if (background_) return;
  background_ = true;
  // A finger that was down when the window went away will never come up.
  cancelTouches(out);
  out.push_back(plainEvent(InputEvent::Type::EnterBackground));
}

// Shown, restored and maximized also arrive when the window never went away; those are dropped
// here.
void SdlWindowBackend::enterForeground(std::vector<InputEvent>& out) {
  if (!background_) return;
  background_ = false;
  out.push_back(plainEvent(InputEvent::Type::EnterForeground));
}

void SdlWindowBackend::translate(const SDL_Event& e, std::vector<InputEvent>& out) {
  using T = InputEvent::Type;
  switch (e.type) {
    case SDL_QUIT:
    case SDL_APP_TERMINATING:
      // With a window open, Quit is sent once, however many closing events follow. Without a
      // window there is no open state to go by, so each one is passed on.
      if (open_ || window_ == nullptr) out.push_back(plainEvent(T::Quit));
      open_ = false;
      break;
    case SDL_APP_WILLENTERBACKGROUND:
    case SDL_APP_DIDENTERBACKGROUND:
      enterBackground(out);
      break;
    case SDL_APP_DIDENTERFOREGROUND:
      enterForeground(out);
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
          enterBackground(out);
          break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_MAXIMIZED:
          enterForeground(out);
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          // A button held as the window lost the keyboard may never be
          // seen coming up; the director lets go of held keys itself.
          cancelTouches(out);
          out.push_back(plainEvent(T::FocusLost));
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          out.push_back(plainEvent(T::FocusGained));
          break;
        // SDL sends this for every change of size, whether the user or the program made it.
        // SDL_WINDOWEVENT_RESIZED, which may follow it, is left to default so that one change does
        // not give two Resize events.
        case SDL_WINDOWEVENT_SIZE_CHANGED: {
          updateFrameSize();
          InputEvent r = plainEvent(T::Resize);
          r.width = int(frame_.width);
          r.height = int(frame_.height);
          out.push_back(r);
          break;
        }
        default:
          break;
      }
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || mouseDown_) break;
      // A finger already has id 0: the fingers win.
      if (std::any_of(fingers_.begin(), fingers_.end(), [](const Finger& f) { return f.id == 0; })) break;
      {
        Vec2 p = mousePixels(e.button.x, e.button.y);
        mouseDown_ = true;
        // Kept for cancelTouches, which has no event to take a position from.
        lastMouseX_ = p.x;
        lastMouseY_ = p.y;
        out.push_back(touchEvent(T::TouchBegan, 0, p.x, p.y));
      }
      break;
    case SDL_MOUSEMOTION:
      // Motion counts only while the button is held, so hovering produces no events.
      if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) break;
      {
        Vec2 p = mousePixels(e.motion.x, e.motion.y);
        lastMouseX_ = p.x;
        lastMouseY_ = p.y;
        out.push_back(touchEvent(T::TouchMoved, 0, p.x, p.y));
      }
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouseDown_) break;
      {
        Vec2 p = mousePixels(e.button.x, e.button.y);
        mouseDown_ = false;
        out.push_back(touchEvent(T::TouchEnded, 0, p.x, p.y));
      }
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      const bool down = e.type == SDL_FINGERDOWN;
      if (down && fingerId(e.tfinger.fingerId, false) >= 0) break;  // already down
      // Only a press may create an id, so the down flag doubles as the create argument.
      const int id = fingerId(e.tfinger.fingerId, down);
      if (id < 0) break;  // moves and lifts of a finger we never saw go down
      // Finger positions are 0..1 of the window; the engine wants pixels.
      const float x = std::clamp(e.tfinger.x, 0.0f, 1.0f) * frame_.width;
      const float y = std::clamp(e.tfinger.y, 0.0f, 1.0f) * frame_.height;
      for (Finger& f : fingers_)
        if (f.id == id) {
          f.x = x;
          f.y = y;
        }
      // Removed only after the id has been looked up; the event below uses the local copies, and
      // the id is free for the next finger.
      if (e.type == SDL_FINGERUP)
        fingers_.erase(
            std::remove_if(fingers_.begin(), fingers_.end(), [id](const Finger& f) { return f.id == id; }),
            fingers_.end());
      out.push_back(touchEvent(down                     ? T::TouchBegan
                               : e.type == SDL_FINGERUP ? T::TouchEnded
                                                        : T::TouchMoved,
                               id, x, y));
      break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      if (e.key.repeat) break;  // holding Escape must not back out of every screen
      // F11 and Alt+Enter are the window's, not the game's.
      const SDL_Keycode sym = e.key.keysym.sym;
      const bool altEnter = (sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && (e.key.keysym.mod & KMOD_ALT);
      // Alt+Enter toggles on the press and sets enterUpPending_. If Alt is let go first, the
      // release of Enter no longer carries KMOD_ALT, and the flag is what swallows it; otherwise
      // the game would see ENTER released without having seen it pressed.
      if (sym == SDLK_F11 || altEnter || (enterUpPending_ && e.type == SDL_KEYUP && sym == SDLK_RETURN)) {
        if (e.type == SDL_KEYDOWN) toggleFullscreen();
        enterUpPending_ = e.type == SDL_KEYDOWN && altEnter;
        break;
      }
      InputEvent k = plainEvent(e.type == SDL_KEYDOWN ? T::KeyPressed : T::KeyReleased);
      k.key = mapKey(e.key.keysym.sym, e.key.keysym.mod);
      out.push_back(k);
      break;
    }
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      logDebug("backend.textures_reset", "SDL: the renderer lost its textures; reloading them");
      // Dealt with here and not passed on as an InputEvent.
      textures_->reload();
      break;
    default:
      break;
  }
}

TextureRef SdlWindowBackend::loadTexture(const std::string& path) { return textures_->loadFile(path); }

TextureRef SdlWindowBackend::makeTextTexture(const std::string& text, const std::string& fontPath,
                                             float pointSize, float pixelScale) {
  // The text is drawn at its final pixel size: 12.5 points at scale 1.5 is 18.75, rounded to 19. A
  // scale of zero or less counts as 1.
  const float px = pointSize * (pixelScale > 0 ? pixelScale : 1.0f);
  return textures_->makeText(text, fontPath, int(std::lround(px)));
}

// The point size is used directly as the pixel size, so the result is in points and does not
// depend on the screen's density; 12.4 is measured as 12.
Size SdlWindowBackend::measureText(const std::string& text, const std::string& fontPath, float pointSize) {
  return fonts_->measure(fontPath, int(std::lround(pointSize)), text);
}

void SdlWindowBackend::releaseTexture(int id) { textures_->release(id); }

// Draws without presenting, so the frame can still be read back afterwards. Before createWindow
// has succeeded it does nothing.
void SdlWindowBackend::drawFrame(const DrawList& list, float pointsToPixels, Size viewSizePts) {
  if (drawer_) drawer_->draw(list, pointsToPixels, viewSizePts);
}

void SdlWindowBackend::render(const DrawList& list, float pointsToPixels, Size viewSizePts) {
  if (!renderer_) return;
  drawFrame(list, pointsToPixels, viewSizePts);
  // Counted before the comparison, so the first frame is number 1 and a screenshotFrame_ of 1
  // saves it.
  ++frames_;
  // The back buffer is only defined before it is presented.
  if (!screenshotPath_.empty() && frames_ == screenshotFrame_)
    (void)saveFrame(screenshotPath_);  // logs either way
  SDL_RenderPresent(renderer_);
}

// The caller owns the surface and must free it; null means there was no renderer, no size or no
// pixels. Surface and read use the same ARGB8888 format, so the rows go straight into the
// surface's memory.
SDL_Surface* SdlWindowBackend::readFrame() const {
  if (!renderer_) return nullptr;
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0) return nullptr;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) return nullptr;
  if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, s->pixels, s->pitch) != 0) {
    logWarning("screenshot.failed", "cannot read the frame back (%s)", SDL_GetError());
    SDL_FreeSurface(s);
    return nullptr;
  }
  return s;
}

// Saves whatever the renderer holds now, so it belongs between drawing and presenting. The surface
// from readFrame is freed whether or not the write succeeded.
bool SdlWindowBackend::saveFrame(const std::string& path) const {
  SDL_Surface* s = readFrame();
  if (!s) return false;
  std::string why;
  const bool ok = writePngFile(s, path, why);
  if (ok)
    logInfo("screenshot.saved", "screenshot of frame %lu saved to %s", frames_, path.c_str());
  else
    logWarning("screenshot.failed", "cannot save screenshot %s (%s)", path.c_str(), why.c_str());
  SDL_FreeSurface(s);
  return ok;
}

}  // namespace engine
