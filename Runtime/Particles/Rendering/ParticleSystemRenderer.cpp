/*
 * Keeps a particle renderer's derived state in step with its settings, its meshes and its
 * transform. Loading restores the stream mark, ensures two material slots and resolves the mesh
 * references into a packed array, with strips turned into triangle lists. A mesh's deletion
 * message later removes it from that array. Vertex streams are derived from the first packed mesh,
 * so they depend on the meshes having been resolved. The bounds job runs the other way round from
 * the usual: it starts from the world box stored by the particle system and works out the local
 * box from it.
 */
#include "Runtime/Particles/Rendering/ParticleSystemRenderer.h"

#include "Runtime/Cameras/Renderers/RendererTransfer.h"
#include "Runtime/Cameras/Renderers/RendererUpdateManager.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Meshes/Strips/TriangleStrips.h"
#include "Runtime/Meshes/VertexData/VertexChannels.h"
#include "Runtime/Particles/Rendering/ParticleRenderNodes.h"
#include "Runtime/Particles/System/ParticleSystem.h"
#include "Runtime/Particles/System/ParticleSystemMainSettings.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Messages/MessageDispatchTable.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"
#include "Runtime/Transfer/Transfer/ReferenceRemapTransfer.h"

#include <algorithm>
#include <cmath>

PLIMO_REGISTER_CLASS(ParticleSystemRenderer, 199, .initializer = &ParticleSystemRenderer::InitializeClass);
PLIMO_IMPLEMENT_OBJECT_SERIALIZE(ParticleSystemRenderer)

namespace
{
// Registered in InitializeClass for the mesh deletion message. The message data carries the mesh
// that is going away, and the receiver is the renderer, as the class callback is registered for
// this type.
void OnParticleRendererMeshDeleted(Object* receiver, int, MessageData& data)
{
    static_cast<ParticleSystemRenderer*>(receiver)->OnMeshDeleted(static_cast<Mesh*>(data.GetObject()));
}

// Returns the first particle system in component order, or null when the component has no game
// object or the object has no such component. Callers test for null.
ParticleSystem* FindParticleSystem(const Component& component)
{
    GameObject* owner = component.GetGameObjectPtr();
    if (owner == nullptr)
        return nullptr;
    for (int i = 0; i < owner->GetComponentCount(); ++i)
    {
        if (ParticleSystem* system = ObjectCast<ParticleSystem>(&owner->GetComponentAtIndex(i)))
            return system;
    }
    return nullptr;
}

// The sub-mesh's 16-bit indices when its range lies inside the index buffer, else null.
const uint16_t* ParticleMeshIndices(const MeshGeometry& geometry, const SubMesh& subMesh)
{
    // Computed in 64 bits so that a large offset plus two bytes per index cannot wrap round and
    // pass the size test.
    const uint64_t end = uint64_t(subMesh.firstByte) + uint64_t(subMesh.indexCount) * 2u;
    // An odd offset would make the 16-bit reads misaligned, so it counts as unusable, like an
    // empty range.
    if (subMesh.indexCount == 0 || (subMesh.firstByte & 1u) != 0 || end > geometry.indexBuffer.size())
        return nullptr;
    return reinterpret_cast<const uint16_t*>(geometry.indexBuffer.data() + subMesh.firstByte);
}
} // namespace

ParticleSystemRenderer::ParticleSystemRenderer(MemLabelIdentifier label, ObjectCreationMode mode)
    : Renderer(label, mode, kRendererParticleSystem), m_MeshLinks{SingleObjectLink(this),
                                                                  SingleObjectLink(this),
                                                                  SingleObjectLink(this),
                                                                  SingleObjectLink(this)},
      m_ConvertedIndices{dynamic_array<uint16_t>(kMemParticles), dynamic_array<uint16_t>(kMemParticles),
                         dynamic_array<uint16_t>(kMemParticles), dynamic_array<uint16_t>(kMemParticles)}
{
    SetShadowCastingMode(0);
    SetReceiveShadows(false);
    SetLightProbeUsage(0);
    SetReflectionProbeUsage(0);
}

void ParticleSystemRenderer::InitializeClass()
{
    RegisterParticleRenderNodes();
    GetMessageHandler().RegisterClassCallback(GetClassTypeRecord(), kOnDidModifyMeshDelete,
                                              &OnParticleRendererMeshDeleted, Mesh::GetClassTypeRecord());
    if (RendererUpdateManager* manager = GetRendererUpdateManager())
        manager->RegisterRendererType(kRendererParticleSystem, &UpdateParticleRendererTransforms,
                                      &CreateRendererBoundsJobData, &CreateSingleRendererBoundsJobData,
                                      &FreeRendererBoundsJobData);
}

template <class TransferFunction>
void ParticleSystemRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    m_Settings.Transfer(transfer);
    // The settings must be transferred first, because the mark copied here is one of the values
    // just read. UpdateVertexStreams does the reverse and writes the active state back into the
    // mark. The reference remap pass compiles without this block.
    if constexpr (!std::is_same_v<TransferFunction, ReferenceRemapTransfer>)
    {
        if (transfer.IsReading())
        {
            m_Streams.activeStreamsCustom = m_Settings.m_StreamRebuildMark;
            m_Settings.ReportDroppedStreams(GetName(), GetInstanceID());
        }
    }
}

void ParticleSystemRenderer::PostLoad(PostLoadMode mode)
{
    Super::PostLoad(mode);
    // Slot 1 belongs to the trails, so a renderer loaded with no material or one is widened to two
    // slots. Larger counts stay as they are.
    if (GetMaterialCount() <= 1)
        SetMaterialCount(2);
    RefreshMeshes();
    UpdateMaskProperty();
}

void ParticleSystemRenderer::OnWillDestroy()
{
    // The links sit in the user lists of meshes, which can outlive this renderer, so they are
    // taken out before the base class tears the object down.
    for (SingleObjectLink& link : m_MeshLinks)
        SingleObjectLink::Detach(link);
    Super::OnWillDestroy();
}

void ParticleSystemRenderer::CheckConsistency()
{
    Super::CheckConsistency();
    ParticleRendererSettings& s = m_Settings;
    s.m_MinParticleSize = std::max(s.m_MinParticleSize, 0.0f);
    // Runs after the minimum is repaired, since it uses the result: a minimum of -1 and a maximum
    // of -2 both end at 0, and a minimum of 0.8 lifts a maximum of 0.5 to 0.8.
    s.m_MaxParticleSize = std::max(s.m_MaxParticleSize, s.m_MinParticleSize);
    s.m_NormalDirection = std::clamp(s.m_NormalDirection, 0.0f, 1.0f);
}

void ParticleSystemRenderer::ResetDefaults()
{
    Super::ResetDefaults();
    m_Settings = ParticleRendererSettings();
}

void ParticleSystemRenderer::RendererBecameVisible()
{
    Super::RendererBecameVisible();
    if (ParticleSystem* system = FindParticleSystem(*this))
        system->ResumeIfVisible();
}

void ParticleSystemRenderer::RendererBecameInvisible()
{
    Super::RendererBecameInvisible();
    ParticleSystem* system = FindParticleSystem(*this);
    // The system is culled only while the renderer has a scene handle and CullCheck agrees.
    // RendererBecameVisible undoes this through ResumeIfVisible.
    if (system != nullptr && GetSceneHandle() >= 0 && system->CullCheck())
        system->Cull();
}

// Rebuilds the packed mesh array from the four references. A slot is the place of a reference in
// the settings, a position the place in the packed array: links go by slot, meshes and converted
// indices by position. With slot 0 empty and slots 1 and 2 usable, their meshes land at positions
// 0 and 1.
void ParticleSystemRenderer::RefreshMeshes()
{
    const ParticleRendererSettings::MeshReference* refs[kMaxMeshes] = {
        &m_Settings.m_Mesh, &m_Settings.m_Mesh1, &m_Settings.m_Mesh2, &m_Settings.m_Mesh3};
    for (Mesh*& mesh : m_ResolvedMeshes)
        mesh = nullptr;
    m_ResolvedMeshCount = 0;
    m_LargestMeshExtent = 0.0f;
    for (int slot = 0; slot < kMaxMeshes; ++slot)
    {
        const int32_t id = refs[slot]->GetInstanceID();
        Mesh* mesh = id != 0 ? ObjectCast<Mesh>(Object::IDToPointer(id)) : nullptr;
        if (mesh == nullptr || mesh->GetSubMeshCount() != 1)
        {
            SingleObjectLink::Detach(m_MeshLinks[slot]);
            // Cannot wipe a list built earlier in this loop: positions handed out so far are below
            // the current slot.
            m_ConvertedIndices[slot].clear();
            continue;
        }
        const int position = m_ResolvedMeshCount++;
        m_ResolvedMeshes[position] = mesh;
        dynamic_array<uint16_t>& converted = m_ConvertedIndices[position];
        converted.clear();
        const SubMesh& subMesh = mesh->GetSubMesh(0);
        const uint16_t* strip = ParticleMeshIndices(mesh->GetGeometry(), subMesh);
        if (subMesh.topology == kPrimitiveTriangleStrip && strip != nullptr)
        {
            // Three indices per triangle: a strip of 5 distinct indices holds 3 triangles and
            // needs 9 entries. The contents may start uninitialised because Destripify fills them,
            // so the count has to agree with what it writes.
            converted.resize_uninitialized(size_t(CountTrianglesInStrip(strip, subMesh.indexCount)) * 3);
            Destripify(strip, subMesh.indexCount, converted.data());
        }
        if (!m_MeshLinks[slot].IsAttached())
            SingleObjectLink::Attach(mesh->GetUsers(), m_MeshLinks[slot]);
        const Vector3f e = mesh->GetBounds().m_Extent;
        // The length of the half-extent vector is the distance from the box's centre to a corner:
        // extents (3, 4, 0) give 5. The largest over the resolved meshes is kept.
        m_LargestMeshExtent = std::max(m_LargestMeshExtent, std::sqrt(e.x * e.x + e.y * e.y + e.z * e.z));
    }
}

// Closes the gap left by a deleted mesh while keeping the order of the rest. From A, B, C with B
// deleted, C moves to position 1 and position 2 is emptied. A mesh used in several slots is
// removed from each of its positions.
void ParticleSystemRenderer::OnMeshDeleted(Mesh* mesh)
{
    int kept = 0;
    for (int i = 0; i < m_ResolvedMeshCount; ++i)
    {
        if (m_ResolvedMeshes[i] == mesh)
            continue;
        m_ResolvedMeshes[kept] = m_ResolvedMeshes[i];
        // Converted indices must travel with their mesh, as both are looked up by the same
        // position. Swapping moves the removed mesh's list towards the tail, where the next loop
        // clears it.
        if (kept != i)
            std::swap(m_ConvertedIndices[kept], m_ConvertedIndices[i]);
        ++kept;
    }
    for (int i = kept; i < kMaxMeshes; ++i)
    {
        m_ResolvedMeshes[i] = nullptr;
        m_ConvertedIndices[i].clear();
    }
    m_ResolvedMeshCount = kept;
    for (SingleObjectLink& link : m_MeshLinks)
    {
        // Only links that sit in this mesh's own user list are detached; those of the other slots
        // stay attached.
        if (link.IsAttached() && mesh != nullptr && &mesh->GetUsers() == link.list)
            SingleObjectLink::Detach(link);
    }
}

void ParticleSystemRenderer::UpdateVertexStreams()
{
    const bool meshMode = m_Settings.m_RenderMode == kParticleRenderMesh;
    ParticleMeshChannels channels;
    const ParticleMeshChannels* mesh = nullptr;
    if (meshMode && m_ResolvedMeshCount > 0)
    {
        // The first resolved mesh alone decides which channels count as present, even when others
        // are in use.
        const uint32_t mask = m_ResolvedMeshes[0]->GetChannelMask();
        channels.hasNormals = (mask & (1u << kVertexChannelNormal)) != 0;
        channels.hasTangents = (mask & (1u << kVertexChannelTangent)) != 0;
        // Searches downwards and stops at the first hit, so a mesh with texture coordinate sets 0
        // and 2 reports 2. With none of the four sets the default remains.
        for (int set = 3; set >= 0 && channels.highestTexCoord < 0; --set)
        {
            if ((mask & (1u << (kVertexChannelTexCoord0 + set))) != 0)
                channels.highestTexCoord = set;
        }
        mesh = &channels;
    }
    m_Streams.Update(m_Settings.m_VertexStreams, m_Settings.m_UseCustomVertexStreams, meshMode, mesh);
    // Kept in the settings so that it is serialized with them and Transfer can restore the active
    // state on reading.
    m_Settings.m_StreamRebuildMark = m_Streams.activeStreamsCustom;
}

int ParticleSystemRenderer::AddAsRenderNode(RenderNodeQueue& queue, RenderNodePayloadBuffer& source)
{
    return AddParticleRendererNode(*this, queue, source);
}

void ParticleSystemRenderer::UpdateMaskProperty()
{
    static const int32_t s_MaskProperty = FastPropertyName::IDFromString("_MaskInteractionEnabled");
    ShaderPropertySheet& sheet = GetWritableCustomProperties();
    sheet.ReserveProperties(1);
    sheet.SetFloat(s_MaskProperty, m_Settings.m_MaskInteraction != 0 ? 1.0f : 0.0f);
    // The hash is computed from the sheet's contents, so it has to follow the write.
    sheet.ComputeHash();
}

void ComputeParticleLocalBounds(const AABB& world, const Matrix4x4f& toWorld, AABB& local)
{
    // Set first, so that each early return below leaves the empty box.
    local = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    float squared = 0.0f;
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            squared += toWorld.Get(r, c) * toWorld.Get(r, c);
    // The mean squared length of the three axes. Below 1e-30, a length of about 1e-15, the
    // division for k is not attempted.
    const float average = squared / 3.0f;
    if (average < 1e-30f)
        return;
    // The flatness test runs on the axes scaled to unit average length, so it does not depend on size.
    const float k = 1.0f / std::sqrt(average);
    const auto m = [&](int r, int c) { return toWorld.Get(r, c) * k; };
    const float det = m(0, 0) * (m(1, 1) * m(2, 2) - m(1, 2) * m(2, 1)) -
                      m(0, 1) * (m(1, 0) * m(2, 2) - m(1, 2) * m(2, 0)) +
                      m(0, 2) * (m(1, 0) * m(2, 1) - m(1, 1) * m(2, 0));
    Matrix4x4f inverse;
    // A uniform scale of 0.001 gives a determinant of 1 and passes, while a scale of (1, 1, 1e-7)
    // gives about 1.8e-7 and counts as flat. Written as a negated comparison, the test also turns
    // away NaN.
    if (!(std::fabs(det) > 1e-6f) || !InvertAffineMatrix4x4(toWorld, inverse))
        return;
    const Vector3f centre = inverse.MultiplyPoint3(world.m_Center);
    const Vector3f& e = world.m_Extent;
    Vector3f extent;
    float* out[3] = {&extent.x, &extent.y, &extent.z};
    // Absolute values give the smallest axis-aligned box round the transformed one. A quarter turn
    // about z takes extents (1, 2, 3) to (2, 1, 3).
    for (int r = 0; r < 3; ++r)
        *out[r] = std::fabs(inverse.Get(r, 0)) * e.x + std::fabs(inverse.Get(r, 1)) * e.y +
                  std::fabs(inverse.Get(r, 2)) * e.z;
    local = AABB(centre, extent);
}

void ParticleSystemRenderer::UpdateParticleRendererTransforms(void* jobData, int32_t,
                                                              const TransformRef* changed, uint32_t count)
{
    const RendererBoundsJobData& data = *static_cast<const RendererBoundsJobData*>(jobData);
    for (uint32_t i = 0; i < count; ++i)
    {
        Transform* transform = changed[i].hierarchy->transforms[changed[i].index];
        ParticleSystemRenderer* renderer =
            transform != nullptr && transform->IsAttached()
                ? transform->GetGameObject().QueryComponent<ParticleSystemRenderer>()
                : nullptr;
        if (renderer == nullptr)
            continue;
        const Matrix4x4f world = transform->GetLocalToWorldMatrix();
        // Without a particle system the renderer keeps a zero-sized box at the transform's
        // position.
        AABB worldBox(transform->GetPosition(), Vector3f(0, 0, 0));
        AABB localBox(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
        if (const ParticleSystem* system = FindParticleSystem(*renderer))
        {
            worldBox = renderer->m_StoredBounds;
            Matrix4x4f frame = world;
            // Unless the scaling mode is hierarchy scaling, the local box must leave out the
            // transform's scale, so the frame is rebuilt from position and rotation.
            if (system->GetSettings().scalingMode != kHierarchyScaling)
                frame.SetTR(transform->GetPosition(), transform->GetRotation());
            ComputeParticleLocalBounds(worldBox, frame, localBox);
        }
        renderer->SetLocalAABB(localBox);
        renderer->UpdateTransformInfo(world, transform->GetTransformType(), data.frame);
        // Written after UpdateTransformInfo so that the system's own box is the one that remains.
        renderer->m_TransformInfo.worldAABB = worldBox;
        // A handle of -1 would index in front of the array.
        if (data.sceneBounds != nullptr && renderer->GetSceneHandle() != -1)
            data.sceneBounds[renderer->GetSceneHandle()] = worldBox;
    }
}

void ParticleSystemRenderer::BindSheetTexture(uint32_t textureID)
{
    static const int32_t kMainTex = FastPropertyName::IDFromString("_MainTex");
    ShaderPropertySheet& sheet = WritableCustomProperties(kMemParticles);
    sheet.SetTextureByID(kMainTex, int32_t(textureID), kTexDim2D, 0);
    sheet.ComputeHash();
}

void ParticleSystemRenderer::ReleaseSheetTexture()
{
    ReleaseCustomProperties();
}
