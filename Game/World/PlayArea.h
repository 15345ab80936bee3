#pragma once

#include "Game/Core/GameBehaviour.h"
#include "Managed/PlimoEngine/Math/Vectors.h"

// The rectangle of the level the camera may move in: local x and z, centred on the component and turned
// with it.

namespace Marrowtide
{
// Which edges a point is at or beyond.
struct AreaEdges
{
    PLIMO_VALUE_TYPE(AreaEdges)
public:
    static AreaEdges New(bool maxZ, bool maxX, bool minZ, bool minX) { return AreaEdges{maxZ, maxX, minZ, minX}; }

    bool maxZ;
    bool maxX;
    bool minZ;
    bool minX;
};

class PlayArea : public GameBehaviour
{
    PLIMO_CLASS(PlayArea, GameBehaviour)
public:
    void Ctor();
    // Searched on every call.
    static brenic::Ref<PlayArea> get_Instance();
    // Into the rectangle; the local height stays.
    PlimoEngine::Vector3 ClampPoint(PlimoEngine::Vector3 point);
    // A positive margin moves each edge inwards, a negative one outwards.
    AreaEdges GetEdges(PlimoEngine::Vector3 point, float margin);

    float width;
    float depth;

    friend struct brenic::Describe<PlayArea>;
};
} // namespace Marrowtide
