#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"

#include <cstdint>

// Each triangle with the triangle across each of its edges. Edge 0 is c0-c1, edge 1 c0-c2, edge 2 c1-c2;
// a link holds the neighbour's face index in its low 30 bits and the neighbour's own number for that
// edge in its top two, or kNoNeighbour.
class TriangleAdjacency
{
public:
    static const uint32_t kNoNeighbour = 0xFFFFFFFFu;
    static const uint32_t kFaceMask = 0x3FFFFFFFu;

    struct Face
    {
        uint32_t corners[3];
        uint32_t links[3];
    };

    TriangleAdjacency();
    // Faces with a repeated corner draw nothing and would link to themselves: they are left out. False
    // when an edge is shared by three or more faces.
    bool Build(uint32_t faceCount, const uint16_t* indices16, const uint32_t* indices32);

    uint32_t GetFaceCount() const { return uint32_t(m_Faces.size()); }
    const Face& GetFace(uint32_t index) const { return m_Faces[index]; }

    // The face's number for the undirected edge (a, b); -1 when it has no such edge.
    static int FaceEdgeNumber(const Face& face, uint32_t a, uint32_t b);
    // Among the winding-order edges c0->c1, c2->c0, c1->c2: the one from a to b, or -1.
    static int FaceDirectedEdgeNumber(const Face& face, uint32_t a, uint32_t b);
    static uint32_t FaceOppositeVertex(const Face& face, uint32_t a, uint32_t b);

private:
    struct Edge
    {
        uint32_t smaller;
        uint32_t larger;
        uint32_t face;
    };

    void AddFace(uint32_t c0, uint32_t c1, uint32_t c2);
    bool LinkFaces();
    bool LinkPair(const Edge& first, const Edge& second);

    dynamic_array<Face> m_Faces;
    dynamic_array<Edge> m_Edges;
};
