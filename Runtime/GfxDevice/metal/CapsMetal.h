#pragma once

namespace mtl
{
class Device;
} // namespace mtl
struct GraphicsCaps;

// Fills the capabilities from what the Metal device answers, once, before the device is made.
// osVersion is major x 10000 + minor x 100 + patch; physicalMemoryMB 0 when unknown.
void FillMetalCaps(mtl::Device* device, GraphicsCaps& caps, int osVersion, int physicalMemoryMB);
