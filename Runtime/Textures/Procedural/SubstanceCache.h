#pragma once

#include "Runtime/Core/Containers/StlAllocator.h"
#include "Runtime/Core/Hash/Hash128.h"
#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/Textures/Procedural/SubstanceOutputInfo.h"

#include <map>
#include <set>

struct ProceduralMaterialData;
class SubstanceSystem;

// Generated outputs of the cache loading behaviours are kept as one file per output in a folder of the
// local asset cache named after the material's hash: "%u.cache" holding a 20-byte header (magic, the
// kit's 8-byte description, compressed size C, pixel size U) and the pixels of every level as one LZ4
// block.

typedef std::map<int32_t, GeneratedOutput, std::less<int32_t>, stl_allocator<std::pair<const int32_t, GeneratedOutput>, kMemSubstance>>
    GeneratedOutputMap;
typedef std::set<uint32_t, std::less<uint32_t>, stl_allocator<uint32_t, kMemSubstance>> StableIdentifierSet;

constexpr uint32_t kSubstanceCacheMagic = 0xF0000D01;
constexpr size_t kSubstanceCacheHeaderSize = 20;

// Each hash byte as a decimal number, joined without separators.
core::string GetCacheFolderName(const Hash128& hash);
// The folder inside the current asset cache, created when missing; empty when it cannot be.
core::string GetCacheFolder(const ProceduralMaterialData& data);
core::string GetCacheFilePath(const core::string& folder, uint32_t stableIdentifier);
// Bytes of the pixels a description implies: every level of the chain in the kit format's texture
// format; 0 for a description no upload could read.
uint64_t GetDescribedPixelSize(const SubstanceOutputDesc& desc);

// Reads one file into the output's entry of results (made when missing): true only for a file whose
// magic, length and pixel size are right and whose block decompresses to exactly that size.
bool ReadCacheFile(const core::string& folder, const SubstanceOutputInfo& output, GeneratedOutputMap& results);
// The same check and decompression over a file's bytes in memory.
bool ReadCacheBytes(const uint8_t* bytes, size_t size, GeneratedOutput& result);
bool WriteCacheFile(const core::string& folder, const SubstanceOutputInfo& output, const GeneratedOutput& result,
                    core::string& path);

// Fills the system's generation results from the cache; whether every output came from it.
bool LoadOutputsFromCache(SubstanceSystem& system, ProceduralMaterialData& snapshot, StableIdentifierSet& fromCache);
void WriteCacheFiles(ProceduralMaterialData& snapshot, const GeneratedOutputMap& results,
                     const StableIdentifierSet& fromCache);
