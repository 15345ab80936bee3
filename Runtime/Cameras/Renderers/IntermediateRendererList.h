#pragma once

#include "Runtime/Cameras/Renderers/RendererCullNode.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/AABB.h"

// One-frame renderers without a component, as culling reads them: a culling record and a world box
// each (a camera's own list, or the one every camera draws). Clearing the list ends its renderers
// (ClearIntermediateRendererList).
struct IntermediateRendererList
{
    explicit IntermediateRendererList(MemLabelIdentifier label) : nodes(label), bounds(label) {}
    dynamic_array<RendererCullNode> nodes;
    dynamic_array<AABB> bounds;
};
