/*
 * Reads one GI object per call from the file that its identifier and kind name. Each ReadGIData
 * overload picks an extension and a producer, and ReadGIFile does the rest: it builds the name,
 * opens the file, wraps it in a stream, runs the producer and logs a failure. Kit formats go to
 * the kit's own readers, while the texel map and probe positions are parsed here, with their sizes
 * checked against the stream before memory is taken for them.
 */
#include "Runtime/GI/Enlighten/GIDataReaders.h"

#include "Platform/Enlighten/EnlightenReaders.h"
#include "Platform/Enlighten/GeoRGBXTexture.h"
#include "Platform/Enlighten/GeoStream.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/FileSystem/FileAccessor.h"
#include "Runtime/GI/Enlighten/GIDataFiles.h"
#include "Runtime/GI/Enlighten/GITexelIdMap.h"
#include "Runtime/GI/Enlighten/PlimoGeoStream.h"
#include "Runtime/GI/Enlighten/ProbeSetPositions.h"

namespace
{
// The data layout the readers ask for.
const int32_t kReadLayout = -1;
// Of the radiosity core the runtime needs the texel clusters and the form factors.
const uint32_t kRuntimeCoreSections = Enlighten::kCoreSectionFormFactors;

// Solver-dependent kinds carry the data layout's name as a second extension.
enum Layered
{
    kPlain,
    kLayered,
};

// The producer returns a finished object or null, and must release anything half-made itself,
// because a null is all that arrives here. The result is set to null first and assigned only on
// success, so a caller never sees an old pointer after a failure.
template <class T, class Producer>
bool ReadGIFile(T*& result, const core::string& folder, const Hash128& identifier, const char* kind,
                Layered layered, Producer produce)
{
    result = nullptr;
    // With layout -1 the kind "iws" becomes "iws.neo", while a plain kind such as "vis" stays as
    // it is.
    const core::string extension =
        layered == kLayered ? Format("%s.%s", kind, GetGIDataLayoutName(kReadLayout)) : core::string(kind);
    const core::string name = MakeGIDataFileName(identifier.bytes, extension.c_str());
    FileAccessor file;
    // A failed open has already been logged, as quiet is false, so nothing is added here.
    if (!OpenGIDataFile(file, folder, name, false))
        return false;
    // Declared after the file it reads from, so it is destroyed before it.
    PlimoGeoStream stream(file);
    T* object = produce(stream);
    if (object == nullptr)
    {
        LogReport(kLogModeError, 0, "Failed reading from: '%s'.\n", name.c_str());
        return false;
    }
    result = object;
    return true;
}
} // namespace

GITexelIdMap* ReadGITexelIdMap(Geo::IGeoInputStream& stream)
{
    int32_t width = 0;
    int32_t height = 0;
    if (stream.Read(&width, 4, 1) != 1 || stream.Read(&height, 4, 1) != 1)
        return nullptr;
    // A negative side, or more identifiers than the file holds, is a damaged file: the product is taken
    // in 64 bits so that it can neither wrap nor turn negative.
    const uint64_t count = width < 0 || height < 0 ? 0 : uint64_t(width) * uint64_t(height);
    // The byte count cannot wrap either: two sides of 2^31 - 1 give a product just under 2^62, and
    // four times that still fits in 64 bits.
    if (width < 0 || height < 0 || !Geo::HasBytesAhead(stream, count * 4))
        return nullptr;
    GITexelIdMap* map = GITexelIdMap::Create(width, height);
    // A map with a zero side has no identifiers to read and is accepted as it is. Otherwise a
    // short read discards the whole map, so no partly filled one gets out.
    if (count != 0 && (map->data == nullptr || stream.Read(map->data, 4, count) != count))
    {
        GITexelIdMap::Destroy(map);
        return nullptr;
    }
    return map;
}

ProbeSetPositions* ReadProbeSetPositions(Geo::IGeoInputStream& stream)
{
    ProbeSetPositions* positions = ProbeSetPositions::Create();
    if (positions == nullptr)
        return nullptr;
    uint32_t count = 0;
    // The order of this chain matters. The size check comes before the reserve, so a damaged count
    // cannot ask for a huge allocation, and it multiplies in 64 bits: 0x10000000 records are 2^32
    // bytes, which would wrap to 0 in 32. The elements may start uninitialized because the read
    // fills them all or the object is destroyed.
    const bool read = stream.Read(&count, 4, 1) == 1 && Geo::HasBytesAhead(stream, uint64_t(count) * 16) &&
                      positions->positions.reserve(count) && positions->positions.resize_uninitialized(count) &&
                      (count == 0 || stream.Read(positions->positions.data(), 16, count) == count);
    if (!read)
    {
        ProbeSetPositions::Destroy(positions);
        return nullptr;
    }
    return positions;
}

bool ReadGIData(Enlighten::InputWorkspace*& result, const core::string& folder, const Hash128& identifier)
{
    return ReadGIFile(result, folder, identifier, "iws", kLayered,
                      [](Geo::IGeoInputStream& s) { return Enlighten::ReadInputWorkspace(s); });
}

// The overload is chosen by the exact pointer type, since a void*& does not bind to another kind
// of pointer. Only a result declared as void* ends up here.
bool ReadGIData(void*& result, const core::string& folder, const Hash128& identifier)
{
    return ReadGIFile(result, folder, identifier, "vis", kPlain,
                      [](Geo::IGeoInputStream& s) { return Enlighten::ReadVisibilityData(s); });
}

bool ReadGIData(Enlighten::RadSystemCore*& result, const core::string& folder, const Hash128& identifier)
{
    return ReadGIFile(result, folder, identifier, "rsc", kLayered,
                      [](Geo::IGeoInputStream& s) { return Enlighten::ReadRadSystemCore(s, kRuntimeCoreSections); });
}

bool ReadGIData(Enlighten::ClusterAlbedoWorkspaceMaterialData*& result, const core::string& folder,
                const Hash128& identifier)
{
    return ReadGIFile(result, folder, identifier, "caw", kPlain,
                      [](Geo::IGeoInputStream& s) { return Enlighten::ReadClusterAlbedoWorkspaceMaterialData(s); });
}

bool ReadGIData(Geo::GeoRGBXTexture*& result, const core::string& folder, const Hash128& identifier)
{
    // The return type is spelled out because the lambda returns both a null literal and a texture
    // pointer, from which no single type can be deduced. A texture that fails to load is released
    // here, where the pointer is still known.
    return ReadGIFile(result, folder, identifier, "rgb", kPlain,
                      [](Geo::IGeoInputStream& s) -> Geo::GeoRGBXTexture*
                      {
                          Geo::GeoRGBXTexture* texture = Geo::GeoRGBXTexture::Create();
                          if (texture != nullptr && !texture->Load(s))
                          {
                              texture->Release();
                              return nullptr;
                          }
                          return texture;
                      });
}

bool ReadGIData(GITexelIdMap*& result, const core::string& folder, const Hash128& identifier)
{
    return ReadGIFile(result, folder, identifier, "ecm", kPlain,
                      [](Geo::IGeoInputStream& s) { return ReadGITexelIdMap(s); });
}

bool ReadGIData(Enlighten::RadProbeSetCore*& result, const core::string& folder, const Hash128& identifier)
{
    return ReadGIFile(result, folder, identifier, "rpc", kLayered,
                      [](Geo::IGeoInputStream& s) { return Enlighten::ReadRadProbeSetCore(s); });
}

bool ReadGIData(ProbeSetPositions*& result, const core::string& folder, const Hash128& identifier)
{
    return ReadGIFile(result, folder, identifier, "pos", kPlain,
                      [](Geo::IGeoInputStream& s) { return ReadProbeSetPositions(s); });
}
