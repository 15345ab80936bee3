/*
 * Moves loose pieces in two phases, chosen in Update by the released flag. Before Release, the
 * pieces are set over their anchors each frame; Release records where each piece starts and ends,
 * and Update then blends between the two while the timer runs down. When the time is up the
 * component disables itself. Both phases run only while the parts are shown.
 */
#include "Game/Characters/DetachableParts.h"

#include "Game/Core/MarrowtideImage.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Math/Mathf.h"
#include "Managed/PlimoEngine/Rendering/Gizmos.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;
using PE::Vector3;

namespace Marrowtide
{
// Scene data may list fewer anchors or targets than pieces; the shorter list bounds what moves.
int32_t DetachableParts::PieceCount()
{
    return pieces ? pieces->GetLength() : 0;
}

void DetachableParts::SetShown(bool value)
{
    if (value == shown)
        return;
    shown = value;
    if (value && !released)
        FollowAnchors();
}

void DetachableParts::FollowAnchors()
{
    const int32_t count = anchors ? PE::Mathf::Min(PieceCount(), anchors->GetLength()) : 0;
    const float height = get_Position().y;
    for (int32_t i = 0; i < count; ++i)
    {
        // Only x and z come from the anchor: an anchor at (2, 1.4, 3) with this component at
        // height 0 puts the piece at (2, 0, 3).
        const Vector3 anchor = (*anchors)[i]->get_position();
        (*pieces)[i]->set_position(Vector3::New(anchor.x, height, anchor.z));
    }
}

void DetachableParts::Release(Ref<PE::Transform> parent)
{
    set_Parent(parent);
    released = true;
    timer = moveDuration;
    // Both position arrays get one entry per piece, which lets Update index the pieces by the
    // length of startPositions.
    const int32_t count = PieceCount();
    startPositions = brenic::NewArrayOf<Vector3>(count);
    endPositions = brenic::NewArrayOf<Vector3>(count);
    for (int32_t i = 0; i < count; ++i)
    {
        // Start and end are local positions, so a sliding piece keeps following its parent. A
        // piece without a target ends where it starts: with three pieces and two targets, the
        // third stays put.
        const Vector3 start = (*pieces)[i]->get_localPosition();
        (*startPositions)[i] = start;
        (*endPositions)[i] =
            targetPositions && i < targetPositions->GetLength() ? (*targetPositions)[i] : start;
    }
}

void DetachableParts::Remove()
{
    PE::Object::Destroy(Ref<PE::Object>(get_gameObject()));
}

void DetachableParts::Update()
{
    // The timer stands still while hidden, so a release made in that time begins its slide once
    // the parts are shown.
    if (!shown)
        return;
    if (!released)
    {
        FollowAnchors();
        return;
    }
    if (timer > 0.0f)
    {
        timer -= PE::Time::get_deltaTime();
        // The timer counts down, so the fraction is what has gone by: with a duration of 2 and 0.5
        // left, t is 0.75.
        const float t = moveDuration > 0.0f ? 1.0f - timer / moveDuration : 1.0f;
        for (int32_t i = 0; i < startPositions->GetLength(); ++i)
            (*pieces)[i]->set_localPosition(Vector3::Lerp((*startPositions)[i], (*endPositions)[i], t));
    }
    // The slide is over and there is nothing left to do each frame.
    if (!(timer > 0.0f))
        set_enabled(false);
}

void DetachableParts::OnDrawGizmos()
{
    // Bounded like FollowAnchors, so incomplete scene data still draws the pairs it has.
    const int32_t count = anchors ? PE::Mathf::Min(PieceCount(), anchors->GetLength()) : 0;
    PE::Gizmos::set_color(PE::Color::get_green());
    for (int32_t i = 0; i < count; ++i)
        PE::Gizmos::DrawLine((*pieces)[i]->get_position(), (*anchors)[i]->get_position());
    PE::Gizmos::set_color(PE::Color::get_blue());
    for (int32_t i = 0; targetPositions && i < targetPositions->GetLength(); ++i)
        PE::Gizmos::DrawSphere((*targetPositions)[i], 0.1f);
}
} // namespace Marrowtide

using Marrowtide::DetachableParts;
PLIMO_DESCRIBE(DetachableParts, kMarrowtideImage, "", "DetachableParts")
{
    d.Field("pieces", &DetachableParts::pieces, brenic::kFieldPublic)
        .Field("anchors", &DetachableParts::anchors, brenic::kFieldPublic)
        .Field("targetPositions", &DetachableParts::targetPositions, brenic::kFieldPublic)
        .Field("released", &DetachableParts::released)
        .Field("moveDuration", &DetachableParts::moveDuration, brenic::kFieldPublic)
        .Field("shown", &DetachableParts::shown)
        .Field("timer", &DetachableParts::timer)
        .Field("startPositions", &DetachableParts::startPositions)
        .Field("endPositions", &DetachableParts::endPositions);
    d.Method("SetShown", &DetachableParts::SetShown);
    d.Method("FollowAnchors", &DetachableParts::FollowAnchors);
    d.Method("Release", &DetachableParts::Release);
    d.Method("Remove", &DetachableParts::Remove);
}
