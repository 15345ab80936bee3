/*
 * Holds its own copy of a path's points and keeps itself hidden whenever that copy is empty. Show
 * places the object and fills it through SetPath, which starts from Clear; Start and OnDestroy
 * enter it in the target registry and take it out again.
 */
#include "Game/Player/PathPreview.h"

#include "Game/Core/MarrowtideImage.h"
#include "Platform/Brenic/Describe.h"

#include <algorithm>

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
void PathPreview::Ctor()
{
    Interactable::Ctor();
    cleared = true;
    hidden = true;
    points = brenic::New<PointList>();
}

void PathPreview::Start()
{
    Register(Ref<System::Object>(this));
}

void PathPreview::OnDestroy()
{
    Unregister(Ref<System::Object>(this));
}

void PathPreview::Show(Ref<PointList> path, int32_t count, PE::Vector3 endPoint)
{
    set_Position(endPoint);
    SetPath(path, count);
}

void PathPreview::SetPath(Ref<PointList> path, int32_t count)
{
    Clear();
    // A count of 5 on a path of 3 points copies 3. A null path, or a count of zero or less, copies
    // none and leaves the preview cleared and hidden.
    const int32_t n = path ? std::min(count, path->get_Count()) : 0;
    for (int32_t i = 0; i < n; ++i)
        points->Add(path->get_Item(i));
    if (n > 0)
        cleared = false;
    hidden = cleared;
}

void PathPreview::Clear()
{
    points->Clear();
    cleared = true;
    hidden = true;
}

Ref<PathPreview> PathPreview::Spawn(Ref<PathPreview> prefab)
{
    Ref<PathPreview> copy = brenic::CastClass<PathPreview>(PE::Object::Instantiate(prefab));
    // The copy takes over the prefab's name.
    copy->get_gameObject()->set_name(prefab->get_gameObject()->get_name());
    return copy;
}
} // namespace Marrowtide

using Marrowtide::PathPreview;
PLIMO_DESCRIBE(PathPreview, kMarrowtideImage, "", "PathPreview")
{
    d.Field("cleared", &PathPreview::cleared).Field("points", &PathPreview::points);
    d.Method("Start", &PathPreview::Start);
    d.Method("OnDestroy", &PathPreview::OnDestroy);
}
