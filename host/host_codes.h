#pragma once
// The numbers the game sends its host: advertisement requests
// (geneADJNI) and host queries (hasGSJNI). A host answers 0 for "no" and
// anything else for "yes"; where the game ignores the answer it says so.
// The page's host (host/web/flak.js, HOST_CODES) and the Java host
// (HostCodes.java) name the same codes; tests/shell/host_codes_test.cpp
// checks that the three lists agree, so a code changes in all three.
enum class AdCode : int {
  BattleStarts = 1,        // a battle (either mode) starts; answer ignored
  ScreenOpens = 2,         // a screen with room for a banner opens; answer ignored
  InterstitialWanted = 3,  // may the notice card before an interstitial show? 0: no
  ShowInterstitial = 4,    // the notice card is done: show the interstitial now; answer ignored
  OfferScreenOpens = 5,    // a screen with a reward offer opens; answer ignored
  RewardTaken = 6,         // the player took a reward offer (the video); answer ignored
  InterstitialReady = 7,   // is an interstitial ready? 0: the card goes away unseen
  RewardAvailable = 8,     // may a reward be offered now? 0: no offer button
};

enum class HostQuery : int {
  SplashMayGoOn = 51,  // may the splash screen go on to the menu? 0: stay
  BackKeyTaken = 52,   // did the host take the back key? 0: the menu's exit notice
  SplashShown = 91,    // the splash screen has been up a while; answer ignored
};
