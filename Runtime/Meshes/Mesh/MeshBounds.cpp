/*
 * Computes a mesh's bounding boxes and serves its skinning data in the forms other code asks for.
 * The bounds methods read positions as floats, grow a box over them and store it in the mesh or a
 * sub-mesh, and the outer methods then notify the mesh's users. GetBoneBounds has CheckBoneIndices
 * accept the skin first, because it uses the bone indices unchecked. Derived skin data is kept and
 * judged current by its size or a sentinel value, so code that changes the skin or bind poses has
 * to reset it.
 */
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Meshes/VertexData/VertexDataConversion.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
// The positions as floats: in place when they are stored so, else converted into the scratch array.
StrideIterator PositionsAsFloats(const VertexData& data, dynamic_array<Vector3f>& scratch)
{
    const ChannelInfo& info = data.GetChannel(kVertexChannelPosition);
    // An absent channel or missing vertex block gives a null pointer, which callers test before
    // they read.
    if (info.dimension == 0 || data.GetData() == nullptr)
        return StrideIterator{nullptr, 0};
    // At copies three floats, so a four-component float channel can be read in place too, its last
    // component ignored.
    if (info.format == kComponentFormatFloat && info.dimension >= 3)
        return data.MakeStrideIterator(kVertexChannelPosition);
    // Zeroed first, so a component the conversion does not write reads as 0.
    scratch.resize_initialized(data.GetVertexCount(), Vector3f(0, 0, 0));
    VertexData packed;
    packed.InitExternal(scratch.data(), data.GetVertexCount(), kVertexChannelPosition, kComponentFormatFloat, 3);
    ConvertChannelsFrom(data.GetVertexCount(), 1u << kVertexChannelPosition, data, packed);
    // The iterator points into scratch, so the caller's array has to outlive it and stay unresized
    // meanwhile.
    return StrideIterator{reinterpret_cast<uint8_t*>(scratch.data()), sizeof(Vector3f)};
}

Vector3f At(const StrideIterator& positions, uint32_t index)
{
    Vector3f v;
    // Widening to size_t before multiplying keeps large offsets from wrapping at 32 bits; memcpy
    // makes no demand on the alignment of the source.
    std::memcpy(&v, positions.pointer + size_t(index) * positions.stride, sizeof(v));
    return v;
}

// Starts inverted, min at +infinity and max at -infinity, so the first point sets both corners and
// min > max marks a box that took no point.
struct Box
{
    Vector3f min{std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
                 std::numeric_limits<float>::infinity()};
    Vector3f max{-std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                 -std::numeric_limits<float>::infinity()};

    void Add(const Vector3f& p)
    {
        // The box's own value is the first argument, which std::min and std::max return when a
        // comparison is false, so a NaN component leaves the box as it was.
        min = Vector3f(std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z));
        max = Vector3f(std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z));
    }
    // AABB takes a centre and a half-size: min.x 1 and max.x 5 give centre 3 and extent 2.
    AABB ToAABB() const { return AABB((min + max) * 0.5f, (max - min) * 0.5f); }
};

void Widen(MinMaxAABB& box, const Vector3f& p)
{
    box.m_Min = Vector3f(std::min(box.m_Min.x, p.x), std::min(box.m_Min.y, p.y), std::min(box.m_Min.z, p.z));
    box.m_Max = Vector3f(std::max(box.m_Max.x, p.x), std::max(box.m_Max.y, p.y), std::max(box.m_Max.z, p.z));
}
} // namespace

void Mesh::ComputeBounds()
{
    // The sub-mesh boxes live in the shared geometry, so it is detached before they are written,
    // and before data refers to it.
    DetachSharedData();
    const VertexData& data = m_Geometry->vertexData;
    dynamic_array<Vector3f> scratch(kMemTempAlloc);
    const StrideIterator positions = PositionsAsFloats(data, scratch);
    const uint32_t count = data.GetVertexCount();
    if (count == 0 || positions.pointer == nullptr)
        m_LocalAABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    else
    {
        Box box;
        for (uint32_t v = 0; v < count; ++v)
            box.Add(At(positions, v));
        // Each shape vertex is added at its full offset from the base position: base x 2 with
        // offset x 3 also adds x 5. Only the mesh's box allows for shapes; the sub-mesh boxes do
        // not.
        for (const BlendShapeVertex& shape : m_Shapes.vertices)
        {
            if (shape.index < count)
                box.Add(At(positions, shape.index) + shape.vertex);
        }
        m_LocalAABB = box.ToAABB();
    }
    for (int i = 0; i < GetSubMeshCount(); ++i)
        ComputeSubMeshBounds(i);
}

// Writes into the geometry without detaching it, so callers do that first.
void Mesh::ComputeSubMeshBounds(int index)
{
    SubMesh& subMesh = m_Geometry->subMeshes[index];
    if (subMesh.indexCount == 0)
    {
        subMesh.localAABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
        return;
    }
    // Without index data (released after upload) the bounds stay as they were.
    const uint16_t* indices = GetSubMeshIndexPointer(index);
    // The sum is done in 64 bits so that a large index count cannot wrap and pass the test.
    if (indices == nullptr || subMesh.firstByte + uint64_t(subMesh.indexCount) * 2 > m_Geometry->indexBuffer.size())
        return;
    dynamic_array<Vector3f> scratch(kMemTempAlloc);
    const StrideIterator positions = PositionsAsFloats(m_Geometry->vertexData, scratch);
    if (positions.pointer == nullptr)
        return;
    const uint32_t count = GetVertexCount();
    Box box;
    for (uint32_t i = 0; i < subMesh.indexCount; ++i)
    {
        // Indices past the vertices are skipped, since reading them would leave the position
        // block.
        if (indices[i] < count)
            box.Add(At(positions, indices[i]));
    }
    // If no index was in range the box is still inverted, and a zero box is stored instead of
    // infinities.
    subMesh.localAABB = box.min.x <= box.max.x ? box.ToAABB() : AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
}

// Users are told only after the mesh's and all sub-meshes' boxes are stored, so they read the new
// values.
void Mesh::RecalculateBounds()
{
    ComputeBounds();
    NotifyUsers(kOnDidModifyMeshBounds);
}

void Mesh::RecomputeSubMeshBounds(int index)
{
    if (index < 0 || index >= GetSubMeshCount())
        return;
    DetachSharedData();
    ComputeSubMeshBounds(index);
    NotifyUsers(kOnDidModifyMeshBounds);
}

// Replaces the mesh's own box, which is not part of the shared geometry, so nothing is detached.
// Sub-mesh boxes stay as they are, and the next ComputeBounds overwrites the assigned one.
void Mesh::AssignBounds(const AABB& bounds)
{
    m_LocalAABB = bounds;
    NotifyUsers(kOnDidModifyMeshBounds);
}

// Returns one entry per skin vertex, owned by the geometry, or null for an unskinned mesh or a
// count other than 1, 2 or 4. The reduced forms are built on first use and count as current while
// their size equals the skin's, so changing weights without changing their number requires
// emptying them.
const void* Mesh::GetBoneWeights(int bonesPerVertex)
{
    MeshGeometry& geometry = *m_Geometry;
    if (geometry.skin.empty())
        return nullptr;
    const size_t count = geometry.skin.size();
    if (bonesPerVertex == 4)
        return geometry.skin.data();
    if (bonesPerVertex == 2)
    {
        if (geometry.twoBoneCache.size() != count)
        {
            geometry.twoBoneCache.resize_uninitialized(count);
            for (size_t v = 0; v < count; ++v)
            {
                const BoneWeights4& in = geometry.skin[v];
                BoneWeights2& out = geometry.twoBoneCache[v];
                // The two kept weights are rescaled to sum to 1: 0.5 and 0.3 become 0.625 and
                // 0.375.
                const float sum = in.weight[0] + in.weight[1];
                // A vertex whose first two weights are 0 follows its first bone alone.
                out.weight[0] = sum > 0.0f ? in.weight[0] / sum : 1.0f;
                out.weight[1] = sum > 0.0f ? in.weight[1] / sum : 0.0f;
                out.boneIndex[0] = in.boneIndex[0];
                out.boneIndex[1] = in.boneIndex[1];
            }
        }
        return geometry.twoBoneCache.data();
    }
    if (bonesPerVertex == 1)
    {
        if (geometry.oneBoneCache.size() != count)
        {
            geometry.oneBoneCache.resize_uninitialized(count);
            for (size_t v = 0; v < count; ++v)
                geometry.oneBoneCache[v] = geometry.skin[v].boneIndex[0];
        }
        return geometry.oneBoneCache.data();
    }
    return nullptr;
}

// m_MaxBoneIndex remembers the scan: -1 means not scanned, -2 means a negative index was found,
// and otherwise it is the highest index. A highest index of 7 passes for 8 bones and fails for 7.
// All four indices of a vertex count, even those with zero weight.
bool Mesh::CheckBoneIndices(int boneCount)
{
    if (m_MaxBoneIndex == -2)
        return false;
    if (m_MaxBoneIndex == -1)
    {
        int32_t highest = -1;
        for (const BoneWeights4& weights : m_Geometry->skin)
        {
            for (int32_t index : weights.boneIndex)
            {
                if (index < 0)
                {
                    m_MaxBoneIndex = -2;
                    return false;
                }
                highest = std::max(highest, index);
            }
        }
        m_MaxBoneIndex = highest;
        // An empty skin has no index to refuse; the value stays -1, so the next call scans again.
        if (highest < 0)
            return true;
    }
    return m_MaxBoneIndex < boneCount;
}

const dynamic_array<MinMaxAABB>& Mesh::GetBoneBounds()
{
    const MeshGeometry& geometry = *m_Geometry;
    const size_t boneCount = geometry.bindPoses.size();
    // A matching size is the only test of freshness, so the array has to be cleared when the skin,
    // positions or bind poses change.
    if (m_BoneBounds.size() == boneCount)
        return m_BoneBounds;
    if (!CheckBoneIndices(int(boneCount)))
    {
        LogReport(kLogModeError, GetInstanceID(), "Bone index is not within the number of bones.");
        // Left empty, so the next call checks the skin again rather than returning stale boxes.
        m_BoneBounds.clear_dealloc();
        return m_BoneBounds;
    }
    const float inf = std::numeric_limits<float>::infinity();
    m_BoneBounds.clear();
    // A bone that no vertex follows keeps this inverted box, so readers have to treat min > max as
    // empty.
    m_BoneBounds.resize_initialized(boneCount, MinMaxAABB(Vector3f(inf, inf, inf), Vector3f(-inf, -inf, -inf)));

    dynamic_array<Vector3f> scratch(kMemTempAlloc);
    const StrideIterator positions = PositionsAsFloats(geometry.vertexData, scratch);
    // The smaller count keeps both the position and the skin reads within their arrays.
    const uint32_t count = std::min<uint32_t>(GetVertexCount(), uint32_t(geometry.skin.size()));
    if (positions.pointer == nullptr)
        return m_BoneBounds;
    // With blend shapes every vertex contributes the corners of the box its shapes can move it in.
    dynamic_array<Vector3f> low(kMemTempAlloc), high(kMemTempAlloc);
    const bool shapes = !m_Shapes.vertices.empty();
    if (shapes)
    {
        low.resize_uninitialized(count);
        high.resize_uninitialized(count);
        for (uint32_t v = 0; v < count; ++v)
            low[v] = high[v] = At(positions, v);
        for (const BlendShapeVertex& shape : m_Shapes.vertices)
        {
            if (shape.index >= count)
                continue;
            const Vector3f p = At(positions, shape.index) + shape.vertex;
            Vector3f& l = low[shape.index];
            Vector3f& h = high[shape.index];
            l = Vector3f(std::min(l.x, p.x), std::min(l.y, p.y), std::min(l.z, p.z));
            h = Vector3f(std::max(h.x, p.x), std::max(h.y, p.y), std::max(h.z, p.z));
        }
    }
    for (uint32_t v = 0; v < count; ++v)
    {
        const BoneWeights4& weights = geometry.skin[v];
        for (int k = 0; k < 4; ++k)
        {
            // Written as a negated test so that a NaN weight is skipped along with zero and
            // negative ones.
            if (!(weights.weight[k] > 0.0f))
                continue;
            const int32_t bone = weights.boneIndex[k];
            // The bind pose takes the point from mesh space into the bone's space, where the box
            // is kept.
            const Matrix4x4f& pose = geometry.bindPoses[size_t(bone)];
            if (shapes)
            {
                Widen(m_BoneBounds[size_t(bone)], pose.MultiplyPoint3(low[v]));
                Widen(m_BoneBounds[size_t(bone)], pose.MultiplyPoint3(high[v]));
            }
            else
                Widen(m_BoneBounds[size_t(bone)], pose.MultiplyPoint3(At(positions, v)));
        }
    }
    return m_BoneBounds;
}
