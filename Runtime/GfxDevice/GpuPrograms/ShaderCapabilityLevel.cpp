/*
 * Turns a mask of shader-feature bits into an index and, through a table, into a level number. The
 * cumulative masks are tested first and a later match overwrites an earlier one, so their order
 * matters; single features can then only raise the result.
 */
#include "Runtime/GfxDevice/GpuPrograms/ShaderCapabilityLevel.h"

namespace
{
bool HasAll(uint32_t features, uint32_t mask)
{
    return (features & mask) == mask;
}
} // namespace

int GetShaderCapabilityLevelIndex(uint32_t f)
{
    int level = -1;
    if (HasAll(f, 0x1))
        level = 0;
    if (HasAll(f, 0x21))
        level = 1;
    if (HasAll(f, 0xE3))
        level = 2;
    if (HasAll(f, 0xFF7))
        level = 3;
    if (HasAll(f, 0x201FFF))
        level = 4;
    if (HasAll(f, 0x23FFFF))
        level = 7;
    // 0xCFF7 contains 0xFF7, so a matching mask is already at 3 or higher here.
    if (level <= 3 && HasAll(f, 0xCFF7))
        level = 5;
    if (level < 7 && HasAll(f, 0x233FFF))
        level = 6;
    if (level < 7 && HasAll(f, 0x24000))
        level = 7;
    else
    {
        // Single features raise the level one step at a time.
        if (level < 2 && HasAll(f, 0x10))
            level = 2;
        if (level < 3 && (f & 0xC00) != 0)
            level = 3;
        if (level < 4 && HasAll(f, 0x1000))
            level = 4;
        if (level < 5 && HasAll(f, 0x4000))
            level = 5;
        if (level < 6 && HasAll(f, 0x20000))
            level = 6;
        if (HasAll(f, 0x40000))
            level = 7;
    }
    // Keeps the table index in range: a mask that matched nothing, such as 0x2, is still at -1 and
    // gets index 2, level 30.
    return level < 0 ? 2 : level;
}

int GetShaderCapabilityLevel(uint32_t features)
{
    static const int kLevels[8] = {20, 25, 30, 35, 40, 45, 46, 50};
    return kLevels[GetShaderCapabilityLevelIndex(features)];
}
