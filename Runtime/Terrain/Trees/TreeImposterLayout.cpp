/*
 * Does the arithmetic behind the tree pictures, without touching any engine object. It divides a
 * texture into cells in proportion to the prototypes' aspects, turns a pitch into billboard lean
 * factors, and tells whether two views are close enough to share a picture.
 */
#include "Runtime/Terrain/Trees/TreeImposterLayout.h"

#include "Runtime/Terrain/Data/TreeDatabase.h"

#include <algorithm>
#include <cmath>

namespace
{
const float kImposterPi = 3.14159265358979f;

// a - b taken into (-π, π].
float AngleDifference(float a, float b)
{
    // fmod leaves a value strictly between minus and plus one full turn, so a single correction is
    // enough. Angles of 359.95 and 0.02 degrees come out 0.07 apart.
    float d = std::fmod(a - b, 2.0f * kImposterPi);
    if (d > kImposterPi)
        d -= 2.0f * kImposterPi;
    else if (d <= -kImposterPi)
        d += 2.0f * kImposterPi;
    return d;
}
} // namespace

void ComputeTreeImposterLayout(const dynamic_array<PreparedTreePrototype>& prototypes,
                               TreeImposterLayout& out)
{
    // The last loop writes every cell. An empty list gives no cells and a width of 1.
    out.cells.resize_uninitialized(prototypes.size());
    double total = 0;
    for (const PreparedTreePrototype& prototype : prototypes)
        total += TreeImposterLayout::kCellHeight * std::min(prototype.aspect, 1.0f) + 1.0;

    // Aspects of 0.5 and 1 need 129 + 257 = 386 columns; 512 is 126 away and 256 is 130 away, so
    // the width becomes 512.
    const double rounded = std::floor(total + 0.5);
    int32_t upper = 1;
    while (upper < rounded && upper < TreeImposterLayout::kMaxWidth)
        upper *= 2;
    const int32_t lower = std::max(upper / 2, 1);
    // The nearer of the two powers of two; the larger on a tie.
    int32_t width = (rounded - lower < upper - rounded) ? lower : upper;
    out.width = std::min(std::max(width, 1), TreeImposterLayout::kMaxWidth);

    const float texel = 1.0f / float(out.width);
    double x = 0;
    for (size_t i = 0; i < prototypes.size(); ++i)
    {
        const double share =
            total > 0 ? TreeImposterLayout::kCellHeight * std::min(prototypes[i].aspect, 1.0f) / total : 0.0;
        // Each cell is drawn in by one texel on both sides, which keeps neighbouring pictures
        // apart when they are filtered.
        out.cells[i] = Rectf(float(x) + texel, 0.0f, float(share) - 2.0f * texel, 1.0f);
        x += share;
    }
}

TreeImposterViewFactors ComputeTreeImposterViewFactors(float pitchRadians)
{
    float degrees = pitchRadians * 360.0f / (2.0f * kImposterPi);
    // Looking slightly up may arrive as 350 degrees, which becomes -10 here, so that the absolute
    // value below measures the lean from the horizon.
    if (degrees > 90.0f)
        degrees -= 360.0f;
    const float radians = degrees * (2.0f * kImposterPi) / 360.0f;
    TreeImposterViewFactors factors;
    factors.tilt = 1.0f - std::cos(radians);
    const float a = std::fabs(degrees);
    float t = 0;
    if (a >= 40.0f)
    {
        const float s = std::min(std::max((a - 40.0f) / 50.0f, 0.0f), 1.0f);
        // Smooth step from 40 to 90 degrees: at 65, s is 0.5 and so is t. Below 40 the floor of
        // 0.1 applies.
        t = s * s * (3.0f - 2.0f * s);
    }
    factors.vertical = std::max(t, 0.1f);
    return factors;
}

bool IsTreeImposterViewStable(float pitch, float yaw, float lastPitch, float lastYaw)
{
    const float kThreshold = 0.0017453292f;
    if (!std::isfinite(lastPitch) || !std::isfinite(lastYaw))
        return false;
    return std::fabs(AngleDifference(pitch, lastPitch)) < kThreshold &&
           std::fabs(AngleDifference(yaw, lastYaw)) < kThreshold;
}
