/*
 * Gives each particle a float key, sorts the records by the keys' raw bits and fills up the last
 * group of four. Distance and age keys are both built so that a larger unsigned bit pattern means
 * drawn earlier, which lets one comparison serve both.
 */
#include "Runtime/Particles/Rendering/ParticleSorting.h"

#include "Runtime/Particles/Rendering/ParticleRendererSettings.h"
#include "Runtime/Particles/Rendering/SortParticleKeys.h"
#include "Runtime/Particles/System/ParticleBuffer.h"

#include <algorithm>
#include <bit>
#include <cmath>

size_t SortParticlesForDrawing(ParticleSortRecord* out, const ParticleBuffer& buffer, uint16_t sortMode,
                               const Matrix4x4f& modelView)
{
    const size_t count = buffer.GetParticleCount();
    if (sortMode == kParticleSortNone || count == 0)
        return 0;
    if (sortMode == kParticleSortByDistance)
    {
        // Every key is negative: particles behind the camera share the one nearest zero and go last.
        const float nx = modelView.Get(2, 0), ny = modelView.Get(2, 1), nz = modelView.Get(2, 2);
        const float length = std::sqrt(nx * nx + ny * ny + nz * nz);
        // Takes the matrix scale out of the distance. A zero row gives 0 here, so the keys all
        // clamp to kNearest.
        const float inv = length > 0.0f ? 1.0f / length : 0.0f;
        const float nw = modelView.Get(2, 3);
        const float kNearest = -std::bit_cast<float>(0x34000000u);
        for (size_t i = 0; i < count; ++i)
        {
            const float d =
                (nx * buffer.position.x[i] + ny * buffer.position.y[i] + nz * buffer.position.z[i] + nw) *
                inv;
            out[i] = {uint32_t(i), std::min(d, kNearest)};
        }
    }
    else
    {
        const bool oldestInFront = sortMode == kParticleSortOldestInFront;
        for (size_t i = 0; i < count; ++i)
        {
            const float age = buffer.agePercent[i];
            // Ages 10 and 90 become keys 90 and 10 with oldestInFront, so the older particle is
            // drawn last. A negative key would have its sign bit set and sort first, hence the
            // clamp.
            out[i] = {uint32_t(i), oldestInFront ? std::max(100.0f - age, 0.0f) : age};
        }
    }
    // Keys compare as unsigned bit patterns: the farthest negative distance or the largest age key first.
    SortParticleKeys(out, out + count, std::ptrdiff_t(count),
                     [](const ParticleSortRecord& a, const ParticleSortRecord& b)
                     { return std::bit_cast<uint32_t>(a.key) > std::bit_cast<uint32_t>(b.key); });
    // 5 particles pad to 8. The early return ensures that entry count - 1 exists.
    const size_t padded = (count + 3) & ~size_t(3);
    for (size_t i = count; i < padded; ++i)
        out[i] = out[count - 1];
    return padded;
}
