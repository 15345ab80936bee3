/*
 * Turns blend, depth, stencil and raster descriptions into GL calls, skipping those that would
 * change nothing. The Create functions store each distinct description once in DeviceStateGLES, so
 * equal states share a pointer and the Apply functions can compare pointers before values.
 * DeviceStateGLES also remembers what GL was last given, including program and texture units, and
 * is right only while changes go through these functions. ResetDeviceState must run before the
 * first clear, which derives its states from the current records; InvalidateDeviceState is for
 * when GL's real state is no longer known.
 */
#include "Runtime/GfxDevice/opengles/DeviceStateGLES.h"

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/CallLayerGLES.h"
#include "Runtime/GfxDevice/opengles/SamplersGLES.h"

#include <algorithm>

namespace
{
enum EquationKind
{
    kEquationSingle = 0,
    kEquationSeparate = 1,
    kEquationNone = 2,
};

// Returns the address of the stored element, new or already there. The state keeps these pointers,
// so the set must not move its elements or drop them.
template <typename Set, typename Record>
const Record* FindOrInsert(Set& set, const Record& record)
{
    return &*set.insert(record).first;
}

// Advanced equations have no separate alpha form in GL, hence the single call. When the device
// lacks the operation, no equation is sent and GL keeps the one it had.
EquationKind GetEquationKind(const RenderTargetBlendGLES& target)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    EquationKind kind = kEquationSeparate;
    if ((target.opClass & kBlendOpClassAdvanced) != 0)
        kind = caps.hasAdvancedBlend ? kEquationSingle : kEquationNone;
    if ((target.opClass & kBlendOpClassMinMax) != 0 && !caps.hasBlendMinMax)
        kind = kEquationNone;
    return kind;
}

// Bit 3 is red and bit 0 alpha, so a mask of 8 writes red alone and 15 writes all four channels.
GLboolean MaskBit(uint8_t mask, int bit)
{
    return (mask >> bit) & 1;
}

// Colour mask, factors and equation of one target, each only where it changed; index -1 is the
// non-indexed form.
void ApplyTargetBlend(EntryPointsGLES& gl, int index, const BlendStateGLES& record, const BlendStateGLES& old,
                      bool oldBlends, bool modeChanged)
{
    const int slot = index < 0 ? 0 : index;
    const uint8_t mask = record.desc.renderTarget[slot].writeMask;
    const RenderTargetBlendGLES& target = record.targets[slot];
    const RenderTargetBlendGLES& previous = old.targets[slot];
    if (modeChanged || mask != old.desc.renderTarget[slot].writeMask)
    {
        if (index < 0)
            gl.glColorMask(MaskBit(mask, 3), MaskBit(mask, 2), MaskBit(mask, 1), MaskBit(mask, 0));
        else
            gl.glColorMaski(index, MaskBit(mask, 3), MaskBit(mask, 2), MaskBit(mask, 1), MaskBit(mask, 0));
    }
    // Factors and equation are not sent while blending is off, so a previous record that did not
    // blend says nothing about what GL holds. Going from factors A to a non-blending record with
    // factors B, then to a blending one with B, would otherwise leave A in effect.
    const bool force = !oldBlends || modeChanged;
    if (force || target.src != previous.src || target.dst != previous.dst ||
        target.srcAlpha != previous.srcAlpha || target.dstAlpha != previous.dstAlpha)
    {
        if (index < 0)
            gl.glBlendFuncSeparate(target.src, target.dst, target.srcAlpha, target.dstAlpha);
        else
            gl.glBlendFuncSeparatei(index, target.src, target.dst, target.srcAlpha, target.dstAlpha);
    }
    if (force || target.op != previous.op || target.opAlpha != previous.opAlpha)
    {
        switch (GetEquationKind(target))
        {
        case kEquationSingle:
            if (index < 0)
                gl.glBlendEquation(target.op);
            else
                gl.glBlendEquationi(index, target.op);
            break;
        case kEquationSeparate:
            if (index < 0)
                gl.glBlendEquationSeparate(target.op, target.opAlpha);
            else
                gl.glBlendEquationSeparatei(index, target.op, target.opAlpha);
            break;
        case kEquationNone:
            break;
        }
    }
}

// Stands for an unknown previous state: every value differs from any real record.
BlendStateGLES MakeUnknownBlend()
{
    BlendStateGLES unknown;
    std::memset(&unknown, 0xFF, sizeof(unknown));
    // Zero makes ApplyBlend treat the old state as not blending, which forces factors and equation
    // to be sent.
    unknown.blendingEnabled = 0;
    return unknown;
}

void ApplyBlend(DeviceStateGLES& state, CallLayerGLES& layer, const BlendStateGLES* record, int targetCount)
{
    if (record == state.blend)
        return;
    static const BlendStateGLES kUnknown = MakeUnknownBlend();
    const BlendStateGLES& old = state.blend != nullptr ? *state.blend : kUnknown;
    // The non-indexed calls set all targets at once, so after a switch between the two forms the
    // old record no longer tells what each target holds.
    const bool modeChanged =
        state.blend == nullptr || ((old.desc.flags ^ record->desc.flags) & kBlendSeparatePerTarget) != 0;
    const bool oldBlends = old.blendingEnabled != 0;
    state.blend = record;
    EntryPointsGLES& gl = layer.GL();

    if (record->blendingEnabled != 0)
    {
        layer.Enable(kEnableBlend);
        if ((record->desc.flags & kBlendSeparatePerTarget) != 0)
        {
            const int count = std::min<int>(targetCount, kMaxBlendRenderTargets);
            for (int i = 0; i < count; ++i)
                ApplyTargetBlend(gl, i, *record, old, oldBlends, modeChanged);
        }
        else
            ApplyTargetBlend(gl, -1, *record, old, oldBlends, modeChanged);
    }
    else
    {
        layer.Disable(kEnableBlend);
        // With blending off, target 0's mask is applied to all targets, and the factors stay
        // unsent until a record blends.
        const uint8_t mask = record->desc.renderTarget[0].writeMask;
        if (modeChanged || mask != old.desc.renderTarget[0].writeMask)
            gl.glColorMask(MaskBit(mask, 3), MaskBit(mask, 2), MaskBit(mask, 1), MaskBit(mask, 0));
    }
    if ((record->desc.flags & kBlendAlphaToCoverage) != 0)
        layer.Enable(kEnableSampleAlphaToCoverage);
    else
        layer.Disable(kEnableSampleAlphaToCoverage);
}

void ApplyDepth(DeviceStateGLES& state, CallLayerGLES& layer, const DepthStateGLES* record)
{
    if (record == state.depth)
        return;
    const DepthStateGLES* old = state.depth;
    state.depth = record;
    if (old == nullptr || old->func != record->func)
        layer.GL().glDepthFunc(record->glFunc);
    if (old == nullptr || old->write != record->write)
        layer.GL().glDepthMask(record->write != 0 ? GL_TRUE : GL_FALSE);
}
} // namespace

DeviceStateGLES::DeviceStateGLES()
{
    depthOff = CreateDepthStateGLES(*this, GfxDepthState{0, 0});
    GfxBlendState noColorDesc = {};
    for (GfxRenderTargetBlendState& target : noColorDesc.renderTarget)
        target = {0, kBlendOne, kBlendZero, kBlendOne, kBlendZero, kBlendOpAdd, kBlendOpAdd, 0};
    noColor = CreateBlendStateGLES(*this, noColorDesc);
}

const BlendStateGLES* CreateBlendStateGLES(DeviceStateGLES& state, const GfxBlendState& desc)
{
    return FindOrInsert(state.blendSet, ConvertBlendDescription(desc));
}

const DepthStateGLES* CreateDepthStateGLES(DeviceStateGLES& state, const GfxDepthState& desc)
{
    // A function of 9 or more is stored as 0, which keeps the table index within 0 to 8.
    const uint8_t func = desc.depthFunc < 9 ? desc.depthFunc : 0;
    const DepthStateGLES record = {static_cast<uint8_t>(desc.depthWrite & 1), func,
                                   static_cast<uint16_t>(kCompareFunctionGLES[func])};
    return FindOrInsert(state.depthSet, record);
}

const StencilStateGLES* CreateStencilStateGLES(DeviceStateGLES& state, const GfxStencilState& desc)
{
    return FindOrInsert(state.stencilSet, ConvertStencilDescription(desc));
}

const RasterStateGLES* CreateRasterStateGLES(DeviceStateGLES& state, const GfxRasterState& desc)
{
    return FindOrInsert(state.rasterSet, RasterStateGLES{desc});
}

// A null record means the current one, which must then exist. The record itself is shared and not
// edited: unless all its targets already have the mask, a changed copy is stored. With mask 15,
// target masks of 15 and 0 give a new record with 15 throughout.
const BlendStateGLES* BlendWithWriteMask(DeviceStateGLES& state, const BlendStateGLES* record, uint8_t mask)
{
    const BlendStateGLES* source = record != nullptr ? record : state.blend;
    bool matches = true;
    GfxBlendState desc = source->desc;
    for (GfxRenderTargetBlendState& target : desc.renderTarget)
    {
        matches = matches && target.writeMask == mask;
        target.writeMask = mask;
    }
    return matches ? source : CreateBlendStateGLES(state, desc);
}

const DepthStateGLES* DepthWithWrite(DeviceStateGLES& state, const DepthStateGLES* record, bool write)
{
    const DepthStateGLES* source = record != nullptr ? record : state.depth;
    if ((source->write != 0) == write)
        return source;
    return CreateDepthStateGLES(state, GfxDepthState{static_cast<uint8_t>(write ? 1 : 0), source->func});
}

const StencilStateGLES* StencilWithWriteMask(DeviceStateGLES& state, const StencilStateGLES* record,
                                             uint8_t mask)
{
    const StencilStateGLES* source = record != nullptr ? record : state.stencil;
    if (source->desc.writeMask == mask)
        return source;
    GfxStencilState desc = source->desc;
    desc.writeMask = mask;
    return CreateStencilStateGLES(state, desc);
}

void ApplyBlendStateGLES(DeviceStateGLES& state, CallLayerGLES& layer, const BlendStateGLES* record)
{
    // With a placeholder colour surface nothing may be written, but the blend settings stay.
    // Otherwise, records with no colour writes on target 0 collapse into noColor, so switching
    // between them costs no GL calls.
    if (state.colorSurfaceIsPlaceholder)
        record = BlendWithWriteMask(state, record, 0);
    else if (record->desc.renderTarget[0].writeMask == 0)
        record = state.noColor;
    ApplyBlend(state, layer, record, state.renderTargetCount);
}

void ApplyDepthStateGLES(DeviceStateGLES& state, CallLayerGLES& layer, const DepthStateGLES* record)
{
    ApplyDepth(state, layer, state.depthSurfaceIsPlaceholder ? state.depthOff : record);
}

void SetStencilStateGLES(DeviceStateGLES& state, CallLayerGLES& layer, const StencilStateGLES* record,
                         int reference)
{
    if (record == state.stencil && reference == state.stencilReference)
        return;
    state.stencil = record;
    state.stencilReference = reference;
    layer.ApplyStencilState(record, reference);
}

void ApplyRasterStateGLES(DeviceStateGLES& state, CallLayerGLES& layer, const RasterStateGLES* record,
                          const RasterOverridesGLES& overrides)
{
    // Null asks for the last requested record again, for instance after the overrides changed. The
    // record is remembered without overrides so that they do not add up: bias 2 with a global bias
    // of 1 gives 3 on each call, not 3 and then 4.
    if (record == nullptr)
        record = state.requestedRaster;
    state.requestedRaster = record;
    GfxRasterState desc = record->desc;
    const RasterStateGLES* applied = record;
    if (overrides.globalDepthBias != 0.0f || overrides.globalSlopeDepthBias != 0.0f)
    {
        // The sum is cut to a whole number towards zero: 1.5 plus 2 is stored as 3.
        desc.depthBias = static_cast<int32_t>(overrides.globalDepthBias + static_cast<float>(desc.depthBias));
        desc.slopeScaledDepthBias += overrides.globalSlopeDepthBias;
        applied = CreateRasterStateGLES(state, desc);
    }
    // -1 means no override. The copy already holds the global bias, so both overrides end up in
    // the one record.
    if (overrides.forceCullMode != -1)
    {
        desc.cullMode = overrides.forceCullMode;
        applied = CreateRasterStateGLES(state, desc);
    }
    if (applied == state.raster)
        return;
    const RasterStateGLES* old = state.raster;
    state.raster = applied;
    if (old == nullptr || old->desc.cullMode != desc.cullMode)
        layer.SetCullMode(desc.cullMode);
    const float bias = static_cast<float>(desc.depthBias);
    if (old == nullptr || old->desc.slopeScaledDepthBias != desc.slopeScaledDepthBias ||
        static_cast<float>(old->desc.depthBias) != bias)
    {
        layer.GL().glPolygonOffset(desc.slopeScaledDepthBias, bias);
        if (desc.slopeScaledDepthBias != 0.0f || bias != 0.0f)
            layer.Enable(kEnablePolygonOffsetFill);
        else
            layer.Disable(kEnablePolygonOffsetFill);
    }
}

void ApplyWindingGLES(DeviceStateGLES& state, CallLayerGLES& layer)
{
    // Two flips cancel out: equal flags give clockwise fronts, and a single set flag gives
    // counter-clockwise.
    layer.GL().glFrontFace(state.userBackface == state.invertWinding ? GL_CW : GL_CCW);
}

bool SetUserBackfaceModeGLES(DeviceStateGLES& state, CallLayerGLES& layer, bool flag)
{
    if (state.userBackface == flag)
        return false;
    state.userBackface = flag;
    ApplyWindingGLES(state, layer);
    return true;
}

bool SetInvertWindingGLES(DeviceStateGLES& state, CallLayerGLES& layer, bool flag)
{
    if (state.invertWinding == flag)
        return false;
    state.invertWinding = flag;
    ApplyWindingGLES(state, layer);
    return true;
}

void BlendBarrierGLES(CallLayerGLES& layer)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    // Coherent advanced blending orders overlapping draws itself, so the barrier matters just for
    // the non-coherent kind.
    if (caps.hasAdvancedBlend && !caps.hasAdvancedBlendCoherent && layer.GL().glBlendBarrierKHR != nullptr)
        layer.GL().glBlendBarrierKHR();
}

// GL clears obey the write masks, so the mask of each buffer to clear is opened first. The calls
// bypass the placeholder checks of ApplyBlendStateGLES and ApplyDepthStateGLES, which would close
// the masks again. The forced records stay current, so the next Apply call sees the difference and
// restores the caller's state.
void ClearWithForcedMasksGLES(DeviceStateGLES& state, CallLayerGLES& layer, uint32_t clearFlags,
                              const float color[4], float depth, int stencil)
{
    uint32_t mask = 0;
    if ((clearFlags & kGfxClearColor) != 0)
    {
        ApplyBlend(state, layer, BlendWithWriteMask(state, nullptr, 15), 1);
        mask |= GL_COLOR_BUFFER_BIT;
        // The coverage-sample buffer clears with colour.
        if (GetGraphicsCaps().gles.hasNVCoverageSample)
            mask |= 0x8000;
    }
    if ((clearFlags & kGfxClearDepth) != 0)
    {
        ApplyDepth(state, layer, DepthWithWrite(state, nullptr, true));
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if ((clearFlags & kGfxClearStencil) != 0)
    {
        SetStencilStateGLES(state, layer, StencilWithWriteMask(state, nullptr, 255), state.stencilReference);
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    layer.ClearBuffers(mask, color, false, stencil, depth);
}

void SetProgramState(DeviceStateGLES& state, CallLayerGLES& layer, uint32_t program, bool hasTessellation,
                     int patchVertices, uint32_t clipMask)
{
    if (program != state.program)
    {
        layer.UseProgram(program, hasTessellation);
        state.program = program;
    }
    const uint32_t tessellation = GetGraphicsCaps().shaderCapsFlags & kShaderCapsTessellation;
    if (hasTessellation && tessellation == kShaderCapsTessellation)
        layer.SetPatchVertices(patchVertices);
    layer.SetClipDistances(clipMask);
    state.dirty = true;
}

void SetTextureState(DeviceStateGLES& state, CallLayerGLES& layer, uint32_t textureName, uint32_t target, int unit,
                     uint32_t samplerKey)
{
    if (unit < 0 || unit >= kMaxTextureUnitsGLES)
        return;
    if (state.activeTextureUnit != unit)
    {
        layer.ActiveTexture(unit);
        state.activeTextureUnit = unit;
    }
    TextureUnitStateGLES& record = state.textureUnits[unit];
    // Done before the early return for an unchanged texture, because the same texture may arrive
    // with another sampler key.
    if ((GetGraphicsCaps().shaderCapsFlags & kShaderCapsCompute) != 0 && record.samplerKey != samplerKey)
    {
        uint32_t sampler = 0;
        // Keys from kSamplerKeyCountGLES up bind sampler 0, which makes GL use the texture's own
        // sampling parameters. Smaller keys share one lazily made sampler each, built from four
        // two-bit fields: key 27 splits into 3, 2, 1 and 0, lowest bits first.
        if (samplerKey < kSamplerKeyCountGLES)
        {
            uint32_t& shared = state.samplerObjects[samplerKey];
            if (shared == 0)
                shared = CreateSampler(layer, samplerKey & 3, (samplerKey >> 2) & 3, (samplerKey >> 4) & 3,
                                       (samplerKey >> 6) & 3, 0);
            sampler = shared;
        }
        layer.BindSampler(unit, sampler);
        record.samplerKey = samplerKey;
    }
    // A unit beyond the count is bound even if its record has the same name, and it raises the
    // count: with 2 in use, unit 4 makes it 5.
    if (unit >= state.textureUnitsInUse)
        state.textureUnitsInUse = unit + 1;
    else if (record.name == textureName)
        return;
    layer.BindTextureOnActiveUnit(textureName, target);
    record.name = textureName;
    record.target = target;
}

void ReleaseSamplerObjectsGLES(DeviceStateGLES& state, CallLayerGLES& layer)
{
    for (uint32_t& sampler : state.samplerObjects)
    {
        if (sampler == 0)
            continue;
        DeleteSampler(layer, sampler);
        // Zero makes SetTextureState create the sampler again when its key next needs binding.
        sampler = 0;
    }
}

void ResetDeviceState(ContextDefaultsGLES& context, DeviceStateGLES& state, CallLayerGLES& layer)
{
    layer.ResetState(context);
    // From here on the records are just noted, with no GL calls, so they must describe the state
    // layer.ResetState leaves behind; a mismatch would make later Apply calls skip needed changes.
    state.depth = state.depthOff;

    GfxBlendState blend = {};
    for (GfxRenderTargetBlendState& target : blend.renderTarget)
        target = {15, kBlendOne, kBlendZero, kBlendOne, kBlendZero, kBlendOpAdd, kBlendOpAdd, 0};
    state.blend = CreateBlendStateGLES(state, blend);

    // Compare function 8 is "always" on both faces.
    const GfxStencilState stencil = {0, 255, 255, 0, {8, 0, 0, 0}, {8, 0, 0, 0}};
    state.stencil = CreateStencilStateGLES(state, stencil);
    state.stencilReference = 0;

    state.raster = CreateRasterStateGLES(state, GfxRasterState{2, 0, 0.0f});
    state.requestedRaster = state.raster;
    state.alphaToCoverage = false;
}

void InvalidateDeviceState(ContextDefaultsGLES& context, DeviceStateGLES& state, CallLayerGLES& layer)
{
    for (TextureUnitStateGLES& unit : state.textureUnits)
        unit = TextureUnitStateGLES();
    // These values match no real unit or program, so the next SetTextureState and SetProgramState
    // send theirs again.
    state.activeTextureUnit = -1;
    state.program = kInvalidNameGLES;
    state.stencil = nullptr;
    state.stencilReference = static_cast<int32_t>(kInvalidNameGLES);
    state.raster = nullptr;
    // Comes last because it fills in the stencil and raster records cleared above.
    ResetDeviceState(context, state, layer);
}
