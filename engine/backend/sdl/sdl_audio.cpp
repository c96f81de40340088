#include "engine/backend/sdl/sdl_audio.h"

#include <SDL.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <algorithm>
#include <cstdio>

#include "engine/log.h"

namespace engine {

namespace {
constexpr int kChannels = 16;

int mixVolume(float v) { return int(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f); }

// Whether what is mixed now is heard now. A browser keeps its audio context
// suspended until the player's first gesture and pulls no samples
// meanwhile, so an effect started then would wait on its channel and play
// late, all at once, at the first touch.
bool outputRunning() {
#ifdef __EMSCRIPTEN__
  // Left as written: clang-format would split the JavaScript's === in two.
  // clang-format off
  return EM_ASM_INT({
    var sdl = Module['SDL2'];
    return sdl && sdl.audioContext && sdl.audioContext.state === 'running' ? 1 : 0;
  });
  // clang-format on
#else
  return true;
#endif
}
}  // namespace

SdlAudio::SdlAudio() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    logWarning("audio.off", "audio off: %s", SDL_GetError());
    return;
  }
  sdlAudio_ = true;
  Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    logWarning("audio.off", "audio off: %s", Mix_GetError());
    return;
  }
  open_ = true;
  Mix_AllocateChannels(kChannels);
  channelGain_.assign(kChannels, 1.0f);
}

SdlAudio::~SdlAudio() {
  if (open_) {
    // Playback stops before the chunks and the music are freed, because the mixer reads them while
    // they sound.
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
  }
  if (music_) Mix_FreeMusic(music_);
  for (auto& [path, c] : chunks_)
    if (c) Mix_FreeChunk(c);
  if (open_) Mix_CloseAudio();
  if (sdlAudio_) {
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

bool SdlAudio::fileExists(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  std::fclose(f);
  return true;
}

Mix_Chunk* SdlAudio::chunk(const std::string& path) {
  auto it = chunks_.find(path);
  if (it != chunks_.end()) return it->second;
  Mix_Chunk* c = nullptr;
  if (!fileExists(path)) {
    // Silent or not, a missing file is worth a line.
    logWarning("asset.missing", "cannot load sound %s (no such file)", path.c_str());
  } else if (open_) {
    c = Mix_LoadWAV(path.c_str());
    if (!c) logWarning("asset.unreadable", "cannot load sound %s (%s)", path.c_str(), Mix_GetError());
  }
  chunks_[path] = c;
  return c;
}

void SdlAudio::preloadEffect(const std::string& path) { chunk(path); }

int SdlAudio::playEffect(const std::string& path, bool loop, float /*pitch*/, float pan, float gain) {
  Mix_Chunk* c = chunk(path);
  if (!c) return 0;
  // A one-shot that cannot be heard now is dropped; a loop plays on once
  // the sound starts.
  if (!loop && !outputRunning()) return 0;
  int ch = Mix_PlayChannel(-1, c, loop ? -1 : 0);
  if (ch < 0) return 0;  // every channel busy: drop this one
  if (ch >= int(channelGain_.size())) channelGain_.resize(size_t(ch) + 1, 1.0f);
  channelGain_[size_t(ch)] = gain;
  Mix_Volume(ch, mixVolume(effectsVolume_ * gain));
  pan = std::clamp(pan, -1.0f, 1.0f);
  // Always set: the channel may still carry the panning of its last sound.
  Uint8 left = Uint8(pan <= 0 ? 255 : int(255 * (1 - pan)));
  Uint8 right = Uint8(pan >= 0 ? 255 : int(255 * (1 + pan)));
  Mix_SetPanning(ch, left, right);
  return ch + 1;
}

void SdlAudio::stopAllEffects() {
  if (open_) Mix_HaltChannel(-1);
}

void SdlAudio::setEffectsVolume(float v) {
  effectsVolume_ = std::clamp(v, 0.0f, 1.0f);
  if (!open_) return;
  // Idle channels are skipped, as playEffect sets the volume whenever it starts a sound.
  for (int ch = 0; ch < int(channelGain_.size()); ++ch)
    if (Mix_Playing(ch)) Mix_Volume(ch, mixVolume(effectsVolume_ * channelGain_[size_t(ch)]));
}

void SdlAudio::playMusic(const std::string& path, bool loop) {
  if (open_ && music_ && path != musicPath_) {
    Mix_HaltMusic();
    Mix_FreeMusic(music_);
    music_ = nullptr;
  }
  musicWanted_ = false;
  musicPaused_ = false;
  if (!music_ && !fileExists(path)) {
    logWarning("asset.missing", "cannot load music %s (no such file)", path.c_str());
    musicPath_.clear();
    return;
  }
  if (open_ && !music_) {
    music_ = Mix_LoadMUS(path.c_str());
    if (!music_) {
      logWarning("asset.unreadable", "cannot load music %s (%s)", path.c_str(), Mix_GetError());
      musicPath_.clear();
      return;
    }
  }
  musicPath_ = path;
  musicLoop_ = loop;
  musicWanted_ = true;
  if (open_) {
    Mix_VolumeMusic(mixVolume(musicVolume_));
    if (Mix_PlayMusic(music_, loop ? -1 : 1) != 0) {
      logWarning("audio.music", "cannot play music %s (%s)", path.c_str(), Mix_GetError());
      musicWanted_ = false;
    }
  }
}

// The track stays loaded, so playing the same path again starts it without reading the file.
void SdlAudio::stopMusic() {
  musicWanted_ = false;
  musicPaused_ = false;
  if (open_) Mix_HaltMusic();
}

void SdlAudio::pauseMusic() {
  if (!musicWanted_) return;
  musicPaused_ = true;
  if (open_) Mix_PauseMusic();
}

void SdlAudio::resumeMusic() {
  if (!musicWanted_) return;
  musicPaused_ = false;
  if (open_) Mix_ResumeMusic();
}

void SdlAudio::setMusicVolume(float v) {
  musicVolume_ = std::clamp(v, 0.0f, 1.0f);
  if (open_) Mix_VolumeMusic(mixVolume(musicVolume_));
}

// Without a device nothing reports the end of a track, so one played once counts as playing until
// stopMusic().
bool SdlAudio::isMusicPlaying() const {
  if (!musicWanted_ || musicPaused_) return false;
  // A track played once ends by itself; a looping one runs until stopped.
  if (open_ && !musicLoop_) return Mix_PlayingMusic() != 0;
  return true;
}

}  // namespace engine
