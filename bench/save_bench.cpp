// The profile save, today's against the one before it: the time of one save
// (median and p99 of many, in microseconds) and a kill test (SIGKILL at
// random moments of a process that saves as fast as it can, then count the
// profiles left whole). "rename" is the save the game had before: the whole
// image written to profiledata.tmp, then renamed over the profile.
// "in place" is GameState::saveData as the game has it now.
//   bench_save [SAVES] [KILLS]
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_engine.h"
#include "rules/game_state.h"

namespace {

constexpr size_t kSize = GameState::kFileSize;

// The image of save number i: the counter in three fields far apart, so a
// profile mixed from two saves shows.
void image(unsigned char* out, int32_t i) {
  std::fill(out, out + kSize, 0);
  for (size_t at : {4u, 40u, 56u})
    for (int b = 0; b < 4; ++b) out[at + size_t(b)] = static_cast<unsigned char>(uint32_t(i) >> (8 * b));
}

// The save before this one, as it was: write beside, rename over.
bool renameSave(const std::string& path, const unsigned char* bytes) {
  const std::string tmp = path + ".tmp";
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  bool ok = ::write(fd, bytes, kSize) == ssize_t(kSize);
  ok = ::close(fd) == 0 && ok;
  return ok && std::rename(tmp.c_str(), path.c_str()) == 0;
}

bool inPlaceSave(int32_t i) {
  GameState* gs = GameState::sharedGameState();
  gs->score = i;
  gs->boughtStones = i;
  gs->coins = i;
  return gs->saveData();
}

void saveWith(bool inPlace, const std::string& path, int32_t i) {
  unsigned char bytes[kSize];
  image(bytes, i);
  if (inPlace)
    inPlaceSave(i);
  else
    renameSave(path, bytes);
}

bool whole(const std::string& path) {
  unsigned char b[kSize + 1];
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  const size_t n = std::fread(b, 1, sizeof b, f);
  std::fclose(f);
  if (n != kSize) return false;
  auto at = [&](size_t o) {
    return uint32_t(b[o]) | uint32_t(b[o + 1]) << 8 | uint32_t(b[o + 2]) << 16 | uint32_t(b[o + 3]) << 24;
  };
  return at(4) == at(56) && at(40) == at(56);
}

void timing(bool inPlace, const std::string& path, int saves) {
  std::vector<double> us;
  us.reserve(size_t(saves));
  for (int i = 0; i < saves; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    saveWith(inPlace, path, i);
    us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
  }
  std::sort(us.begin(), us.end());
  std::printf("%-9s %7d saves: median %7.1f us, p99 %7.1f us\n", inPlace ? "in place" : "rename", saves,
              us[us.size() / 2], us[us.size() * 99 / 100]);
}

// A game saving as fast as it can, SIGKILLed after a random wait; `pair`
// starts a second one on the same folder each round (two games at once).
void kills(bool inPlace, const std::string& path, int rounds, bool pair) {
  std::mt19937 rng(18);
  int left = 0, whole_ = 0;
  auto game = [&] {
    const pid_t pid = ::fork();
    if (pid == 0) {
      GameState::purge();
      for (int32_t i = 1;; ++i) saveWith(inPlace, path, i);
    }
    return pid;
  };
  for (int r = 0; r < rounds; ++r) {
    if (r % 4 == 0) std::remove(path.c_str());  // now and then the save has to make the file
    const pid_t a = game();
    const pid_t b = pair ? game() : -1;
    std::this_thread::sleep_for(std::chrono::microseconds(200 + rng() % 3000));
    for (pid_t p : {a, b}) {
      if (p <= 0) continue;
      ::kill(p, SIGKILL);
      ::waitpid(p, nullptr, 0);
    }
    if (::access(path.c_str(), F_OK) != 0) continue;
    ++left;
    whole_ += whole(path);
  }
  std::printf("%-9s %s: %d kills, %d left a profile, %d of them whole\n", inPlace ? "in place" : "rename",
              pair ? "two games at once" : "one game         ", rounds, left, whole_);
}

}  // namespace

int main(int argc, char** argv) {
  const int saves = argc > 1 ? std::max(100, std::atoi(argv[1])) : 20000;
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 200;
  flakbench::BenchEngine engine;
  if (!engine.ok()) return 1;
  GameState::purge();
  const std::string path = GameState::profilePath();
  std::printf("profile save in %s\n", engine.tempDir().c_str());
  for (bool inPlace : {false, true}) timing(inPlace, path, saves);
  // The bench's own game lets go of the folder: the killed games take it.
  GameState::purge();
  for (bool pair : {false, true})
    for (bool inPlace : {false, true}) kills(inPlace, path, rounds, pair);
  GameState::purge();
  return 0;
}
