#pragma once

#include "Managed/PlimoEngine/Math/Vectors.h"
#include "Platform/Brenic/ClassLibrary/Corlib.h"

#include <cstdint>

// Rewards shooting again from the same spot at the same spot: no bonus for the first shot, then a rising
// bonus that stops at its last step. Any change of either point starts over.

namespace Marrowtide
{
class AimStreak : public System::Object
{
    PLIMO_CLASS(AimStreak, System::Object)
public:
    static constexpr float kBonuses[3] = {0.05f, 0.10f, 0.15f};

    void Ctor();
    float GetBonus(PlimoEngine::Vector3 shooter, PlimoEngine::Vector3 target);
    void Register(PlimoEngine::Vector3 shooter, PlimoEngine::Vector3 target);

    PlimoEngine::Vector3 shooterPoint;
    PlimoEngine::Vector3 targetPoint;
    int32_t streak;
    brenic::Ref<brenic::Array<float>> bonuses;

private:
    bool Same(PlimoEngine::Vector3 shooter, PlimoEngine::Vector3 target);
};
} // namespace Marrowtide
