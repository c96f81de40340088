// The game's random numbers draw the desktop C library's sequence.
#include "engine/game_random.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace flaktest {
namespace {

TEST(GameRandom, DrawsTheDesktopsSequence) {
  // The first draws after srand(1), as glibc's rand() has always given them.
  engine::seedGameRand(1);
  const int first[] = {1804289383, 846930886, 1681692777, 1714636915, 1957747793};
  for (int want : first) EXPECT_EQ(engine::gameRand(), want);
  // 0 is taken as 1.
  engine::seedGameRand(0);
  EXPECT_EQ(engine::gameRand(), first[0]);
#ifdef __GLIBC__
  // Where the C library is glibc, long runs from any seed agree with it.
  for (unsigned seed : {2u, 2024u, 0x80000005u, 0xFFFFFFFFu}) {
    std::srand(seed);
    engine::seedGameRand(seed);
    int differ = 0;
    for (int i = 0; i < 20000; ++i) differ += std::rand() != engine::gameRand();
    EXPECT_EQ(differ, 0) << "seed " << seed;
  }
#endif
}

}  // namespace
}  // namespace flaktest
