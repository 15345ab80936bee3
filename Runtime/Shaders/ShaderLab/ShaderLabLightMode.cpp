/*
 * Maps a light mode to its rendering path through a fixed table and turns a render-queue text into
 * a queue number. Neither function keeps state between calls, and input outside the known values
 * gives kCategoryNone or false.
 */
#include "Runtime/Shaders/ShaderLab/ShaderLabLightMode.h"

#include <climits>
#include <cstdlib>
#include <cstring>

namespace ShaderLab
{
RenderingPathCategory GetLightModeCategory(int lightMode)
{
    // Indexed by ShaderLabLightMode, so entries must follow the enum's order. A mode added without
    // an entry here would be zero-filled and read as kCategoryVertexLit, not as kCategoryNone.
    static const RenderingPathCategory kCategories[kLightModeCount] = {kCategoryNone,
                                                                       kCategoryVertexLit,
                                                                       kCategoryVertexLitLightmapped,
                                                                       kCategoryVertexLitLightmapped,
                                                                       kCategoryForward,
                                                                       kCategoryForward,
                                                                       kCategoryLightPrePass,
                                                                       kCategoryLightPrePass,
                                                                       kCategoryNone,
                                                                       kCategoryNone,
                                                                       kCategoryDeferred,
                                                                       kCategoryNone,
                                                                       kCategoryMotionVectors,
                                                                       kCategoryNone};
    // kCategoryNone equals kCategoryCount, one past the end of an array with one entry per
    // category, so callers must test for it before indexing.
    return lightMode >= 0 && lightMode < kLightModeCount ? kCategories[lightMode] : kCategoryNone;
}

// Matches names without regard to case and leaves queue untouched when it returns false.
bool ParseRenderQueue(const core::string& text, int& queue)
{
    struct QueueName
    {
        const char* name;
        int value;
    };
    static const QueueName kNames[] = {{"BACKGROUND", 1000},
                                       {"GEOMETRY", 2000},
                                       {"ALPHATEST", 2450},
                                       {"TRANSPARENT", 3000},
                                       {"OVERLAY", 4000}};
    const core::string upper = ToUpper(text);
    // No name is a prefix of another, so at most one entry can match and the table's order is
    // free.
    for (const QueueName& entry : kNames)
    {
        const size_t length = std::strlen(entry.name);
        if (upper.size() < length || std::memcmp(upper.c_str(), entry.name, length) != 0)
            continue;
        if (upper.size() == length)
        {
            queue = entry.value;
            return true;
        }
        const char* rest = upper.c_str() + length;
        char* end = nullptr;
        // The sign belongs to the number: "Transparent-100" leaves "-100" here and gives 3000 -
        // 100 = 2900. A suffix with no number, as in "GeometryX", matches nothing.
        const long offset = std::strtol(rest, &end, 10);
        // strtol leaves end at the start when it consumed no digit.
        if (end != rest)
        {
            // Saturated so that a huge offset cannot overflow.
            const long long sum = static_cast<long long>(entry.value) + offset;
            queue = static_cast<int>(sum < INT_MIN ? INT_MIN : (sum > INT_MAX ? INT_MAX : sum));
            return true;
        }
    }
    return false;
}
} // namespace ShaderLab
