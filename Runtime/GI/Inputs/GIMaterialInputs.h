#pragma once

#include "Runtime/Core/Math/Color.h"

struct RadiosityData;
struct Hash128;

// The kit's material workspace, albedo and emission buffers of a system (the missing ones) and, made
// again, the two textures they are read from; false unless the system's data has what they need.
bool CreateMaterialBuffers(RadiosityData& data);
// Every buffer a material operation needs, made when one is missing.
bool EnsureMaterialBuffers(RadiosityData& data);
// Re-reads both buffers from the workspace, for the albedo command.
bool UpdateMaterialBuffers(RadiosityData& data);
// One renderer instance's emission, linear, into the system's emission buffer.
bool SetInstanceEmission(RadiosityData& data, const Hash128& instanceHash, const ColorRGBA& linearColour);
