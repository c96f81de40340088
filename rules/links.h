#pragma once
// The web addresses the game opens through the host. They are settings of
// the build, kept together here so a release changes them in one place.
namespace links {

inline constexpr const char* kMoreGames = "https://flakfrontier.example/games";
inline constexpr const char* kMoreGamesCN = "https://flakfrontier.example/cn/games";
inline constexpr const char* kFacebook = "https://flakfrontier.example/social/facebook";
inline constexpr const char* kTwitter = "https://flakfrontier.example/social/twitter";
inline constexpr const char* kPrivacyCN = "https://flakfrontier.example/cn/privacy";
inline constexpr const char* kPrivacy = "https://flakfrontier.example/privacy";
inline constexpr const char* kUserAgreement = "https://flakfrontier.example/terms";

}  // namespace links
