#pragma once
// Background music and sound effects. Names are resource names
// ("audio/click.mp3"). With no sound device the game goes on silently.
#include <string>
#include <string_view>

namespace engine {

class Audio {
 public:
  static Audio* getInstance();  // never null
  // The name is looked up without being copied: a sound played every few
  // frames allocates nothing.
  void preloadEffect(std::string_view file);
  int playEffect(std::string_view file, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                 float gain = 1.0f);
  void stopAllEffects();
  void setEffectsVolume(float v);
  float getEffectsVolume() const { return effectsVolume_; }
  void playBackgroundMusic(const std::string& file, bool loop = true);
  void stopBackgroundMusic();
  void pauseBackgroundMusic();
  void resumeBackgroundMusic();
  void setBackgroundMusicVolume(float v);
  float getBackgroundMusicVolume() const { return musicVolume_; }
  bool isBackgroundMusicPlaying() const;
  const std::string& currentMusic() const { return music_; }

 private:
  float effectsVolume_ = 1, musicVolume_ = 1;
  std::string music_;
};

}  // namespace engine
