#pragma once

#include "Runtime/Meshes/Strips/BlockArray.h"
#include "Runtime/Meshes/Strips/TriangleAdjacency.h"

#include <cstdint>

struct StripResult
{
    uint32_t stripCount;
    const uint32_t* lengths;
    const uint32_t* vertices;
};

// Turns an indexed triangle list into strips and joins them into one, with repeated vertices between
// strips, keeping every triangle's winding. The input must be consistently wound and edge-manifold.
class StripBuilder
{
public:
    StripBuilder();
    ~StripBuilder();
    StripBuilder(const StripBuilder&) = delete;
    StripBuilder& operator=(const StripBuilder&) = delete;

    // Three indices per face, from the 16-bit array when given, else from the 32-bit one.
    bool Init(uint32_t faceCount, const uint16_t* indices16, const uint32_t* indices32);
    // The arrays belong to the builder until it is released.
    bool Compute(StripResult& result);
    void Release();

private:
    uint32_t BuildBestStripFrom(uint32_t face);
    uint32_t WalkStrip(uint32_t face, uint32_t a, uint32_t b, uint32_t* vertices, uint32_t* faces,
                       uint8_t* tags, int parity) const;
    void JoinStrips(StripResult& result);

    TriangleAdjacency* m_Adjacency;
    uint8_t* m_Tags;
    uint32_t m_StripCount;
    BlockArray* m_Lengths;
    BlockArray* m_Vertices;
    uint32_t m_JoinedLength;
    BlockArray* m_Joined;
};
