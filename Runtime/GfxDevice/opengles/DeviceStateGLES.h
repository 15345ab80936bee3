#pragma once

#include "Runtime/Core/Containers/StlAllocator.h"
#include "Runtime/GfxDevice/opengles/RenderStateRecordsGLES.h"

#include <cstdint>
#include <cstring>
#include <set>

class CallLayerGLES;
class ContextDefaultsGLES;

// Orders records by the leading bytes that make them distinct: equal descriptions share one record.
template <typename Record, size_t KeyBytes>
struct RecordKeyLessGLES
{
    bool operator()(const Record& a, const Record& b) const { return std::memcmp(&a, &b, KeyBytes) < 0; }
};

template <typename Record, size_t KeyBytes>
using RecordSetGLES = std::set<Record, RecordKeyLessGLES<Record, KeyBytes>, stl_allocator<Record, kMemGfxDevice>>;

// What SetTextureState last bound on a unit; all 0xFFFFFFFF when unknown.
struct TextureUnitStateGLES
{
    uint32_t name = 0xFFFFFFFFu;
    uint32_t target = 0xFFFFFFFFu;
    uint32_t samplerKey = 0xFFFFFFFFu;
};

enum
{
    // Sampler keys below this have a shared sampler object; 0xFFFFFFFF binds none.
    kSamplerKeyCountGLES = 512,
};

// The device's render-state record: the fixed-function state last applied, the records made so far (they
// never move or go away before the device, so their pointers are the states' identities), and what the
// active render target tells the state setters.
struct DeviceStateGLES
{
    DeviceStateGLES();

    const DepthStateGLES* depth = nullptr;
    const StencilStateGLES* stencil = nullptr;
    const BlendStateGLES* blend = nullptr;
    const RasterStateGLES* raster = nullptr;
    // The raster record as last asked for, before the device-wide bias and forced cull mode.
    const RasterStateGLES* requestedRaster = nullptr;
    int32_t stencilReference = 0;
    uint32_t program = 0;
    bool alphaToCoverage = false;
    bool dirty = false;
    bool userBackface = false;
    bool invertWinding = false;

    // Filled by the framebuffer code for the active render target.
    int renderTargetCount = 1;
    bool colorSurfaceIsPlaceholder = false;
    bool depthSurfaceIsPlaceholder = false;

    RecordSetGLES<DepthStateGLES, sizeof(DepthStateGLES)> depthSet;
    RecordSetGLES<StencilStateGLES, sizeof(GfxStencilState)> stencilSet;
    RecordSetGLES<BlendStateGLES, sizeof(GfxBlendState)> blendSet;
    RecordSetGLES<RasterStateGLES, sizeof(GfxRasterState)> rasterSet;

    const DepthStateGLES* depthOff = nullptr;
    const BlendStateGLES* noColor = nullptr;

    int32_t activeTextureUnit = -1;
    int32_t textureUnitsInUse = 0;
    TextureUnitStateGLES textureUnits[32];
    // Made on first use of their key; 0 until then.
    uint32_t samplerObjects[kSamplerKeyCountGLES] = {};
};

// The device-wide raster overrides the device base keeps.
struct RasterOverridesGLES
{
    float globalDepthBias = 0.0f;
    float globalSlopeDepthBias = 0.0f;
    int32_t forceCullMode = -1;
};

const BlendStateGLES* CreateBlendStateGLES(DeviceStateGLES& state, const GfxBlendState& desc);
const DepthStateGLES* CreateDepthStateGLES(DeviceStateGLES& state, const GfxDepthState& desc);
const StencilStateGLES* CreateStencilStateGLES(DeviceStateGLES& state, const GfxStencilState& desc);
const RasterStateGLES* CreateRasterStateGLES(DeviceStateGLES& state, const GfxRasterState& desc);

void SetStencilStateGLES(DeviceStateGLES& state, CallLayerGLES& layer, const StencilStateGLES* record,
                         int reference);

// The Set* forms skip a record that is already current without a call, the usual case on a draw's
// state changes; the Apply* forms do the rest.
void ApplyBlendStateGLES(DeviceStateGLES& state, CallLayerGLES& layer, const BlendStateGLES* record);
void ApplyDepthStateGLES(DeviceStateGLES& state, CallLayerGLES& layer, const DepthStateGLES* record);
void ApplyRasterStateGLES(DeviceStateGLES& state, CallLayerGLES& layer, const RasterStateGLES* record,
                          const RasterOverridesGLES& overrides);

// Placeholder targets replace the records, so only without them is the current record final.
inline void SetBlendStateGLES(DeviceStateGLES& state, CallLayerGLES& layer, const BlendStateGLES* record)
{
    if (record != state.blend || state.colorSurfaceIsPlaceholder)
        ApplyBlendStateGLES(state, layer, record);
}
inline void SetDepthStateGLES(DeviceStateGLES& state, CallLayerGLES& layer, const DepthStateGLES* record)
{
    if (record != state.depth || state.depthSurfaceIsPlaceholder)
        ApplyDepthStateGLES(state, layer, record);
}
// A null record stands for the one last asked for.
inline void SetRasterStateGLES(DeviceStateGLES& state, CallLayerGLES& layer, const RasterStateGLES* record,
                               const RasterOverridesGLES& overrides)
{
    const bool overridden = overrides.globalDepthBias != 0.0f || overrides.globalSlopeDepthBias != 0.0f ||
                            overrides.forceCullMode != -1;
    if (record == nullptr || record != state.raster || overridden)
        ApplyRasterStateGLES(state, layer, record, overrides);
    else
        state.requestedRaster = record;
}
// Each answers whether the flag changed; glFrontFace(GL_CW) when the two flags agree, else GL_CCW.
bool SetUserBackfaceModeGLES(DeviceStateGLES& state, CallLayerGLES& layer, bool flag);
bool SetInvertWindingGLES(DeviceStateGLES& state, CallLayerGLES& layer, bool flag);
void ApplyWindingGLES(DeviceStateGLES& state, CallLayerGLES& layer);
void BlendBarrierGLES(CallLayerGLES& layer);

// Variants of a record (the current one when null) with one value forced; the same record when it
// already has that value.
const BlendStateGLES* BlendWithWriteMask(DeviceStateGLES& state, const BlendStateGLES* record, uint8_t mask);
const DepthStateGLES* DepthWithWrite(DeviceStateGLES& state, const DepthStateGLES* record, bool write);
const StencilStateGLES* StencilWithWriteMask(DeviceStateGLES& state, const StencilStateGLES* record, uint8_t mask);

// Clears the buffers the flags name (kGfxClear*) with their write masks forced on; the forced records
// stay current.
void ClearWithForcedMasksGLES(DeviceStateGLES& state, CallLayerGLES& layer, uint32_t clearFlags,
                              const float color[4], float depth, int stencil);

// Binds a texture and, where sampler objects are in use, the shared sampler object of the key on a unit,
// issuing only what differs from the unit's record.
void SetTextureState(DeviceStateGLES& state, CallLayerGLES& layer, uint32_t textureName, uint32_t target, int unit,
                     uint32_t samplerKey);
// Deletes the shared sampler objects made so far.
void ReleaseSamplerObjectsGLES(DeviceStateGLES& state, CallLayerGLES& layer);

void SetProgramState(DeviceStateGLES& state, CallLayerGLES& layer, uint32_t program, bool hasTessellation,
                     int patchVertices, uint32_t clipMask);
// The call layer's reset, then the default records made current without further GL calls (the reset
// already put GL in their state).
void ResetDeviceState(ContextDefaultsGLES& context, DeviceStateGLES& state, CallLayerGLES& layer);
void InvalidateDeviceState(ContextDefaultsGLES& context, DeviceStateGLES& state, CallLayerGLES& layer);

// The device state the back end's free functions read; the initialised device's, null before one.
DeviceStateGLES* GetCurrentDeviceStateGLES();
