#pragma once

#include "Runtime/Core/Math/Color.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/SkinMeshInfo.h"
#include "Runtime/Images/ImageReference.h"

#include <cstdint>

// Records that commands carry whole, in their natural layout; the writer and the worker share them.

struct GfxClearPayload
{
    uint32_t clearFlags;
    ColorRGBA color;
    float depth;
    int32_t stencil;
};
static_assert(sizeof(GfxClearPayload) == 28, "");

struct GfxUpdateConstantBufferPayload
{
    uint32_t bufferId;
    uint64_t size;
    uint8_t hasData;
};
static_assert(sizeof(GfxUpdateConstantBufferPayload) == 24, "");

enum
{
    kGfxShaderStageCount = 6,
    // Opaque records of the render loops that the stream carries whole.
    kGeometryJobInstructionSize = 48,
    kVertexStreamsSize = 96,
};

struct GfxSetShadersPayload
{
    const GpuProgram* programs[kGfxShaderStageCount];
    const GpuProgramParameters* parameters[kGfxShaderStageCount];
};
static_assert(sizeof(GfxSetShadersPayload) == 96, "");

struct GfxBeginDynamicBatchPayload
{
    uint32_t channelMask;
    uint32_t vertexChannels;
    uint32_t stride;
    VertexDeclaration* declaration;
    uint64_t vertexCount;
    uint64_t indexCount;
    uint32_t topology;
};
static_assert(sizeof(GfxBeginDynamicBatchPayload) == 48, "");

struct GfxAddToDynamicBatchPayload
{
    float matrix[16];
    uint8_t streams[kVertexStreamsSize];
    uint32_t firstVertex;
    uint32_t vertexCount;
    const uint16_t* indices;
    uint32_t indexCount;
    uint32_t transformType;
    uint32_t channels;
};
static_assert(sizeof(GfxAddToDynamicBatchPayload) == 192, "");

struct GfxPresentFramePayload
{
    uint8_t signalPresent;
    int32_t syncInterval;
    uint32_t presentCount;
};
static_assert(sizeof(GfxPresentFramePayload) == 12, "");

struct GfxCaptureScreenshotPayload
{
    uint32_t left, bottom, width, height;
    uint64_t destination;
    bool* result;
};
static_assert(sizeof(GfxCaptureScreenshotPayload) == 32, "");

struct GfxReadbackImagePayload
{
    ImageReference* image;
    uint32_t left, bottom, width, height, destX, destY;
    bool* result;
};
static_assert(sizeof(GfxReadbackImagePayload) == 40, "");

struct GfxGrabIntoRenderTexturePayload
{
    RenderSurfaceBase* color;
    RenderSurfaceBase* depth;
    uint32_t x, y, width, height;
};
static_assert(sizeof(GfxGrabIntoRenderTexturePayload) == 32, "");

// GPU skinning: the source stream, the skin description, the pose and the destination. The description
// travels as a copy: the caller's record belongs to a skin job whose last reference may go before the
// render thread gets here. Its influences are still a client handle and its release is cleared (only the
// pose update releases).
struct GfxSkinOnGPUPayload
{
    GfxBuffer* source;
    uint32_t sourceStride;
    void* pose;
    GfxBuffer* destination;
    uint8_t lastThisFrame;
    SkinMeshInfo info;
};

struct GfxSurfacePairPayload
{
    RenderSurfaceBase* color;
    RenderSurfaceBase* depth;
};

struct GfxRenderSurfaceOptionPayload
{
    RenderSurfaceBase* surface;
    uint32_t option;
};

struct GfxRegisterNativeTexturePayload
{
    uint32_t texture;
    uint64_t nativeTexture;
    uint32_t dimension;
};

struct GfxUploadTexture2DPayload
{
    uint32_t texture, dimension, dataSize, width, height, format, mipCount, uploadFlags, usage, colorSpace;
};

struct GfxUploadTextureSubData2DPayload
{
    uint32_t texture, dataSize, mip, x, y, width, height, format, colorSpace;
};

struct GfxUploadTextureCubePayload
{
    uint32_t texture, dataSize, faceDataSize, size, format, mipCount, uploadFlags, colorSpace;
};

struct GfxUploadTexture3DPayload
{
    uint32_t texture, dataSize, width, height, depth, format, mipCount, uploadFlags;
};

struct GfxUploadTexture2DArrayPayload
{
    uint32_t texture;
    uint64_t elementSize;
    uint32_t width, height, depth, format, mipCount, uploadFlags, colorSpace;
};

struct GfxUploadTextureCubeArrayPayload
{
    uint32_t texture;
    uint64_t elementSize;
    uint32_t size, count, format, mipCount, uploadFlags, colorSpace;
};

struct GfxCreateSparseTexturePayload
{
    uint32_t texture, format, width, height, mipCount;
    SparseTextureInfo* result;
};
static_assert(sizeof(GfxCreateSparseTexturePayload) == 32, "");

struct GfxUploadSparseTextureTilePayload
{
    uint32_t texture, tileX, tileY, mip, dataSize, rowPitch;
};

struct GfxCopyTextureElementPayload
{
    uint32_t src, srcElement, srcMip, dst, dstElement, dstMip;
};

struct GfxCopyTextureRegionPayload
{
    uint32_t src, srcElement, srcMip, srcX, srcY, width, height, dst, dstElement, dstMip, dstX, dstY;
};

struct GfxUpdateBufferPayload
{
    GfxBuffer* buffer;
    uint32_t flags;
    uint32_t hasData;
};

struct GfxEndBufferWritePayload
{
    GfxBuffer* buffer;
    uint64_t offset;
    uint64_t size;
};

struct GfxDrawBuffersPayload
{
    GfxBuffer* indexBuffer;
    int32_t streamCount;
    int32_t rangeCount;
    VertexDeclaration* declaration;
    uint32_t channelMask;
};
static_assert(sizeof(GfxDrawBuffersPayload) == 32, "");

struct GfxDrawBuffersIndirectPayload
{
    GfxBuffer* indexBuffer;
    int32_t streamCount;
    VertexDeclaration* declaration;
    uint32_t topology;
    uint32_t argsBuffer;
    uint32_t argsOffset;
};

// A stream entry of a draw: a buffer handle and its stride, 16 bytes each.
struct GfxStreamEntry
{
    GfxBuffer* buffer;
    uint32_t stride;
};
static_assert(sizeof(GfxStreamEntry) == 16, "");

struct GfxResolveComputeResourcesPayload
{
    void* program;
    ComputeShaderKernel* kernel;
    ComputeShaderCB* constantBuffers;
    uint32_t constantBufferCount;
    uint8_t preResolved;
};

struct GfxNamedObjectPayload
{
    void* object;
    int32_t length;
};

// A custom plug-in event; its second pointer is a render-surface handle or null.
struct GfxNativePluginCustomEventPayload
{
    void* userData;
    RenderSurfaceBase* surface;
    uint64_t words[2];
};
static_assert(sizeof(GfxNativePluginCustomEventPayload) == 32, "");

struct GfxSyncAsyncResourceUploadPayload
{
    uint32_t flags;
    const void* request;
    int32_t requestArg;
    int32_t bufferSize;
};

// A chunk of the threaded dynamic VBO as written: its bytes follow, streamed.
struct GfxDynamicVBOReleasePayload
{
    uint32_t stride;
    uint32_t actualVertices;
    uint32_t actualIndices;
    uint32_t topology;
    DynamicVBOChunkHandle chunk;
};
static_assert(sizeof(GfxDynamicVBOReleasePayload) == 40, "");

// A draw of a released chunk: rangeCount ranges follow, none for the whole chunk.
struct GfxDynamicVBODrawPayload
{
    uint32_t requestedChannels;
    uint32_t availableChannels;
    VertexDeclaration* declaration; // a ThreadedVertexDeclaration
    DynamicVBOChunkHandle chunk;
    uint32_t rangeCount;
};
static_assert(sizeof(GfxDynamicVBODrawPayload) == 48, "");
