#pragma once

#include "Managed/PlimoEngine/Math/Vectors.h"
#include "Platform/Brenic/ManagedClass.h"

#include <cstdint>

// What an attack hands its target: the damage (0 on a miss), the attack type number of the source, the
// point of impact and the damage type of the target's damage computation.

namespace Marrowtide
{
struct DamageRecord
{
    PLIMO_VALUE_TYPE(DamageRecord)
public:
    static DamageRecord New(float amount, int32_t attackType, PlimoEngine::Vector3 point, int32_t damageType)
    {
        return DamageRecord{amount, attackType, point, damageType};
    }

    float amount;
    int32_t attackType;
    PlimoEngine::Vector3 point;
    int32_t damageType;
};
static_assert(sizeof(DamageRecord) == 24);
} // namespace Marrowtide
