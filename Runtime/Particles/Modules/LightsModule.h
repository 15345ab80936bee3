#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Random.h"
#include "Runtime/Particles/Curves/MinMaxCurve.h"
#include "Runtime/Particles/Modules/ParticleSystemModule.h"

#include <cstddef>
#include <cstdint>

class ParticleBuffer;
class SharedLightData;
struct CulledLightList;
struct LightCullingViewParams;
struct ParticleRuntimeState;
struct ParticleSystemMainSettings;
struct ParticleSystemModules;

// The module's light records: those laid out for the step (or still held by a renderer) and those free for
// reuse, first in first out, with the template they were copied from. A copy of the module starts empty.
struct ParticleLightRecords
{
    ParticleLightRecords() = default;
    ParticleLightRecords(const ParticleLightRecords&) {}
    ParticleLightRecords& operator=(const ParticleLightRecords&) { return *this; }
    ~ParticleLightRecords() { ReleaseAll(); }
    // Drops the module's reference to every record, emptying both lists.
    void ReleaseRecords();
    // The records and the template.
    void ReleaseAll();
    // Active records only the module holds go to the free list's tail.
    void Recycle();
    // The free list's head, or a new copy of the template.
    SharedLightData* Take();

    dynamic_array<SharedLightData*> active{kMemParticles};
    dynamic_array<SharedLightData*> free{kMemParticles};
    size_t freeHead = 0;
    SharedLightData* templateData = nullptr;
    int32_t templateID = 0;
};

// Gives a share of the particles a copy of a template light.
class LightsModule : public ParticleSystemModule
{
public:
    DECLARE_SERIALIZE_TYPE("LightsModule")

    // The template as stored: the light's instance ID, under a fixed type name.
    struct LightReference
    {
        static constexpr bool kIsObjectReference = true;
        static const char* GetTypeString() { return "PPtr<Light>"; }
        int GetInstanceID() const { return m_InstanceID; }
        void SetInstanceID(int id) { m_InstanceID = id; }
        int32_t m_InstanceID = 0;
    };

    // The template light is set at construction only; Reset keeps it.
    LightsModule()
    {
        random.Seed(0);
        Reset();
    }
    void Reset()
    {
        ratio = 0.0f;
        randomDistribution = true;
        useParticleColor = true;
        sizeAffectsRange = true;
        alphaAffectsIntensity = true;
        rangeCurve.Init(kMinMaxCurveConstant, 1.0f);
        intensityCurve.Init(kMinMaxCurveConstant, 1.0f);
        maxLights = 20;
        ratioAccumulator = 0.0f;
    }
    void Validate()
    {
        if (!(ratio >= 0.0f))
            ratio = 0.0f;
        else if (ratio > 1.0f)
            ratio = 1.0f;
        if (maxLights < 0)
            maxLights = 0;
        for (MinMaxCurve* curve : {&rangeCurve, &intensityCurve})
        {
            if (curve->GetScalar() <= 0.0f)
                curve->SetScalar(0.0f);
            curve->UpdateOptimized();
        }
    }

    // The selection generator from the system's seed; the even pattern starts over.
    void SeedRandom(uint32_t seed)
    {
        random.Seed(seed);
        ratioAccumulator = 0.0f;
    }
    // Marks which of the new particles first..count - 1 carry a light: at random with probability ratio,
    // or every 1 / ratio-th particle of the budget the emitter announced, carried across batches.
    void SelectParticles(ParticleBuffer& buffer, size_t first, size_t budget);
    // Takes the template light's current data; another light than before empties the pools.
    void AcquireTemplate();
    // Recycles what the renderers let go, then lays out one record per marked particle: placed on it,
    // coloured, scaled and with the template's other values. mesh3D: the renderer draws 3D-sized meshes.
    void Update(const ParticleSystemMainSettings& settings, const ParticleRuntimeState& state,
                const ParticleSystemModules& modules, const ParticleBuffer& buffer, bool mesh3D);
    // Hands the visible records of the pass's light type to a camera's culling, at most maxLights of them
    // (0: no limit); each entry takes a reference, released with the list. count grows by the entries added.
    void AddVisibleLights(const LightCullingViewParams& view, CulledLightList& list, uint64_t& count,
                          int type) const;
    const ParticleLightRecords& GetRecords() const { return records; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferBase(transfer);
        TRANSFER(ratio);
        TRANSFER(light);
        TRANSFER(randomDistribution);
        transfer.Transfer(useParticleColor, "color");
        transfer.Transfer(sizeAffectsRange, "range");
        transfer.Transfer(alphaAffectsIntensity, "intensity");
        TRANSFER(rangeCurve);
        TRANSFER(intensityCurve);
        TRANSFER(maxLights);
    }

    float ratio;
    LightReference light;
    bool randomDistribution;
    bool useParticleColor;
    bool sizeAffectsRange;
    bool alphaAffectsIntensity;
    MinMaxCurve rangeCurve;
    MinMaxCurve intensityCurve;
    int32_t maxLights;
    XorShiftRandom random;
    float ratioAccumulator;
    ParticleLightRecords records;
};
