// What the stand-in game takes from the system it runs on.
#pragma once

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

// The current time in UTC, broken down.
std::tm UtcNow();

// The game's settings file in the per-user data folder, as the launcher finds it; empty when
// there is no such folder.
std::filesystem::path SettingsPath();

// True when a window can be shown (a display to show it on).
bool CanShowWindow();

// Shows the lines in a small window until Esc or close.
void ShowWindow(const std::vector<std::string>& lines);
