/*
 * Turns resource names into full paths and passes sound calls to the director's backend, looked up
 * afresh each time. With no backend nothing sounds, yet volumes and the music name are still kept
 * here. Starting a sound or track hands over the kept volume first, so a backend set later plays
 * at the right level.
 */
#include "engine/audio.h"

#include <algorithm>

#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/log.h"

namespace engine {

namespace {

Backend* backend() { return Director::getInstance()->getBackend(); }

// Full path of a sound, or "" with one log line.
const std::string& resolve(std::string_view file) {
  const std::string& path = FileUtils::getInstance()->fullPathForFilename(file);
  // A string_view need not end in a null, so its length is passed too.
  if (path.empty()) logWarning("asset.missing", "missing file: %.*s", int(file.size()), file.data());
  return path;
}

}  // namespace

Audio* Audio::getInstance() {
  static Audio audio;
  return &audio;
}

void Audio::preloadEffect(std::string_view file) {
  const std::string& path = resolve(file);
  if (path.empty()) return;
  if (Backend* b = backend()) b->preloadEffect(path);
}

int Audio::playEffect(std::string_view file, bool loop, float pitch, float pan, float gain) {
  const std::string& path = resolve(file);
  if (path.empty()) return 0;
  Backend* b = backend();
  if (b) b->setEffectsVolume(effectsVolume_);  // a new backend learns the kept volume
  // Without a backend the answer is 0, as for a missing file. Pan 1.5 goes out as 1 and gain -0.2
  // as 0; pitch is unchanged.
  return b ? b->playEffect(path, loop, pitch, std::clamp(pan, -1.0f, 1.0f), std::max(0.0f, gain)) : 0;
}

void Audio::stopAllEffects() {
  if (Backend* b = backend()) b->stopAllEffects();
}

void Audio::setEffectsVolume(float v) {
  effectsVolume_ = std::clamp(v, 0.0f, 1.0f);
  if (Backend* b = backend()) b->setEffectsVolume(effectsVolume_);
}

void Audio::playBackgroundMusic(const std::string& file, bool loop) {
  const std::string& path = resolve(file);
  if (path.empty()) return;
  // Set after the lookup, so a missing track leaves the previous name, but before the backend
  // check.
  music_ = file;
  if (Backend* b = backend()) {
    b->setMusicVolume(musicVolume_);
    b->playMusic(path, loop);
  }
}

void Audio::stopBackgroundMusic() {
  music_.clear();
  if (Backend* b = backend()) b->stopMusic();
}

void Audio::pauseBackgroundMusic() {
  if (Backend* b = backend()) b->pauseMusic();
}

void Audio::resumeBackgroundMusic() {
  if (Backend* b = backend()) b->resumeMusic();
}

void Audio::setBackgroundMusicVolume(float v) {
  musicVolume_ = std::clamp(v, 0.0f, 1.0f);
  if (Backend* b = backend()) b->setMusicVolume(musicVolume_);
}

bool Audio::isBackgroundMusicPlaying() const {
  Backend* b = backend();
  return b && b->isMusicPlaying();
}

}  // namespace engine
