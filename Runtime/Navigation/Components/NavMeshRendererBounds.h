#pragma once

#include "Runtime/Core/Math/AABB.h"

class Component;
class GameObject;

// Renderers sit above navigation: the player answers with the bounds of a game object's renderer in its
// transform's space, false without a renderer.
using NavMeshRendererBoundsQuery = bool (*)(const GameObject& gameObject, AABB& localBounds);
void SetNavMeshRendererBoundsQuery(NavMeshRendererBoundsQuery query);

// The renderer bounds of the component's game object when they have a size; false without the query, a
// game object or such bounds.
bool GetNavMeshLocalRendererBounds(const Component& component, AABB& localBounds);
