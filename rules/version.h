#pragma once
// The version the splash and About screens show: a setting of the build,
// in one place for both.
inline constexpr const char* kGameVersion = "3.63";
