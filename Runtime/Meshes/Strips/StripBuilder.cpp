/*
 * Cuts a triangle mesh into strips greedily and chains them into a single strip. Init builds the
 * face links and must succeed before Compute, which starts a strip at each face not yet used and
 * tags the faces taken. WalkStrip follows links in one direction, BuildBestStripFrom joins two
 * such walks through a face and keeps the longest of three attempts, and JoinStrips puts repeated
 * vertices between strips, which draw nothing but keep the winding.
 */
#include "Runtime/Meshes/Strips/StripBuilder.h"

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Meshes/Strips/RankSorter.h"

#include <algorithm>
#include <cstring>

namespace
{
const uint32_t kNone = 0xFFFFFFFFu;
}

StripBuilder::StripBuilder()
    : m_Adjacency(nullptr), m_Tags(nullptr), m_StripCount(0), m_Lengths(nullptr), m_Vertices(nullptr),
      m_JoinedLength(0), m_Joined(nullptr)
{
}

StripBuilder::~StripBuilder()
{
    Release();
}

void StripBuilder::Release()
{
    PLIMO_DELETE(m_Joined, kMemDefault);
    PLIMO_DELETE(m_Lengths, kMemDefault);
    PLIMO_DELETE(m_Vertices, kMemDefault);
    // Raw bytes and not an object, so they go straight back to the allocator; null outside
    // Compute.
    if (m_Tags != nullptr)
        FreeWithLabel(m_Tags, kMemTempAlloc);
    PLIMO_DELETE(m_Adjacency, kMemDefault);
    m_Joined = m_Lengths = m_Vertices = nullptr;
    m_Tags = nullptr;
    m_Adjacency = nullptr;
    m_StripCount = 0;
    m_JoinedLength = 0;
}

bool StripBuilder::Init(uint32_t faceCount, const uint16_t* indices16, const uint32_t* indices32)
{
    // Also frees the arrays behind an earlier StripResult.
    Release();
    m_Adjacency = PLIMO_NEW(TriangleAdjacency, kMemDefault)();
    if (!m_Adjacency->Build(faceCount, indices16, indices32))
    {
        PLIMO_DELETE(m_Adjacency, kMemDefault);
        m_Adjacency = nullptr;
        return false;
    }
    return true;
}

bool StripBuilder::Compute(StripResult& result)
{
    if (m_Adjacency == nullptr)
        return false;
    PLIMO_DELETE(m_Lengths, kMemDefault);
    PLIMO_DELETE(m_Vertices, kMemDefault);
    m_Lengths = PLIMO_NEW(BlockArray, kMemDefault)(kMemDefault);
    m_Vertices = PLIMO_NEW(BlockArray, kMemDefault)(kMemDefault);
    m_StripCount = 0;

    const uint32_t faceCount = m_Adjacency->GetFaceCount();
    // The extra byte keeps the size above zero for a mesh without faces.
    m_Tags = static_cast<uint8_t*>(AllocateWithLabel(faceCount + 1, 1, kMemTempAlloc));
    std::memset(m_Tags, 0, faceCount + 1);

    dynamic_array<int32_t> neighbours(faceCount, kMemTempAlloc);
    for (uint32_t f = 0; f < faceCount; ++f)
    {
        const TriangleAdjacency::Face& face = m_Adjacency->GetFace(f);
        neighbours[f] =
            int32_t((face.links[0] != kNone) + (face.links[1] != kNone) + (face.links[2] != kNone));
    }
    // Faces with few neighbours are easily cut off once those are used, so they come first; ties
    // stay in face order.
    RankSorter sorter;
    sorter.Sort(neighbours.data(), faceCount);
    const uint32_t* order = sorter.GetRanks();

    uint32_t done = 0;
    for (uint32_t i = 0; i < faceCount && done < faceCount; ++i)
    {
        if (m_Tags[order[i]] != 0)
            continue;
        done += BuildBestStripFrom(order[i]);
        ++m_StripCount;
    }
    FreeWithLabel(m_Tags, kMemTempAlloc);
    m_Tags = nullptr;

    result.stripCount = m_StripCount;
    result.lengths = m_Lengths->Flatten();
    result.vertices = m_Vertices->Flatten();
    // With no faces this still yields one strip, of length 0 and with a null vertex array.
    JoinStrips(result);
    return true;
}

uint32_t StripBuilder::BuildBestStripFrom(uint32_t start)
{
    const uint32_t faceCount = m_Adjacency->GetFaceCount();
    const TriangleAdjacency::Face& face = m_Adjacency->GetFace(start);
    const uint32_t c0 = face.corners[0], c1 = face.corners[1], c2 = face.corners[2];
    const uint32_t tries[3][2] = {{c0, c1}, {c2, c0}, {c1, c2}};

    dynamic_array<uint32_t> vertices(faceCount + 5, kMemTempAlloc);
    dynamic_array<uint32_t> faces(faceCount + 2, kMemTempAlloc);
    dynamic_array<uint32_t> bestVertices(faceCount + 5, kMemTempAlloc);
    dynamic_array<uint32_t> bestFaces(faceCount + 2, kMemTempAlloc);
    dynamic_array<uint8_t> tags(faceCount + 1, kMemTempAlloc);
    uint32_t bestLength = 0, bestForward = 0;
    for (const auto& edge : tries)
    {
        std::fill(vertices.begin(), vertices.end(), kNone);
        std::fill(faces.begin(), faces.end(), kNone);
        // Each attempt marks its own copy of the tags; only the winner's faces are marked in
        // m_Tags below.
        std::memcpy(tags.data(), m_Tags, faceCount + 1);
        const uint32_t forward =
            WalkStrip(start, edge[0], edge[1], vertices.data(), faces.data(), tags.data(), 0);
        // The forward walk writes a, b, d and onwards, so after reversal the start face's d, b, a
        // stand at the end. The backward walk starts on the same face from d and b and writes
        // these three again.
        std::reverse(vertices.begin(), vertices.begin() + forward);
        std::reverse(faces.begin(), faces.begin() + (forward - 2));
        const uint32_t backward =
            WalkStrip(start, vertices[forward - 3], vertices[forward - 2], vertices.data() + forward - 3,
                      faces.data() + forward - 3, tags.data(), 1);
        // The three shared vertices count once: 5 forward (3 triangles) and 4 backward (2, one of
        // them the start face) give 6 vertices and 4 triangles.
        const uint32_t length = forward + backward - 3;
        if (length > bestLength)
        {
            bestLength = length;
            bestForward = forward;
            bestVertices.swap(vertices);
            bestFaces.swap(faces);
        }
    }

    const uint32_t triangles = bestLength - 2;
    for (uint32_t i = 0; i < triangles; ++i)
        m_Tags[bestFaces[i]] = 1;

    // An odd forward walk leaves the first triangle wound against its face.
    uint32_t* strip = bestVertices.data();
    uint32_t length = bestLength;
    bool repeatFirst = false;
    if ((bestForward & 1) != 0)
    {
        // With 3 or 4 vertices, exchanging the second and third turns each triangle over but keeps
        // the same triangles: 0 1 2 3 becomes 0 2 1 3.
        if (length <= 4)
            std::swap(strip[1], strip[2]);
        else
        {
            // Reversal flips the winding only when the length is odd. Forward 5 with length 7
            // needs no more; with length 8 the difference 3 is odd, and repeating the first vertex
            // moves the triangles on by one place.
            std::reverse(strip, strip + length);
            repeatFirst = ((length - bestForward) & 1) != 0;
        }
    }
    if (repeatFirst)
    {
        m_Vertices->Push(strip[0]);
        ++length;
    }
    for (uint32_t i = 0; i < bestLength; ++i)
        m_Vertices->Push(strip[i]);
    m_Lengths->Push(length);
    return triangles;
}

uint32_t StripBuilder::WalkStrip(uint32_t faceIndex, uint32_t a, uint32_t b, uint32_t* vertices,
                                 uint32_t* faces, uint8_t* tags, int parity) const
{
    uint32_t count = 0;
    vertices[count++] = a;
    vertices[count++] = b;
    uint32_t walked = 0;
    for (;;)
    {
        const TriangleAdjacency::Face& face = m_Adjacency->GetFace(faceIndex);
        const uint32_t d = TriangleAdjacency::FaceOppositeVertex(face, a, b);
        vertices[count++] = d;
        faces[walked++] = faceIndex;
        tags[faceIndex] = 1;

        const int edge = TriangleAdjacency::FaceEdgeNumber(face, b, d);
        if (edge < 0 || face.links[edge] == kNone)
            break;
        const uint32_t next = face.links[edge] & TriangleAdjacency::kFaceMask;
        const TriangleAdjacency::Face& neighbour = m_Adjacency->GetFace(next);
        // Neighbours wound alike run their shared edge in opposite directions. The winding of a
        // strip alternates from triangle to triangle, so the direction tested alternates with
        // parity; a neighbour that fails would come out turned over.
        const bool wound = parity == 0 ? TriangleAdjacency::FaceDirectedEdgeNumber(neighbour, d, b) >= 0
                                       : TriangleAdjacency::FaceDirectedEdgeNumber(neighbour, b, d) >= 0;
        if (tags[next] != 0 || !wound)
            break;
        parity ^= 1;
        faceIndex = next;
        a = b;
        b = d;
    }
    return count;
}

void StripBuilder::JoinStrips(StripResult& result)
{
    PLIMO_DELETE(m_Joined, kMemDefault);
    m_Joined = PLIMO_NEW(BlockArray, kMemDefault)(kMemDefault);
    uint32_t length = 0;
    const uint32_t* vertices = result.vertices;
    uint32_t previousLast = 0;
    for (uint32_t s = 0; s < result.stripCount; ++s)
    {
        const uint32_t* strip = vertices;
        uint32_t stripLength = result.lengths[s];
        vertices += stripLength;
        if (s > 0)
        {
            // A strip must start at an even position or its winding flips. The two bridging
            // vertices do not change the parity: after 5 vertices they make 7, so a third is added
            // and the strip starts at 8.
            const bool odd = (length & 1) != 0;
            m_Joined->Push(previousLast);
            m_Joined->Push(strip[0]);
            length += 2;
            if (odd)
            {
                // A strip that already begins with a repeated vertex loses it instead, which
                // shifts its triangles by one place just as well.
                if (stripLength >= 2 && strip[0] == strip[1])
                {
                    ++strip;
                    --stripLength;
                }
                else
                {
                    m_Joined->Push(strip[0]);
                    ++length;
                }
            }
        }
        for (uint32_t i = 0; i < stripLength; ++i)
            m_Joined->Push(strip[i]);
        length += stripLength;
        previousLast = strip[stripLength - 1];
    }
    m_JoinedLength = length;
    result.stripCount = 1;
    result.lengths = &m_JoinedLength;
    result.vertices = m_Joined->Flatten();
}
