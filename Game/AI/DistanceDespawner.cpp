/*
 * Works in two phases: a countdown filled from lifetime, then a distance test against the
 * character position held by the save data. Update does nothing until Initialise has armed it, and
 * another call to Initialise starts the countdown afresh.
 */
#include "Game/AI/DistanceDespawner.h"

#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/TypedOperations.h"
#include "Game/Flow/SaveData.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
namespace
{
// Serves both as the check interval and as the time factor in Update, so the two stay in step.
constexpr int32_t kCheckPeriod = 20;
} // namespace

void DistanceDespawner::Initialise()
{
    saveData = SaveData::get_Instance();
    remaining = lifetime;
    armed = true;
}

void DistanceDespawner::Update()
{
    if (!armed || !EveryNthCall(kCheckPeriod))
        return;
    if (remaining > 0.0f)
    {
        // One check stands for twenty frames: at 0.02 s a frame it takes off 0.4. The distance is
        // first tested on the check after the one that empties the countdown.
        remaining -= PE::Time::get_deltaTime() * static_cast<float>(kCheckPeriod);
        return;
    }
    // Without save data there is no player to be far from.
    if (!Exists(saveData))
        return;
    const PE::Vector3 away = PE::Vector3::op_Subtraction(saveData->get_CharacterPosition(), get_Position());
    // Squares are compared, which spares a root: a distance of 30 means a limit of 900, and
    // exactly 30 already counts as far.
    if (away.get_sqrMagnitude() >= despawnDistance * despawnDistance)
        Despawn();
}

void DistanceDespawner::Despawn()
{
    PE::Object::Destroy(get_gameObject());
}
} // namespace Marrowtide

using Marrowtide::DistanceDespawner;
PLIMO_DESCRIBE(DistanceDespawner, kMarrowtideImage, "", "DistanceDespawner")
{
    d.Field("despawnDistance", &DistanceDespawner::despawnDistance, brenic::kFieldPublic)
        .Field("lifetime", &DistanceDespawner::lifetime, brenic::kFieldPublic)
        .Field("saveData", &DistanceDespawner::saveData)
        .Field("remaining", &DistanceDespawner::remaining)
        .Field("armed", &DistanceDespawner::armed);
    d.Method("Initialise", &DistanceDespawner::Initialise);
    d.Method("Despawn", &DistanceDespawner::Despawn);
}
