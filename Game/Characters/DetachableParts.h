#pragma once

#include "Game/Core/GameBehaviour.h"

// Pieces that stand on anchor points of a living body (a saddle, a horn) and, once released at its death,
// slide over a short time to preset places under a new parent.

namespace Marrowtide
{
class DetachableParts : public GameBehaviour
{
    PLIMO_CLASS(DetachableParts, GameBehaviour)
public:
    using TransformArray = brenic::Array<brenic::Ref<PlimoEngine::Transform>>;
    using PointArray = brenic::Array<PlimoEngine::Vector3>;

    // Only a change counts; shown pieces still on their anchors go there at once.
    void SetShown(bool value);
    // Each piece over its anchor, at this component's height.
    void FollowAnchors();
    void Release(brenic::Ref<PlimoEngine::Transform> parent);
    void Remove();

    // Scene data: the pieces, their anchors, their places after release and the time to get there.
    brenic::Ref<TransformArray> pieces;
    brenic::Ref<TransformArray> anchors;
    brenic::Ref<PointArray> targetPositions;
    bool released;
    float moveDuration;
    bool shown;
    float timer;
    brenic::Ref<PointArray> startPositions;
    brenic::Ref<PointArray> endPositions;

private:
    void Update();
    void OnDrawGizmos();
    int32_t PieceCount();

    friend struct brenic::Describe<DetachableParts>;
};
} // namespace Marrowtide
