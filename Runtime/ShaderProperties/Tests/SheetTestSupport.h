/*
 * Shared helpers for the sheet tests: name lookup, flat bytes and a temporary colour space.
 */
#pragma once

#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"

#include <cstdint>
#include <vector>

inline int32_t Id(const char* name)
{
    return FastPropertyName::IDFromString(name);
}

inline std::vector<uint8_t> Flat(const ShaderPropertySheet& sheet)
{
    std::vector<uint8_t> bytes(sheet.GetFlatSize());
    sheet.WriteFlat(bytes.data());
    return bytes;
}

// Makes the project answer the given colour space while it lives.
class ColorSpaceScope
{
public:
    explicit ColorSpaceScope(int colorSpace)
    {
        s_ColorSpace = colorSpace;
        // The query has no captures, so the value goes through a static. Scopes must not be
        // nested: the destructor removes the query instead of restoring an earlier one.
        SetActiveColorSpaceQuery([] { return s_ColorSpace; });
    }
    ~ColorSpaceScope() { SetActiveColorSpaceQuery(nullptr); }
    ColorSpaceScope(const ColorSpaceScope&) = delete;
    ColorSpaceScope& operator=(const ColorSpaceScope&) = delete;

private:
    static inline int s_ColorSpace = -1;
};

enum
{
    kGammaColorSpace = 0,
    kLinearColorSpace = 1,
};
