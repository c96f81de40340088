#pragma once
// The screen table: every screen by name (the desktop program's --start
// NAME, for screenshots, scripted runs and development) and by id (how the
// screens leave for each other, rules/screen_exit.h).
#include <string>
#include <vector>

// Hands every screen's factory to the screen switch (setScreenFactory) and
// the ad card to GameManager. The application object does it on creation;
// a test or benchmark that builds screens without one calls it itself.
// Calling it again changes nothing.
void installScreens();
// Makes the named screen the first scene of the launch; false if unknown.
bool selectFirstScreen(const std::string& name);
std::vector<std::string> screenNames();

// The screen the player is looking at, as a play-test expects it: the
// --start names, or "pause", "game over" and "exit notice" over their
// screen, "fade" between two, "other".
std::string runningScreenName();
