/*
 * Keeps the live wind sources in a doubly linked list whose links sit in the records themselves,
 * so adding and removing allocate nothing. Callers own the records and must remove one before its
 * memory goes. Position and direction are read from the owner's transform at each call, not
 * cached.
 */
#include "Runtime/Terrain/Wind/WindSource.h"

#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Transform/Transform.h"

#include <cmath>

namespace
{
WindSource* s_First = nullptr;
WindSource* s_Last = nullptr;

// The first record has no previous one, so the head is compared too; null links alone do not mean
// unlisted.
bool IsListed(const WindSource& source)
{
    return source.previous != nullptr || s_First == &source;
}

// Sources left at shutdown are unlinked, so no record points into a list that is gone.
void ClearWindSources(void*)
{
    WindSource* source = s_First;
    while (source)
    {
        // Read before the links are cleared, or the walk would end after one record.
        WindSource* next = source->next;
        source->previous = source->next = nullptr;
        source = next;
    }
    s_First = s_Last = nullptr;
}

RegisterRuntimeInitializeAndCleanup s_WindSourceList(nullptr, &ClearWindSources, 0);

const Transform* OwnerTransform(const WindSource& source)
{
    return source.owner ? source.owner->QueryComponent<Transform>() : nullptr;
}
} // namespace

void AddWindSource(WindSource& source)
{
    if (IsListed(source))
        return;
    source.previous = s_Last;
    source.next = nullptr;
    if (s_Last)
        s_Last->next = &source;
    else
        s_First = &source;
    s_Last = &source;
}

void RemoveWindSource(WindSource& source)
{
    if (!IsListed(source))
        return;
    (source.previous ? source.previous->next : s_First) = source.next;
    (source.next ? source.next->previous : s_Last) = source.previous;
    // Cleared links make a second removal return early at IsListed.
    source.previous = source.next = nullptr;
}

WindSource* GetFirstWindSource()
{
    return s_First;
}

Vector3f GetWindSourcePosition(const WindSource& source)
{
    const Transform* transform = OwnerTransform(source);
    return transform ? transform->GetPosition() : Vector3f(0, 0, 0);
}

Vector3f GetWindSourceForward(const WindSource& source)
{
    const Transform* transform = OwnerTransform(source);
    if (!transform)
        return Vector3f(0, 0, 0);
    const Vector3f forward = transform->TransformDirection(Vector3f(0, 0, 1));
    // Normalised here: a direction of (0, 0, 3) gives (0, 0, 1), and a zero length skips the
    // division.
    const float length = std::sqrt(Dot(forward, forward));
    return length > 0.0f ? forward / length : Vector3f(0, 0, 0);
}
