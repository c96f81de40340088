#include "engine/game_random.h"

#include <cstdint>

namespace engine {
namespace {

// Thirty-one words added three apart; seeded by a Lehmer sequence and run
// 310 steps before the first draw.
constexpr int kDegree = 31, kSeparation = 3;

struct Additive {
  uint32_t state[kDegree];
  int front = kSeparation, rear = 0;

  Additive() { seed(1); }

  void seed(unsigned s) {
    if (s == 0) s = 1;
    int32_t word = int32_t(s);
    state[0] = uint32_t(word);
    for (int i = 1; i < kDegree; ++i) {
      // 16807 * word mod (2^31 - 1) without overflow.
      const long hi = word / 127773, lo = word % 127773;
      long w = 16807 * lo - 2836 * hi;
      if (w < 0) w += 2147483647;
      word = int32_t(w);
      state[i] = uint32_t(word);
    }
    front = kSeparation;
    rear = 0;
    for (int i = 0; i < 10 * kDegree; ++i) next();
  }

  int next() {
    const uint32_t v = state[front] += state[rear];
    if (++front >= kDegree) {
      front = 0;
      ++rear;
    } else if (++rear >= kDegree) {
      rear = 0;
    }
    return int(v >> 1);
  }
};

Additive& generator() {
  static Additive g;
  return g;
}

}  // namespace

int gameRand() { return generator().next(); }
void seedGameRand(unsigned seed) { generator().seed(seed); }

}  // namespace engine
