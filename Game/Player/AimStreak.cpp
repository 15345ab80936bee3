/*
 * Keeps the last pair of points and a step index into the bonus table; callers ask GetBonus before
 * Register, so a shot is judged by the earlier ones.
 */
#include "Game/Player/AimStreak.h"

#include "Game/Core/MarrowtideImage.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Runtime.h"

#include <algorithm>

namespace PE = PlimoEngine;

namespace Marrowtide
{
void AimStreak::Ctor()
{
    bonuses = brenic::NewArrayOf<float>(3);
    for (int32_t i = 0; i < 3; ++i)
        (*bonuses)[i] = kBonuses[i];
}

bool AimStreak::Same(PE::Vector3 shooter, PE::Vector3 target)
{
    return PE::Vector3::op_Equality(shooter, shooterPoint) && PE::Vector3::op_Equality(target, targetPoint);
}

float AimStreak::GetBonus(PE::Vector3 shooter, PE::Vector3 target)
{
    return Same(shooter, target) ? (*bonuses)[streak] : 0.0f;
}

void AimStreak::Register(PE::Vector3 shooter, PE::Vector3 target)
{
    if (Same(shooter, target))
    {
        // The index stays within the three bonuses. Repeated shots from one spot at one target get
        // 0, 0.05, 0.10, 0.15 and then 0.15 again.
        streak = std::clamp(streak + 1, 0, 2);
        return;
    }
    shooterPoint = shooter;
    targetPoint = target;
    streak = 0;
}
} // namespace Marrowtide

using Marrowtide::AimStreak;
PLIMO_DESCRIBE(AimStreak, kMarrowtideImage, "", "AimStreak")
{
    d.Field("shooterPoint", &AimStreak::shooterPoint)
        .Field("targetPoint", &AimStreak::targetPoint)
        .Field("streak", &AimStreak::streak)
        .Field("bonuses", &AimStreak::bonuses);
}
