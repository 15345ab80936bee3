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

RenderPipelineState::RenderPipelineState(const RenderPipelineDescriptor& descriptor)
    : m_AlphaToCoverage(descriptor.alphaToCoverageEnabled),
      m_VertexFunction(Retain(descriptor.vertexFunction())),
      m_FragmentFunction(Retain(descriptor.fragmentFunction())),
      m_VertexDescriptor(Retain(descriptor.vertexDescriptor()))
{
    for (int i = 0; i < kMaxColorAttachments; ++i)
    {
        const RenderPipelineColorAttachmentDescriptor& color = *descriptor.colorAttachment(i);
        m_Formats.colors[i] = color.pixelFormat;
        ColorBlendSettings& blend = m_Blend[i];
        blend.writeMask = color.writeMask;
        blend.blendingEnabled = color.blendingEnabled;
        blend.sourceRGBBlendFactor = color.sourceRGBBlendFactor;
        blend.destinationRGBBlendFactor = color.destinationRGBBlendFactor;
        blend.sourceAlphaBlendFactor = color.sourceAlphaBlendFactor;
        blend.destinationAlphaBlendFactor = color.destinationAlphaBlendFactor;
        blend.rgbBlendOperation = color.rgbBlendOperation;
        blend.alphaBlendOperation = color.alphaBlendOperation;
    }
    m_Formats.depth = descriptor.depthAttachmentPixelFormat;
    m_Formats.stencil = descriptor.stencilAttachmentPixelFormat;
    m_Formats.sampleCount = descriptor.sampleCount;
}

RenderPipelineState::~RenderPipelineState()
{
    Release(m_VertexFunction);
    Release(m_FragmentFunction);
    Release(m_VertexDescriptor);
}

DepthStencilState::DepthStencilState(const DepthStencilDescriptor& descriptor)
    : m_DepthCompare(descriptor.depthCompareFunction), m_DepthWrite(descriptor.depthWriteEnabled),
      m_Front(Retain(descriptor.frontFaceStencil())), m_Back(Retain(descriptor.backFaceStencil()))
{
}

DepthStencilState::~DepthStencilState()
{
    Release(m_Front);
    Release(m_Back);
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
