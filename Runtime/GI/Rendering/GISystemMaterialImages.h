#pragma once

struct EnlightenSceneMapping;
struct Hash128;
struct RadiosityData;
class Hash128SortedVector;

// A system's albedo and (with realtime lightmaps) emission rendered at twice its albedo size, dilated
// and halved into its texture data, then the kit's albedo and emission buffers read again from them.
// The data's buffers must exist. A texel-identifier map of another size than the render is left out,
// with one warning per system (warned collects the systems told about).
bool RenderSystemMaterialImages(RadiosityData& data, const Hash128& inputSystem,
                                const EnlightenSceneMapping& mapping, bool emission, Hash128SortedVector& warned);
