#pragma once

#include "Platform/Enlighten/EnlightenData.h"

#include <cstdint>

namespace Geo
{
class IGeoInputStream;
class IGeoStream;
} // namespace Geo

// The GI kit's readers and writers of its precomputed files. A file is the tag, its version, a fixed
// header and the sections, each framed as u16 section index, u16 element size, i32 byte length and the
// bytes. A reader gives a new object of the kit's allocator, or null after reporting why; nothing of a
// failed read stays allocated. Each object is released by its delete, blocks first.
namespace Enlighten
{
InputWorkspace* ReadInputWorkspace(Geo::IGeoInputStream& stream);
ClusterAlbedoWorkspaceMaterialData* ReadClusterAlbedoWorkspaceMaterialData(Geo::IGeoInputStream& stream);
// sections: RadSystemCoreSections bits; the texel clusters are always read, unselected sections skipped.
RadSystemCore* ReadRadSystemCore(Geo::IGeoInputStream& stream, uint32_t sections);
RadProbeSetCore* ReadRadProbeSetCore(Geo::IGeoInputStream& stream);
// Visibility data: an i32 byte length and the bytes, kept in one 16-byte aligned block.
void* ReadVisibilityData(Geo::IGeoInputStream& stream);
uint32_t GetVisibilityDataSize(const void* visibility);
const uint8_t* GetVisibilityDataBytes(const void* visibility);

void DeleteInputWorkspace(InputWorkspace* workspace);
void DeleteClusterAlbedoWorkspaceMaterialData(ClusterAlbedoWorkspaceMaterialData* materials);
void DeleteRadSystemCore(RadSystemCore* core);
void DeleteRadProbeSetCore(RadProbeSetCore* core);
void FreeVisibilityData(void* visibility);

// Every section of the object is written; arrays the header counts must be there.
bool WriteInputWorkspace(const InputWorkspace& workspace, Geo::IGeoStream& stream);
bool WriteClusterAlbedoWorkspaceMaterialData(const ClusterAlbedoWorkspaceMaterialData& materials,
                                             Geo::IGeoStream& stream);
bool WriteRadSystemCore(const RadSystemCore& core, Geo::IGeoStream& stream);
bool WriteRadProbeSetCore(const RadProbeSetCore& core, Geo::IGeoStream& stream);
bool WriteVisibilityData(const void* bytes, int32_t size, Geo::IGeoStream& stream);
} // namespace Enlighten
