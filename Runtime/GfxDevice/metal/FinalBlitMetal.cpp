/*
 * Draws a source texture over the whole of a render target with a quad and a small built-in
 * program. Prepare must come first: it makes the program and quad once, remembers the target and
 * builds the pipeline for its pixel format. Blit then encodes one pass into the device's current
 * command buffer, using the target and pipeline that Prepare left. The getter makes one shared
 * instance, which the release function destroys.
 */
#include "Runtime/GfxDevice/metal/FinalBlitMetal.h"

#include "Platform/Metal/MetalDevice.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/PipelinesMetal.h"
#include "Runtime/GfxDevice/metal/TexturesMetal.h"

#include <cstdio>
#include <cstring>

namespace
{
// One four-float attribute carries the clip-space position in xy and the texture coordinate in zw,
// so the vertex descriptor in Prepare and the layout of kQuad must both agree with it.
const char kFinalBlitSource[] =
    "#include <metal_stdlib>\n"
    "using namespace metal;\n"
    "struct AppData { float4 in_pos [[attribute(0)]]; };\n"
    "struct V2F { float4 position [[position]]; float2 texcoord; };\n"
    "constexpr sampler blit_tex_sampler(address::clamp_to_edge, filter::linear);\n"
    "vertex V2F vprog(AppData input [[stage_in]])\n"
    "{\n"
    "    V2F output;\n"
    "    output.position = float4(input.in_pos.xy, 0.0, 1.0);\n"
    "    output.texcoord = input.in_pos.zw;\n"
    "    return output;\n"
    "}\n"
    "fragment half4 fshader(V2F input [[stage_in]], texture2d<half> tex [[texture(0)]])\n"
    "{\n"
    "    return tex.sample(blit_tex_sampler, input.texcoord);\n"
    "}\n";

// x, y, u, v: the whole target, texture rows top-down.
const float kQuad[16] = {-1, 1, 0, 0, -1, -1, 0, 1, 1, -1, 1, 1, 1, 1, 1, 0};
// Two triangles that share the diagonal from vertex 0, top left, to vertex 2, bottom right.
const uint16_t kQuadIndices[6] = {0, 1, 2, 2, 3, 0};

MetalFinalBlit* s_FinalBlit = nullptr;
} // namespace

MetalFinalBlit::~MetalFinalBlit()
{
    mtl::Release(m_Vertex);
    mtl::Release(m_Fragment);
    mtl::Release(m_Quad);
    mtl::Release(m_Indices);
    mtl::Release(m_Pipeline);
    mtl::Release(m_VertexDescriptor);
    mtl::Release(m_Target);
}

// True speaks for the vertex function alone: a pipeline that could not be made stays null, and
// Blit then draws nothing.
bool MetalFinalBlit::Prepare(mtl::Texture* target)
{
    mtl::Device* device = GetMetalPlatformDevice();
    if (device == nullptr || target == nullptr)
        return false;
    mtl::AutoreleasePool pool;
    if (!m_Made)
    {
        // Set before the work, so a failed compile is not tried again: the functions stay null and
        // later calls keep returning false.
        m_Made = true;
        if (mtl::Library* library = CompileMetalLibrary(kFinalBlitSource, sizeof(kFinalBlitSource) - 1, true))
        {
            m_Vertex = library->newFunctionWithName(mtl::String::stringWithUTF8String("vprog"));
            m_Fragment = library->newFunctionWithName(mtl::String::stringWithUTF8String("fshader"));
            library->release();
        }
        m_Quad = NewMetalBuffer(device, kQuad, sizeof(kQuad));
        m_Indices = NewMetalBuffer(device, kQuadIndices, sizeof(kQuadIndices));
        m_VertexDescriptor = NewMetalDescriptor<mtl::VertexDescriptor>(kMetalVertexDescriptorClass);
        mtl::VertexAttributeDescriptor* position =
            NewMetalDescriptor<mtl::VertexAttributeDescriptor>(kMetalVertexAttributeDescriptorClass);
        mtl::VertexBufferLayoutDescriptor* layout =
            NewMetalDescriptor<mtl::VertexBufferLayoutDescriptor>(kMetalVertexBufferLayoutDescriptorClass);
        if (m_VertexDescriptor != nullptr && position != nullptr && layout != nullptr)
        {
            position->format = 31; // four floats
            position->offset = 0;
            position->bufferIndex = 0;
            m_VertexDescriptor->setAttribute(0, position);
            // Four floats of 4 bytes each make 16 bytes from one vertex of kQuad to the next.
            layout->stride = 16;
            layout->stepFunction = 1;
            layout->stepRate = 1;
            m_VertexDescriptor->setLayout(0, layout);
        }
        mtl::Release(position);
        mtl::Release(layout);
    }
    // The pipeline depends on the target's pixel format, not on its size or identity, so for an
    // equal format only the remembered texture changes.
    if (m_Target != nullptr && m_Target->pixelFormat() == target->pixelFormat())
    {
        mtl::Assign(m_Target, target);
        return m_Vertex != nullptr;
    }
    // The old pipeline goes first, so a failure below leaves null instead of one made for another
    // format.
    mtl::Clear(m_Pipeline);
    mtl::RenderPipelineDescriptor* descriptor =
        NewMetalDescriptor<mtl::RenderPipelineDescriptor>(kMetalRenderPipelineDescriptorClass);
    mtl::RenderPipelineColorAttachmentDescriptor* color =
        NewMetalDescriptor<mtl::RenderPipelineColorAttachmentDescriptor>(
            kMetalRenderPipelineColorAttachmentDescriptorClass);
    if (descriptor != nullptr && color != nullptr)
    {
        descriptor->sampleCount = 1;
        color->pixelFormat = target->pixelFormat();
        descriptor->setColorAttachment(0, color);
        descriptor->setVertexFunction(m_Vertex);
        descriptor->setFragmentFunction(m_Fragment);
        descriptor->setVertexDescriptor(m_VertexDescriptor);
        descriptor->setLabel("Final Blit");
        mtl::Error* error = nullptr;
        m_Pipeline = device->newRenderPipelineStateWithDescriptor(descriptor, &error);
        if (error != nullptr)
        {
            char message[1024];
            std::snprintf(message, sizeof(message), "Metal: Error creating pipeline state: %s\n%s\n",
                          MetalStringText(error->localizedDescription()), MetalStringText(error->localizedFailureReason()));
            ConsolePrintf("%s", message);
        }
    }
    mtl::Release(color);
    mtl::Release(descriptor);
    // The reference keeps the target alive until the next Prepare or the destructor.
    mtl::Assign(m_Target, target);
    return m_Vertex != nullptr;
}

void MetalFinalBlit::Blit(GfxDeviceMetal& device, mtl::Texture* source, int sourceSlice, int sourceLevel,
                          int targetSlice, int targetLevel)
{
    if (source == nullptr || m_Target == nullptr || m_Pipeline == nullptr)
        return;
    mtl::AutoreleasePool pool;
    mtl::Texture* view = nullptr;
    // The program samples a plain 2-D texture and names no slice or level, so other sources are
    // narrowed to a view. Slice 3 at level 2 gives the ranges {2, 1} for levels and {3, 1} for
    // slices, and level 0 of that view is the wanted image.
    if (sourceSlice != 0 || sourceLevel != 0 || source->textureType() != mtl::kTextureType2D)
    {
        if (!GetGraphicsCaps().metal.hasTextureViewsWithTypeLevelsSlices)
        {
            ConsolePrintf(
                "Metal: device doesn't support creating texture view with specific slice and level, skipping blit\n");
            return;
        }
        view = source->newTextureView(source->pixelFormat(), mtl::kTextureType2D,
                                      mtl::Range{size_t(sourceLevel), 1}, mtl::Range{size_t(sourceSlice), 1});
        if (view == nullptr)
            return;
        source = view;
    }
    // Metal allows one open encoder per command buffer, so the device's own is ended first. This
    // comes after the early returns, so a skipped blit leaves an open pass alone.
    device.EndEncoders();
    mtl::CommandBuffer* commands = device.GetCommandHolder().commandBuffer;
    mtl::RenderPassDescriptor* pass =
        NewMetalDescriptor<mtl::RenderPassDescriptor>(kMetalRenderPassDescriptorClass);
    if (commands != nullptr && pass != nullptr)
    {
        mtl::RenderPassColorAttachmentDescriptor* color = pass->colorAttachment(0);
        color->setTexture(m_Target);
        color->slice = size_t(targetSlice);
        color->level = size_t(targetLevel);
        // The quad covers every pixel, so the old contents need not be loaded.
        color->loadAction = mtl::kLoadActionDontCare;
        color->storeAction = mtl::kStoreActionStore;
        if (mtl::RenderCommandEncoder* encoder = commands->renderCommandEncoderWithDescriptor(pass))
        {
            encoder->setRenderPipelineState(m_Pipeline);
            encoder->setCullMode(mtl::kCullModeNone);
            encoder->setVertexBuffer(m_Quad, 0, 0);
            encoder->setFragmentTexture(source, 0);
            encoder->drawIndexedPrimitives(mtl::kPrimitiveTypeTriangle, 6, mtl::kIndexTypeUInt16, m_Indices, 0, 1, 0);
            encoder->endEncoding();
        }
    }
    // The command buffer keeps its own references to the textures encoded into it, so the view can
    // go before the GPU has run.
    mtl::Release(pass);
    mtl::Release(view);
}

// An id for which GetMetalTexture returns null draws nothing, through the null test in Blit.
void MetalFinalBlit::BlitTextureId(GfxDeviceMetal& device, TextureID texture)
{
    Blit(device, GetMetalTexture(texture), 0, 0, 0, 0);
}

MetalFinalBlit& GetMetalFinalBlit()
{
    if (s_FinalBlit == nullptr)
        s_FinalBlit = PLIMO_NEW(MetalFinalBlit, kMemGfxDevice)();
    return *s_FinalBlit;
}

void ReleaseMetalFinalBlit()
{
    PLIMO_DELETE(s_FinalBlit, kMemGfxDevice);
    // Nulled so that a later GetMetalFinalBlit makes a new instance rather than returning the
    // deleted one.
    s_FinalBlit = nullptr;
}
