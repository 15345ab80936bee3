/*
 * Shows a bracket, a chain of marks or a single mark, and recycles the marks through stacks keyed
 * by object name. A new display first runs HideAll, directly or through PlacePath or PlaceMarker,
 * which moves the marks in activeMarkers back to their stacks; Take then pops a kept one or makes
 * a copy. The pool object is itself moved to the display's position, since new marks are created
 * under it. Awake creates the map of stacks, so it must have run before marks are taken or
 * returned.
 */
#include "Game/Interface/MarkerPool.h"

#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/TypedOperations.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;
using PE::Vector3;

namespace Marrowtide
{
void MarkerPool::Ctor()
{
    neutralColor = PE::Color::get_yellow();
    hostileColor = PE::Color::get_red();
    activeMarkers = brenic::New<MarkerList>();
}

void MarkerPool::Awake()
{
    pool = brenic::New<StackMap>();
}

// Makes a new copy on each call without looking at the stacks, and does not enter it in
// activeMarkers.
Ref<QuadSprite> MarkerPool::Clone(Ref<QuadSprite> source)
{
    Ref<QuadSprite> copy = CastCopy<QuadSprite>(PE::Object::Instantiate(Ref<PE::Object>(source)));
    copy->get_gameObject()->set_name(source->get_gameObject()->get_name());
    return copy;
}

Ref<QuadSprite> MarkerPool::Take(Ref<QuadSprite> prefab)
{
    Ref<MarkerStack> stack;
    // An emptied stack stays in the map, so finding one does not mean it holds a mark. A popped
    // mark is as its last user left it; the callers here set its position and visibility
    // themselves.
    if (pool->TryGetValue(prefab->get_gameObject()->get_name(), stack) && stack->get_Count() > 0)
        return stack->Pop();
    return QuadSprite::CreateCopy(prefab, get_CachedTransform());
}

// Neither hides the mark nor takes it out of activeMarkers; HideAll and RemoveFirst do both around
// this call. Returning a mark twice would let Take hand the same one to two users.
void MarkerPool::Return(Ref<QuadSprite> marker)
{
    // The mark's current name picks the stack, so renaming a mark in use would file it where Take
    // does not look for its prefab.
    Ref<System::String> name = marker->get_gameObject()->get_name();
    Ref<MarkerStack> stack;
    if (!pool->TryGetValue(name, stack))
    {
        stack = brenic::New<MarkerStack>();
        pool->set_Item(name, stack);
    }
    stack->Push(marker);
}

void MarkerPool::HideAll()
{
    // Either may be missing from a damaged bundle; there is nothing of it to hide then.
    if (Exists(bracket))
        bracket->Hide();
    if (Exists(highlighter))
        highlighter->Stop();
    const int32_t count = activeMarkers->get_Count();
    for (int32_t i = 0; i < count; ++i)
    {
        Ref<QuadSprite> marker = activeMarkers->get_Item(i);
        marker->set_Visible(false);
        Return(marker);
    }
    // Emptied after the loop, so the indices stay valid during it. Without this the next HideAll
    // would push the same marks a second time.
    activeMarkers->Clear();
}

// Takes marks off from the start of the path: after one call on a chain of three, the marks of
// points 1 and 2 remain, now at indices 0 and 1. The bracket is untouched, and an empty list is
// left as it is.
void MarkerPool::RemoveFirst()
{
    if (activeMarkers->get_Count() < 1)
        return;
    Ref<QuadSprite> first = activeMarkers->get_Item(0);
    first->set_Visible(false);
    Return(first);
    activeMarkers->RemoveAt(0);
}

// Neither clears nor plays a sound, so that the two callers can arrange both around it.
void MarkerPool::ShowBracket(Ref<GameBehaviour> target, Ref<System::String> label, int32_t a, int32_t b,
                             Vector3 offset, PE::Vector2 size)
{
    bracket->ShowHostile(target, label, a, b, offset, size, hostileColor);
}

void MarkerPool::ShowHostileTarget(Ref<GameBehaviour> target, Ref<System::String> label, int32_t a, int32_t b,
                                   Vector3 offset, PE::Vector2 size)
{
    HideAll();
    ShowBracket(target, label, a, b, offset, size);
    PlaySound(showSound);
}

void MarkerPool::ShowNeutralTarget(Ref<GameBehaviour> target, Ref<System::String> label, bool flag, Vector3 offset,
                                   PE::Vector2 size)
{
    HideAll();
    bracket->ShowNeutral(target, label, flag, offset, size, neutralColor);
    PlaySound(showSound);
}

void MarkerPool::ShowPathToTarget(Ref<GameBehaviour> target, Ref<System::String> label, int32_t a, int32_t b,
                                  Ref<PointList> path, int32_t reachableCount, Vector3 offset, PE::Vector2 size)
{
    // One sound for marks and bracket together.
    PlacePath(path, reachableCount);
    // Must follow PlacePath, whose HideAll would hide the bracket again. The bracket and sound
    // come even when the path is empty.
    ShowBracket(target, label, a, b, offset, size);
    PlaySound(showSound);
}

void MarkerPool::ShowPath(Ref<PointList> path, int32_t reachableCount)
{
    if (PlacePath(path, reachableCount))
        PlaySound(showSound);
}

bool MarkerPool::PlacePath(Ref<PointList> path, int32_t reachableCount)
{
    // Clearing first also puts the old marks back on their stacks, ready for Take below.
    HideAll();
    const int32_t count = path->get_Count();
    if (count < 1)
        return false;
    // The pool moves before the marks are placed; moving it afterwards would drag its children off
    // their points.
    set_Position(path->get_Item(0));
    for (int32_t i = 0; i < count; ++i)
    {
        Ref<QuadSprite> prefab;
        if (i == count - 1)
            prefab = reachableCount == count ? pathEndReachedPrefab : pathEndUnreachedPrefab;
        else
            prefab = i < reachableCount ? pathStepReachedPrefab : pathStepUnreachedPrefab;
        Ref<QuadSprite> marker = Take(prefab);
        marker->set_Visible(true);
        marker->set_Position(path->get_Item(i));
        activeMarkers->Add(marker);
    }
    return true;
}

void MarkerPool::PlaceMarker(Ref<QuadSprite> prefab, bool pulse, Vector3 position)
{
    HideAll();
    set_Position(position);
    Ref<QuadSprite> marker = Take(prefab);
    // The pool already stands at the wanted position, so a zero offset puts its child there. A
    // reused mark may still carry an offset from an earlier path.
    marker->set_LocalPosition(Vector3::get_zero());
    marker->set_Visible(true);
    activeMarkers->Add(marker);
    if (pulse)
        highlighter->Begin(marker);
}

void MarkerPool::PlacePointMarker(bool pulse, Vector3 position)
{
    PlaceMarker(pointMarkerPrefab, pulse, position);
}

void MarkerPool::PlaceGoalMarker(bool pulse, Vector3 position)
{
    PlaceMarker(goalMarkerPrefab, pulse, position);
    PlaySound(markerSound);
}

// One source serves both sounds, so a new clip takes the place of the one before.
void MarkerPool::PlaySound(Ref<PE::AudioClip> clip)
{
    audioSource->set_clip(clip);
    audioSource->Play();
}
} // namespace Marrowtide

using Marrowtide::MarkerPool;
PLIMO_DESCRIBE(MarkerPool, kMarrowtideImage, "", "MarkerPool")
{
    d.Field("audioSource", &MarkerPool::audioSource, brenic::kFieldPublic)
        .Field("bracket", &MarkerPool::bracket, brenic::kFieldPublic)
        .Field("showSound", &MarkerPool::showSound, brenic::kFieldPublic)
        .Field("markerSound", &MarkerPool::markerSound, brenic::kFieldPublic)
        .Field("neutralColor", &MarkerPool::neutralColor, brenic::kFieldPublic)
        .Field("hostileColor", &MarkerPool::hostileColor, brenic::kFieldPublic)
        .Field("pointMarkerPrefab", &MarkerPool::pointMarkerPrefab, brenic::kFieldPublic)
        .Field("goalMarkerPrefab", &MarkerPool::goalMarkerPrefab, brenic::kFieldPublic)
        .Field("pathEndReachedPrefab", &MarkerPool::pathEndReachedPrefab, brenic::kFieldPublic)
        .Field("pathStepReachedPrefab", &MarkerPool::pathStepReachedPrefab, brenic::kFieldPublic)
        .Field("pathEndUnreachedPrefab", &MarkerPool::pathEndUnreachedPrefab, brenic::kFieldPublic)
        .Field("pathStepUnreachedPrefab", &MarkerPool::pathStepUnreachedPrefab, brenic::kFieldPublic)
        .Field("highlighter", &MarkerPool::highlighter, brenic::kFieldPublic)
        .Field("activeMarkers", &MarkerPool::activeMarkers)
        .Field("pool", &MarkerPool::pool);
    d.Method("Clone", &MarkerPool::Clone);
    d.Method("Take", &MarkerPool::Take);
    d.Method("Return", &MarkerPool::Return);
    d.Method("HideAll", &MarkerPool::HideAll);
    d.Method("RemoveFirst", &MarkerPool::RemoveFirst);
    d.Method("ShowHostileTarget", &MarkerPool::ShowHostileTarget);
    d.Method("ShowNeutralTarget", &MarkerPool::ShowNeutralTarget);
    d.Method("ShowPathToTarget", &MarkerPool::ShowPathToTarget);
    d.Method("ShowPath", &MarkerPool::ShowPath);
    d.Method("PlacePointMarker", &MarkerPool::PlacePointMarker);
    d.Method("PlaceGoalMarker", &MarkerPool::PlaceGoalMarker);
    d.Method("PlaySound", &MarkerPool::PlaySound);
}
