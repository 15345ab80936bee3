/*
 * Builds a TerrainData object from JSON, with its heights optionally made from a formula or from
 * hex digits. BuildTerrainDataObject reads the stored fields first, since BuildHeights takes the
 * level count and scale from the heightmap they fill. The heights are then written sample by
 * sample, and the level-of-detail data is worked out from them before the object is stored.
 */
#include "Tools/DataWriter/TerrainDataBuilder.h"

#include "Runtime/Terrain/Data/TerrainDataTransfer.h"
#include "Tools/DataWriter/BuiltObject.h"
#include "Tools/DataWriter/DescribedObject.h"
#include "Tools/DataWriter/JsonRecordReader.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace
{
// A coefficient left out or not a number counts as 0, so {"constant": 0.5} alone is a flat plane.
double Coefficient(const rapidjson::Value& formula, const char* name)
{
    return formula.HasMember(name) && formula[name].IsNumber() ? formula[name].GetDouble() : 0.0;
}

bool BuildHeights(const rapidjson::Value& heights, Heightmap& map, std::string& error)
{
    const int32_t levels = map.GetLevels();
    if (levels < 0 || levels > Heightmap::kMaxLevels)
    {
        error = "terrain data: \"heights\" needs m_Levels from 0 to 11";
        return false;
    }
    // The map is reset before its width is read, as the sample loops below run over that width.
    // The scale is passed back in to keep the described one.
    map.Reset(levels, map.GetScale());
    const int32_t side = map.GetWidth();
    if (heights.IsObject() && heights.HasMember("formula") && heights["formula"].IsObject())
    {
        const rapidjson::Value& formula = heights["formula"];
        const double c = Coefficient(formula, "constant"), a = Coefficient(formula, "x"),
                     b = Coefficient(formula, "z");
        for (int32_t x = 0; x < side; ++x)
            for (int32_t z = 0; z < side; ++z)
            {
                // Both run from 0 to 1 across the map, the last sample included. With constant
                // 0.25 and x 0.5 the height climbs from 0.25 to 0.75 of the normaliser; sums
                // outside 0 to 1 are clamped.
                const double u = double(x) / double(side - 1), v = double(z) / double(side - 1);
                const double value = std::clamp(c + a * u + b * v, 0.0, 1.0) * Heightmap::kHeightNormaliser;
                map.SetRawHeight(x, z, int16_t(std::lround(value)));
            }
    }
    else if (heights.IsObject() && heights.HasMember("hex") && heights["hex"].IsString())
    {
        std::string digits;
        // Anything that is not a hex digit is dropped, so the text may be split by spaces or line
        // breaks.
        for (const char* p = heights["hex"].GetString(); *p != 0; ++p)
            if (std::isxdigit(static_cast<unsigned char>(*p)))
                digits += *p;
        if (digits.size() != size_t(side) * size_t(side) * 4)
        {
            error = "terrain data: \"hex\" needs " + std::to_string(side * side) + " samples of four digits";
            return false;
        }
        // The z index runs fastest: with a side of 33, sample 34 lands at x 1, z 1. The digits are
        // read high one first, so "7fff" is 32767.
        for (int32_t i = 0; i < side * side; ++i)
            map.SetRawHeight(i / side, i % side,
                             int16_t(std::stoul(digits.substr(size_t(i) * 4, 4), nullptr, 16)));
    }
    else
    {
        error = "terrain data: \"heights\" is {\"formula\": {...}} or {\"hex\": \"...\"}";
        return false;
    }
    // Derived from the raw heights, so it has to follow the last of them.
    map.RecomputeLODData(0, 0, side, side, false);
    return true;
}
} // namespace

bool BuildTerrainDataObject(const rapidjson::Value& description, DescribedObject& object, std::string& error)
{
    if (!description.IsObject())
    {
        error = "terrain data is described by an object";
        return false;
    }
    // Made off the registry: only its stored fields are used.
    TerrainData data(kMemTerrain, kCreateObjectFromNonMainThread);
    JsonRecordReader reader(description);
    data.Transfer(reader);
    if (!reader.Error().empty())
    {
        error = "terrain data: " + reader.Error();
        return false;
    }
    if (description.HasMember("heights") && !BuildHeights(description["heights"], data.GetHeightmap(), error))
        return false;
    StoreBuiltObject(object, data, "TerrainData", &reader.References());
    return true;
}
