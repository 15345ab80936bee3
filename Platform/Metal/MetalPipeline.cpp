/*
 * Builds and tears down the vertex, pipeline and pass descriptors and the render pipeline state.
 * Each descriptor creates its nested slot or attachment objects in its constructor, so callers can
 * edit them in place, and its destructor releases them. RenderPipelineState copies attachment
 * formats out of a descriptor, while RenderPassDescriptor::formats() derives the same struct from
 * the attached textures, so the two can be compared.
 */
#include "Platform/Metal/MetalPipeline.h"

namespace mtl
{
VertexDescriptor::VertexDescriptor()
{
    for (int i = 0; i < kSlots; ++i)
    {
        m_Attributes[i] = new VertexAttributeDescriptor();
        m_Layouts[i] = new VertexBufferLayoutDescriptor();
    }
}

VertexDescriptor::~VertexDescriptor()
{
    for (int i = 0; i < kSlots; ++i)
    {
        Release(m_Attributes[i]);
        Release(m_Layouts[i]);
    }
}

VertexDescriptor* VertexDescriptor::vertexDescriptor()
{
    // The new object's one reference goes to the autorelease pool, so a caller that keeps the
    // descriptor longer must retain it.
    return static_cast<VertexDescriptor*>((new VertexDescriptor())->autorelease());
}

RenderPipelineDescriptor::RenderPipelineDescriptor()
{
    for (int i = 0; i < kMaxColorAttachments; ++i)
        m_Colors[i] = new RenderPipelineColorAttachmentDescriptor();
}

RenderPipelineDescriptor::~RenderPipelineDescriptor()
{
    Release(m_VertexFunction);
    Release(m_FragmentFunction);
    Release(m_VertexDescriptor);
    for (int i = 0; i < kMaxColorAttachments; ++i)
        Release(m_Colors[i]);
}

// Formats and sample count are copied, so later edits to the descriptor don't reach them; the
// functions are shared and retained instead. The loop reads through every colour slot, so none may
// be null.
RenderPipelineState::RenderPipelineState(const RenderPipelineDescriptor& descriptor)
    : m_VertexFunction(Retain(descriptor.vertexFunction())),
      m_FragmentFunction(Retain(descriptor.fragmentFunction()))
{
    for (int i = 0; i < kMaxColorAttachments; ++i)
        m_Formats.colors[i] = descriptor.colorAttachment(i)->pixelFormat;
    m_Formats.depth = descriptor.depthAttachmentPixelFormat;
    m_Formats.stencil = descriptor.stencilAttachmentPixelFormat;
    m_Formats.sampleCount = descriptor.sampleCount;
}

RenderPipelineState::~RenderPipelineState()
{
    Release(m_VertexFunction);
    Release(m_FragmentFunction);
}

RenderPassDescriptor::RenderPassDescriptor()
    : m_Depth(new RenderPassDepthAttachmentDescriptor()),
      m_Stencil(new RenderPassStencilAttachmentDescriptor())
{
    for (int i = 0; i < kMaxColorAttachments; ++i)
        m_Colors[i] = new RenderPassColorAttachmentDescriptor();
}

RenderPassDescriptor::~RenderPassDescriptor()
{
    for (int i = 0; i < kMaxColorAttachments; ++i)
        Release(m_Colors[i]);
    Release(m_Depth);
    Release(m_Stencil);
}

RenderPassDescriptor* RenderPassDescriptor::renderPassDescriptor()
{
    return static_cast<RenderPassDescriptor*>((new RenderPassDescriptor())->autorelease());
}

AttachmentFormats RenderPassDescriptor::formats() const
{
    AttachmentFormats formats;
    size_t samples = 0;
    // The first attached texture decides the sample count, in the order colours, depth, stencil.
    // Textures clamp their count to at least 1, so 0 can mean "none seen yet". With no colours and
    // a 4-sample depth texture, the result is 4.
    auto note = [&samples](const Texture* texture)
    {
        if (texture != nullptr && samples == 0)
            samples = texture->sampleCount();
    };
    for (int i = 0; i < kMaxColorAttachments; ++i)
    {
        const Texture* texture = m_Colors[i]->texture();
        formats.colors[i] = texture != nullptr ? texture->pixelFormat() : kPixelFormatInvalid;
        note(texture);
    }
    formats.depth = m_Depth->texture() != nullptr ? m_Depth->texture()->pixelFormat() : kPixelFormatInvalid;
    formats.stencil =
        m_Stencil->texture() != nullptr ? m_Stencil->texture()->pixelFormat() : kPixelFormatInvalid;
    note(m_Depth->texture());
    note(m_Stencil->texture());
    formats.sampleCount = samples != 0 ? samples : 1;
    return formats;
}
} // namespace mtl
