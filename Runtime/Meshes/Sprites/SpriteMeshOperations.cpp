/*
 * Sizes the vertex and index storage of sprite geometry and computes its texture coordinates, with
 * optional mirroring. The resize functions only provide room; the caller writes the contents. Each
 * has a form for a sprite's render data, which forwards its writable geometry to the form that
 * does the work.
 */
#include "Runtime/Meshes/Sprites/SpriteMeshOperations.h"

#include "Runtime/Meshes/VertexData/VertexChannels.h"
#include "Runtime/Textures/Base/Texture.h"

bool ResizeSpriteVertexData(SpriteRenderData& data, uint32_t vertexCount)
{
    return ResizeSpriteVertexData(data.GetWritableMeshData(), vertexCount);
}

// Guarantees position and first texture coordinate channels on top of those already there. When
// the size and channels already fit, the old vertex contents remain, so the caller must overwrite
// them.
bool ResizeSpriteVertexData(MeshGeometry& geometry, uint32_t vertexCount)
{
    VertexData& vertexData = geometry.vertexData;
    ChannelFormat formats[kVertexChannelCount];
    GetDefaultChannelFormats(formats);
    uint32_t streams[kMaxVertexStreams];
    vertexData.GetStreamMasks(streams);
    const uint32_t channels = vertexData.GetChannelMask() | (1u << kVertexChannelPosition) |
                              (1u << kVertexChannelTexCoord0);
    // New channels join the first stream; present ones stay where they are.
    const uint32_t added = channels & ~vertexData.GetChannelMask();
    // Regenerated geometry mostly keeps its size: the block is reused as it is.
    if (added == 0 && vertexData.GetVertexCount() == vertexCount && (vertexCount == 0 || vertexData.GetData() != nullptr))
        return true;
    streams[0] |= added;
    return vertexData.Resize(vertexCount, added, 0, streams, formats);
}

void ResizeSpriteIndices(SpriteRenderData& data, uint32_t indexCount)
{
    ResizeSpriteIndices(data.GetWritableMeshData(), indexCount);
}

void ResizeSpriteIndices(MeshGeometry& geometry, uint32_t indexCount)
{
    // Two elements are reserved per index, so a quad's 6 indices take 12. They are left unset
    // until the caller writes them.
    geometry.indexBuffer.resize_uninitialized(size_t(indexCount) * 2);
}

void ComputeSpriteMeshUVs(Vector2f* uvs, const Vector3f* positions, int count, const Texture& texture,
                          const Vector2f& pivot, const Vector2f& size, const float transform[4],
                          const float rect[4], float scale, const Vector2f& extra, int flipMode)
{
    // Bit 0 mirrors horizontally and bit 1 vertically; a mode outside 0 to 3 leaves the output
    // untouched.
    if (flipMode < 0 || flipMode > 3)
        return;
    const float width = static_cast<float>(texture.GetGPUWidth());
    const float height = static_cast<float>(texture.GetGPUHeight());
    const float sx = transform[0];
    const float ox = transform[1];
    const float sy = transform[2];
    const float oy = transform[3];
    const float rx = rect[2];
    const float ry = rect[3];
    // U and V are the far edges of the sprite's area in texels, and subtracting rx and ry gives
    // the near edges. With ox 30, size 40, pivot 0.5, rx 40 and no extra, U is 50 and the near
    // edge 10.
    const float U = extra.x + rx + ox - size.x * pivot.x;
    const float V = extra.y + ry + oy - size.y * pivot.y;
    const float du = (U - rx) / width;
    const float dv = (V - ry) / height;
    for (int i = 0; i < count; ++i)
    {
        const float u = (positions[i].x * sx + ox) / width;
        const float v = (positions[i].y * sy + oy) / height;
        // Mirroring is near edge plus far edge minus u. On a texture 100 wide, edges at 10 and 50
        // turn u = 0.1 into 0.1 + 0.5 - 0.1 = 0.5, so the coordinates stay within the same area.
        const float mirroredU = du + U / width - u;
        const float mirroredV = dv + V / height - v;
        uvs[i].x = ((flipMode & 1) != 0 ? mirroredU : u) * scale;
        uvs[i].y = ((flipMode & 2) != 0 ? mirroredV : v) * scale;
    }
}
