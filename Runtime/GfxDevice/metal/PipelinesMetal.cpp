/*
 * Turns engine render state into Metal pipeline and depth-stencil objects and keeps the results,
 * so that equal keys share one object. A render lookup probes an open-addressing hash table; on a
 * miss it unpacks the key's packed word, takes the attachment formats from a registry by id, fills
 * descriptors and stores the outcome. Compute and depth-stencil lookups follow the same pattern
 * with maps. Descriptor classes are resolved by name into a shared table, which has to happen
 * before the first lookup. The caches own the states; callers get borrowed pointers.
 */
#include "Runtime/GfxDevice/metal/PipelinesMetal.h"

#include "Platform/Metal/MetalDevice.h"
#include "Platform/Metal/MetalRuntime.h"
#include "Runtime/Core/Hash/CityHash.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"

#include <cstdio>
#include <cstring>

namespace
{
const uint8_t kBlendFactors[] = {0, 1, 6, 2, 7, 4, 3, 8, 9, 10, 5};
// The two compare tables are not interchangeable: engine value 2 gives 1 for stencil but 4 for
// depth.
const uint8_t kStencilCompares[] = {7, 0, 1, 2, 3, 4, 5, 6, 7};
const uint8_t kDepthCompares[] = {7, 0, 4, 2, 6, 1, 5, 3, 7};
// One row per engine format, one column per component count from 1 to 4. A 0 in the first column
// equals the result for an out-of-range request.
const uint8_t kVertexFormats[13][4] = {{28, 29, 30, 31}, {0, 25, 26, 27}, {0, 7, 8, 9},    {0, 7, 8, 9},
                                       {0, 10, 11, 12},  {0, 19, 20, 21}, {0, 22, 23, 24}, {0, 1, 2, 3},
                                       {0, 4, 5, 6},     {0, 13, 14, 15}, {0, 16, 17, 18}, {36, 37, 38, 39},
                                       {32, 33, 34, 35}};

// A bucket's state is told from its key bytes alone: all 0x00 is empty, all 0xFF is deleted. A key
// that is stored must therefore never consist of only one of these bytes.
const uint8_t kEmptyByte = 0x00;
const uint8_t kDeletedByte = 0xFF;

bool KeyIs(const MetalRenderPipelineKey& key, uint8_t fill)
{
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&key);
    for (size_t i = 0; i < sizeof(key); ++i)
        if (bytes[i] != fill)
            return false;
    return true;
}


// Leaves out entry[0], the write mask, which the caller has to test itself.
bool BlendEntryIsDefault(const uint8_t* entry)
{
    return entry[1] == 1 && entry[2] == 0 && entry[3] == 1 && entry[4] == 0 && entry[5] == 0 && entry[6] == 0;
}

// Blending is on when any factor or operation differs from one/zero/add, or the write mask is not all.
void SetBlending(mtl::RenderPipelineColorAttachmentDescriptor& color, const uint8_t* entry)
{
    // Returning here keeps the new descriptor's defaults. An entry of 7, 1, 0, 1, 0, 0, 0 has
    // default factors but a partial mask, so it goes on, because writeMask is set only below.
    if (BlendEntryIsDefault(entry) && entry[0] == 15)
        return;
    color.blendingEnabled = true;
    color.rgbBlendOperation = MetalBlendOperation(entry[5]);
    color.alphaBlendOperation = MetalBlendOperation(entry[6]);
    color.sourceRGBBlendFactor = MetalBlendFactor(entry[1]);
    color.destinationRGBBlendFactor = MetalBlendFactor(entry[2]);
    color.sourceAlphaBlendFactor = MetalBlendFactor(entry[3]);
    color.destinationAlphaBlendFactor = MetalBlendFactor(entry[4]);
    // Stored without conversion, unlike the factors, so the entry must already hold Metal's mask
    // bits.
    color.writeMask = entry[0];
}

void SetVertexLayout(mtl::VertexDescriptor& vertex, int index, size_t stride, uint32_t step, size_t rate)
{
    mtl::VertexBufferLayoutDescriptor* layout =
        NewMetalDescriptor<mtl::VertexBufferLayoutDescriptor>(kMetalVertexBufferLayoutDescriptorClass);
    if (layout == nullptr)
        return;
    layout->stride = stride;
    layout->stepFunction = step;
    layout->stepRate = rate;
    vertex.setLayout(index, layout);
    layout->release();
}

// Reads four values in a row from first: compare, pass, stencil fail, depth fail. Both faces share
// the masks in values[1] and values[2]. Only the compare goes through a table; the operations must
// already be Metal's numbers. The caller releases the result.
mtl::StencilDescriptor* NewStencilDescriptor(const MetalStencilState& stencil, int first)
{
    mtl::StencilDescriptor* descriptor = NewMetalDescriptor<mtl::StencilDescriptor>(kMetalStencilDescriptorClass);
    if (descriptor == nullptr)
        return nullptr;
    descriptor->stencilCompareFunction = MetalStencilCompare(stencil.values[first]);
    descriptor->depthStencilPassOperation = stencil.values[first + 1];
    descriptor->stencilFailureOperation = stencil.values[first + 2];
    descriptor->depthFailureOperation = stencil.values[first + 3];
    descriptor->readMask = stencil.values[1];
    descriptor->writeMask = stencil.values[2];
    return descriptor;
}
// The order must match the MetalDescriptorClass values, which index both this table and the
// resolved classes.
const char* const kDescriptorClassNames[kMetalDescriptorClassCount] = {
    "MTLDepthStencilDescriptor",
    "MTLStencilDescriptor",
    "MTLRenderPipelineDescriptor",
    "MTLComputePipelineDescriptor",
    "MTLRenderPipelineColorAttachmentDescriptor",
    "MTLRenderPassDescriptor",
    "MTLRenderPassAttachmentDescriptor",
    "MTLRenderPassColorAttachmentDescriptor",
    "MTLRenderPassDepthAttachmentDescriptor",
    "MTLRenderPassStencilAttachmentDescriptor",
    "MTLSamplerDescriptor",
    "MTLVertexDescriptor",
    "MTLVertexAttributeDescriptor",
    "MTLVertexBufferLayoutDescriptor",
    "MTLTextureDescriptor",
    "MTLCompileOptions"};
const mtl::Class* s_DescriptorClasses[kMetalDescriptorClassCount];
} // namespace

const char* MetalStringText(const mtl::String* string)
{
    return string != nullptr ? string->UTF8String() : "";
}

void ResolveMetalDescriptorClasses()
{
    // Until this loop has run the entries are null, and a pipeline lookup made then would store
    // its failure under the key and go on returning null for it.
    for (int i = 0; i < kMetalDescriptorClassCount; ++i)
        s_DescriptorClasses[i] = mtl::ClassNamed(kDescriptorClassNames[i]);
}

const mtl::Class* GetMetalDescriptorClass(MetalDescriptorClass which)
{
    return s_DescriptorClasses[which];
}

mtl::Object* NewMetalDescriptorObject(MetalDescriptorClass which)
{
    const mtl::Class* type = s_DescriptorClasses[which];
    return type != nullptr ? type->make() : nullptr;
}

mtl::Buffer* NewMetalBuffer(mtl::Device* device, const void* bytes, size_t length)
{
    // The device is used without a check in both branches, so it must not be null.
    return bytes != nullptr ? device->newBufferWithBytes(bytes, length, 0) : device->newBufferWithLength(length, 0);
}

// Packs one byte each, from the lowest: stream, offset, format, dimension. Stream 1, offset 12,
// format 0 and dimension 3 give 0x03000C01. An offset above 255 loses its high bits. Dimension 0
// marks a channel the layout does not have.
uint32_t MakeMetalChannelWord(int stream, int offset, int format, int dimension)
{
    return uint32_t(stream & 0xFF) | uint32_t(offset & 0xFF) << 8 | uint32_t(format & 0xFF) << 16 |
           uint32_t(dimension & 0xFF) << 24;
}

// Bit 0 is the missing-channel flag, bits 1 to 5 the first stream slot, 6 to 13 the channel mask
// and 14 to 21 the format id. True, slot 2, mask 3 and id 1 give 0x40C5. LookupRenderPipelineState
// unpacks with the same shifts, so change both together. A format id of -1 must be caught before
// this call: masked, it becomes 255, an ordinary id.
uint32_t PackMetalPipelineWord(bool missingChannel, int firstStreamSlot, uint32_t channelMask, int formatId)
{
    return (missingChannel ? 1u : 0u) | uint32_t(firstStreamSlot & 0x1F) << 1 | (channelMask & 0xFF) << 6 |
           uint32_t(formatId & 0xFF) << 14;
}

bool MetalDepthStencilKey::operator<(const MetalDepthStencilKey& other) const
{
    // A byte order with no meaning beyond keeping the map sorted. The depth and stencil pointers
    // are compared as addresses, so equal states at two addresses are two keys, and any padding
    // bytes count as well.
    return std::memcmp(this, &other, sizeof(*this)) < 0;
}

uint32_t MetalBlendFactor(int engineFactor)
{
    return engineFactor >= 0 && engineFactor < 11 ? kBlendFactors[engineFactor] : 0;
}

uint32_t MetalBlendOperation(int engineOperation)
{
    // Logical and advanced operations have no Metal blend operation: they add.
    return engineOperation >= 0 && engineOperation <= 4 ? uint32_t(engineOperation) : 0;
}

uint32_t MetalStencilCompare(int engineCompare)
{
    return engineCompare >= 0 && engineCompare < 9 ? kStencilCompares[engineCompare] : 7;
}

uint32_t MetalDepthCompare(int engineCompare)
{
    return engineCompare >= 0 && engineCompare < 9 ? kDepthCompares[engineCompare] : 7;
}

uint32_t MetalVertexFormat(int engineFormat, int dimension)
{
    // The range test comes first because dimension - 1 is a column index; dimension 0 would read
    // before the row.
    if (engineFormat < 0 || engineFormat >= 13 || dimension < 1 || dimension > 4)
        return 0;
    return kVertexFormats[engineFormat][dimension - 1];
}

// The pipeline table.

MetalRenderPipelineTable::MetalRenderPipelineTable()
{
    Allocate(kMinBuckets);
}

MetalRenderPipelineTable::~MetalRenderPipelineTable()
{
    // Clear releases the states but leaves a fresh smallest array behind, which still has to be
    // freed.
    Clear();
    FreeWithLabel(m_Buckets, kMemGfxDevice);
}

// Neither frees the old array nor keeps the counts, so Rehash saves the old pointer first and
// Clear frees it first. The fill also makes each state null, which lets Clear walk over unused
// buckets.
void MetalRenderPipelineTable::Allocate(size_t bucketCount)
{
    m_Buckets =
        static_cast<Bucket*>(AllocateWithLabel(sizeof(Bucket) * bucketCount, alignof(Bucket), kMemGfxDevice));
    std::memset(static_cast<void*>(m_Buckets), kEmptyByte, sizeof(Bucket) * bucketCount);
    m_BucketCount = bucketCount;
    m_Entries = 0;
    m_Deleted = 0;
    // At most half the buckets may be in use, deleted ones included. That leaves empty buckets,
    // without which Probe would not end for an absent key.
    m_EnlargeThreshold = bucketCount / 2;
    m_ShrinkThreshold = bucketCount / 5;
    m_ConsiderShrink = false;
}

// Returns the key's bucket if it is stored, otherwise the bucket where it should go. The steps
// grow by one, giving offsets 1, 3, 6, 10 from the start, which reach every bucket only when the
// count is a power of two; the mask needs that too.
size_t MetalRenderPipelineTable::Probe(const MetalRenderPipelineKey& key, bool* found) const
{
    const size_t mask = m_BucketCount - 1;
    size_t bucket = size_t(CityHash64(&key, sizeof(key))) & mask;
    size_t insertAt = SIZE_MAX;
    for (size_t step = 1;; ++step)
    {
        const MetalRenderPipelineKey& stored = m_Buckets[bucket].key;
        if (KeyIs(stored, kEmptyByte))
        {
            *found = false;
            return insertAt != SIZE_MAX ? insertAt : bucket;
        }
        // The first deleted bucket is remembered for reuse, but the search goes on: the key may
        // sit further along, placed there before this bucket was deleted.
        if (KeyIs(stored, kDeletedByte))
        {
            if (insertAt == SIZE_MAX)
                insertAt = bucket;
        }
        else if (std::memcmp(&stored, &key, sizeof(key)) == 0)
        {
            *found = true;
            return bucket;
        }
        bucket = (bucket + step) & mask;
    }
}

// True with a null state means the pipeline is known to have failed. On a miss, state is left as
// it was.
bool MetalRenderPipelineTable::Find(const MetalRenderPipelineKey& key, mtl::RenderPipelineState** state) const
{
    bool found = false;
    const size_t bucket = Probe(key, &found);
    if (found)
        *state = m_Buckets[bucket].state;
    return found;
}

void MetalRenderPipelineTable::Rehash(size_t bucketCount)
{
    Bucket* old = m_Buckets;
    const size_t oldCount = m_BucketCount;
    Allocate(bucketCount);
    for (size_t i = 0; i < oldCount; ++i)
    {
        if (KeyIs(old[i].key, kEmptyByte) || KeyIs(old[i].key, kDeletedByte))
            continue;
        bool found = false;
        const size_t bucket = Probe(old[i].key, &found);
        // The bucket is copied whole, so the state's reference moves with it and is neither
        // retained nor released. Deleted buckets are left behind, which is why m_Entries is
        // counted afresh.
        m_Buckets[bucket] = old[i];
        ++m_Entries;
    }
    FreeWithLabel(old, kMemGfxDevice);
}

// Takes over the caller's reference to state; null is allowed and records a failure. Resizing
// comes before Probe, since a rehash would make the bucket index it returns stale.
void MetalRenderPipelineTable::Insert(const MetalRenderPipelineKey& key, mtl::RenderPipelineState* state)
{
    // Shrinking waits for the next insert instead of happening in Erase, because EraseProgram
    // erases while walking buckets by index. With 512 buckets and 20 live keys the size goes 256,
    // 128, 64 and stops there, as 20 is not below 64 / 5 = 12, or earlier at kMinBuckets.
    if (m_ConsiderShrink && LiveCount() < m_ShrinkThreshold && m_BucketCount > kMinBuckets)
    {
        size_t size = m_BucketCount / 2;
        while (size > kMinBuckets && LiveCount() < size / 5)
            size /= 2;
        Rehash(size);
    }
    m_ConsiderShrink = false;
    // m_Entries also counts deleted buckets, since they lengthen a probe just as live ones do.
    if (m_Entries + 1 > m_EnlargeThreshold)
    {
        size_t wanted = kMinBuckets;
        while (wanted <= 2 * (m_Entries + 1))
            wanted *= 2;
        if (wanted > m_BucketCount)
        {
            // The new size follows the live keys only, so it can equal the old one and merely
            // clear out deleted buckets. With 64 buckets, 32 entries and 20 of them live, wanted
            // becomes 128, but size ends at 64.
            size_t size = kMinBuckets;
            while (size <= 2 * (LiveCount() + 1))
                size *= 2;
            Rehash(size);
        }
    }
    bool found = false;
    const size_t bucket = Probe(key, &found);
    if (found)
    {
        // The same key again: the newer state replaces the older one.
        mtl::Release(m_Buckets[bucket].state);
        m_Buckets[bucket].state = state;
        return;
    }
    // Must be tested before the key is overwritten. A reused deleted bucket is already counted in
    // m_Entries, so only m_Deleted changes.
    if (KeyIs(m_Buckets[bucket].key, kDeletedByte))
        --m_Deleted;
    else
        ++m_Entries;
    m_Buckets[bucket].key = key;
    m_Buckets[bucket].state = state;
}

void MetalRenderPipelineTable::Erase(size_t bucket)
{
    mtl::Release(m_Buckets[bucket].state);
    // Nulled so that Clear does not release the same state again.
    m_Buckets[bucket].state = nullptr;
    // Marked deleted, not empty: an empty bucket would cut off probes to keys stored beyond it.
    std::memset(static_cast<void*>(&m_Buckets[bucket].key), kDeletedByte, sizeof(MetalRenderPipelineKey));
    ++m_Deleted;
    m_ConsiderShrink = true;
}

// Keys hold programs as bare addresses. This has to run before a program is freed, or a new one at
// the same address could be given the old one's pipeline.
void MetalRenderPipelineTable::EraseProgram(const GpuProgramMetal* program)
{
    for (size_t i = 0; i < m_BucketCount; ++i)
    {
        const MetalRenderPipelineKey& key = m_Buckets[i].key;
        if (KeyIs(key, kEmptyByte) || KeyIs(key, kDeletedByte))
            continue;
        if (key.vertexProgram == program || key.fragmentProgram == program)
            Erase(i);
    }
}

void MetalRenderPipelineTable::Clear()
{
    for (size_t i = 0; i < m_BucketCount; ++i)
        mtl::Release(m_Buckets[i].state);
    FreeWithLabel(m_Buckets, kMemGfxDevice);
    Allocate(kMinBuckets);
}

// The attachment-format registry.

MetalRenderTargetFormats::MetalRenderTargetFormats()
{
    m_Keys.reserve(16);
}

bool MetalRenderTargetFormats::Less::operator()(const MetalRenderTargetFormatKey& a,
                                                const MetalRenderTargetFormatKey& b) const
{
    return std::memcmp(&a, &b, sizeof(a)) < 0;
}

// Ids are handed out in order of first use, starting at 0, and stay valid because entries are not
// removed. Once the registry is full, known keys still get their id and new ones get -1.
int MetalRenderTargetFormats::Lookup(const MetalRenderTargetFormatKey& key)
{
    Map::const_iterator it = m_Ids.find(key);
    if (it != m_Ids.end())
        return it->second;
    if (m_Keys.size() >= kMetalMaxRenderTargetFormats)
    {
        if (!m_ReportedFull)
            ConsolePrintf(
                "Metal: too many render target configurations (256); draws into new ones are skipped\n");
        // Remembered so that the message is printed once and not on each later lookup.
        m_ReportedFull = true;
        return -1;
    }
    const uint16_t id = static_cast<uint16_t>(m_Keys.size());
    it = m_Ids.insert(Map::value_type(key, id)).first;
    // Points at the key inside the map, so this relies on Map never moving its stored keys.
    m_Keys.push_back(&it->first);
    return id;
}

const MetalRenderTargetFormatKey* MetalRenderTargetFormats::Get(int id) const
{
    return id >= 0 && size_t(id) < m_Keys.size() ? m_Keys[id] : nullptr;
}

// The caches.

MetalPipelineCache::~MetalPipelineCache()
{
    m_RenderPipelines.Clear();
    for (auto& entry : m_Compute)
        mtl::Release(entry.second);
    for (auto& entry : m_DepthStencil)
        mtl::Release(entry.second);
}

// The result is borrowed and may be null. It stays valid until the table drops it, for instance
// when one of its programs is erased.
mtl::RenderPipelineState* MetalPipelineCache::LookupRenderPipelineState(const MetalRenderPipelineKey& key)
{
    mtl::RenderPipelineState* state = nullptr;
    if (m_RenderPipelines.Find(key, &state))
        return state;
    // Nothing is stored on this path or for an unknown format id, so a later lookup tries again.
    if (key.vertexProgram == nullptr || key.fragmentProgram == nullptr)
        return nullptr;
    const MetalRenderTargetFormatKey* formats = m_Formats.Get(int(key.packed >> 14 & 0xFF));
    if (formats == nullptr)
        return nullptr;

    mtl::RenderPipelineDescriptor* descriptor =
        NewMetalDescriptor<mtl::RenderPipelineDescriptor>(kMetalRenderPipelineDescriptorClass);
    mtl::VertexDescriptor* vertex = NewMetalDescriptor<mtl::VertexDescriptor>(kMetalVertexDescriptorClass);
    if (descriptor == nullptr || vertex == nullptr)
    {
        // Without the framework's descriptor classes nothing can be made: kept as a failed key.
        mtl::Release(descriptor);
        mtl::Release(vertex);
        // Stored as null, so the next lookup with this key stops at Find.
        m_RenderPipelines.Insert(key, nullptr);
        return nullptr;
    }
    descriptor->depthAttachmentPixelFormat = mtl::PixelFormat(formats->depth);
    descriptor->stencilAttachmentPixelFormat = mtl::PixelFormat(formats->stencil);
    descriptor->sampleCount = formats->sampleCount;
    // Needs both a multisampled target and bit 1 of the blend flags.
    descriptor->alphaToCoverageEnabled =
        formats->sampleCount >= 2 && key.blend != nullptr && (key.blend->flags & 2) != 0;
    for (int i = 0; i < formats->colorCount && i < mtl::kMaxColorAttachments; ++i)
    {
        mtl::RenderPipelineColorAttachmentDescriptor* color =
            NewMetalDescriptor<mtl::RenderPipelineColorAttachmentDescriptor>(
                kMetalRenderPipelineColorAttachmentDescriptorClass);
        if (color == nullptr)
            continue;
        color->pixelFormat = mtl::PixelFormat(formats->colors[i]);
        // Bit 0 of the flags gives each attachment its own blend entry; without it entry 0 serves
        // all of them. A color format of 0 gets no blend setup.
        if (key.blend != nullptr && formats->colors[i] != 0)
            SetBlending(*color, key.blend->entries[(key.blend->flags & 1) != 0 ? i : 0]);
        descriptor->setColorAttachment(i, color);
        color->release();
    }    descriptor->setVertexFunction(key.vertexProgram->GetFunction());
    descriptor->setFragmentFunction(key.fragmentProgram->GetFunction());
    if (key.fragmentProgram->GetName() != nullptr)
        descriptor->setLabel(key.fragmentProgram->GetName()->UTF8String());

    const int base = int(key.packed >> 1 & 0x1F);
    const uint32_t mask = key.packed >> 6 & 0xFF;
    // One flag more than the key has strides, since the default stream gets its layout separately
    // after the loop.
    bool streamUsed[kMetalVertexStreams + 1] = {};
    // Stops once no higher bit is left: mask 5 handles channels 0 and 2 and ends at 3.
    for (int i = 0; i < kMetalVertexChannels && (mask >> i) != 0; ++i)
    {
        if ((mask & (1u << i)) == 0)
            continue;
        uint32_t word = key.layout != nullptr ? key.layout->channels[i] : 0;
        // Dimension 0, or no layout at all, means the mesh lacks this channel; the default word
        // then supplies it.
        if ((word >> 24) == 0)
            word = kMetalDefaultChannelWord;
        const int attribute = key.vertexProgram->GetVertexInputIndex(i);
        // Skipped before streamUsed is set, so a stream whose channels the program does not read
        // gets no layout.
        if (attribute < 0 || attribute >= mtl::VertexDescriptor::kSlots)
            continue;
        const int stream = int(word & 0xFF);
        if (mtl::VertexAttributeDescriptor* attr =
                NewMetalDescriptor<mtl::VertexAttributeDescriptor>(kMetalVertexAttributeDescriptorClass))
        {
            attr->format = MetalVertexFormat(int(word >> 16 & 0xFF), int(word >> 24));
            attr->offset = word >> 8 & 0xFF;
            // Attributes and layouts meet by buffer index, so both add the same base: base 2 and
            // stream 1 use index 3 here and in SetVertexLayout.
            attr->bufferIndex = size_t(base + stream);
            vertex->setAttribute(attribute, attr);
            attr->release();
        }
        // The stream is a full byte of the word and could exceed the array, hence the test.
        if (stream <= kMetalDefaultStream)
            streamUsed[stream] = true;
    }
    for (int s = 0; s < kMetalVertexStreams; ++s)
    {
        if (key.strides[s] == 0 || !streamUsed[s] || base + s >= mtl::VertexDescriptor::kSlots)
            continue;
        SetVertexLayout(*vertex, base + s, key.strides[s], 1, 1);
    }
    // The default stream has no stride in the key, so it gets a fixed 16 bytes, with step and rate
    // 0.
    if (streamUsed[kMetalDefaultStream] && base + kMetalDefaultStream < mtl::VertexDescriptor::kSlots)
        SetVertexLayout(*vertex, base + kMetalDefaultStream, 16, 0, 0);
    descriptor->setVertexDescriptor(vertex);
    vertex->release();

    mtl::Error* error = nullptr;
    state = m_Device->newRenderPipelineStateWithDescriptor(descriptor, &error);
    mtl::Release(descriptor);
    if (error != nullptr)
    {
        char message[1024];
        std::snprintf(message, sizeof(message), "Metal: Error creating pipeline state (%s): %s\n%s",
                      MetalStringText(key.vertexProgram->GetName()), MetalStringText(error->localizedDescription()),
                      MetalStringText(error->localizedFailureReason()));
        // Passed as an argument, so a percent sign in the error text is not taken as a format.
        ConsolePrintf("%s", message);
    }
    // Stored even when null, so a failing pipeline is built and reported once, not on each lookup.
    m_RenderPipelines.Insert(key, state);
    return state;
}

mtl::ComputePipelineState* MetalPipelineCache::LookupComputePipelineState(mtl::Function* function)
{
    auto it = m_Compute.find(function);
    if (it != m_Compute.end())
        return it->second;
    // Stays open until the function returns, so the error is still alive while its text is
    // formatted.
    mtl::AutoreleasePool pool;
    mtl::ComputePipelineDescriptor* descriptor =
        NewMetalDescriptor<mtl::ComputePipelineDescriptor>(kMetalComputePipelineDescriptorClass);
    if (descriptor == nullptr)
    {
        m_Compute.insert(std::make_pair(function, nullptr));
        return nullptr;
    }
    descriptor->setComputeFunction(function);
    mtl::Error* error = nullptr;
    mtl::ComputePipelineState* state = m_Device->newComputePipelineStateWithDescriptor(descriptor, 0, nullptr, &error);
    mtl::Release(descriptor);
    if (error != nullptr)
    {
        char message[1024];
        std::snprintf(message, sizeof(message), "Metal: Error creating compute pipeline state: %s\n%s\n",
                      MetalStringText(error->localizedDescription()), MetalStringText(error->localizedFailureReason()));
        ConsolePrintf("%s", message);
    }
    m_Compute.insert(std::make_pair(function, state));
    return state;
}

// The state is only compared, so the loop can go on after releasing it, and several functions may
// share it. Callers must not use it afterwards without a reference of their own. Passing null
// drops the stored failures, which are then tried again.
void MetalPipelineCache::ForgetComputePipeline(const mtl::ComputePipelineState* state)
{
    for (auto it = m_Compute.begin(); it != m_Compute.end();)
    {
        if (it->second == state)
        {
            mtl::Release(it->second);
            it = m_Compute.erase(it);
        }
        else
            ++it;
    }
}

mtl::DepthStencilState* MetalPipelineCache::LookupDepthStencilState(const MetalDepthStencilKey& key)
{
    auto it = m_DepthStencil.find(key);
    if (it != m_DepthStencil.end())
        return it->second;
    mtl::StencilDescriptor* front = nullptr;
    mtl::StencilDescriptor* back = nullptr;
    if (key.stencil != nullptr && key.hasStencil != 0)
    {
        // The compare value opens each face's group of four; when it is 0 that face gets no
        // descriptor.
        if (key.stencil->values[4] != 0)
            front = NewStencilDescriptor(*key.stencil, 4);
        if (key.stencil->values[8] != 0)
            back = NewStencilDescriptor(*key.stencil, 8);
    }
    mtl::DepthStencilDescriptor* descriptor =
        NewMetalDescriptor<mtl::DepthStencilDescriptor>(kMetalDepthStencilDescriptorClass);
    if (descriptor == nullptr)
    {
        mtl::Release(front);
        mtl::Release(back);
        m_DepthStencil.insert(std::make_pair(key, nullptr));
        return nullptr;
    }
    // Without a depth state the compare is looked up as 0, which gives 7.
    descriptor->depthCompareFunction = MetalDepthCompare(key.depth != nullptr ? key.depth->compare : 0);
    // Writing needs a depth buffer, a depth state and its write flag together.
    descriptor->depthWriteEnabled = key.hasDepth != 0 && key.depth != nullptr && key.depth->write != 0;
    // Systems before 8.1 take the faces the other way round when the projection flips them.
    const bool swap = GetGraphicsCaps().metal.systemOlderThan8_1 && key.frontFaceFlipped != 0;
    descriptor->setFrontFaceStencil(swap ? back : front);
    descriptor->setBackFaceStencil(swap ? front : back);
    mtl::Release(front);
    mtl::Release(back);
    char label[32];
    // Uses the size before the insert, so labels count from 0; a failed entry takes up a number
    // too.
    std::snprintf(label, sizeof(label), "DepthState_#%i", int(m_DepthStencil.size()));
    descriptor->setLabel(label);
    mtl::DepthStencilState* state = m_Device->newDepthStencilStateWithDescriptor(descriptor);
    mtl::Release(descriptor);
    m_DepthStencil.insert(std::make_pair(key, state));
    return state;
}
