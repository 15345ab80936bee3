#include "Runtime/Particles/Modules/LightsModule.h"

#include "Runtime/Particles/System/ParticleBuffer.h"

void LightsModule::SelectParticles(ParticleBuffer& b, size_t first, size_t budget)
{
    if (!b.HasLightBits())
        return;
    const size_t count = b.GetParticleCount();
    for (size_t i = first; i < count; ++i)
    {
        bool on = false;
        if (randomDistribution)
            on = ratio != 0.0f && random.NextFloat01() <= ratio;
        else if (budget != 0)
        {
            --budget;
            ratioAccumulator += ratio;
            if (ratioAccumulator >= 1.0f)
            {
                on = true;
                ratioAccumulator -= 1.0f;
            }
        }
        b.lightBits.set(i, on);
    }
}
