// The OpenGL ES device's draws: the work before each draw (render targets, built-in matrices, constant
// buffers), the vertex input, the draw calls and their statistics.
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Logging/LogMessageOnce.h"
#include "Runtime/Core/Math/Kernels/MatrixKernels.h"
#include "Runtime/GfxDevice/GpuPrograms/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/BufferGLES.h"
#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"
#include "Runtime/GfxDevice/opengles/FramebufferStateGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"

#include <algorithm>

namespace
{
// Slots of the per-draw matrices in a program's parameters.
enum
{
    // These values index both m_BuiltinMatrices and the program's record of sent matrices, so the
    // enum and whatever fills those tables must agree on the numbers.
    kSlotObjectToWorld = 0,
    kSlotWorldToObject = 1,
    kSlotView = 2,
    kSlotInverseView = 3,
    kSlotProjection = 4,
    kSlotViewProjection = 5,
};

// Turns a count of vertices or indices into primitives for the draw statistics. Leftover vertices
// that complete no primitive are dropped by the integer division: 8 vertices as triangles give 2.
// An unlisted topology gives 0.
int PrimitiveCount(GfxPrimitiveType topology, int n)
{
    int count = 0;
    switch (topology)
    {
    case kPrimitiveTriangles:
        count = n / 3;
        break;
    case kPrimitiveTriangleStrip:
        count = n - 2;
        break;
    case kPrimitiveQuads:
        // Each quad counts as two triangles, and the division comes first so that a partial quad
        // adds nothing: 10 vertices give 2 quads, hence 4, not 5.
        count = (n / 4) * 2;
        break;
    case kPrimitiveLines:
        count = n / 2;
        break;
    case kPrimitiveLineStrip:
        count = n - 1;
        break;
    case kPrimitivePoints:
        count = n;
        break;
    default:
        break;
    }
    // A strip too short for one primitive draws none rather than a negative count.
    return std::max(count, 0);
}

void MarkUsed(GfxBuffer* buffer)
{
    // A draw without indices, or a stream without a buffer, arrives here as null and is simply
    // skipped.
    if (buffer == nullptr)
        return;
    if (DataBufferGLES* data = static_cast<BufferGLES*>(buffer)->GetDataBuffer())
        data->MarkUsed();
}
} // namespace

VertexDeclaration* GfxDeviceGLES::GetVertexDeclaration(const VertexChannelsInfo& channels)
{
    return m_VertexDeclarations.GetVertexDeclaration(channels);
}

// Picks the built-in buffer that stands in for a stream: kind 1 selects one buffer, any other
// value the other. The vertex count is passed on with the request, and if no buffer comes back the
// stride is 0 instead of being read through null.
VertexStreamSource GfxDeviceGLES::GetDefaultVertexStream(int kind, int vertexCount)
{
    VertexStreamSource source;
    source.buffer =
        GetBuiltinBuffer(kind == 1 ? kBuiltinBufferPerDrawC : kBuiltinBufferPerDrawA, vertexCount);
    source.stride = source.buffer != nullptr ? source.buffer->GetDesc().stride : 0;
    return source;
}

// Routes one matrix to where the current program expects it: into a constant buffer's data if the
// binding names one, otherwise to a plain uniform. A slot the program does not use returns at
// once, so callers may send every slot without checking.
void GfxDeviceGLES::SendBuiltinMatrix(int slot, const Matrix4x4f& matrix)
{
    const BuiltinMatrixBindingGLES& binding = m_BuiltinMatrices[slot];
    if (!binding.present)
        return;
    if (binding.constantBufferIndex >= 0)
    {
        // This only writes the 64 bytes of the matrix at the slot's offset in the buffer's data.
        // UploadAndBindConstantBuffers passes them on later in BeforeDrawCall.
        m_ConstantBuffers.SetConstantBufferData(binding.constantBufferIndex, binding.slot->index,
                                                matrix.m_Data, sizeof(matrix.m_Data));
        return;
    }
    // A matrix of a constant buffer the device does not hold has nowhere to go.
    if (binding.slot->bufferKey != 0)
        return;
    // The program remembers the last value sent for each slot, and an unchanged matrix skips the
    // GL call. With no current program there is nothing to compare with, so the uniform is set
    // regardless.
    if (m_CurrentProgram != nullptr && !m_CurrentProgram->ChangeSentBuiltinMatrix(slot, matrix.m_Data))
        return;
    EntryPointsGLES& gl = m_CallLayer.GL();
    // A program may declare the matrix as an array of four vectors instead of a matrix type. GL
    // needs a different call for each, though the 16 floats are the same.
    if (binding.slot->rowsFlag != 0)
        gl.glUniform4fv(binding.slot->index, 4, matrix.m_Data);
    else
        gl.glUniformMatrix4fv(binding.slot->index, 1, GL_FALSE, matrix.m_Data);
}

// Sends only what has changed since the last draw. The world matrices depend on m_State.dirty,
// which the caller clears afterwards, while the view and projection flags are cleared here.
void GfxDeviceGLES::SendChangedBuiltinMatrices()
{
    if (m_State.dirty)
    {
        SendBuiltinMatrix(kSlotObjectToWorld, m_WorldMatrix);
        // The inverse is computed only for a program that reads it, which spares the other draws
        // an inversion. It relies on the world matrix being affine.
        if (m_BuiltinMatrices[kSlotWorldToObject].present)
        {
            Matrix4x4f worldToObject;
            InvertAffineMatrix4x4(m_WorldMatrix, worldToObject);
            SendBuiltinMatrix(kSlotWorldToObject, worldToObject);
        }
    }
    const int changes = m_MatrixChangeFlags;
    if (changes != 0)
    {
        if ((changes & kMatrixChangedView) != 0)
        {
            SendBuiltinMatrix(kSlotView, GetBuiltinMatrix(kBuiltinMatrixView));
            SendBuiltinMatrix(kSlotInverseView, GetBuiltinMatrix(kBuiltinMatrixInverseView));
        }
        if ((changes & kMatrixChangedProjection) != 0)
            SendBuiltinMatrix(kSlotProjection, GetBuiltinMatrix(kBuiltinMatrixProjection));
        // The product depends on both factors, so it goes out whenever any change flag is set, be
        // it view or projection.
        SendBuiltinMatrix(kSlotViewProjection, GetBuiltinMatrix(kBuiltinMatrixViewProjection));
        m_MatrixChangeFlags = 0;
    }
}

// Brings GL up to date with the device's deferred state and has to run before each draw call. Its
// steps depend on each other: matrices may land in constant buffers, so they are sent before those
// buffers are uploaded, and the barriers are flushed last, just ahead of the draw.
void GfxDeviceGLES::BeforeDrawCall()
{
    if (FramebufferStateGLES* framebuffers = GetFramebufferState())
        framebuffers->ApplyPendingBinding();
    if (m_WorldViewDirty)
    {
        // The view matrix is the left factor: a vertex goes through the world matrix first, then
        // the view matrix.
        MultiplyMatrices4x4(GetBuiltinMatrix(kBuiltinMatrixView), m_WorldMatrix, m_WorldViewMatrix);
        m_WorldViewDirty = false;
    }
    SendChangedBuiltinMatrices();
    // Cleared only after SendChangedBuiltinMatrices has read it. Clearing it earlier would leave
    // the program with the previous object's world matrix.
    m_State.dirty = false;
    m_ConstantBuffers.UploadAndBindConstantBuffers(m_CallLayer);
    BindRandomWriteTargetsForDraw();
    m_Barriers.FlushBeforeDraw(m_CallLayer);
}

void GfxDeviceGLES::SpecifyVertexInput(const VertexDeclarationGLES& declaration,
                                       const VertexStreamSource* streams, int streamCount,
                                       uint32_t channelMask, uint32_t baseVertex, int vertexCount)
{
    BindVertexAttributes(m_CallLayer, channelMask, declaration, streams, baseVertex, streamCount, vertexCount,
                         this);
}

// A mismatch is only reported, and only once. The draw still goes ahead.
void GfxDeviceGLES::CheckGeometryTopology(GfxPrimitiveType topology)
{
    if (m_CurrentProgram == nullptr || !m_CurrentProgram->IsStagePresent(kProgramStageGeometryGLES) ||
        m_CurrentProgram->m_GeometryInputTopology == topology)
        return;
    LogMessageOnce(
        core::string("The given primitive topology does not match with the topology expected by the "
                     "geometry shader"),
        kLogModeError, 0);
}

// Marks the index buffer, the bound constant buffers and the vertex streams as used by the draw
// just issued. The draw functions call it after their GL draw calls.
void GfxDeviceGLES::MarkDrawBuffersUsed(GfxBuffer* indexBuffer, const VertexStreamSource* streams,
                                        int streamCount)
{
    MarkUsed(indexBuffer);
    for (int i = 0; i < m_ConstantBuffers.GetCount(); ++i)
    {
        // A negative binding means that this constant buffer is not bound, so the draw did not
        // read it.
        if (m_ConstantBuffers.GetBinding(i) >= 0)
            m_ConstantBuffers.GetBuffer(i)->MarkUsed();
    }
    for (int i = 0; i < streamCount; ++i)
        MarkUsed(streams[i].buffer);
}

// Draws several ranges that share one index buffer, one set of streams and one declaration. The
// shared state is prepared once, then each range issues its own draw call. A null index buffer
// selects non-indexed draws.
void GfxDeviceGLES::DrawBuffers(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int streamCount,
                                const DrawBuffersRange* ranges, int rangeCount,
                                VertexDeclaration* declaration, uint32_t channelMask)
{
    if (declaration == nullptr)
        return;
    const VertexDeclarationGLES& layout = *static_cast<const VertexDeclarationGLES*>(declaration);
    const GraphicsCaps& caps = GetGraphicsCaps();
    const bool baseVertexDraws = caps.gles.hasDrawBaseVertex;

    // The input may be specified once for all ranges, so it is given the largest vertex count
    // among them: ranges of 24, 60 and 36 vertices give 60.
    int vertexCount = 0;
    for (int i = 0; i < rangeCount; ++i)
        vertexCount = std::max(vertexCount, static_cast<int>(ranges[i].vertexCount));
    // When the draw call itself can take a base vertex, one setup at base 0 serves every range.
    if (baseVertexDraws)
        SpecifyVertexInput(layout, streams, streamCount, channelMask, 0, vertexCount);
    BeforeDrawCall();

    GfxDeviceStats::DrawStats& stats = m_Stats.GetDraw();
    const uint32_t indexBufferName = GetBufferNameGLES(indexBuffer);
    for (int i = 0; i < rangeCount; ++i)
    {
        // The input is specified again only when the base vertex differs from the range before:
        // bases 0, 0, 100 cause a setup for the first and third range.
        const DrawBuffersRange& range = ranges[i];
        // Without base-vertex draws the attribute pointers carry the base vertex instead.
        if (!baseVertexDraws && (i == 0 || range.baseVertex != ranges[i - 1].baseVertex))
            SpecifyVertexInput(layout, streams, streamCount, channelMask, range.baseVertex, vertexCount);
        CheckGeometryTopology(range.topology);
        // Desktop GL ignores the point size a shader writes unless this state is enabled, whereas
        // OpenGL ES always honours it. It is switched off again after the draw so that it does not
        // carry over to later ones.
        const bool pointSize = range.topology == kPrimitivePoints && caps.gles.isDesktop;
        if (pointSize)
            m_CallLayer.Enable(kEnableProgramPointSize);
        const int instances = static_cast<int>(range.instanceCount);
        if (indexBuffer != nullptr)
        {
            m_CallLayer.BindElementArrayBuffer(indexBufferName);
            // If the base vertex is already in the attribute pointers, 0 is passed here, as adding
            // it again would shift the indices twice.
            m_CallLayer.DrawIndexed(range.topology, range.firstIndexByte, static_cast<int>(range.indexCount),
                                    baseVertexDraws ? static_cast<int>(range.baseVertex) : 0, instances);
        }
        else
            m_CallLayer.DrawArrays(range.topology, static_cast<int>(range.firstVertex),
                                   static_cast<int>(range.vertexCount), instances);
        if (pointSize)
            m_CallLayer.Disable(kEnableProgramPointSize);

        // An instance count of 0 stands for a plain draw and counts once. With 36 indices as
        // triangles, 0 instances add 12 to the triangle count and 5 instances add 60.
        const int counted = instances > 0 ? instances : 1;
        const int n = static_cast<int>(indexBuffer != nullptr ? range.indexCount : range.vertexCount);
        ++stats.calls;
        stats.triangles += PrimitiveCount(range.topology, n) * counted;
        stats.vertices += static_cast<int>(range.vertexCount) * counted;
    }
    // One batch covers the whole call, however many ranges it holds, while calls grows with each
    // range.
    ++stats.batches;
    MarkDrawBuffersUsed(indexBuffer, streams, streamCount);
    AfterDrawCall();
}

void GfxDeviceGLES::DrawBuffersIndirect(GfxBuffer* indexBuffer, const VertexStreamSource* streams,
                                        int streamCount, VertexDeclaration* declaration,
                                        GfxPrimitiveType topology, ComputeBufferID argsBuffer,
                                        uint32_t argsOffset)
{
    // The lookup comes first, so an unknown arguments buffer leaves the device's state untouched.
    const uint32_t arguments = FindIndirectArgumentsBuffer(argsBuffer);
    if (arguments == 0 || declaration == nullptr)
        return;
    // The arguments may hold any base vertex, so the input is specified for this draw's own streams at
    // base vertex 0 whether or not the device has base-vertex draws: never the previous draw's input.
    SpecifyVertexInput(*static_cast<const VertexDeclarationGLES*>(declaration), streams, streamCount,
                       m_CurrentProgram != nullptr ? m_CurrentProgram->m_ChannelMask : 0u, 0, 0);
    // Must come before BeforeDrawCall, which flushes the barriers. Announced later, the indirect
    // read would miss this draw's flush.
    m_Barriers.ExpectIndirectDraw();
    BeforeDrawCall();
    CheckGeometryTopology(topology);
    const bool pointSize = topology == kPrimitivePoints && GetGraphicsCaps().gles.isDesktop;
    if (pointSize)
        m_CallLayer.Enable(kEnableProgramPointSize);
    if (indexBuffer != nullptr)
    {
        m_CallLayer.BindElementArrayBuffer(GetBufferNameGLES(indexBuffer));
        m_CallLayer.DrawIndexedIndirect(topology, arguments, argsOffset);
    }
    else
        m_CallLayer.DrawArraysIndirect(topology, arguments, argsOffset);
    if (pointSize)
        m_CallLayer.Disable(kEnableProgramPointSize);
    MarkDrawBuffersUsed(indexBuffer, streams, streamCount);
    AfterDrawCall();
}

// Draws without specifying any vertex input, so the vertex program has to build its vertices by
// other means, for instance from the vertex index.
void GfxDeviceGLES::DrawNullGeometry(GfxPrimitiveType topology, int vertexCount, int instanceCount)
{
    BeforeDrawCall();
    m_CallLayer.DrawArrays(topology, 0, vertexCount, instanceCount);
}

void GfxDeviceGLES::DrawNullGeometryIndirect(GfxPrimitiveType topology, ComputeBufferID args, uint32_t offset)
{
    const uint32_t arguments = FindIndirectArgumentsBuffer(args);
    if (arguments == 0)
        return;
    m_Barriers.ExpectIndirectDraw();
    BeforeDrawCall();
    m_CallLayer.DrawArraysIndirect(topology, arguments, offset);
}

void GfxDeviceGLES::DrawIndexedNullGeometry(GfxPrimitiveType topology, GfxBuffer* indexBuffer, int indexCount,
                                            int instanceCount, int startIndex)
{
    if (indexBuffer == nullptr)
        return;
    BeforeDrawCall();
    m_CallLayer.BindElementArrayBuffer(GetBufferNameGLES(indexBuffer));
    // DrawIndexed takes a byte offset, and indices are two bytes each here: start index 6 becomes
    // byte 12. The cast comes before the multiplication, so the product is formed at pointer
    // width. The base vertex is 0.
    m_CallLayer.DrawIndexed(topology, static_cast<uintptr_t>(startIndex) * 2, indexCount, 0, instanceCount);
}

void GfxDeviceGLES::DrawIndexedNullGeometryIndirect(GfxPrimitiveType topology, GfxBuffer* indexBuffer,
                                                    ComputeBufferID args, uint32_t offset)
{
    // Both the arguments and the index buffer must exist before a barrier is announced, otherwise
    // the announcement would be left without its draw.
    const uint32_t arguments = FindIndirectArgumentsBuffer(args);
    if (arguments == 0 || indexBuffer == nullptr)
        return;
    m_Barriers.ExpectIndirectDraw();
    BeforeDrawCall();
    m_CallLayer.BindElementArrayBuffer(GetBufferNameGLES(indexBuffer));
    m_CallLayer.DrawIndexedIndirect(topology, arguments, offset);
}
