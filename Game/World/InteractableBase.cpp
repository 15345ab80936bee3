/*
 * Sets the default penalty and describes the obstacle queries to the runtime.
 */
#include "Game/World/InteractableBase.h"

#include "Game/Core/MarrowtideImage.h"
#include "Platform/Brenic/Describe.h"

namespace Marrowtide
{
void InteractableBase::Ctor()
{
    // AccuracyPenalty and DamageReduction both return this value unless a subclass overrides them,
    // so changing it moves both.
    penalty = 1.0f;
}
} // namespace Marrowtide

using Marrowtide::InteractableBase;
PLIMO_DESCRIBE(InteractableBase, kMarrowtideImage, "", "InteractableBase")
{
    d.Field("collider", &InteractableBase::collider, brenic::kFieldPublic)
        .Field("penalty", &InteractableBase::penalty, brenic::kFieldPublic);
    d.Method("AccuracyPenalty", &InteractableBase::AccuracyPenalty);
    d.Method("DamageReduction", &InteractableBase::DamageReduction);
    d.Method("Shelters", &InteractableBase::Shelters);
}
