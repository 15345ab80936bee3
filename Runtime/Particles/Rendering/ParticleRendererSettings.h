#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Particles/Rendering/ParticleVertexStreams.h"
#include "Runtime/Transfer/Transfer/TransferFlags.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

class ReferenceRemapTransfer;

enum ParticleRenderMode : uint16_t
{
    kParticleRenderBillboard = 0,
    kParticleRenderStretch = 1,
    kParticleRenderHorizontalBillboard = 2,
    kParticleRenderVerticalBillboard = 3,
    kParticleRenderMesh = 4,
    kParticleRenderNone = 5,
};

enum ParticleSortMode : uint16_t
{
    kParticleSortNone = 0,
    kParticleSortByDistance = 1,
    kParticleSortOldestInFront = 2,
    kParticleSortYoungestInFront = 3,
};

enum ParticleRenderAlignment : int32_t
{
    kParticleAlignView = 0,
    kParticleAlignWorld = 1,
    kParticleAlignLocal = 2,
    kParticleAlignFacing = 3,
    kParticleAlignVelocity = 4,
};

// The stored settings of a particle renderer: how particles become geometry, their order, their size
// limits and the vertex streams they carry.
struct ParticleRendererSettings
{
    struct MeshReference
    {
        static constexpr bool kIsObjectReference = true;
        static const char* GetTypeString() { return "PPtr<Mesh>"; }
        int GetInstanceID() const { return m_InstanceID; }
        void SetInstanceID(int id) { m_InstanceID = id; }
        int32_t m_InstanceID = 0;
    };

    ParticleRendererSettings();

    // The old bit mask of streams as a list, in bit order, ended.
    static void StreamListFromMask(int32_t mask, uint8_t list[kParticleStreamListRoom]);

    // The stored codes beyond the list's room that the last read dropped; the owner reports them.
    int32_t GetDroppedStreamCount() const { return m_DroppedStreams; }
    // Logs the dropped codes naming the renderer, once per read.
    void ReportDroppedStreams(const char* rendererName, int32_t instanceID);

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    uint16_t m_RenderMode = kParticleRenderBillboard;
    uint16_t m_SortMode = kParticleSortNone;
    float m_MinParticleSize = 0.0f;
    float m_MaxParticleSize = 0.5f;
    float m_CameraVelocityScale = 0.0f;
    float m_VelocityScale = 0.0f;
    float m_LengthScale = 2.0f;
    float m_SortingFudge = 0.0f;
    float m_NormalDirection = 1.0f;
    int32_t m_RenderAlignment = kParticleAlignView;
    Vector3f m_Pivot{0.0f, 0.0f, 0.0f};
    bool m_UseCustomVertexStreams = false;
    // The custom flag the active list was built for; a differing value rebuilds it before the next draw.
    bool m_StreamRebuildMark = true;
    uint8_t m_VertexStreams[kParticleStreamListRoom];
    MeshReference m_Mesh, m_Mesh1, m_Mesh2, m_Mesh3;
    int32_t m_MaskInteraction = 0;

private:
    template <class TransferFunction>
    void TransferStreamList(TransferFunction& transfer);

    int32_t m_DroppedStreams = 0;
};

namespace particle_settings_detail
{
// The toggle's tool hint on "m_UseCustomVertexStreams".
constexpr uint32_t kMetaStreamToggle = 1u << 23;
constexpr int32_t kDefaultStreamMask = 27;
} // namespace particle_settings_detail

template <class TransferFunction>
void ParticleRendererSettings::TransferStreamList(TransferFunction& transfer)
{
    if constexpr (std::is_same_v<TransferFunction, ReferenceRemapTransfer>)
        return;
    else
    {
        dynamic_array<uint8_t> codes(kMemParticles);
        if (!transfer.IsReading())
        {
            for (int i = 0; i < kMaxParticleStreams && m_VertexStreams[i] != kParticleStreamListEnd; ++i)
                codes.push_back(m_VertexStreams[i]);
        }
        transfer.Transfer(codes, "m_VertexStreams");
        transfer.Align();
        if (!transfer.IsReading() || !transfer.DidReadLastField())
            return;
        // Stored lists longer than the room keep their first codes.
        const size_t kept =
            codes.size() < size_t(kMaxParticleStreams) ? codes.size() : size_t(kMaxParticleStreams);
        m_DroppedStreams = static_cast<int32_t>(codes.size() - kept);
        std::memset(m_VertexStreams, kParticleStreamListEnd, sizeof(m_VertexStreams));
        if (kept != 0)
            std::memcpy(m_VertexStreams, codes.data(), kept);
    }
}

// Version 4. Older versions: mesh particles aligned locally and stretched pivots at twice the size up to
// 3; a stream bit mask up to 2, which turned custom streams on by differing from the default up to 1.
template <class TransferFunction>
void ParticleRendererSettings::Transfer(TransferFunction& transfer)
{
    using namespace particle_settings_detail;
    transfer.SetVersion(4);
    const uint16_t renderModeBefore = m_RenderMode;
    transfer.Transfer(m_RenderMode, "m_RenderMode");
    transfer.Transfer(m_SortMode, "m_SortMode");
    transfer.Transfer(m_MinParticleSize, "m_MinParticleSize");
    transfer.Transfer(m_MaxParticleSize, "m_MaxParticleSize");
    transfer.Transfer(m_CameraVelocityScale, "m_CameraVelocityScale");
    transfer.Transfer(m_VelocityScale, "m_VelocityScale");
    transfer.Transfer(m_LengthScale, "m_LengthScale");
    transfer.Transfer(m_SortingFudge, "m_SortingFudge");
    transfer.Transfer(m_NormalDirection, "m_NormalDirection");
    transfer.Transfer(m_RenderAlignment, "m_RenderAlignment");
    transfer.Transfer(m_Pivot, "m_Pivot", kMetaCompactValue);
    transfer.Transfer(m_UseCustomVertexStreams, "m_UseCustomVertexStreams", kMetaStreamToggle);
    transfer.Align();
    int32_t oldMask = kDefaultStreamMask;
    const bool oldStreamMask = transfer.IsTypeTreeReading() && transfer.IsVersionSmallerOrEqual(2);
    if (oldStreamMask)
    {
        transfer.Transfer(oldMask, "m_VertexStreamMask");
        if (!transfer.DidReadLastField())
            oldMask = kDefaultStreamMask;
    }
    else
        TransferStreamList(transfer);
    transfer.Transfer(m_Mesh, "m_Mesh");
    transfer.Transfer(m_Mesh1, "m_Mesh1");
    transfer.Transfer(m_Mesh2, "m_Mesh2");
    transfer.Transfer(m_Mesh3, "m_Mesh3");
    transfer.Transfer(m_MaskInteraction, "m_MaskInteraction");

    if (transfer.IsTypeTreeReading() && transfer.IsVersionSmallerOrEqual(3))
    {
        if (m_RenderMode == kParticleRenderMesh)
            m_RenderAlignment = kParticleAlignLocal;
        if (m_RenderMode == kParticleRenderStretch)
            m_Pivot = Vector3f(m_Pivot.x * 0.5f, m_Pivot.y * 0.5f, m_Pivot.z * 0.5f);
    }
    if (oldStreamMask)
    {
        StreamListFromMask(oldMask, m_VertexStreams);
        if (transfer.IsVersionSmallerOrEqual(1) && oldMask != kDefaultStreamMask)
            m_UseCustomVertexStreams = true;
    }
    if (transfer.IsReading() && m_RenderMode != renderModeBefore)
        m_StreamRebuildMark = !m_UseCustomVertexStreams;
}
