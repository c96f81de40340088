#pragma once
// Checks the desktop program makes before the game starts: where the
// profile goes and whether the resources are there. Each answers a clear
// message for the player instead of a silent default or a black window.
#include <string>

// The data folder: `given` (--data-dir) when not empty, else
// $XDG_DATA_HOME/flak when that is absolute (the XDG rules ignore a
// relative one), else HOME's (or the password entry's home's)
// .local/share/flak. Empty with `error` set when there is no home at all.
// xdgDataHome and home are the variables' values (null when unset).
std::string chooseDataDir(const std::string& given, const char* xdgDataHome, const char* home,
                          std::string& error);

// Makes the folder (and its parents) when missing. False with `error` when
// it is something other than a folder or cannot be made.
bool prepareDataDir(const std::string& dir, std::string& error);

// True when `root` holds the game's resources: its file list or the first
// picture and the font the screens name. Otherwise false with one line in
// `error` saying where it looked and how to point it elsewhere.
bool resourcesPresent(const std::string& root, std::string& error);
