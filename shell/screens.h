#pragma once
// Named screens the desktop program can open directly (--start NAME), for
// screenshots, scripted runs and development.
#include <string>
#include <vector>

// Makes the named screen the first scene of the launch; false if unknown.
bool selectFirstScreen(const std::string& name);
std::vector<std::string> screenNames();
