#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Threads/ThreadSharedData.h"

struct TrailPoint
{
    Vector3f position;
    // Game time of the recording, in seconds.
    float time;
};

// The ring of a trail's recorded points; its element count is the ring's capacity. Geometry jobs hold
// references to it, so the trail copies it before a change while any job still does.
class TrailPointBuffer : public ThreadSharedData
{
public:
    explicit TrailPointBuffer(MemLabelIdentifier label) : ThreadSharedData(label), points(label) {}
    TrailPointBuffer(const TrailPointBuffer& other) : ThreadSharedData(other), points(other.points) {}

    static TrailPointBuffer* Create(MemLabelIdentifier label);
    // The buffer itself when this is its only holder, else a copy that replaces the holder's reference.
    static TrailPointBuffer* MakeUnique(TrailPointBuffer*& buffer);

    dynamic_array<TrailPoint> points;
};
