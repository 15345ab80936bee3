/*
 * Reads, writes and frees the kit's data objects, whose stream form is a tag, a version, a header
 * and then numbered sections. The SectionsOf overloads tie the header's counts to the object's
 * block pointers, and all three operations walk that same list, which keeps them in step. A
 * section's length is checked against the header and the bytes ahead before its block is
 * allocated. Visibility data stands apart: a bare byte count and the bytes, held in one block. A
 * failed read frees what it had allocated and returns null.
 */
#include "Platform/Enlighten/EnlightenReaders.h"

#include "Platform/Enlighten/GeoCore.h"
#include "Platform/Enlighten/GeoStream.h"

#include <cstdio>
#include <cstring>

namespace Enlighten
{
namespace
{
const char kBlockDescription[] = "Enlighten data block";
const char kObjectDescription[] = "Enlighten data object";

// One section as the header describes it: its element count and size, and where its block goes (null:
// skipped over).
struct Section
{
    uint64_t count;
    uint16_t elementSize;
    // The address of the object's own pointer, so that reading stores the block straight into the
    // object and freeing can null it there.
    void** block;
};

void ReportFailure(const char* reader, const char* what)
{
    char message[128];
    std::snprintf(message, sizeof(message), "%s failed : %s", reader, what);
    Geo::Report(Geo::kReportError, message);
}

// A block of the given size filled from the stream; null when empty. False when the bytes are not there.
bool ReadBlock(Geo::IGeoInputStream& stream, uint64_t size, void** block)
{
    *block = nullptr;
    if (size == 0)
        return true;
    // Asked before allocating, so that a corrupt size is turned down without a large allocation.
    if (!Geo::HasBytesAhead(stream, size))
        return false;
    *block = GEO_ALLOC(size, 16, kBlockDescription);
    // After a short read the block stays in the object's pointer; it is released by the FreeBlocks
    // call in ReadObject.
    return *block != nullptr && stream.Read(*block, size, 1) == 1;
}

bool ReadSections(Geo::IGeoInputStream& stream, const Section* sections, int sectionCount)
{
    for (int i = 0; i < sectionCount; ++i)
    {
        uint16_t index = 0;
        uint16_t elementSize = 0;
        int32_t length = 0;
        if (stream.Read(&index, 2, 1) != 1 || stream.Read(&elementSize, 2, 1) != 1 ||
            stream.Read(&length, 4, 1) != 1)
            return false;
        // Sections must come in list order, and their element size must equal that of the struct
        // in memory, as the bytes are read straight into it. Ten elements of 16 bytes, for
        // instance, must store a length of 160.
        const Section& section = sections[i];
        // Counts come from the header: the length must be what they promise.
        if (index != i || elementSize != section.elementSize || length < 0 ||
            uint64_t(length) != section.count * section.elementSize)
            return false;
        // An unwanted section is still checked and stepped over, because the next section's index
        // follows directly after its bytes.
        if (section.block == nullptr)
        {
            if (!Geo::HasBytesAhead(stream, uint64_t(length)) || !stream.Skip(uint64_t(length)))
                return false;
            continue;
        }
        if (!ReadBlock(stream, uint64_t(length), section.block))
            return false;
    }
    return true;
}

// Also works on a half-read object: sections that are empty or were not reached still hold null,
// and that null is passed to GEO_FREE. Clearing each pointer keeps a second call from freeing the
// same block again.
void FreeBlocks(const Section* sections, int sectionCount)
{
    for (int i = 0; i < sectionCount; ++i)
    {
        if (sections[i].block != nullptr)
        {
            GEO_FREE(*sections[i].block, kBlockDescription);
            *sections[i].block = nullptr;
        }
    }
}

// The outcomes are kept apart because ReadObject reports a bad format or corrupt data but returns
// null silently for another version.
enum OpeningResult
{
    kOpened,
    kInvalidFormat,
    kOtherVersion,
    kCorrupt,
};

OpeningResult ReadOpening(Geo::IGeoInputStream& stream, uint32_t version, void* header, size_t headerSize)
{
    uint32_t tag = 0;
    if (stream.Read(&tag, 4, 1) != 1)
        return kCorrupt;
    if (tag != kGeoFileTag)
        return kInvalidFormat;
    uint32_t fileVersion = 0;
    if (stream.Read(&fileVersion, 4, 1) != 1)
        return kCorrupt;
    if (fileVersion != version)
        return kOtherVersion;
    // The header is read last, once the version matches, since its layout belongs to that version.
    return stream.Read(header, headerSize, 1) == 1 ? kOpened : kCorrupt;
}

// Reads the file of a kit object: T holds its header first; sectionsOf lists the sections its header
// describes, pointing into the object.
template <class T, class SectionsOf>
T* ReadObject(Geo::IGeoInputStream& stream, const char* reader, uint32_t version, SectionsOf sectionsOf)
{
    // Read into a local first, so a wrong tag, version or short header ends the call before
    // anything is allocated.
    decltype(T::header) header;
    switch (ReadOpening(stream, version, &header, sizeof(header)))
    {
    case kOpened:
        break;
    case kInvalidFormat:
        ReportFailure(reader, "invalid data format");
        return nullptr;
    case kOtherVersion:
        return nullptr;
    case kCorrupt:
        ReportFailure(reader, "corrupt data");
        return nullptr;
    }
    T* object = static_cast<T*>(GEO_ALLOC(sizeof(T), 16, kObjectDescription));
    if (object == nullptr)
        return nullptr;
    // Every block pointer has to start as null: FreeBlocks relies on it after a failure, and a
    // skipped section's pointer is never written.
    std::memset(static_cast<void*>(object), 0, sizeof(T));
    object->header = header;
    // Five is the longest list, that of the probe set core. A type with more sections needs this
    // array enlarged, and those in DeleteObject and WriteObject too.
    Section sections[5];
    // The header must already be in the object, because the list takes its counts from there.
    const int sectionCount = sectionsOf(*object, sections);
    if (!ReadSections(stream, sections, sectionCount))
    {
        FreeBlocks(sections, sectionCount);
        GEO_FREE(object, kObjectDescription);
        ReportFailure(reader, "corrupt data");
        return nullptr;
    }
    return object;
}

// The position in the list is the index stored in the stream, so reordering entries or resizing an
// element struct changes the file format. Points and point texels share one count and are indexed
// alike.
int SectionsOf(InputWorkspace& w, Section* s)
{
    const InputWorkspaceHeader& h = w.header;
    s[0] = {h.pointCount, sizeof(InputPoint), reinterpret_cast<void**>(&w.points)};
    s[1] = {h.clusterCount, sizeof(InputCluster), reinterpret_cast<void**>(&w.clusters)};
    s[2] = {h.chartCount, sizeof(InputChart), reinterpret_cast<void**>(&w.charts)};
    s[3] = {h.pointCount, sizeof(InputPointTexel), reinterpret_cast<void**>(&w.pointTexels)};
    return 4;
}

int SectionsOf(ClusterAlbedoWorkspaceMaterialData& m, Section* s)
{
    s[0] = {m.header.clusterCount, sizeof(ClusterMaterial), reinterpret_cast<void**>(&m.albedo)};
    s[1] = {m.header.clusterCount, sizeof(ClusterMaterial), reinterpret_cast<void**>(&m.emission)};
    s[2] = {m.header.instanceCount, sizeof(ClusterInstance), reinterpret_cast<void**>(&m.instances)};
    return 3;
}

// An unselected section gets a null block address, which makes ReadSections skip it and leaves the
// core's pointer null. Texel clusters are not selectable: asking for form factors alone gives
// those two arrays and no others.
int SectionsOf(RadSystemCore& c, Section* s, uint32_t selection)
{
    const RadSystemCoreHeader& h = c.header;
    auto selected = [selection](uint32_t bit, void* block) { return (selection & bit) != 0 ? static_cast<void**>(block) : nullptr; };
    s[0] = {h.texelCount, sizeof(int32_t), reinterpret_cast<void**>(&c.texelClusters)};
    s[1] = {h.clusterCount, sizeof(ClusterBounds), selected(kCoreSectionClusterBounds, &c.clusterBounds)};
    s[2] = {h.formFactorCount, sizeof(FormFactor), selected(kCoreSectionFormFactors, &c.formFactors)};
    s[3] = {h.texelCount, sizeof(TexelDirection), selected(kCoreSectionTexelDirections, &c.texelDirections)};
    return 4;
}

// Used for deleting and writing, which need the address of every pointer whatever was selected
// when reading.
int SectionsOf(RadSystemCore& c, Section* s)
{
    return SectionsOf(c, s, kCoreSectionsAll);
}

// Weight ranges, validity and environment visibility each hold one element per probe; the weights
// have a count of their own.
int SectionsOf(RadProbeSetCore& c, Section* s)
{
    const RadProbeSetCoreHeader& h = c.header;
    s[0] = {h.systemCount, sizeof(SystemIdentifier), reinterpret_cast<void**>(&c.systems)};
    s[1] = {h.probeCount, sizeof(ProbeWeightRange), reinterpret_cast<void**>(&c.weightRanges)};
    s[2] = {h.weightCount, sizeof(ProbeWeight), reinterpret_cast<void**>(&c.weights)};
    s[3] = {h.probeCount, sizeof(float), reinterpret_cast<void**>(&c.validity)};
    s[4] = {h.probeCount, sizeof(float), reinterpret_cast<void**>(&c.environmentVisibility)};
    return 5;
}

template <class T>
void DeleteObject(T* object)
{
    if (object == nullptr)
        return;
    // The list points into the object and takes its counts from the header, so the blocks go first
    // and the object last.
    Section sections[5];
    FreeBlocks(sections, SectionsOf(*object, sections));
    GEO_FREE(object, kObjectDescription);
}

template <class T>
bool WriteObject(const T& object, uint32_t version, Geo::IGeoStream& stream)
{
    // SectionsOf needs an object it may point into, hence the copy. It is shallow: the blocks
    // still belong to the original and are only read.
    T copy = object;
    Section sections[5];
    const int sectionCount = SectionsOf(copy, sections);
    const uint32_t tag = kGeoFileTag;
    bool written = stream.Write(&tag, 4, 1) == 1 && stream.Write(&version, 4, 1) == 1 &&
                   stream.Write(&object.header, sizeof(object.header), 1) == 1;
    for (int i = 0; written && i < sectionCount; ++i)
    {
        const uint16_t index = uint16_t(i);
        const uint16_t elementSize = sections[i].elementSize;
        const uint64_t length = sections[i].count * elementSize;
        // Stored as a signed 32-bit value, so the check below fails the write for longer sections.
        // By then the header and any earlier sections are already in the stream.
        const int32_t storedLength = int32_t(length);
        written = length <= 0x7fffffffu && stream.Write(&index, 2, 1) == 1 &&
                  stream.Write(&elementSize, 2, 1) == 1 && stream.Write(&storedLength, 4, 1) == 1 &&
                  (length == 0 || stream.Write(*sections[i].block, length, 1) == 1);
    }
    return written;
}

// The visibility block: its byte count in the first 16 bytes, so that the bytes stay 16-byte aligned.
constexpr size_t kVisibilityPrefix = 16;
} // namespace

InputWorkspace* ReadInputWorkspace(Geo::IGeoInputStream& stream)
{
    return ReadObject<InputWorkspace>(stream, "ReadInputWorkspace", kInputWorkspaceVersion,
                                      [](InputWorkspace& w, Section* s) { return SectionsOf(w, s); });
}

ClusterAlbedoWorkspaceMaterialData* ReadClusterAlbedoWorkspaceMaterialData(Geo::IGeoInputStream& stream)
{
    return ReadObject<ClusterAlbedoWorkspaceMaterialData>(
        stream, "ReadClusterAlbedoWorkspaceMaterialData", kClusterAlbedoWorkspaceMaterialVersion,
        [](ClusterAlbedoWorkspaceMaterialData& m, Section* s) { return SectionsOf(m, s); });
}

// The caller must handle null pointers for the sections it left out, and release the core with
// DeleteRadSystemCore.
RadSystemCore* ReadRadSystemCore(Geo::IGeoInputStream& stream, uint32_t sections)
{
    return ReadObject<RadSystemCore>(stream, "ReadRadSystemCore", kRadSystemCoreVersion,
                                     [sections](RadSystemCore& c, Section* s) { return SectionsOf(c, s, sections); });
}

RadProbeSetCore* ReadRadProbeSetCore(Geo::IGeoInputStream& stream)
{
    return ReadObject<RadProbeSetCore>(stream, "ReadRadProbeSetCore", kRadProbeSetCoreVersion,
                                       [](RadProbeSetCore& c, Section* s) { return SectionsOf(c, s); });
}

// There is no tag or version, and failures are not reported. A length of zero still gives a block,
// so null always means failure.
void* ReadVisibilityData(Geo::IGeoInputStream& stream)
{
    int32_t length = 0;
    if (stream.Read(&length, 4, 1) != 1 || length < 0 || !Geo::HasBytesAhead(stream, uint64_t(length)))
        return nullptr;
    // A length of 100 takes 116 bytes: the count in the first four, zeros up to 16, then the data.
    uint8_t* block = static_cast<uint8_t*>(GEO_ALLOC(kVisibilityPrefix + size_t(length), 16, kBlockDescription));
    if (block == nullptr)
        return nullptr;
    std::memset(block, 0, kVisibilityPrefix);
    const uint32_t size = uint32_t(length);
    std::memcpy(block, &size, 4);
    if (length != 0 && stream.Read(block + kVisibilityPrefix, size_t(length), 1) != 1)
    {
        GEO_FREE(block, kBlockDescription);
        return nullptr;
    }
    return block;
}

// Takes the block ReadVisibilityData returned, which must not be null, as the count is read
// straight from its start.
uint32_t GetVisibilityDataSize(const void* visibility)
{
    uint32_t size = 0;
    std::memcpy(&size, visibility, 4);
    return size;
}

const uint8_t* GetVisibilityDataBytes(const void* visibility)
{
    return static_cast<const uint8_t*>(visibility) + kVisibilityPrefix;
}

void DeleteInputWorkspace(InputWorkspace* workspace)
{
    DeleteObject(workspace);
}

void DeleteClusterAlbedoWorkspaceMaterialData(ClusterAlbedoWorkspaceMaterialData* materials)
{
    DeleteObject(materials);
}

void DeleteRadSystemCore(RadSystemCore* core)
{
    // Unselected sections are null: freeing every block frees what was read.
    DeleteObject(core);
}

void DeleteRadProbeSetCore(RadProbeSetCore* core)
{
    DeleteObject(core);
}

// Wants the start of the block, not the pointer from GetVisibilityDataBytes, which lies 16 bytes
// further in.
void FreeVisibilityData(void* visibility)
{
    GEO_FREE(visibility, kBlockDescription);
}

bool WriteInputWorkspace(const InputWorkspace& workspace, Geo::IGeoStream& stream)
{
    return WriteObject(workspace, kInputWorkspaceVersion, stream);
}

bool WriteClusterAlbedoWorkspaceMaterialData(const ClusterAlbedoWorkspaceMaterialData& materials,
                                             Geo::IGeoStream& stream)
{
    return WriteObject(materials, kClusterAlbedoWorkspaceMaterialVersion, stream);
}

// Each section with a nonzero count needs its block, so the core should have been read with all
// sections selected.
bool WriteRadSystemCore(const RadSystemCore& core, Geo::IGeoStream& stream)
{
    return WriteObject(core, kRadSystemCoreVersion, stream);
}

bool WriteRadProbeSetCore(const RadProbeSetCore& core, Geo::IGeoStream& stream)
{
    return WriteObject(core, kRadProbeSetCoreVersion, stream);
}

// Writes the form ReadVisibilityData reads, without the 16-byte prefix: for a block in memory,
// pass what GetVisibilityDataBytes and GetVisibilityDataSize return.
bool WriteVisibilityData(const void* bytes, int32_t size, Geo::IGeoStream& stream)
{
    return size >= 0 && stream.Write(&size, 4, 1) == 1 && (size == 0 || stream.Write(bytes, size_t(size), 1) == 1);
}
} // namespace Enlighten
