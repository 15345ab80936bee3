#include "Classes/Startup/LegacyAnimationStages.h"

#include "Runtime/Animation/Legacy/Animation.h"
#include "Runtime/PlayerLoop/PlayerLoop/PlayerLoop.h"
#include "Runtime/PlayerLoop/Time/TimeManager.h"

namespace
{
// Both stages run one step; the time manager says which list it is for.
void LegacyAnimationStage()
{
    const TimeManager* time = FindTimeManager();
    if (time == nullptr)
        return;
    UpdateLegacyAnimations(IsWorldPlayingThisFrame(), time->IsUsingFixedTimeStep(), time->GetCurTime());
}
} // namespace

void InstallLegacyAnimationStages()
{
    PlayerLoopCallbacks[kSlotLegacyAnimationFixedUpdate] = &LegacyAnimationStage;
    PlayerLoopCallbacks[kSlotLegacyAnimationUpdate] = &LegacyAnimationStage;
}
