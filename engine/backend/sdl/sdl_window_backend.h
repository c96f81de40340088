#pragma once
// The SDL backend behind createSdlBackend(). Private to engine/backend/sdl
// (and its test): it exposes SDL types so the test can push SDL events and
// read pixels back.
#include <SDL.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/backend.h"
#include "engine/backend/sdl/sdl_audio.h"
#include "engine/backend/sdl/sdl_fonts.h"
#include "engine/backend/sdl/sdl_frame_renderer.h"
#include "engine/backend/sdl/sdl_textures.h"
#include "engine/settings.h"

namespace engine {

class SdlWindowBackend : public Backend {
 public:
  // Creates writableDir when it is missing. Reads FLAK_LANG (zh|en),
  // FLAK_SCREENSHOT (a PNG path) and FLAK_SCREENSHOT_FRAME (default 120).
  // The settings from the environment (settingsFromEnvironment).
  explicit SdlWindowBackend(const std::string& writableDir);
  SdlWindowBackend(const std::string& writableDir, const Settings& settings);
  ~SdlWindowBackend() override;

  bool createWindow(const std::string& title, int widthPx, int heightPx) override;
  void setWindowIcon(const std::string& path) override;
  Size frameSizePx() const override { return frame_; }
  bool windowOpen() const override { return window_ != nullptr && open_; }
  double now() const override;
  void waitUntil(double t) override;
  void pollEvents(std::vector<InputEvent>& out) override;
  void setCursor(Cursor cursor) override;
  bool windowPlacement(WindowPlacement& out) const override;
  // Borderless fullscreen at the desktop's size, or back to the window it
  // was (F11 and Alt+Enter on the desktop; the page's own on the web).
  void toggleFullscreen();
  bool isFullscreen() const { return fullscreen_; }
  TextureRef loadTexture(const std::string& path) override;
  TextureRef makeTextTexture(const std::string& text, const std::string& fontPath, float pointSize,
                             float pixelScale) override;
  Size measureText(const std::string& text, const std::string& fontPath, float pointSize) override;
  void releaseTexture(int id) override;
  void render(const DrawList& list, float pointsToPixels, Size viewSizePts) override;
  void preloadEffect(const std::string& path) override { audio_->preloadEffect(path); }
  int playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) override {
    return audio_->playEffect(path, loop, pitch, pan, gain);
  }
  void stopAllEffects() override { audio_->stopAllEffects(); }
  void setEffectsVolume(float v) override { audio_->setEffectsVolume(v); }
  void playMusic(const std::string& path, bool loop) override { audio_->playMusic(path, loop); }
  void stopMusic() override { audio_->stopMusic(); }
  void pauseMusic() override { audio_->pauseMusic(); }
  void resumeMusic() override { audio_->resumeMusic(); }
  void setMusicVolume(float v) override { audio_->setMusicVolume(v); }
  bool isMusicPlaying() const override { return audio_->isMusicPlaying(); }
  const std::string& writableDir() const override { return writableDir_; }
  LanguageType language() const override { return language_; }

  // --- internals, used by render() and the test ----------------------------
  // One SDL event to engine events (none, one, or several).
  void translate(const SDL_Event& e, std::vector<InputEvent>& out);
  // Draws the list into the back buffer without presenting it.
  void drawFrame(const DrawList& list, float pointsToPixels, Size viewSizePts);
  // The back buffer as an ARGB8888 surface (caller frees); nullptr on failure.
  SDL_Surface* readFrame() const;
  [[nodiscard]] bool saveFrame(const std::string& path) const;
  SDL_Window* sdlWindow() const { return window_; }
  SDL_Renderer* sdlRenderer() const { return renderer_; }
  SdlTextures& textures() { return *textures_; }
  SdlFonts& fonts() { return *fonts_; }
  SdlAudio& audio() { return *audio_; }
  unsigned long framesRendered() const { return frames_; }

 private:
  void updateFrameSize();
  int fingerId(SDL_FingerID finger, bool create);
  void cancelTouches(std::vector<InputEvent>& out);
  void enterBackground(std::vector<InputEvent>& out);
  void enterForeground(std::vector<InputEvent>& out);
  Vec2 mousePixels(int x, int y) const;

  std::string writableDir_;
  LanguageType language_ = LanguageType::ENGLISH;
  bool sdlReady_ = false, videoReady_ = false;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  bool open_ = false;
  Size frame_{0, 0};
  Uint64 start_ = 0;
  double frequency_ = 1;

  std::unique_ptr<SdlFonts> fonts_;
  std::unique_ptr<SdlTextures> textures_;
  std::unique_ptr<SdlFrameRenderer> drawer_;
  std::unique_ptr<SdlAudio> audio_;

  // Input state.
  bool mouseDown_ = false;
  bool background_ = false;
  struct Finger {
    SDL_FingerID sdl;
    int id;
    float x, y;
  };
  std::vector<Finger> fingers_;
  float lastMouseX_ = 0, lastMouseY_ = 0;

  SDL_Cursor* crosshair_ = nullptr;  // made at the first use
  Settings settings_;
  bool fullscreen_ = false;
  // The window out of fullscreen, kept while fullscreen for the next start.
  int windowedX_ = 0, windowedY_ = 0, windowedW_ = 0, windowedH_ = 0;
  bool enterUpPending_ = false;  // the Enter of an Alt+Enter is not the game's
  // The window's box for settings_' size: fitted to the largest screen
  // when asked; placed where asked when that is on a screen.
  void chooseWindowBox(int& x, int& y, int& w, int& h) const;

  // Screenshot after N frames.
  std::string screenshotPath_;
  unsigned long screenshotFrame_ = 120;
  unsigned long frames_ = 0;
};

}  // namespace engine
