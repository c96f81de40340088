#pragma once
// The game's random numbers: rand() and srand() as the desktop's C library
// has always drawn them (the additive generator behind glibc's rand), so a
// seed plays the same game in the browser, whose C library draws others.
// One sequence for the whole game, like the C library's.

namespace engine {

constexpr int kGameRandMax = 2147483647;
// 0..kGameRandMax.
int gameRand();
// Starts the sequence again; 0 is taken as 1.
void seedGameRand(unsigned seed);

}  // namespace engine
