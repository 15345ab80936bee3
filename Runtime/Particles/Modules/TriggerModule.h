#pragma once

#include "Runtime/Particles/Modules/ModuleObjectReference.h"
#include "Runtime/Particles/Modules/ParticleSystemModule.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

class ParticleBuffer;
struct ParticleUpdateContext;

enum TriggerAction : int32_t
{
    kTriggerIgnore = 0,
    kTriggerKill = 1,
    kTriggerCallback = 2,
};

// Tests particles against up to six trigger colliders each step and, by whether they are inside, outside,
// entered or left, ignores, kills or lists them for "OnParticleTrigger".
class TriggerModule : public ParticleSystemModule
{
public:
    DECLARE_SERIALIZE_TYPE("TriggerModule")
    typedef ModuleObjectReference<kComponentReferenceType> ShapeReference;
    static constexpr int kShapeCount = 6;

    TriggerModule() { Reset(); }
    // The actions and the radius back to their defaults; the shapes stay.
    void Reset()
    {
        enabled = false;
        inside = kTriggerKill;
        outside = kTriggerIgnore;
        enter = kTriggerIgnore;
        exit = kTriggerIgnore;
        radiusScale = 1.0f;
    }
    void CheckConsistency() { radiusScale = std::max(0.01f, radiusScale); }
    // Whether the previous-inside bits are needed.
    bool NeedsInsideBits() const { return enter == kTriggerCallback || exit != kTriggerIgnore; }

    // The end of a step of dt seconds for particles [first, count).
    void UpdateTriggers(const ParticleUpdateContext& context, ParticleBuffer& buffer, size_t first, float dt) const;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferBase(transfer);
        const char* const names[kShapeCount] = {"collisionShape0", "collisionShape1", "collisionShape2",
                                                "collisionShape3", "collisionShape4", "collisionShape5"};
        for (int i = 0; i < kShapeCount; ++i)
            transfer.Transfer(shapes[i], names[i]);
        TRANSFER(inside);
        TRANSFER(outside);
        TRANSFER(enter);
        TRANSFER(exit);
        TRANSFER(radiusScale);
    }

    ShapeReference shapes[kShapeCount];
    int32_t inside;
    int32_t outside;
    int32_t enter;
    int32_t exit;
    float radiusScale;
};
