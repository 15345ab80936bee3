/*
 * Applies amount to the save's standing, then raises the inherited second flag; it does not test
 * that flag, so callers must.
 */
#include "Game/Progress/OneTimeReward.h"

#include "Game/Core/MarrowtideImage.h"
#include "Game/Flow/SaveData.h"
#include "Platform/Brenic/Describe.h"

namespace Marrowtide
{
void OneTimeReward::Grant(brenic::Ref<SaveData> saveData)
{
    // A zero amount changes no standing, but the grant is still marked.
    if (amount != 0)
        saveData->ChangeStanding(amount);
    RaiseSecondFlag();
}
} // namespace Marrowtide

using Marrowtide::OneTimeReward;
PLIMO_DESCRIBE(OneTimeReward, kMarrowtideImage, "", "OneTimeReward")
{
    d.Field("amount", &OneTimeReward::amount, brenic::kFieldPublic);
    d.Method("Grant", &OneTimeReward::Grant);
}
