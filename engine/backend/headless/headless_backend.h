#pragma once
// The headless backend: a virtual clock, scripted input, recorded draw lists
// and sounds, and software rasterisation of a frame to PNG. Every test and
// simulation runs on it.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "engine/backend.h"

namespace engine {

// The sounds played, in order, as full paths. A game plays a dozen distinct
// sounds many thousands of times, so each path is kept once and a play
// records its index, in room made up front: a sound played in a long run
// allocates nothing (those who read the record clear it now and then).
class SoundRecord {
 public:
  SoundRecord();
  void add(const std::string& path);
  size_t size() const { return order_.size(); }
  bool empty() const { return order_.empty(); }
  const std::string& operator[](size_t i) const { return paths_[order_[i]]; }
  void clear() { order_.clear(); }  // keeps the room and the known paths

 private:
  std::vector<std::string> paths_;  // each distinct path once
  std::vector<uint32_t> order_;     // index into paths_ per play
};

class HeadlessBackend : public Backend {
 public:
  // writableDir: where the game saves (tests pass a fresh temp dir).
  explicit HeadlessBackend(std::string writableDir, LanguageType lang = LanguageType::ENGLISH);
  ~HeadlessBackend() override;

  bool createWindow(const std::string& title, int widthPx, int heightPx) override;
  void setWindowIcon(const std::string& path) override;
  Size frameSizePx() const override { return frame_; }
  bool windowOpen() const override { return open_; }
  double now() const override { return clock_; }
  void waitUntil(double t) override {
    if (t > clock_) clock_ = t;
  }
  void pollEvents(std::vector<InputEvent>& out) override;
  void setCursor(Cursor c) override { cursor = c; }
  TextureRef loadTexture(const std::string& path) override;
  TextureRef makeTextTexture(const std::string& text, const std::string& fontPath, float pointSize,
                             float pixelScale) override;
  Size measureText(const std::string& text, const std::string& fontPath, float pointSize) override;
  void releaseTexture(int id) override;
  // Keeps a reference to `list`, no copy: savePNG and renderToPixels draw it,
  // so it must stay alive and unchanged until the next render.
  void render(const DrawList& list, float pointsToPixels, Size viewSizePts) override;
  void preloadEffect(const std::string& path) override;
  int playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) override;
  void stopAllEffects() override {}
  void setEffectsVolume(float v) override { effectsVolume = v; }
  void playMusic(const std::string& path, bool loop) override;
  void stopMusic() override;
  void pauseMusic() override { musicPaused = true; }
  void resumeMusic() override { musicPaused = false; }
  void setMusicVolume(float v) override { musicVolume = v; }
  bool isMusicPlaying() const override { return !music.empty() && !musicPaused; }
  const std::string& writableDir() const override { return writableDir_; }
  LanguageType language() const override { return language_; }

  // --- test controls -----------------------------------------------------
  void setFrameSize(int w, int h) { frame_ = Size(float(w), float(h)); }
  void setLanguage(LanguageType l) { language_ = l; }
  void setWritableDir(const std::string& d) { writableDir_ = d; }
  void advanceClock(double seconds) { clock_ += seconds; }
  // The pointer's look as last set (a window would show it).
  Cursor cursor = Cursor::Arrow;
  void queueEvent(const InputEvent& e) { pending_.push_back(e); }
  // Software rasterisation of the last rendered draw list, at the window's
  // pixel size: into a PNG file, or into pixels (rows top first, no file).
  [[nodiscard]] bool savePNG(const std::string& path) const;
  // The same, with the reason when it fails (a full disk, a folder missing).
  [[nodiscard]] bool savePNG(const std::string& path, std::string& why) const;
  bool renderToPixels(int& w, int& h, std::vector<Color4B>& pixels) const;
  // PNG files as rows of pixels, top row first (tests make their own
  // pictures and read frames back without touching SDL themselves).
  static bool writePNG(const std::string& path, int w, int h, const std::vector<Color4B>& pixels);
  static bool readPNG(const std::string& path, int& w, int& h, std::vector<Color4B>& pixels);
  // Textures currently held (pictures and text), to catch leaks.
  size_t textureCount() const;

  // --- what was played ---------------------------------------------------
  SoundRecord effectsPlayed;
  std::vector<std::string> effectsPreloaded;
  // Every picture, font and sound file asked for (full paths, each once; a
  // path seen before allocates nothing): which files a screen needs.
  std::set<std::string> filesOpened;
  std::string music;  // current track, "" if none
  bool musicLooping = false, musicPaused = false;
  float effectsVolume = 1, musicVolume = 1;
  unsigned long framesRendered = 0;

 private:
  struct Impl;
  Impl* impl_;
  Size frame_{960, 640};
  bool open_ = false;
  double clock_ = 0;
  std::vector<InputEvent> pending_;
  std::string writableDir_;
  LanguageType language_;
};

}  // namespace engine
