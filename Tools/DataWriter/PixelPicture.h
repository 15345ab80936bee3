#pragma once

#include <rapidjson/document.h>

#include <cstdint>
#include <string>
#include <vector>

// RGBA32 pixels drawn as text, for the small images the build makes itself (the engine's own emblems):
// {"palette": {".": "00000000", "#": "ffffffff"}, "rows": ["#..#", ...]}
// Each palette key is one character, its colour eight hex digits (red, green, blue, alpha). Rows are
// listed top row first, all of one length, and written bottom row first, as textures store them.
bool IsPixelPicture(const rapidjson::Value& value);
bool BuildPixelPicture(const rapidjson::Value& value, std::vector<uint8_t>& pixels, std::string& error);
