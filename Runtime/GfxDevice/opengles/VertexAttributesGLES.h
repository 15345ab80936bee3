#pragma once

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GpuPrograms/VertexDeclarationCache.h"

#include <cstdint>

class CallLayerGLES;

// The OpenGL ES vertex declaration: only the channel layout. No GL object stands behind it; the vertex
// input is specified at each draw.
class VertexDeclarationGLES : public VertexDeclaration
{
public:
    explicit VertexDeclarationGLES(const VertexChannelsInfo& layout) : m_Layout(layout) {}

    const VertexChannelsInfo& GetLayout() const { return m_Layout; }

private:
    VertexChannelsInfo m_Layout;
};

class VertexDeclarationCacheGLES : public VertexDeclarationCache
{
public:
    ~VertexDeclarationCacheGLES() override { Clear(); }

protected:
    VertexDeclaration* CreateVertexDeclaration(const VertexChannelsInfo& layout) override;
    void ReleaseVertexDeclaration(VertexDeclaration* declaration) override;
};

// Feeds a channel that no stream holds (kind 1 for normals and tangents, 0 for the rest) from the
// device's stream of default values; a null buffer leaves the channel unbound.
class DefaultVertexStreamsGLES
{
public:
    virtual VertexStreamSource GetDefaultVertexStream(int kind, int vertexCount) = 0;

protected:
    ~DefaultVertexStreamsGLES() = default;
};

// Points the GL vertex attributes at the draw's streams: attribute indices follow the channels set in
// the mask in channel order (the order programs bind their inputs in), so a channel takes an index even
// when it cannot be bound. Attributes from 1 up that this draw leaves unbound are disabled; attribute 0
// never is.
void BindVertexAttributes(CallLayerGLES& layer, uint32_t channelMask,
                          const VertexDeclarationGLES& declaration, const VertexStreamSource* streams,
                          uint32_t firstVertex, int streamCount, int vertexCount,
                          DefaultVertexStreamsGLES* defaults);

// The GL name behind a vertex or index buffer of this device; 0 for none.
uint32_t GetBufferNameGLES(GfxBuffer* buffer);
