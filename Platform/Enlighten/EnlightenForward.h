#pragma once

// The GI kit's objects as the engine holds them, by pointer.
namespace Enlighten
{
struct InputWorkspace;
struct ClusterAlbedoWorkspaceMaterialData;
struct RadSystemCore;
struct RadProbeSetCore;
} // namespace Enlighten
namespace Geo
{
class GeoRGBXTexture;
class IGeoInputStream;
} // namespace Geo
