#pragma once

#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Meshes/Mesh/MeshGeometry.h"
#include "Runtime/SceneGraph/Objects/PPtr.h"
#include "Runtime/Transfer/Transfer/TransferMacros.h"

#include <cstdint>

class MeshDeviceBuffers;
class StaticVertexFormat;
class Texture2D;
struct FastPropertyName;

// A vertex of the layout before sprites stored a vertex record; only its first version carries uv.
struct SpriteVertex
{
    DECLARE_SERIALIZE_TYPE("SpriteVertex")
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    Vector3f pos = Vector3f(0, 0, 0);
    Vector2f uv = Vector2f(0, 0);
};

// What a sprite draws: its texture binding, where it lies in the texture and its geometry. The geometry
// and its device buffers are shared by reference count with jobs and draws, so a holder that changes
// them first makes its records private.
class SpriteRenderData
{
public:
    DECLARE_SERIALIZE_TYPE("SpriteRenderData")
    static constexpr uint64_t kMinStreamedSize = 96;

    SpriteRenderData();
    ~SpriteRenderData();
    SpriteRenderData(const SpriteRenderData&) = delete;
    SpriteRenderData& operator=(const SpriteRenderData&) = delete;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Drops both records (the device buffers first); harmless when already released.
    void Release();
    // The caller owns the returned reference.
    MeshGeometry* AcquireSharedMeshData() const;
    MeshGeometry* AcquireWritableSharedMeshData();
    void UnshareMeshData();
    void UnshareGpuBuffers();
    // After new geometry was written: the device copies are stale.
    void MarkGeometryChanged();
    void MarkChanged() { materialChanged = geometryChanged = true; }

    // Drops sub-meshes outside the index buffer or with indices past the vertices; false when any was
    // dropped. One error line names the owner.
    bool CheckLoadedGeometry(int32_t ownerInstanceID, const char* ownerName);

    const MeshGeometry& GetMeshData() const { return *m_MeshData; }
    // Only for a holder that made the record private.
    MeshGeometry& GetWritableMeshData() { return *m_MeshData; }
    const MeshDeviceBuffers* GetGpuBuffers() const { return m_GpuBuffers; }
    // For the upload, after UnshareGpuBuffers; null once released.
    MeshDeviceBuffers* GetWritableGpuBuffers() { return m_GpuBuffers; }
    // A draw's own reference on the device buffers; the caller owns it.
    MeshDeviceBuffers* AcquireGpuBuffers() const;

    PPtr<Texture2D> texture;
    PPtr<Texture2D> alphaTexture;
    Rectf textureRect;
    Vector2f textureRectOffset;
    Vector2f atlasRectOffset;
    Vector4f uvTransform;
    float downscaleMultiplier;
    // Bits 2 to 5: the packing rotation inside the texture; the rest is kept as stored.
    uint32_t settingsRaw;
    // Set together whenever the texture binding or the geometry may have changed; the drawing side
    // clears them.
    bool materialChanged = true;
    bool geometryChanged = true;

private:
    template <class TransferFunction>
    void TransferGeometry(TransferFunction& transfer);
    void AssignOldLayout(const dynamic_array<SpriteVertex>& vertices, const dynamic_array<uint16_t>& indices);

    MeshGeometry* m_MeshData;
    MeshDeviceBuffers* m_GpuBuffers;
};

// Packing rotation from the settings word: 0 none, 1 and 2 mirrored in x or y, 3 both.
inline uint32_t GetSpritePackingRotation(const SpriteRenderData& data)
{
    return (data.settingsRaw >> 2) & 0xF;
}

// What the sprite drawing side sets and draws with, made at start-up: the renderer colour and flip
// properties, and the vertex formats of position, colour and first texture coordinate, alone or with
// normals, tangents or both.
enum SpriteVertexFormat
{
    kSpriteVertexFormatColorUV,
    kSpriteVertexFormatNormalColorUV,
    kSpriteVertexFormatColorUVTangent,
    kSpriteVertexFormatNormalColorUVTangent,
    kSpriteVertexFormatCount
};
const FastPropertyName& GetSpriteRendererColorProperty();
const FastPropertyName& GetSpriteFlipProperty();
const StaticVertexFormat& GetSpriteVertexFormat(SpriteVertexFormat format);
