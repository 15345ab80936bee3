/*
 * Turns a picture written as rows of characters with a palette into RGBA-style bytes, four per
 * pixel, bottom row first. IsPixelPicture must hold before BuildPixelPicture is called, since that
 * reads "rows" without testing for it.
 */
#include "Tools/DataWriter/PixelPicture.h"

#include <array>
#include <cstdlib>

namespace
{
typedef rapidjson::Value Json;

bool ParsePaletteColour(const Json& value, std::array<uint8_t, 4>& colour)
{
    if (!value.IsString() || value.GetStringLength() != 8)
        return false;
    const char* text = value.GetString();
    // Each pair of digits is one byte: "ff800040" gives 255, 128, 0, 64.
    for (int i = 0; i < 4; ++i)
    {
        const char pair[3] = {text[i * 2], text[i * 2 + 1], 0};
        char* end = nullptr;
        const unsigned long byte = std::strtoul(pair, &end, 16);
        // strtoul stops at the first character it cannot use, so "g0" ends early and is refused.
        if (end != pair + 2)
            return false;
        colour[i] = static_cast<uint8_t>(byte);
    }
    return true;
}
} // namespace

bool IsPixelPicture(const Json& value)
{
    return value.IsObject() && value.HasMember("rows");
}

bool BuildPixelPicture(const Json& value, std::vector<uint8_t>& pixels, std::string& error)
{
    if (!value.HasMember("palette") || !value["palette"].IsObject())
    {
        error = "a picture needs a palette";
        return false;
    }
    std::array<std::array<uint8_t, 4>, 256> palette{};
    // Tells a character that is missing from one mapped to all zeros.
    std::array<bool, 256> known{};
    for (const auto& entry : value["palette"].GetObject())
    {
        // The cast to uint8_t keeps characters above 127 from becoming negative indices.
        if (entry.name.GetStringLength() != 1 ||
            !ParsePaletteColour(entry.value, palette[uint8_t(entry.name.GetString()[0])]))
        {
            error = "a picture's palette maps one character to eight hex digits";
            return false;
        }
        known[uint8_t(entry.name.GetString()[0])] = true;
    }
    const Json& rows = value["rows"];
    if (!rows.IsArray() || rows.Empty())
    {
        error = "a picture needs a list of rows";
        return false;
    }
    // The first row sets the width; zero is refused in the loop.
    const rapidjson::SizeType width = rows[0].IsString() ? rows[0].GetStringLength() : 0;
    pixels.clear();
    pixels.reserve(size_t(width) * rows.Size() * 4);
    // Counts down safely with an unsigned index: rows "ab", "cd" are stored as c, d, a, b. A
    // failure can leave pixels partly filled.
    for (rapidjson::SizeType y = rows.Size(); y-- > 0;)
    {
        if (!rows[y].IsString() || rows[y].GetStringLength() != width || width == 0)
        {
            error = "a picture's rows are text of one length";
            return false;
        }
        const char* row = rows[y].GetString();
        for (rapidjson::SizeType x = 0; x < width; ++x)
        {
            const uint8_t key = uint8_t(row[x]);
            if (!known[key])
            {
                error = std::string("a picture uses '") + row[x] + "', which its palette lacks";
                return false;
            }
            pixels.insert(pixels.end(), palette[key].begin(), palette[key].end());
        }
    }
    return true;
}
