/*
 * Finds the mesh that a particle shape emits from, caches its triangles with their areas, and
 * places particles on it. Resolving the source sets the current mesh and its bounds, links the
 * owning system to the mesh and rebuilds the cache. For each round of emission the geometry is
 * acquired first, which also refreshes material colours and skinning inputs; placement then reads
 * only what was gathered, and releasing ends the hold. A null current mesh or null geometry makes
 * placement do nothing.
 */
#include "Runtime/Cameras/Renderers/MeshRenderer.h"
#include "Runtime/Cameras/Renderers/SkinnedMeshRenderer.h"
#include "Runtime/Core/Memory/StackOrTempBuffer.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Meshes/Strips/TriangleStrips.h"
#include "Runtime/Particles/Modules/ShapeModule.h"
#include "Runtime/Particles/System/ParticleBuffer.h"
#include "Runtime/Particles/System/ParticleRuntimeState.h"
#include "Runtime/Particles/System/ParticleSystem.h"
#include "Runtime/Shaders/Materials/Material.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Stands in for the bounds whenever no source is resolved, so the shape's box shrinks to a point.
const AABB kShapeZeroBox(Vector3f(0, 0, 0), Vector3f(0, 0, 0));

template <class T>
T* ShapeResolve(int32_t instanceID)
{
    // ID 0 means no reference. The object is looked up on each call instead of being kept, so
    // callers must handle null each time.
    return instanceID != 0 ? ObjectCast<T>(Object::IDToPointer(instanceID)) : nullptr;
}

Mesh* ShapeRendererMesh(const MeshRenderer& renderer)
{
    return ShapeResolve<Mesh>(renderer.GetSharedMesh());
}

Mesh* ShapeRendererMesh(const SkinnedMeshRenderer& renderer)
{
    return ShapeResolve<Mesh>(renderer.GetMeshInstanceID());
}

// The strict comparison is what std::sort requires. Triangles of equal area end up in no
// particular order.
bool TriangleAreaGreater(const MeshTriangleRecord& a, const MeshTriangleRecord& b)
{
    return a.area > b.area;
}

// The sub-mesh's 16-bit indices when its range lies inside the index buffer, else null.
const uint16_t* ShapeSubMeshIndices(const MeshGeometry& geometry, const SubMesh& subMesh)
{
    // The sum is done in 64 bits because a large count would wrap: 0x80000000 indices times two is
    // 0 in 32 bits and would pass the size test. An odd first byte is refused since 16-bit indices
    // are read in place.
    const uint64_t end = uint64_t(subMesh.firstByte) + uint64_t(subMesh.indexCount) * 2u;
    if (subMesh.indexCount == 0 || (subMesh.firstByte & 1u) != 0 || end > geometry.indexBuffer.size())
        return nullptr;
    return reinterpret_cast<const uint16_t*>(geometry.indexBuffer.data() + subMesh.firstByte);
}

ColorRGBA8 ShapeMaterialColor(Material* material)
{
    if (material == nullptr)
        return ColorRGBA8(255, 255, 255, 255);
    ColorRGBA8 out(255, 255, 255, 255);
    // The first property found wins, so a material with both uses the colour and ignores the tint.
    // With neither, white remains, which is neutral when multiplied.
    if (material->HasProperty(GetShapeColorPropertyID()))
        ColorRGBAToColorRGBA8(out, material->GetColor(GetShapeColorPropertyID()));
    else if (material->HasProperty(GetShapeTintColorPropertyID()))
        ColorRGBAToColorRGBA8(out, material->GetColor(GetShapeTintColorPropertyID()));
    return out;
}

// A plain mesh shape has no renderer and so no materials; the null result makes its sub-mesh
// colours white.
const Renderer* ShapeSourceRenderer(const ShapeModule& m)
{
    if (m.type == kShapeMeshRenderer)
        return ShapeResolve<MeshRenderer>(m.m_MeshRenderer.GetInstanceID());
    if (m.type == kShapeSkinnedMeshRenderer)
        return ShapeResolve<SkinnedMeshRenderer>(m.m_SkinnedMeshRenderer.GetInstanceID());
    return nullptr;
}
} // namespace

// The total must be zeroed together with the list, because AddTriangles keeps adding to it. The
// current mesh and its bounds stay.
void ShapeModule::ClearMeshCache()
{
    m_Triangles.clear();
    m_MeshColors.clear();
    m_TotalArea = 0.0f;
}

// With 3 sub-meshes an index of 5 becomes 2; with none, the inner max turns -1 into 0. Without a
// mesh there is no upper limit to apply, so the index is kept as set.
void ShapeModule::ClampMeshMaterialIndex()
{
    if (m_CurrentMesh == nullptr)
        return;
    if (m_MeshMaterialIndex < 0)
        m_MeshMaterialIndex = 0;
    else
        m_MeshMaterialIndex =
            std::min(m_MeshMaterialIndex, std::max(m_CurrentMesh->GetSubMeshCount() - 1, 0));
}

void ShapeModule::UnlinkFromMesh()
{
    SingleObjectLink::Detach(m_MeshLink);
}

// Leaves m_Geometry alone: an acquired hold is given back only through ReleaseMeshData.
void ShapeModule::ForgetMesh()
{
    UnlinkFromMesh();
    m_CurrentMesh = nullptr;
    m_MeshBounds = kShapeZeroBox;
    ClearMeshCache();
}

void ShapeModule::AttachToSystem(ParticleSystem& system, const ParticleSystemMainSettings& settings)
{
    UnlinkFromMesh();
    m_System = &system;
    // The owner must be set before the source is updated, since the link to the mesh is made only
    // when there is an owner.
    m_MeshLink.owner = &system;
    UpdateMeshSource();
    Reseed(settings);
}

void ShapeModule::UpdateMeshSource()
{
    m_CurrentMesh = nullptr;
    m_MeshBounds = kShapeZeroBox;
    if (type == kShapeMeshRenderer)
    {
        if (MeshRenderer* renderer = ShapeResolve<MeshRenderer>(m_MeshRenderer.GetInstanceID()))
        {
            m_CurrentMesh = ShapeRendererMesh(*renderer);
            m_MeshBounds = renderer->GetLocalAABB();
        }
    }
    else if (type == kShapeSkinnedMeshRenderer)
    {
        if (SkinnedMeshRenderer* renderer =
                ShapeResolve<SkinnedMeshRenderer>(m_SkinnedMeshRenderer.GetInstanceID()))
        {
            m_CurrentMesh = ShapeRendererMesh(*renderer);
            m_MeshBounds = renderer->GetLocalAABB();
        }
    }
    else if ((m_CurrentMesh = ShapeResolve<Mesh>(m_Mesh.GetInstanceID())) != nullptr)
        m_MeshBounds = m_CurrentMesh->GetBounds();
    if (m_CurrentMesh != nullptr)
    {
        // A module not attached to a system has no owner to hear the mesh's news.
        if (m_MeshLink.owner != nullptr)
        {
            // The one link is reused, so it leaves its former mesh before joining this one's
            // users.
            UnlinkFromMesh();
            SingleObjectLink::Attach(m_CurrentMesh->GetUsers(), m_MeshLink);
        }
        // Must come before the cache is built, which uses the index as its first sub-mesh.
        ClampMeshMaterialIndex();
    }
    BuildTriangleCache();
}

// Appends to the cache and to the total area. The ordinal is the sub-mesh's place among those in
// use, not its number in the mesh, and later picks the entry in m_MeshColors.
void ShapeModule::AddTriangles(const MeshGeometry& geometry, const uint16_t* indices, uint32_t triangleCount,
                               uint16_t ordinal)
{
    const VertexData& vertices = geometry.vertexData;
    const ChannelInfo& channel = vertices.GetChannel(kVertexChannelPosition);
    const bool floatPositions = channel.dimension >= 3 && channel.format == kComponentFormatFloat;
    // Positions in another format give a null pointer; the triangles are then still recorded, with
    // area 0.
    const StrideIterator positions =
        floatPositions ? vertices.MakeStrideIterator(kVertexChannelPosition) : StrideIterator{nullptr, 0};
    const uint32_t vertexCount = vertices.GetVertexCount();
    for (uint32_t t = 0; t < triangleCount; ++t)
    {
        const uint16_t* tri = indices + size_t(t) * 3;
        // Damaged data may index past the vertices: such a triangle cannot emit.
        if (tri[0] >= vertexCount || tri[1] >= vertexCount || tri[2] >= vertexCount)
            continue;
        float area = 0.0f;
        if (positions.pointer != nullptr)
        {
            Vector3f p[3];
            // Copying bytes avoids assuming that the vertex stream is aligned for Vector3f.
            for (int k = 0; k < 3; ++k)
                std::memcpy(&p[k], positions.pointer + size_t(positions.stride) * tri[k], sizeof(Vector3f));
            // The cross product's length is twice the area: sides of 3 and 4 at a right angle give
            // 12, so the area is 6.
            const Vector3f c = Cross(p[1] - p[0], p[2] - p[0]);
            area = 0.5f * std::sqrt(Dot(c, c));
        }
        m_Triangles.push_back(MeshTriangleRecord{area, {tri[0], tri[1], tri[2]}, ordinal});
        m_TotalArea += area;
    }
}

// Works in two passes: the first checks and counts every sub-mesh in use, the second fills the
// list. A single sub-mesh that cannot give triangles therefore drops the whole mesh before
// anything is added.
void ShapeModule::BuildTriangleCache()
{
    if (m_CurrentMesh == nullptr)
    {
        ClearMeshCache();
        return;
    }
    const MeshGeometry& geometry = m_CurrentMesh->GetGeometry();
    const int subMeshCount = int(geometry.subMeshes.size());
    // The used range is half-open. Selecting index 2 of 5 gives 2 to 3, one sub-mesh; an index at
    // or past the count gives an empty range and no triangles.
    const int firstUsed = m_UseMeshMaterialIndex ? m_MeshMaterialIndex : 0;
    const int endUsed =
        m_UseMeshMaterialIndex ? std::min(m_MeshMaterialIndex + 1, subMeshCount) : subMeshCount;
    const size_t usedCount = endUsed > firstUsed ? size_t(endUsed - firstUsed) : 0;

    StackOrTempBuffer<uint32_t> counts(usedCount);
    if (counts.Get() == nullptr)
    {
        ForgetMesh();
        return;
    }
    size_t total = 0;
    for (int s = firstUsed; s < endUsed; ++s)
    {
        const SubMesh& subMesh = geometry.subMeshes[size_t(s)];
        const uint16_t* indices = ShapeSubMeshIndices(geometry, subMesh);
        uint32_t count = 0;
        // Only whole triples count, so 7 indices make 2 triangles.
        if (indices != nullptr && subMesh.topology == kPrimitiveTriangles)
            count = subMesh.indexCount / 3;
        else if (indices != nullptr && subMesh.topology == kPrimitiveTriangleStrip)
            count = CountTrianglesInStrip(indices, subMesh.indexCount);
        else
        {
            // Lines, points, quads or no indices: the mesh cannot emit.
            ForgetMesh();
            return;
        }
        counts.Get()[s - firstUsed] = count;
        total += count;
    }
    ClearMeshCache();
    m_Triangles.reserve(total);
    for (int s = firstUsed; s < endUsed; ++s)
    {
        const SubMesh& subMesh = geometry.subMeshes[size_t(s)];
        // Cannot be null here, as the first pass left the function if it was.
        const uint16_t* indices = ShapeSubMeshIndices(geometry, subMesh);
        const uint32_t count = counts.Get()[s - firstUsed];
        // Counted from the first used sub-mesh: when only sub-mesh 3 is selected, its ordinal is
        // 0.
        const uint16_t ordinal = uint16_t(s - firstUsed);
        if (subMesh.topology == kPrimitiveTriangles)
            AddTriangles(geometry, indices, count, ordinal);
        else
        {
            // Strips are expanded to a plain list so that both topologies share AddTriangles. If
            // there is no room for the list, this sub-mesh is left out and the others still emit.
            StackOrTempBuffer<uint16_t> list(size_t(count) * 3);
            if (list.Get() == nullptr)
                continue;
            Destripify(indices, subMesh.indexCount, list.Get());
            AddTriangles(geometry, list.Get(), count, ordinal);
        }
    }
    // One entry per used sub-mesh, white until UpdateMeshColors runs. PlaceMesh checks each
    // record's ordinal against this size.
    m_MeshColors.resize_initialized(usedCount, ColorRGBA8(255, 255, 255, 255));
    // Sorting mixes triangles of different sub-meshes, which is why each record carries its own
    // ordinal.
    std::sort(m_Triangles.begin(), m_Triangles.end(), TriangleAreaGreater);
}

void ShapeModule::UpdateMeshColors()
{
    if (!m_UseMeshColors)
        return;
    const Renderer* renderer = ShapeSourceRenderer(*this);
    // Entry 0 belongs to the selected sub-mesh, so with index 3 chosen it reads material 3;
    // without a selection, entry and material numbers agree.
    const int first = m_UseMeshMaterialIndex ? m_MeshMaterialIndex : 0;
    for (size_t i = 0; i < m_MeshColors.size(); ++i)
        m_MeshColors[i] = renderer != nullptr
                              ? ShapeMaterialColor(renderer->GetMaterialPointer(first + int(i)))
                              : ColorRGBA8(255, 255, 255, 255);
}

// Takes one hold on the geometry and prepares what placement reads. A second call before
// ReleaseMeshData returns at once, which keeps acquire and release paired.
void ShapeModule::AcquireMeshData(const Matrix4x4f& worldToLocal)
{
    if (!IsMeshShape() || m_Geometry != nullptr)
        return;
    if (type == kShapeMeshRenderer || type == kShapeSkinnedMeshRenderer)
    {
        Mesh* drawn = nullptr;
        bool resolves = false;
        if (type == kShapeMeshRenderer)
        {
            if (MeshRenderer* renderer = ShapeResolve<MeshRenderer>(m_MeshRenderer.GetInstanceID()))
                resolves = true, drawn = ShapeRendererMesh(*renderer);
        }
        else if (SkinnedMeshRenderer* renderer =
                     ShapeResolve<SkinnedMeshRenderer>(m_SkinnedMeshRenderer.GetInstanceID()))
            resolves = true, drawn = ShapeRendererMesh(*renderer);
        // A renderer can be given another mesh between calls, so the cached one is compared with
        // what it draws now and rebuilt on a difference. A plain mesh reference is resolved again
        // only when no mesh is known.
        if (!resolves || drawn != m_CurrentMesh || m_CurrentMesh == nullptr)
        {
            m_CurrentMesh = nullptr;
            m_MeshBounds = kShapeZeroBox;
            UpdateMeshSource();
        }
    }
    else if (m_CurrentMesh == nullptr)
        UpdateMeshSource();
    if (m_CurrentMesh == nullptr)
        return;
    // The hold taken here is returned by Release in ReleaseMeshData.
    m_Geometry = m_CurrentMesh->AcquireSharedMeshData();
    UpdateMeshColors();
    if (type != kShapeSkinnedMeshRenderer)
        return;
    SkinnedMeshRenderer* renderer = ShapeResolve<SkinnedMeshRenderer>(m_SkinnedMeshRenderer.GetInstanceID());
    if (renderer == nullptr)
        return;
    // From here each part is filled in only once it is complete, so blend shapes still work when
    // the bones turn out to be unusable.
    m_Skinning = MeshSkinningData{0, nullptr, nullptr, 0};
    // The renderer's weights are copied: a script may change them while the step's jobs read them.
    const int32_t activeBlendShapes = renderer->GetActiveBlendShapeCount();
    if (activeBlendShapes > 0 && !m_CurrentMesh->GetBlendShapes().channels.empty())
    {
        const float* weights = renderer->GetBlendShapeWeights().data();
        m_BlendWeights.assign(weights, weights + activeBlendShapes);
        m_Skinning.blendShapes = &m_CurrentMesh->GetBlendShapes();
        m_Skinning.blendWeights = m_BlendWeights.data();
        m_Skinning.blendChannelCount = activeBlendShapes;
        m_HasSkinning = true;
    }
    // The palette covers only bones that have both a bind pose and a transform: 30 bind poses and
    // 28 bones give 28.
    const uint32_t bones = uint32_t(std::min(m_Geometry->bindPoses.size(), renderer->GetBones().size()));
    const int bonesPerVertex = renderer->GetBonesPerVertex();
    const void* weights = bones > 0 ? m_CurrentMesh->GetBoneWeights(bonesPerVertex) : nullptr;
    // There must be at least one skin record per vertex, in one of the three supported layouts.
    if (weights == nullptr || m_Geometry->skin.size() < m_Geometry->vertexData.GetVertexCount() ||
        (bonesPerVertex != 1 && bonesPerVertex != 2 && bonesPerVertex != 4))
        return;
    m_BonePalette.resize_uninitialized(bones);
    // On failure the skinning data keeps no bone pointers, so a partly written palette is never
    // used.
    if (!renderer->CalculateSkinMatrices(worldToLocal, m_Geometry->bindPoses.data(), m_BonePalette.data(),
                                         int(bones)))
        return;
    m_Skinning.bonesPerVertex = bonesPerVertex;
    m_Skinning.boneRecords = weights;
    m_Skinning.boneMatrices = m_BonePalette.data();
    m_Skinning.boneCount = bones;
    m_HasSkinning = true;
}

// May be called with nothing held, as the destructor can do. The skinning pointers are cleared
// with the hold so that none carries over to the next acquisition.
void ShapeModule::ReleaseMeshData()
{
    if (m_Geometry != nullptr)
    {
        m_Geometry->Release();
        m_Geometry = nullptr;
    }
    m_HasSkinning = false;
    m_Skinning = MeshSkinningData{0, nullptr, nullptr, 0};
}

void ShapeModule::PlaceMesh(const ParticleRuntimeState&, ParticleBuffer& buffer, const Matrix3x3f& emission,
                            const Matrix4x4f& shapeTransform, size_t first, uint32_t flags)
{
    // The placement mode is checked because it indexes the kernel tables further down.
    if (m_CurrentMesh == nullptr || m_Geometry == nullptr || m_Triangles.empty() ||
        placementMode < kShapePlaceVertex || placementMode > kShapePlaceTriangle)
        return;
    const VertexData& vertices = m_Geometry->vertexData;
    const ChannelInfo& position = vertices.GetChannel(kVertexChannelPosition);
    // The cache may be older than the geometry held: every record must still address its vertices.
    if (position.dimension < 3 || position.format != kComponentFormatFloat)
        return;
    const uint32_t vertexCount = vertices.GetVertexCount();
    // One record that does not fit stops the whole batch, leaving the particles as they were. The
    // ordinal test protects the colour table.
    for (const MeshTriangleRecord& record : m_Triangles)
        if (record.vertices[0] >= vertexCount || record.vertices[1] >= vertexCount ||
            record.vertices[2] >= vertexCount || record.subMesh >= m_MeshColors.size())
            return;

    static const ColorRGBA8 kWhite(255, 255, 255, 255);
    MeshSampleSource source;
    source.colorTable = m_MeshColors.data();
    const StrideIterator p = vertices.MakeStrideIterator(kVertexChannelPosition);
    source.positions = MeshChannelView{p.pointer, p.stride};
    const ChannelInfo& normal = vertices.GetChannel(kVertexChannelNormal);
    if (normal.dimension >= 3 && normal.format == kComponentFormatFloat)
    {
        const StrideIterator n = vertices.MakeStrideIterator(kVertexChannelNormal);
        source.normals = MeshChannelView{n.pointer, n.stride};
    }
    else
        source.normals = MeshChannelView{nullptr, 0};
    const ChannelInfo& color = vertices.GetChannel(kVertexChannelColor);
    bool floatColors = false;
    // A stride of 0 makes every vertex read the same white, so the kernels need no separate case
    // for missing colours.
    source.colors = MeshChannelView{&kWhite.r, 0};
    if (m_UseMeshColors && color.dimension == 4 &&
        (color.format == kComponentFormatFloat || color.format == kComponentFormatColor ||
         color.format == kComponentFormatUNorm8))
    {
        const StrideIterator c = vertices.MakeStrideIterator(kVertexChannelColor);
        source.colors = MeshChannelView{c.pointer, c.stride};
        floatColors = color.format == kComponentFormatFloat;
    }
    source.triangles = m_Triangles.data();
    source.triangleCount = uint32_t(m_Triangles.size());
    source.totalArea = m_TotalArea;
    source.normalOffset = m_MeshNormalOffset;
    source.skinning = m_HasSkinning ? &m_Skinning : nullptr;

    typedef void (*Kernel)(const MeshSampleSource&, XorShiftRandom4&, MeshSamples4&);
    // Entries stand in the order vertex, edge, triangle and must match the placement mode values
    // that index them.
    static const Kernel kFloatKernels[3] = {&SampleMeshVertex4, &SampleMeshEdge4, &SampleMeshTriangle4};
    static const Kernel kColor32Kernels[3] = {&SampleMeshVertex4Color32, &SampleMeshEdge4Color32,
                                              &SampleMeshTriangle4Color32};
    const Kernel kernel = (floatColors ? kFloatKernels : kColor32Kernels)[placementMode];
    const size_t count = buffer.GetParticleCount();
    MeshSamples4 samples;
    // Each pass writes four particles, so the arrays need room past the count: from first 2 with
    // count 7, the second group writes 6 to 9.
    for (size_t i = first; i < count; i += 4)
    {
        kernel(source, random, samples);
        // The sampled normals serve as the emission directions.
        WriteParticles(emission, shapeTransform, buffer, i, samples.px, samples.py, samples.pz, samples.nx,
                       samples.ny, samples.nz, random, randomDirectionAmount, sphericalDirectionAmount,
                       randomPositionAmount, flags);
        for (int j = 0; j < 4; ++j)
        {
            ColorRGBA8& c = buffer.color[i + size_t(j)];
            // Multiplies into the colour already in the buffer, so that must be set beforehand.
            c = MultiplyColors(c, samples.color[j]);
        }
    }
}
