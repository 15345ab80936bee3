#pragma once

#include "Platform/Enlighten/EnlightenForward.h"
#include "Runtime/Core/Hash/Hash128.h"
#include "Runtime/Core/Strings/CoreString.h"

struct GITexelIdMap;
struct ProbeSetPositions;

// Readers of the GI data files of one system ("iws", "vis", "rsc", "caw", "rgb", "ecm") or probe set
// ("rpc", "pos"), found by identifier in the GI data folder. True when the object was read: the result
// then owns it, to be released as it was made (the kit's deletes, the texture's Release, the records'
// Destroy). False leaves the result null, nothing allocated, and the failure logged.
bool ReadGIData(Enlighten::InputWorkspace*& result, const core::string& folder, const Hash128& identifier);
// The visibility data: one 16-byte aligned block of the kit.
bool ReadGIData(void*& result, const core::string& folder, const Hash128& identifier);
bool ReadGIData(Enlighten::RadSystemCore*& result, const core::string& folder, const Hash128& identifier);
bool ReadGIData(Enlighten::ClusterAlbedoWorkspaceMaterialData*& result, const core::string& folder,
                const Hash128& identifier);
bool ReadGIData(Geo::GeoRGBXTexture*& result, const core::string& folder, const Hash128& identifier);
bool ReadGIData(GITexelIdMap*& result, const core::string& folder, const Hash128& identifier);
bool ReadGIData(Enlighten::RadProbeSetCore*& result, const core::string& folder, const Hash128& identifier);
bool ReadGIData(ProbeSetPositions*& result, const core::string& folder, const Hash128& identifier);

// The engine's own two formats from a stream: "ecm" (i32 width, i32 height, the identifiers) and "pos"
// (u32 count, 16-byte records). Null when the stream does not hold a whole, sound record.
GITexelIdMap* ReadGITexelIdMap(Geo::IGeoInputStream& stream);
ProbeSetPositions* ReadProbeSetPositions(Geo::IGeoInputStream& stream);
