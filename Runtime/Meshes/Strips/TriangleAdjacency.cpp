/*
 * Finds the face on the other side of each edge in a triangle list. Build collects faces and
 * edges, LinkFaces sorts the edges so that equal ones meet, and LinkPair records the result in
 * both faces. The static queries then answer edge and corner questions about a single face. A mesh
 * in which more than two faces share an edge is refused and leaves no faces.
 */
#include "Runtime/Meshes/Strips/TriangleAdjacency.h"

#include "Runtime/Meshes/Strips/RankSorter.h"

namespace
{
const int kEdgeCorners[3][2] = {{0, 1}, {0, 2}, {1, 2}};
// The same edge numbers as above, but along the winding: edge 1 runs from corner 2 to corner 0.
const int kDirectedEdgeCorners[3][2] = {{0, 1}, {2, 0}, {1, 2}};
} // namespace

TriangleAdjacency::TriangleAdjacency() : m_Faces(kMemDefault), m_Edges(kMemTempAlloc)
{
}

bool TriangleAdjacency::Build(uint32_t faceCount, const uint16_t* indices16, const uint32_t* indices32)
{
    m_Faces.clear();
    m_Edges.clear();
    m_Faces.reserve(faceCount);
    m_Edges.reserve(size_t(faceCount) * 3);
    for (uint32_t f = 0; f < faceCount; ++f)
    {
        uint32_t c[3];
        for (int k = 0; k < 3; ++k)
            c[k] = indices16 != nullptr ? indices16[f * 3 + k] : indices32[f * 3 + k];
        // Skipped triangles take no number, so a face index can be lower than the triangle's place
        // in the input.
        if (c[0] == c[1] || c[0] == c[2] || c[1] == c[2])
            continue;
        AddFace(c[0], c[1], c[2]);
    }
    // A link keeps the face in its low 30 bits, below the edge number, hence the limit.
    const bool linked = m_Faces.size() <= kFaceMask && LinkFaces();
    m_Edges.clear_dealloc();
    if (!linked)
        m_Faces.clear_dealloc();
    return linked;
}

void TriangleAdjacency::AddFace(uint32_t c0, uint32_t c1, uint32_t c2)
{
    const uint32_t index = uint32_t(m_Faces.size());
    m_Faces.push_back(Face{{c0, c1, c2}, {kNoNeighbour, kNoNeighbour, kNoNeighbour}});
    const uint32_t corners[3] = {c0, c1, c2};
    for (const auto& edge : kEdgeCorners)
    {
        const uint32_t a = corners[edge[0]], b = corners[edge[1]];
        // Smaller vertex first, so both faces store the same pair whatever their direction:
        // corners 5, 2, 9 give (2, 5), (5, 9) and (2, 9).
        m_Edges.push_back(Edge{a < b ? a : b, a < b ? b : a, index});
    }
}

bool TriangleAdjacency::LinkFaces()
{
    const uint32_t count = uint32_t(m_Edges.size());
    dynamic_array<int32_t> keys(count, kMemTempAlloc);
    RankSorter sorter;
    // Three stable sorts: by face, then smaller vertex, then larger vertex.
    for (int field = 0; field < 3; ++field)
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            const Edge& e = m_Edges[i];
            // The cast can change the order of very large values but not their equality, which is
            // all the grouping below needs.
            keys[i] = int32_t(field == 0 ? e.face : field == 1 ? e.smaller : e.larger);
        }
        sorter.Sort(keys.data(), count);
    }
    const uint32_t* ranks = sorter.GetRanks();
    uint32_t i = 0;
    while (i < count)
    {
        const Edge& first = m_Edges[ranks[i]];
        uint32_t end = i + 1;
        while (end < count && m_Edges[ranks[end]].smaller == first.smaller &&
               m_Edges[ranks[end]].larger == first.larger)
            ++end;
        // A run of one is a border edge and keeps kNoNeighbour.
        if (end - i > 2)
            return false;
        if (end - i == 2 && !LinkPair(first, m_Edges[ranks[i + 1]]))
            return false;
        i = end;
    }
    return true;
}

bool TriangleAdjacency::LinkPair(const Edge& first, const Edge& second)
{
    Face& a = m_Faces[first.face];
    Face& b = m_Faces[second.face];
    const int numberA = FaceEdgeNumber(a, first.smaller, first.larger);
    const int numberB = FaceEdgeNumber(b, second.smaller, second.larger);
    if (numberA < 0 || numberB < 0)
        return false;
    // Face 7 met at its edge 2 is stored as 7 | (2 << 30), which is 0x80000007.
    a.links[numberA] = second.face | (uint32_t(numberB) << 30);
    b.links[numberB] = first.face | (uint32_t(numberA) << 30);
    return true;
}

int TriangleAdjacency::FaceEdgeNumber(const Face& face, uint32_t a, uint32_t b)
{
    for (int k = 0; k < 3; ++k)
    {
        const uint32_t x = face.corners[kEdgeCorners[k][0]], y = face.corners[kEdgeCorners[k][1]];
        if ((x == a && y == b) || (x == b && y == a))
            return k;
    }
    return -1;
}

int TriangleAdjacency::FaceDirectedEdgeNumber(const Face& face, uint32_t a, uint32_t b)
{
    for (int k = 0; k < 3; ++k)
    {
        if (face.corners[kDirectedEdgeCorners[k][0]] == a && face.corners[kDirectedEdgeCorners[k][1]] == b)
            return k;
    }
    return -1;
}

uint32_t TriangleAdjacency::FaceOppositeVertex(const Face& face, uint32_t a, uint32_t b)
{
    // Build keeps only faces with three different corners, so two values cannot rule out all of
    // them and the loop finds one.
    for (uint32_t c : face.corners)
    {
        if (c != a && c != b)
            return c;
    }
    return face.corners[0];
}
