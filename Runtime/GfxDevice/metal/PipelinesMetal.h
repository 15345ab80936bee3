#pragma once

// Render pipeline, compute pipeline and depth-stencil states made from the device's small state records
// and cached by content, and the tables that turn engine codes into Metal values.

#include "Runtime/Core/Containers/StlAllocator.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

namespace mtl
{
class Buffer;
class Class;
class String;
class Object;
class ComputePipelineState;
class DepthStencilState;
class Device;
class Function;
class RenderPipelineState;
} // namespace mtl
class GpuProgramMetal;

// The descriptor classes, looked up by name from the framework when the device is made. Every descriptor
// of the back end is made through these slots; a class the framework lacks leaves its slot null.
enum MetalDescriptorClass
{
    kMetalDepthStencilDescriptorClass,
    kMetalStencilDescriptorClass,
    kMetalRenderPipelineDescriptorClass,
    kMetalComputePipelineDescriptorClass,
    kMetalRenderPipelineColorAttachmentDescriptorClass,
    kMetalRenderPassDescriptorClass,
    kMetalRenderPassAttachmentDescriptorClass,
    kMetalRenderPassColorAttachmentDescriptorClass,
    kMetalRenderPassDepthAttachmentDescriptorClass,
    kMetalRenderPassStencilAttachmentDescriptorClass,
    kMetalSamplerDescriptorClass,
    kMetalVertexDescriptorClass,
    kMetalVertexAttributeDescriptorClass,
    kMetalVertexBufferLayoutDescriptorClass,
    kMetalTextureDescriptorClass,
    kMetalCompileOptionsClass,
    kMetalDescriptorClassCount
};
void ResolveMetalDescriptorClasses();
const mtl::Class* GetMetalDescriptorClass(MetalDescriptorClass which);
// A new (+1) object of the slot's class; null when the slot is empty.
mtl::Object* NewMetalDescriptorObject(MetalDescriptorClass which);
template <class T>
T* NewMetalDescriptor(MetalDescriptorClass which)
{
    return static_cast<T*>(NewMetalDescriptorObject(which));
}
// A platform string's text for messages; "" for none.
const char* MetalStringText(const mtl::String* string);
// newBufferWithBytes:length:options: with bytes, else newBufferWithLength:options:, options 0.
mtl::Buffer* NewMetalBuffer(mtl::Device* device, const void* bytes, size_t length);

enum
{
    kMetalVertexChannels = 8,
    kMetalVertexStreams = 4,
    // The stream of the four-ones buffer that feeds channels a mesh lacks.
    kMetalDefaultStream = 4,
    kMetalMaxRenderTargetFormats = 256,
};

// One word per vertex channel: bits 0-7 stream, 8-15 offset, 16-23 component format, 24-31 dimension
// (0 = the channel is absent).
struct MetalVertexLayout
{
    uint32_t header = 0;
    uint32_t channels[kMetalVertexChannels] = {};
};
uint32_t MakeMetalChannelWord(int stream, int offset, int format, int dimension);
// Stream 4, offset 0, four floats.
const uint32_t kMetalDefaultChannelWord = 0x04000004u;

// Per colour target: write mask, source/destination RGB factor, source/destination alpha factor, RGB and
// alpha operations, one unused byte. Flags: bit 0 each target its own entry, bit 1 alpha to coverage.
struct MetalBlendState
{
    uint8_t entries[8][8];
    // The low byte is read; the description's whole flag word is kept so equal records compare whole.
    uint32_t flags;
};

struct MetalRasterState
{
    int32_t cullMode;
    int32_t depthBias;
    float slopeScaledDepthBias;
};

struct MetalDepthState
{
    uint8_t write;
    uint8_t compare;
};

// {unused, read mask, write mask, unused, front compare/pass/stencil-fail/depth-fail, back the same}.
struct MetalStencilState
{
    uint8_t values[12];
};

#pragma pack(push, 2)
struct MetalRenderTargetFormatKey
{
    uint16_t colors[8];
    uint16_t depth;
    uint16_t stencil;
    uint8_t sampleCount;
    uint8_t colorCount;
};
#pragma pack(pop)
static_assert(sizeof(MetalRenderTargetFormatKey) == 22, "the format key is compared as 22 raw bytes");

// Hashed and compared as raw bytes: records are named by identity, so equal records must be one object.
struct MetalRenderPipelineKey
{
    const GpuProgramMetal* vertexProgram;
    const GpuProgramMetal* fragmentProgram;
    const MetalVertexLayout* layout;
    const MetalBlendState* blend;
    // Bit 0 a read channel is missing, 1-5 first vertex-stream slot, 6-13 read channels, 14-21 format id.
    uint32_t packed;
    uint8_t strides[kMetalVertexStreams];
};
static_assert(sizeof(MetalRenderPipelineKey) == 40, "the pipeline key has no gaps");
uint32_t PackMetalPipelineWord(bool missingChannel, int firstStreamSlot, uint32_t channelMask, int formatId);

struct MetalDepthStencilKey
{
    const MetalDepthState* depth;
    const MetalStencilState* stencil;
    uint8_t frontFaceFlipped;
    uint8_t hasDepth;
    uint8_t hasStencil;
    uint8_t padding[sizeof(void*) - 3];
    bool operator<(const MetalDepthStencilKey& other) const;
};

// Engine codes to Metal values.
uint32_t MetalBlendFactor(int engineFactor);
uint32_t MetalBlendOperation(int engineOperation);
uint32_t MetalStencilCompare(int engineCompare);
// Mirrored: depth is stored reversed.
uint32_t MetalDepthCompare(int engineCompare);
// 0 (invalid) where Metal has no format, e.g. one-component bytes, shorts and halves.
uint32_t MetalVertexFormat(int engineFormat, int dimension);

// Open addressing, CityHash64 over the whole key, probing by 1, 2, 3 ...; null results are kept so a
// failed creation is never retried.
class MetalRenderPipelineTable
{
public:
    enum
    {
        kMinBuckets = 32
    };
    MetalRenderPipelineTable();
    ~MetalRenderPipelineTable();
    MetalRenderPipelineTable(const MetalRenderPipelineTable&) = delete;
    MetalRenderPipelineTable& operator=(const MetalRenderPipelineTable&) = delete;

    // True when the key is present; its state (which may be null) in *state.
    bool Find(const MetalRenderPipelineKey& key, mtl::RenderPipelineState** state) const;
    // Takes the caller's reference to the state.
    void Insert(const MetalRenderPipelineKey& key, mtl::RenderPipelineState* state);
    // Erases every entry whose key names the program in either stage.
    void EraseProgram(const GpuProgramMetal* program);
    void Clear();

    size_t BucketCount() const { return m_BucketCount; }
    size_t LiveCount() const { return m_Entries - m_Deleted; }

private:
    struct Bucket
    {
        MetalRenderPipelineKey key;
        mtl::RenderPipelineState* state;
    };
    // The key's bucket, or the insertion place (first deleted passed, else the empty one) when absent.
    size_t Probe(const MetalRenderPipelineKey& key, bool* found) const;
    void Rehash(size_t bucketCount);
    void Allocate(size_t bucketCount);
    void Erase(size_t bucket);

    Bucket* m_Buckets = nullptr;
    size_t m_BucketCount = 0;
    size_t m_Entries = 0;
    size_t m_Deleted = 0;
    size_t m_EnlargeThreshold = 0;
    size_t m_ShrinkThreshold = 0;
    bool m_ConsiderShrink = false;
};

// Ids of attachment-format configurations in first-seen order. A pipeline key holds the id in 8 bits, so
// at 256 ids new configurations are refused rather than aliased onto an old one.
class MetalRenderTargetFormats
{
public:
    MetalRenderTargetFormats();
    // The configuration's id; -1 when the registry is full (reported once).
    int Lookup(const MetalRenderTargetFormatKey& key);
    const MetalRenderTargetFormatKey* Get(int id) const;
    int Count() const { return static_cast<int>(m_Keys.size()); }

private:
    struct Less
    {
        bool operator()(const MetalRenderTargetFormatKey& a, const MetalRenderTargetFormatKey& b) const;
    };
    typedef std::map<MetalRenderTargetFormatKey, uint16_t, Less,
                     stl_allocator<std::pair<const MetalRenderTargetFormatKey, uint16_t>, kMemGfxDevice>>
        Map;
    Map m_Ids;
    std::vector<const MetalRenderTargetFormatKey*,
                stl_allocator<const MetalRenderTargetFormatKey*, kMemGfxDevice>>
        m_Keys;
    bool m_ReportedFull = false;
};

// The device's three caches. Runs on the thread that owns the device; nothing is locked.
class MetalPipelineCache
{
public:
    explicit MetalPipelineCache(mtl::Device* device) : m_Device(device) {}
    ~MetalPipelineCache();

    // Null when either program is null (nothing cached) or creation failed (cached, reported once).
    mtl::RenderPipelineState* LookupRenderPipelineState(const MetalRenderPipelineKey& key);
    mtl::ComputePipelineState* LookupComputePipelineState(mtl::Function* function);
    mtl::DepthStencilState* LookupDepthStencilState(const MetalDepthStencilKey& key);
    // Compute pipelines that are this state go with it.
    void ForgetComputePipeline(const mtl::ComputePipelineState* state);
    // Pipelines naming a program go with it.
    void ForgetProgram(const GpuProgramMetal* program) { m_RenderPipelines.EraseProgram(program); }

    MetalRenderTargetFormats& Formats() { return m_Formats; }
    MetalRenderPipelineTable& RenderPipelines() { return m_RenderPipelines; }
    size_t DepthStencilCount() const { return m_DepthStencil.size(); }

private:
    mtl::Device* m_Device;
    MetalRenderPipelineTable m_RenderPipelines;
    MetalRenderTargetFormats m_Formats;
    std::map<mtl::Function*, mtl::ComputePipelineState*, std::less<mtl::Function*>,
             stl_allocator<std::pair<mtl::Function* const, mtl::ComputePipelineState*>, kMemGfxDevice>>
        m_Compute;
    std::map<MetalDepthStencilKey, mtl::DepthStencilState*, std::less<MetalDepthStencilKey>,
             stl_allocator<std::pair<const MetalDepthStencilKey, mtl::DepthStencilState*>, kMemGfxDevice>>
        m_DepthStencil;
};
