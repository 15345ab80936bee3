#pragma once

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/RenderLoops/Shadows/ShadowMapJobHeader.h"

#include <cstdint>

struct ShaderPassContext;

// One caster draw of a shadow-map view, ordered by its key: two-sided casters last, then material,
// static batch, sub-mesh and depth front to back.
struct ShadowDrawItem
{
    uint64_t key;
    uint32_t runIndex;
    uint32_t entryIndex;
};

// The key's bits below the pass-deciding top (two-sidedness, material, static batch).
constexpr uint64_t kShadowDrawKeyLowMask = (uint64_t(1) << 40) - 1;

uint64_t ShadowDrawKey(const RenderNode& node, const ShadowCasterEntry& entry, const Matrix4x4f& worldToClip);
// Appends one item per entry of the run; the depth part is computed once.
void MakeShadowDrawItems(const ShadowCasterRun& run, uint32_t runIndex, const RenderNodeQueue& casterQueue,
                         const ShadowCasterEntry* entries, const Matrix4x4f& worldToClip, uint32_t& count,
                         ShadowDrawItem* items);

// What changes between two consecutive caster items. Keywords take effect only when a pass is applied,
// so a new LOD-fade sign or a node the batcher cannot join re-applies the pass, not only a new key top
// or bias kind.
struct ShadowCasterPassState
{
    struct Step
    {
        bool flush = false;
        bool writeBias = false;
        bool applyPass = false;
    };

    uint64_t lastTop = 1;
    int lastSign = 0;
    bool noNormalBias = false;

    Step Next(uint64_t top, int sign, bool itemNoNormalBias, bool nodeNeedsNewPass);
};

// The sign of a node's LOD fade: 0 for either zero.
int ShadowLodFadeSign(float lodFade);
// Trails, particles and the other generated-geometry renderers draw without the normal offset.
bool ShadowCasterSkipsNormalBias(const RenderNode& node);

// Draws the runs of one view (split index) whose bit is set in their visibility value (when given) or
// their split mask, with their shaders' shadow-caster passes.
void DrawShadowCasters(int splitIndex, const ShadowCullInput& cullInput, ShaderPassContext& passContext,
                       const ShadowCasterRun* runs, uint32_t runCount, const ShadowCasterEntry* entries,
                       uint32_t entryCount, RenderNodeQueue& casterQueue, bool allowDynamicBatching,
                       const uint32_t* visibility);
