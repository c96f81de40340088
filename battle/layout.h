#pragma once
// Fractions of the window that more than one place lays out or aims by: the
// battle, the main menu's title cannon and the built-in player read them
// here so that they cannot drift apart.

namespace layout {

// A helicopter is this fraction of the window's width wide (and 0.078 of its
// height high); the battle spawns and sweeps by its half width. Double, as the
// spawn and sweep arithmetic is done in double.
inline constexpr double kHelicopterWidth = 0.157;
// Cannon fire leaves the barrel this far from its pivot, x window width.
inline constexpr float kMuzzle = 0.0635f;
// Speeds of cannon fire, m/s per point of window width.
inline constexpr float kShellSpeed = 0.0146f;
inline constexpr float kRocketSpeed = 0.01f;
// The top of the helicopters' spawn band lies this fraction of the window's
// height above its top edge (main mode) or below it (challenge).
inline constexpr double kSpawnBandOffset = 0.13;

}  // namespace layout
