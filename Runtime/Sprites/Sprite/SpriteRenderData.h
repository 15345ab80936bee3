#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Meshes/Mesh/MeshGeometry.h"
#include "Runtime/Meshes/VertexData/VertexData.h"
#include "Runtime/SceneGraph/Objects/PPtr.h"
#include "Runtime/Transfer/Transfer/TransferMacros.h"

class Texture2D;

// What a sprite draws: its texture, where it lies in that texture and its geometry as stored. The
// geometry is kept as read (nothing in this build draws sprite meshes yet).
struct SpriteRenderData
{
    DECLARE_SERIALIZE_TYPE("SpriteRenderData")
    static constexpr uint64_t kMinStreamedSize = 96;

    SpriteRenderData();
    SpriteRenderData(const SpriteRenderData&) = delete;
    SpriteRenderData& operator=(const SpriteRenderData&) = delete;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    PPtr<Texture2D> texture;
    PPtr<Texture2D> alphaTexture;
    dynamic_array<SubMesh> subMeshes;
    dynamic_array<uint8_t> indexBuffer;
    VertexData vertexData;
    Rectf textureRect;
    Vector2f textureRectOffset;
    Vector2f atlasRectOffset;
    uint32_t settingsRaw;
    Vector4f uvTransform;
    float downscaleMultiplier;
};
