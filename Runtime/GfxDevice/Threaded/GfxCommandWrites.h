/*
 * Encodes device calls for the render thread: each function puts a command id and its payload into
 * a GfxCommandWriter, and a worker later reads them back in the same order. Small state commands
 * are defined inline, while the larger ones are declared in groups by subject. The stream carries
 * no field names or types, so writer and reader must agree on order, width, alignment and
 * transport. Many objects travel as addresses of records shared by the two threads, which must
 * live until the command has run. Answers come back through pointers that the caller supplies.
 */
#pragma once

#include "Runtime/GfxDevice/GfxDeviceAsyncCommand.h"
#include "Runtime/GfxDevice/GfxRenderStates.h"
#include "Runtime/GfxDevice/Threaded/GfxCommandPayloads.h"
#include "Runtime/GfxDevice/Threaded/GfxCommandStream.h"
#include "Runtime/GfxDevice/Threaded/ThreadedResources.h"

#include <cstddef>
#include <cstdint>

// Declarations are enough here because these types appear only behind pointers and references. A
// file that builds or copies one needs its full definition.
class ShaderPropertySheet;
class ThreadSharedData;
struct DynamicVBODrawRange;
struct Matrix4x4f;

// The four records are distinct types, so handing a depth record to SetBlendState fails to
// compile. The stream has no such check: there each is a plain address, told apart by the command
// id alone.
typedef ThreadedStateRecord<GfxBlendState, DeviceBlendState> ThreadedBlendState;
typedef ThreadedStateRecord<GfxDepthState, DeviceDepthState> ThreadedDepthState;
typedef ThreadedStateRecord<GfxStencilState, DeviceStencilState> ThreadedStencilState;
typedef ThreadedStateRecord<GfxRasterState, DeviceRasterState> ThreadedRasterState;

// One function per command: the only code that encodes a command, called by the threaded client (and
// by the tests). The worker decodes each one beside its writer, in the file of its group. The caller
// publishes (GfxCommandWriter::Submit) when the render thread must see the command now.
namespace GfxCommandWrite
{
// State, transforms and shader inputs.
// The small state commands make up most of a frame's stream: they are written inline.
inline void Simple(GfxCommandWriter& out, GfxCommand id) // a command without payload
{
    // Use this just for ids whose reader takes nothing more. If the reader expected a payload, it
    // would consume the next command's id as data and lose its place.
    out.Command(id);
}
// CommandWith checks for room once for id and value together, 8 bytes here. Near the ring's end it
// falls back to two separate writes that read back the same way.
inline void SetRendererLevel(GfxCommandWriter& out, uint32_t level)
{
    out.CommandWith(kGfxCmd_SetRendererLevel, level);
}
// GfxClearPayload has a field for each of these values: 4 bytes of flags, 16 of colour, 4 of depth
// and 4 of stencil, 28 in all without padding.
void Clear(GfxCommandWriter& out, uint32_t clearFlags, const ColorRGBA& color, float depth, int stencil);
// The flag is widened to a whole 32-bit 0 or 1, the form that GfxCommandReader::Bool tests.
inline void SetUserBackfaceMode(GfxCommandWriter& out, bool invert)
{
    out.CommandWith(kGfxCmd_SetUserBackfaceMode, uint32_t(invert ? 1 : 0));
}
inline void SetForceCullMode(GfxCommandWriter& out, uint32_t cullMode)
{
    out.CommandWith(kGfxCmd_SetForceCullMode, cullMode);
}
inline void SetInvertProjectionY(GfxCommandWriter& out, bool invert)
{
    out.CommandWith(kGfxCmd_SetInvertProjectionY, uint32_t(invert ? 1 : 0));
}
// The Create functions take a mutable record and the Set functions a const one. As the stream is
// read in order, a record's Create has to be written before the first Set that names it.
void CreateBlendState(GfxCommandWriter& out, ThreadedBlendState* record);
void CreateDepthState(GfxCommandWriter& out, ThreadedDepthState* record);
void CreateStencilState(GfxCommandWriter& out, ThreadedStencilState* record);
void CreateRasterState(GfxCommandWriter& out, ThreadedRasterState* record);
// Just the address is written, so the record must outlive the command. CommandWith cannot be used:
// it rejects types aligned wider than 4, and a pointer is aligned to 8. An id at offset 8 ends at
// 12 and the pointer starts at 16; an id at offset 4 ends at 8 and needs no padding.
inline void SetBlendState(GfxCommandWriter& out, const ThreadedBlendState* record)
{
    out.Command(kGfxCmd_SetBlendState);
    out.Ptr(record);
}
inline void SetDepthState(GfxCommandWriter& out, const ThreadedDepthState* record)
{
    out.Command(kGfxCmd_SetDepthState);
    out.Ptr(record);
}
// The reference value follows the record's address, so one shared stencil record can be set with
// different references. A pointer at offset 16 ends at 24, and the reference takes 24 to 27.
inline void SetStencilState(GfxCommandWriter& out, const ThreadedStencilState* record, int stencilRef)
{
    out.Command(kGfxCmd_SetStencilState);
    out.Ptr(record);
    // The cast keeps the bit pattern, so a reader that casts back to int recovers a negative
    // value.
    out.U32(static_cast<uint32_t>(stencilRef));
}
inline void SetRasterState(GfxCommandWriter& out, const ThreadedRasterState* record)
{
    out.Command(kGfxCmd_SetRasterState);
    out.Ptr(record);
}
inline void SetSRGBWrite(GfxCommandWriter& out, bool enable)
{
    out.CommandWith(kGfxCmd_SetSRGBWrite, uint32_t(enable ? 1 : 0));
}
void SetMatrix(GfxCommandWriter& out, GfxCommand id, const Matrix4x4f& matrix); // world, view or projection
// The reader must test a single byte, as B8 does. Bool would read all four and could take leftover
// bits in the other three for a set flag.
inline void SetInvertWinding(GfxCommandWriter& out, bool invert)
{
    // One byte in its 4-byte unit, the other three left as they are.
    out.CommandWith(kGfxCmd_SetInvertWinding, uint8_t(invert ? 1 : 0));
}
// The rectangle is copied into the stream, so the caller may change its own afterwards. This
// compiles only while RectInt needs no more than 4-byte alignment.
inline void SetViewport(GfxCommandWriter& out, const RectInt& rect)
{
    out.CommandWith(kGfxCmd_SetViewport, rect);
}
inline void SetScissorRect(GfxCommandWriter& out, const RectInt& rect)
{
    out.CommandWith(kGfxCmd_SetScissorRect, rect);
}
void SetTextures(GfxCommandWriter& out, ShaderType stage, int count, const GfxTextureParam* textures);
void SetShaderStageResources(GfxCommandWriter& out, ShaderType stage, int count, void* const* items);
void SetTextureParams(GfxCommandWriter& out, TextureID texture, const GfxTextureParams& params);
// The sheet's reference is handed over: the render thread drops it.
void SetShaderPropertiesShared(GfxCommandWriter& out, SharedShaderProperties* sheet);
// The payload holds six program pointers and six parameter pointers, one of each per stage: 12
// times 8 is the 96 bytes asserted for it. The objects behind them are not part of the record.
void SetShaders(GfxCommandWriter& out, const GfxSetShadersPayload& programs, const uint8_t* const* values,
                const uint32_t* valueSizes);
// The sheet travels flattened; the render thread applies a view of it.
void SetShaderPropertiesCopied(GfxCommandWriter& out, const ShaderPropertySheet& sheet);
void DestroySubProgram(GfxCommandWriter& out, ShaderLab::SubProgram* subProgram);
// The matching record has a hasData byte next to the size, so an update without data can be told
// from one whose bytes follow.
void UpdateConstantBuffer(GfxCommandWriter& out, int bufferId, size_t size, const void* data);
void SetGlobalDepthBias(GfxCommandWriter& out, float bias, float slopeBias);
inline void SetWireframe(GfxCommandWriter& out, bool wireframe)
{
    out.CommandWith(kGfxCmd_SetWireframe, uint32_t(wireframe ? 1 : 0));
}

// Geometry jobs, dynamic batching and shared-data releases.
void SyncGeometryJob(GfxCommandWriter& out, uint32_t jobId);
// An instruction counts as an opaque block of kGeometryJobInstructionSize bytes, so three jobs
// amount to 144 bytes. A change to its layout must keep that constant in step.
void ScheduleGeometryJobs(GfxCommandWriter& out, GeometryJobFunc func, const GeometryJobInstruction* jobs,
                          uint32_t count);
void ScheduleDynamicVBOGeometryJobs(GfxCommandWriter& out, GeometryJobForEachFunc jobFunc,
                                    GeometryJobCleanupFunc cleanup, GeometryJobFenceFunc onScheduled,
                                    void* jobBlock, uint32_t count, GfxPrimitiveType topology,
                                    const DynamicVBOChunkHandle& chunk);
// The batch record gives the vertex layout, topology and vertex and index counts for the batch as
// a whole, while each item that follows brings its own matrix, streams and index run.
void BeginDynamicBatch(GfxCommandWriter& out, const GfxBeginDynamicBatchPayload& batch);
// The fields add up to 188 bytes (64 of matrix, 96 of streams, 28 of the rest) and are rounded up
// to 192 for the 8-byte pointer. The record stores the address of the 16-bit indices, not the
// indices.
void AddToDynamicBatch(GfxCommandWriter& out, const GfxAddToDynamicBatchPayload& item);
void EndDynamicBatch(GfxCommandWriter& out, uint32_t transformType);
// A reference is handed over: the render thread drops it.
void ReleaseSharedData(GfxCommandWriter& out, GfxCommand id,
                       ThreadSharedData* data); // render or texture data
void ReleaseAsyncCommandArg(GfxCommandWriter& out, GfxDeviceAsyncCommand::Arg* arg);

// Frames, presentation, fences, statistics, ownership, immediate geometry and read-backs.
void PresentFrame(GfxCommandWriter& out, bool signalPresent, int syncInterval, uint32_t presentCount);
// The reader takes exactly three floats, so the id must name a command with that layout.
void ImmediateVector3(GfxCommandWriter& out, GfxCommand id, float x, float y, float z); // vertex, normal, all
void ImmediateColor(GfxCommandWriter& out, float r, float g, float b, float a);
void ImmediateTexCoord(GfxCommandWriter& out, int unit, float x, float y, float z);
void ImmediateBegin(GfxCommandWriter& out, GfxPrimitiveType topology, int channelMask);
// On return neither the pixels nor the result is filled in. The caller has to submit and wait for
// the render thread before reading either.
void CaptureScreenshot(GfxCommandWriter& out, int left, int bottom, int width, int height, uint8_t* rgba32,
                       bool* result);
// The source rectangle and the destination corner are all plain ints, so swapped arguments compile
// unnoticed: left, bottom, width and height come first, then destX and destY.
void ReadbackImage(GfxCommandWriter& out, ImageReference* image, int left, int bottom, int width, int height,
                   int destX, int destY, bool* result);
void GrabIntoRenderTexture(GfxCommandWriter& out, RenderSurfaceBase* color, RenderSurfaceBase* depth, int x,
                           int y, int width, int height);
void HandleDynamicVBOFrame(GfxCommandWriter& out, uint32_t frameIndex);
// A chunk's bytes, vertices then (when indexCount is not 0) indices; a draw of it.
void DynamicVBOReleaseChunk(GfxCommandWriter& out, const GfxDynamicVBOReleasePayload& release,
                            const void* vertices, const void* indices);
// Write this after the release of the same chunk. The worker looks the chunk up by id and stamp
// and skips the draw when it finds none. A release with a new stamp makes it forget the older
// chunks, so their draws must come before that release.
void DynamicVBODrawChunk(GfxCommandWriter& out, const GfxDynamicVBODrawPayload& draw,
                         const DynamicVBODrawRange* ranges);

// GPU skinning.
void GPUSkinPoseBufferCommand(GfxCommandWriter& out, GfxCommand id,
                              ThreadedGPUSkinPoseBuffer* pose); // create, delete
// The release of the skin's influences belongs to this command. SkinOnGPU sends its description
// with the release cleared, so that they are not released twice.
void UpdateSkinPoseBuffer(GfxCommandWriter& out, ThreadedGPUSkinPoseBuffer* pose, const SkinMeshInfo* info);
void SkinOnGPU(GfxCommandWriter& out, ThreadedBuffer* source, uint32_t sourceStride, const SkinMeshInfo* info,
               ThreadedGPUSkinPoseBuffer* pose, ThreadedBuffer* destination, bool lastThisFrame);

// Render surfaces and targets; surfaces are ThreadedRenderSurface records.
void AllocRenderSurface(GfxCommandWriter& out, ThreadedRenderSurface* surface, bool color);
// Colour and depth share one layout, so a wrong id is not caught here and the format would be read
// as the other kind.
void CreateRenderSurfacePlatform(GfxCommandWriter& out, GfxCommand id, ThreadedRenderSurface* surface,
                                 int32_t format); // colour or depth
void SetSurfaceInUse(GfxCommandWriter& out, GfxCommand id, ThreadedRenderSurface* surface, bool inUse);
void PrepareColorSurfaceForReuse(GfxCommandWriter& out, ThreadedRenderSurface* surface, int clearFlags,
                                 int discard, bool clear, float value);
void PrepareDepthSurfaceForReuse(GfxCommandWriter& out, ThreadedRenderSurface* surface, bool stencil,
                                 int clearFlags, int discard, bool clear, float value);
void AliasRenderSurface(GfxCommandWriter& out, ThreadedRenderSurface* surface, int textureID);
// Destroy platform, discard contents, generate mips, deallocate (which frees the record).
void SurfaceCommand(GfxCommandWriter& out, GfxCommand id, ThreadedRenderSurface* surface);
// The setup's surfaces are ThreadedRenderSurface records or null.
void ApplyRenderTargets(GfxCommandWriter& out, const GfxRenderTargetSetup& setup);
// Source comes first, and both parameters have the same type, so the compiler does not catch a
// swap. CopyRenderSurfaceRecord takes them the other way round.
void ResolveColorSurface(GfxCommandWriter& out, ThreadedRenderSurface* source,
                         ThreadedRenderSurface* destination);
// Colour first, then depth, the order of the fields in GfxSurfacePairPayload. Both have the same
// type, so the order is the one thing that tells them apart.
void ResolveDepthIntoTexture(GfxCommandWriter& out, ThreadedRenderSurface* color,
                             ThreadedRenderSurface* depth);
void SetBackBufferColorDepthSurface(GfxCommandWriter& out, ThreadedRenderSurface* color,
                                    ThreadedRenderSurface* depth);
void SetRenderSurfaceOption(GfxCommandWriter& out, ThreadedRenderSurface* surface, int option);
// Destination comes first here, unlike in ResolveColorSurface and CopyTexture.
void CopyRenderSurfaceRecord(GfxCommandWriter& out, ThreadedRenderSurface* destination,
                             ThreadedRenderSurface* source);
void SetBackBufferContext(GfxCommandWriter& out, void* context, ThreadedRenderSurface* color,
                          ThreadedRenderSurface* depth);

// Textures. Bit 0 of the upload flags passes the data by pointer: the caller keeps it alive until the
// render thread has run the command.
void RegisterNativeTexture(GfxCommandWriter& out, TextureID texture, intptr_t nativeTexture,
                           TextureDimension dim);
void TextureCommand(GfxCommandWriter& out, GfxCommand id, TextureID texture); // unregister, delete
// The data is a separate argument because the flags decide how it travels. Flags of 5 have bit 0
// set, so the address is passed and the caller must keep the bytes; flags of 4 do not.
void UploadTexture2D(GfxCommandWriter& out, const GfxUploadTexture2DPayload& upload, const uint8_t* data);
// This record has no upload flags, so the caller cannot ask for the data to be passed by pointer.
void UploadTextureSubData2D(GfxCommandWriter& out, const GfxUploadTextureSubData2DPayload& upload,
                            const uint8_t* data);
// The record has both the total size and the size of one face, and the caller must fill in both
// consistently.
void UploadTextureCube(GfxCommandWriter& out, const GfxUploadTextureCubePayload& upload, const uint8_t* data);
void UploadTexture3D(GfxCommandWriter& out, const GfxUploadTexture3DPayload& upload, const uint8_t* data);
// Instead of a total, the record gives a 64-bit elementSize, which has to fit the depth and the
// data supplied.
void UploadTexture2DArray(GfxCommandWriter& out, const GfxUploadTexture2DArrayPayload& upload,
                          const uint8_t* data);
void UploadTextureCubeArray(GfxCommandWriter& out, const GfxUploadTextureCubeArrayPayload& upload,
                            const uint8_t* data);
// The answer comes back through the result pointer in the record, so its target must outlive the
// command. Five 4-byte fields end at 20, the pointer is aligned to 24, and the record is 32 bytes.
void CreateSparseTexture(GfxCommandWriter& out, const GfxCreateSparseTexturePayload& request);
// The record has a rowPitch next to dataSize, so rows need not be tightly packed.
void UploadSparseTextureTile(GfxCommandWriter& out, const GfxUploadSparseTextureTilePayload& tile,
                             const uint8_t* data);
void CopyTexture(GfxCommandWriter& out, TextureID source, TextureID destination);
void CopyTextureElement(GfxCommandWriter& out, const GfxCopyTextureElementPayload& copy);
// Width and height appear once, so nothing is scaled. Copying 64 by 32 texels to (0, 8) covers
// columns 0 to 63 and rows 8 to 39 of the destination.
void CopyTextureRegion(GfxCommandWriter& out, const GfxCopyTextureRegionPayload& copy);

// Buffers and drawing; buffers are ThreadedBuffer handles. Bit 0 of flags passes the data by pointer.
void CreateBuffer(GfxCommandWriter& out, ThreadedBuffer* buffer, const void* data, uint32_t flags);
void DeleteBuffer(GfxCommandWriter& out, ThreadedBuffer* buffer);
// There is no size or offset here, so part of a buffer cannot be named; EndBufferWrite takes both.
void UpdateBuffer(GfxCommandWriter& out, ThreadedBuffer* buffer, const void* data, uint32_t flags);
// The range is counted from the start of the buffer: offset 256 with size 64 covers bytes 256 to
// 319.
void EndBufferWrite(GfxCommandWriter& out, ThreadedBuffer* buffer, uint64_t offset, const void* data,
                    uint64_t size);
// The record carries both counts, so the reader knows how long the arrays are. A stream entry
// takes 16 bytes, so three streams make 48. A wrong count would put the reader out of step with
// the stream.
void DrawBuffers(GfxCommandWriter& out, ThreadedBuffer* indexBuffer, const VertexStreamSource* streams,
                 int streamCount, const DrawBuffersRange* ranges, int rangeCount,
                 ThreadedVertexDeclaration* declaration, uint32_t channelMask);
// No ranges are passed. The record has a single topology and names a buffer and offset for the
// draw arguments, which the client therefore need not know.
void DrawBuffersIndirect(GfxCommandWriter& out, ThreadedBuffer* indexBuffer,
                         const VertexStreamSource* streams, int streamCount,
                         ThreadedVertexDeclaration* declaration, GfxPrimitiveType topology,
                         ComputeBufferID argsBuffer, uint32_t argsOffset);

// Native plug-in events.
void SendNativePluginsEvent(GfxCommandWriter& out, void* eventData);
// The event is a 32-byte record: two pointers of 8 bytes and two 64-bit words. What userData
// points to is not part of it and must live until the callback has used it.
void IssueNativePluginCustomEvent(GfxCommandWriter& out, NativePluginEventAndDataFunc callback,
                                  const GfxNativePluginCustomEventPayload& event);
void IssueNativePluginEventAndData(GfxCommandWriter& out, NativePluginEventAndDataFunc callback, int eventId,
                                   void* data, size_t dataSize);
void IssueNativePluginEvent(GfxCommandWriter& out, NativePluginEventFunc callback, int eventId);

// Compute. Entry arrays hold at most GfxDeviceWorker::kMaxComputeEntries.
void SetComputeBufferData(GfxCommandWriter& out, ComputeBufferID buffer, const void* data, size_t size,
                          size_t offset);
// Encoding cannot fill the destination. It must stay valid until the render thread has run the
// command, and the caller has to wait before reading it.
void GetComputeBufferData(GfxCommandWriter& out, ComputeBufferID buffer, void* destination, size_t size,
                          size_t offset);
// The meaning of a and b depends on the id, so their order has to match what that command's reader
// expects.
void TwoValues(GfxCommandWriter& out, GfxCommand id, uint32_t a, uint32_t b); // counter value, write targets
void ThreeValues(GfxCommandWriter& out, GfxCommand id, uint32_t a, uint32_t b,
                 uint32_t c); // copy count, null geometry
void CreateComputeProgram(GfxCommandWriter& out, ThreadedComputeProgram* cell, const uint8_t* code,
                          size_t codeSize);
// Destroy (which frees the cell) and begin pass.
void ComputeProgramCommand(GfxCommandWriter& out, GfxCommand id, ThreadedComputeProgram* cell);
// The payload stores the kernel and the constant-buffer array as pointers. Both therefore have to
// stay in place until the command has run.
void ResolveComputeProgramResources(GfxCommandWriter& out, ThreadedComputeProgram* cell,
                                    ComputeShaderKernel* kernel, ComputeShaderCB* constantBuffers,
                                    unsigned constantBufferCount, bool preResolved);
// This takes an array of pointers to records, and count must not exceed the limit given above.
void CreateComputeConstantBuffers(GfxCommandWriter& out, int count,
                                  ThreadedComputeConstantBuffer* const* buffers);
void DestroyComputeConstantBuffers(GfxCommandWriter& out, int count,
                                   ThreadedComputeConstantBuffer* const* buffers);
void UpdateComputeConstantBuffers(GfxCommandWriter& out, int count,
                                  ThreadedComputeConstantBuffer* const* buffers, uint32_t dirtyMask,
                                  const uint8_t* data, size_t dataSize, const uint32_t* sizes,
                                  const uint32_t* offsets, const int* bindPoints);
void UpdateComputeResources(GfxCommandWriter& out, const ComputeShaderKernel& kernel);
// The id decides how the three words are read. A direct dispatch of 8 by 8 by 1 passes 8, 8, 1,
// while an indirect one has the argument buffer in a and the offset in b.
void DispatchComputeProgram(GfxCommandWriter& out, GfxCommand id, ThreadedComputeProgram* cell, uint32_t a,
                            uint32_t b, uint32_t c); // direct (x, y, z) or indirect (args, offset)
void DrawIndexedNullGeometry(GfxCommandWriter& out, GfxPrimitiveType topology, ThreadedBuffer* indexBuffer,
                             int indexCount, int instanceCount, int baseVertex);
void DrawIndexedNullGeometryIndirect(GfxCommandWriter& out, GfxPrimitiveType topology,
                                     ThreadedBuffer* indexBuffer, ComputeBufferID args, uint32_t offset);

// Programs, names, stereo, displays and the upload manager.
void DestroyGpuProgram(GfxCommandWriter& out, GpuProgram* program);
// GfxNamedObjectPayload pairs an object with a length and has no pointer to the text, so the
// characters have to travel separately from it.
void SetTextureName(GfxCommandWriter& out, TextureID texture, const char* name);
void SetRenderSurfaceName(GfxCommandWriter& out, ThreadedRenderSurface* surface, const char* name);
void SetBufferName(GfxCommandWriter& out, ThreadedBuffer* buffer, const char* name);
void SetGpuProgramName(GfxCommandWriter& out, GpuProgram* program, const char* name);
// The value is an unsigned 32-bit word whose meaning comes from the id, so callers cast enums and
// indices themselves.
void OneValue(GfxCommandWriter& out, GfxCommand id, uint32_t value); // stereo target and mode, display
void AsyncResourceUploadStep(GfxCommandWriter& out, int timeSliceMs, int bufferSizeMB, uint32_t flags);
// The request travels as an address in the record and must stay alive until the render thread has
// handled it.
void SyncAsyncResourceUpload(GfxCommandWriter& out, uint32_t flags, const void* request, int requestArg,
                             int bufferSize);
} // namespace GfxCommandWrite
