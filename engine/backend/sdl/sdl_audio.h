#pragma once
// Sound through SDL_mixer. A machine without a sound device is normal (a
// server, a container): opening fails with one log line and every call after
// that is silent and harmless, while the music state the game can ask about
// (playing, paused) still follows its calls.
#include <SDL_mixer.h>

#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class SdlAudio {
 public:
  SdlAudio();
  ~SdlAudio();
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  bool isOpen() const { return open_; }

  void preloadEffect(const std::string& path);
  // Channel + 1, or 0 when nothing plays. Pitch is not supported by the
  // mixer and is ignored; pan -1 (left) .. 1 (right); gain scales the
  // effects volume.
  int playEffect(const std::string& path, bool loop, float pitch, float pan, float gain);
  void stopAllEffects();
  void setEffectsVolume(float v);

  void playMusic(const std::string& path, bool loop);
  void stopMusic();
  void pauseMusic();
  void resumeMusic();
  void setMusicVolume(float v);
  bool isMusicPlaying() const;

 private:
  Mix_Chunk* chunk(const std::string& path);
  static bool fileExists(const std::string& path);

  bool sdlAudio_ = false;  // the SDL audio subsystem is ours to quit
  bool open_ = false;
  float effectsVolume_ = 1, musicVolume_ = 1;
  std::unordered_map<std::string, Mix_Chunk*> chunks_;  // nullptr: failed once
  std::vector<float> channelGain_;
  Mix_Music* music_ = nullptr;
  std::string musicPath_;
  bool musicWanted_ = false, musicPaused_ = false, musicLoop_ = false;
};

}  // namespace engine
