#pragma once

#include "Game/Characters/Interactable.h"
#include "Platform/Brenic/ClassLibrary/Collections.h"

#include <cstdint>

// The planned path of a battle move, standing at its end point; tapping it confirms the move. It is
// listed with the target registry while it lives and is never picked while it shows no path.

namespace Marrowtide
{
class PathPreview : public Interactable
{
    PLIMO_CLASS(PathPreview, Interactable)
public:
    using PointList = System::Collections::Generic::List<PlimoEngine::Vector3>;

    void Ctor();
    // The first count points of the path, at most as many as it has.
    void Show(brenic::Ref<PointList> path, int32_t count, PlimoEngine::Vector3 endPoint);
    void SetPath(brenic::Ref<PointList> path, int32_t count);
    void Clear();
    static brenic::Ref<PathPreview> Spawn(brenic::Ref<PathPreview> prefab);

    bool cleared;
    brenic::Ref<PointList> points;

private:
    void Start();
    void OnDestroy();
};
} // namespace Marrowtide
