/*
 * Sends a walker to this object's position and then tests each frame whether it has arrived.
 * Activate must run first, since Update does nothing without an active flag and a walker;
 * OnReached is the hook that derived triggers fill.
 */
#include "Game/World/ArrivalTrigger.h"

#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/VectorUtil.h"
#include "Managed/PlimoEngine/Rendering/Gizmos.h"
#include "Platform/Brenic/Describe.h"

namespace PE = PlimoEngine;

namespace Marrowtide
{
void ArrivalTrigger::Activate(brenic::Ref<IActor> walker_)
{
    // A null walker changes nothing: a watch already running goes on with its earlier walker.
    if (!walker_)
        return;
    walker_->GoTo(get_Position());
    walker = walker_;
    active = true;
}

void ArrivalTrigger::Update()
{
    if (!active || triggered || !walker)
        return;
    // OnReached repeats every frame the walker is in range until something sets triggered, which
    // the base version does not do.
    if (VectorUtil::IsWithinRangeXZ(walker->Position(), get_Position(), radius))
        OnReached();
}

void ArrivalTrigger::OnDrawGizmos()
{
    PE::Gizmos::set_color(PE::Color::get_yellow());
    PE::Gizmos::DrawSphere(get_Position(), radius);
}
} // namespace Marrowtide

using Marrowtide::ArrivalTrigger;
PLIMO_DESCRIBE(ArrivalTrigger, kMarrowtideImage, "", "ArrivalTrigger")
{
    d.Field("active", &ArrivalTrigger::active)
        .Field("triggered", &ArrivalTrigger::triggered)
        .Field("walker", &ArrivalTrigger::walker)
        .Field("radius", &ArrivalTrigger::radius, brenic::kFieldPublic);
    d.Method("Activate", &ArrivalTrigger::Activate);
    d.Method("OnReached", &ArrivalTrigger::OnReached);
    d.Method("Update", &ArrivalTrigger::Update);
    d.Method("OnDrawGizmos", &ArrivalTrigger::OnDrawGizmos);
}
