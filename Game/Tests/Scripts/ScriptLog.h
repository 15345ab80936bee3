#pragma once

#include <string>

// A line of the game's test scripts in the player's log.
void LogLine(const std::string& line);
// A float as the log shows it: the shortest text that reads back.
std::string FloatText(float value);
