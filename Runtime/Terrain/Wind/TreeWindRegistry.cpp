/*
 * Turns the scene's wind sources into moving wind models and writes these to the trees' shader
 * sheets. Directional sources add up to one global wind; spherical ones act per tree, through a
 * pooled copy of the model that lives while the tree is reached or still settling. Trees ask
 * through AccumulateTreePhases, which flags the model they follow, and the next UpdateWinds
 * advances only flagged models. WriteWindProperties then combines a model's outputs with the
 * tree's own phases.
 */
#include "Runtime/Terrain/Wind/TreeWindRegistry.h"

#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Memory/MemoryPool.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"
#include "Runtime/Terrain/Wind/WindSource.h"

#include <algorithm>
#include <cmath>
#include <cstring>

static_assert(sizeof(LocalWindBlock) <= TreeWindRegistry::kLocalBlockSize, "a local block fits a pool entry");

namespace
{
TreeWindRegistry* s_Registry = nullptr;
float s_SceneTime = 0;

const char* const kOutputNames[WindModel::kOutputCount] = {
    "_ST_WindVector",      "_ST_WindGlobal",       "_ST_WindBranch",           "_ST_WindBranchTwitch",
    "_ST_WindBranchWhip",  "_ST_WindBranchAnchor", "_ST_WindBranchAdherences", "_ST_WindTurbulences",
    "_ST_WindLeaf1Ripple", "_ST_WindLeaf1Tumble",  "_ST_WindLeaf1Twitch",      "_ST_WindLeaf2Ripple",
    "_ST_WindLeaf2Tumble", "_ST_WindLeaf2Twitch",  "_ST_WindFrondRipple",
};
const int kBillboardOutputs[3] = {WindModel::kWindVector, WindModel::kWindGlobal,
                                  WindModel::kWindBranchAdherences};
// Which output component carries each of the ten channel phases.
const int kPhaseSlots[WindModel::kChannelCount][2] = {
    {WindModel::kWindGlobal, 0},      {WindModel::kWindBranch, 0},      {WindModel::kWindBranch, 2},
    {WindModel::kWindLeaf1Ripple, 0}, {WindModel::kWindLeaf1Tumble, 0}, {WindModel::kWindLeaf1Twitch, 2},
    {WindModel::kWindLeaf2Ripple, 0}, {WindModel::kWindLeaf2Tumble, 0}, {WindModel::kWindLeaf2Twitch, 2},
    {WindModel::kWindFrondRipple, 0},
};

struct WindNames
{
    int32_t enabled;
    int32_t outputs[WindModel::kOutputCount];
};
WindNames s_Names;
ShaderPropertySheet* s_Layouts[2] = {};
uint32_t s_LayoutHashes[2] = {};

// Resolves the property IDs before the sheets that use them, then builds one zeroed sheet per
// layout. The layout value is the array index, and WriteWindProperties compares with the stored
// hash to recognise a sheet that is already calm.
void BuildLayouts()
{
    s_Names.enabled = FastPropertyName::IDFromString("_WindEnabled");
    for (int i = 0; i < WindModel::kOutputCount; ++i)
        s_Names.outputs[i] = FastPropertyName::IDFromString(kOutputNames[i]);
    // Registered for the tree shaders; this system does not write them.
    FastPropertyName::IDFromString("_WindQuality");
    FastPropertyName::IDFromString("_ST_WindAnimation");

    const Vector4f zero(0, 0, 0, 0);
    for (int layout = 0; layout < 2; ++layout)
    {
        ShaderPropertySheet* sheet = PLIMO_NEW(ShaderPropertySheet, kMemTerrain)(kMemTerrain);
        sheet->SetFloat(s_Names.enabled, 0.0f);
        if (layout == kWindLayoutFull)
            for (int i = 0; i < WindModel::kOutputCount; ++i)
                sheet->SetVector(s_Names.outputs[i], zero);
        else
            for (int output : kBillboardOutputs)
                sheet->SetVector(s_Names.outputs[output], zero);
        s_LayoutHashes[layout] = sheet->ComputeHash();
        s_Layouts[layout] = sheet;
    }
}

void InitializeTreeWind(void*)
{
    s_Registry = PLIMO_NEW(TreeWindRegistry, kMemTerrain)();
    BuildLayouts();
}

void CleanupTreeWind(void*)
{
    PLIMO_DELETE(s_Registry, kMemTerrain);
    s_Registry = nullptr;
    for (ShaderPropertySheet*& sheet : s_Layouts)
    {
        if (sheet)
            sheet->Release();
        sheet = nullptr;
    }
}

RegisterRuntimeInitializeAndCleanup s_TreeWindRegistration(&InitializeTreeWind, &CleanupTreeWind, 1);

float SqrDistanceToBox(const Vector3f& point, const WindBoundsKey& box)
{
    float sum = 0;
    const float p[3] = {point.x, point.y, point.z};
    const float c[3] = {box.center.x, box.center.y, box.center.z};
    const float e[3] = {box.extents.x, box.extents.y, box.extents.z};
    for (int i = 0; i < 3; ++i)
    {
        const float d = std::fabs(p[i] - c[i]) - e[i];
        if (d > 0)
            sum += d * d;
    }
    return sum;
}

Vector3f UnitOrZero(const Vector3f& v)
{
    const float length = std::sqrt(Dot(v, v));
    return length > 0.0f ? v / length : Vector3f(0, 0, 0);
}

// The point of a tree that spherical sources blow at: half its extent above its centre.
Vector3f WindPoint(const WindBoundsKey& bounds)
{
    return Vector3f(bounds.center.x, bounds.center.y + 0.5f * bounds.extents.y, bounds.center.z);
}

// 1 - distance² / radius² of a spherical source at the bounds; not positive outside its reach.
float SphericalFalloff(const WindSource& source, const Vector3f& position, const WindBoundsKey& bounds)
{
    // With radius 10 and a box 6 away this gives 1 - 36 / 100 = 0.64. A zero radius gives minus
    // infinity or NaN, and the callers' tests take either as out of reach.
    const float r2 = source.radius * source.radius;
    return 1.0f - SqrDistanceToBox(position, bounds) / r2;
}

void SetWindTarget(WindModel& model, const Vector3f& wind)
{
    const float length = std::sqrt(Dot(wind, wind));
    if (length > 1e-6f)
        model.SetTarget(wind / length, length);
    else
        model.SetTarget(model.targetDirection, 0.0f);
}

bool IsZero(const Vector3f& v)
{
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}
} // namespace

TreeWindRegistry& GetTreeWindRegistry()
{
    return *s_Registry;
}

TreeWindRegistry::TreeWindRegistry()
    : m_GlobalWinds(kMemTerrain), m_LocalBlocks(kMemTerrain),
      m_Pool(PLIMO_NEW(MemoryPool, kMemTerrain)(kMemTerrain, true, "SpeedTreeLocalWind", kLocalBlockSize,
                                                kLocalPoolBlockSize))
{
}

TreeWindRegistry::~TreeWindRegistry()
{
    // Blocks still lent to trees go back directly, as ReleaseLocalWind would erase from the list
    // being walked. Slots that point at them must not be used afterwards.
    for (LocalWindBlock* block : m_LocalBlocks)
        m_Pool->Deallocate(block);
    PLIMO_DELETE(m_Pool, kMemTerrain);
}

// Both pointers are borrowed and used by UpdateWinds, so the model must be removed before either
// goes away. Adding a known model again does nothing, and its first flag pointer stays.
void TreeWindRegistry::AddGlobalWind(WindModel* model, uint8_t* needsUpdate)
{
    if (!FindGlobalWind(model))
        m_GlobalWinds.push_back(GlobalWindEntry{model, needsUpdate});
}

void TreeWindRegistry::RemoveGlobalWind(WindModel* model)
{
    for (size_t i = 0; i < m_GlobalWinds.size(); ++i)
        if (m_GlobalWinds[i].model == model)
        {
            m_GlobalWinds.erase(m_GlobalWinds.begin() + i);
            return;
        }
}

TreeWindRegistry::GlobalWindEntry* TreeWindRegistry::FindGlobalWind(const WindModel* model)
{
    for (GlobalWindEntry& entry : m_GlobalWinds)
        if (entry.model == model)
            return &entry;
    return nullptr;
}

Vector3f TreeWindRegistry::GlobalWind()
{
    if (!m_HasCachedGlobalWind || m_CachedGlobalWindTime != m_WindTime)
    {
        Vector3f sum(0, 0, 0);
        for (const WindSource* source = GetFirstWindSource(); source; source = source->next)
            if (source->mode == WindSource::kDirectional)
                sum = sum + GetWindSourceForward(*source) * source->mainStrength;
        m_CachedGlobalWind = sum;
        m_CachedGlobalWindTime = m_WindTime;
        m_HasCachedGlobalWind = true;
    }
    return m_CachedGlobalWind;
}

// Advances the models that trees asked for since the last call. m_WindTime changes only at the
// end: a new time makes the next GlobalWind sum the sources again and lets each tree record take
// one more phase step.
void TreeWindRegistry::UpdateWinds(float now)
{
    const Vector3f global = GlobalWind();
    for (GlobalWindEntry& entry : m_GlobalWinds)
    {
        if (*entry.needsUpdate)
        {
            SetWindTarget(*entry.model, global);
            entry.model->Advance(now);
            *entry.needsUpdate = 0;
        }
        else
            entry.model->lastUpdateTime = now;
    }
    for (LocalWindBlock* block : m_LocalBlocks)
    {
        if (block->updateThisFrame)
        {
            // The local part is taken at the bounds last stored by GetLocalWind. Once no source
            // reaches them it is zero, so the target returns to the global wind and the block can
            // settle and be released.
            SetWindTarget(block->model, global + LocalWind(block->bounds));
            block->model.Advance(now);
            block->updateThisFrame = 0;
        }
        else
            block->model.lastUpdateTime = now;
    }
    m_WindTime = now;
}

// Picks the model a tree follows: its own block while spherical wind affects it, else its asset's
// shared model, else null when that is calm or not registered. The slot belongs to the caller and
// is filled or nulled here.
WindModel* TreeWindRegistry::GetLocalWind(const WindBoundsKey& key, LocalWindBlock*& slot,
                                          const WindModel& assetWind)
{
    const Vector3f global = GlobalWind();
    GlobalWindEntry* entry = FindGlobalWind(&assetWind);
    if (entry)
    {
        const WindModel& model = *entry->model;
        if (model.targetStrength != 0.0f || model.IsChanging() || !IsZero(global))
            *entry->needsUpdate = 1;
        else
            entry = nullptr; // calm: it moves nothing
    }
    WindModel* const fallback = entry ? entry->model : nullptr;

    const Vector3f local = LocalWind(key);
    if (!slot && IsZero(local))
        return fallback;
    if (!slot)
    {
        LocalWindBlock* block = static_cast<LocalWindBlock*>(m_Pool->Allocate());
        std::memset(static_cast<void*>(block), 0, sizeof(LocalWindBlock));
        block->model.SetDefaults();
        // Copying the shared model starts the block from the same state, so the tree does not jump
        // when a spherical source first reaches it. Without a moving shared model only the asset's
        // parameters are taken.
        if (entry)
            block->model = *entry->model;
        else
        {
            block->model.parameters = assetWind.parameters;
            block->model.Advance(m_WindTime);
        }
        SetWindTarget(block->model, global + local);
        // Kept sorted by address, which the binary search in ReleaseLocalWind relies on.
        m_LocalBlocks.insert(std::lower_bound(m_LocalBlocks.begin(), m_LocalBlocks.end(), block), block);
        slot = block;
    }

    LocalWindBlock* block = slot;
    block->bounds = key;
    const WindModel& model = block->model;
    // The block stays while it is changing or its target is more than 1e-5 away from the global
    // wind, compared as squares. With global (3, 0, 0), a target of (3, 0, 0.5) gives 0.25 and
    // keeps it; a settled target of (3, 0, 0) gives 0 and releases it.
    const Vector3f difference = model.targetDirection * model.targetStrength - global;
    if (model.IsChanging() || Dot(difference, difference) > 1e-5f * 1e-5f)
    {
        block->updateThisFrame = 1;
        return &block->model;
    }
    ReleaseLocalWind(block);
    slot = nullptr;
    return fallback;
}

// Null is accepted. The caller's pointer is not cleared, so each holder must null its own slot, as
// GetLocalWind does.
void TreeWindRegistry::ReleaseLocalWind(LocalWindBlock* block)
{
    if (!block)
        return;
    auto it = std::lower_bound(m_LocalBlocks.begin(), m_LocalBlocks.end(), block);
    if (it != m_LocalBlocks.end() && *it == block)
        m_LocalBlocks.erase(it);
    m_Pool->Deallocate(block);
}

// Each tree adds the model's steps to its own phases, at most once per wind time, so changing
// between shared model and local block causes no jump. With own phase 4.0, model phase 9.0 and
// step 0.25 it moves to 4.25, or to 9.0 on a restart.
WindModel* TreeWindRegistry::AccumulateTreePhases(TreeWindRecord& record, LocalWindBlock*& slot,
                                                  const WindBoundsKey& key, const WindModel& assetWind)
{
    WindModel* model = GetLocalWind(key, slot, assetWind);
    if (!model)
    {
        record = TreeWindRecord();
        return nullptr;
    }
    if (record.time != m_WindTime)
    {
        record.time = m_WindTime;
        if (record.restart)
        {
            std::copy(model->phases, model->phases + WindModel::kChannelCount, record.phases);
            record.restart = 0;
        }
        else
            for (int k = 0; k < WindModel::kChannelCount; ++k)
                record.phases[k] += model->phaseDeltas[k];
    }
    return model;
}

// Each spherical source in reach counts with its full main strength, directed from the source to
// the tree: the falloff only decides reach here, while in SumSimpleWind it also scales.
Vector3f LocalWind(const WindBoundsKey& bounds)
{
    Vector3f sum(0, 0, 0);
    const Vector3f point = WindPoint(bounds);
    for (const WindSource* source = GetFirstWindSource(); source; source = source->next)
    {
        if (source->mode != WindSource::kSpherical)
            continue;
        const Vector3f position = GetWindSourcePosition(*source);
        if (SphericalFalloff(*source, position, bounds) > 0.0f)
            sum = sum + UnitOrZero(point - position) * source->mainStrength;
    }
    return sum;
}

const ShaderPropertySheet& GetWindLayoutSheet(WindPropertyLayout layout)
{
    return *s_Layouts[layout];
}

uint32_t GetWindLayoutHash(WindPropertyLayout layout)
{
    return s_LayoutHashes[layout];
}

void WriteWindProperties(ShaderPropertySheet& sheet, WindPropertyLayout layout, const WindModel* model,
                         const TreeWindRecord& record)
{
    if (!model)
    {
        // An equal hash means the sheet already holds the zero layout, so calm trees skip the
        // rewrite. This depends on ComputeHash closing each write below.
        if (sheet.GetHash() == s_LayoutHashes[layout])
            return;
        sheet.SetFloat(s_Names.enabled, 0.0f);
        const Vector4f zero(0, 0, 0, 0);
        if (layout == kWindLayoutFull)
            for (int i = 0; i < WindModel::kOutputCount; ++i)
                sheet.SetVector(s_Names.outputs[i], zero);
        else
            for (int output : kBillboardOutputs)
                sheet.SetVector(s_Names.outputs[output], zero);
        sheet.ComputeHash();
        return;
    }

    sheet.SetFloat(s_Names.enabled, 1.0f);
    if (layout == kWindLayoutFull)
    {
        Vector4f values[WindModel::kOutputCount];
        std::copy(model->outputs, model->outputs + WindModel::kOutputCount, values);
        // The tree's own phases replace the model's in the copy, with a Vector4f addressed as four
        // floats: channel 2 goes to component 2, z, of the branch vector.
        for (int k = 0; k < WindModel::kChannelCount; ++k)
            (&values[kPhaseSlots[k][0]].x)[kPhaseSlots[k][1]] = record.phases[k];
        for (int i = 0; i < WindModel::kOutputCount; ++i)
            sheet.SetVector(s_Names.outputs[i], values[i]);
    }
    else
    {
        Vector4f global = model->outputs[WindModel::kWindGlobal];
        // This component is the slot of channel 0's phase. Billboards carry that phase per
        // instance, so clearing it keeps sheets written from one model alike.
        global.x = 0;
        sheet.SetVector(s_Names.outputs[WindModel::kWindVector], model->outputs[WindModel::kWindVector]);
        sheet.SetVector(s_Names.outputs[WindModel::kWindGlobal], global);
        sheet.SetVector(s_Names.outputs[WindModel::kWindBranchAdherences],
                        model->outputs[WindModel::kWindBranchAdherences]);
    }
    sheet.ComputeHash();
}

// Wind at the bounds without any model: xyz is the summed blow and w the summed turbulence, both
// scaled by each source's pulse.
Vector4f SumSimpleWind(const WindBoundsKey& bounds, float t)
{
    const float kPi = 3.14159265358979f;
    Vector4f sum(0, 0, 0, 0);
    for (const WindSource* source = GetFirstWindSource(); source; source = source->next)
    {
        // The position terms spread the pulse over the terrain: trees 10 units apart along x are
        // one radian out of step.
        const float angle =
            t * kPi * source->pulseFrequency + 0.1f * bounds.center.x + 0.1f * bounds.center.z;
        // At angle 0 the cosines add up to 3, so a magnitude of 0.5 gives 0.5 * 0.999 + 1 =
        // 1.4995.
        float pulse = source->pulseMagnitude *
                          ((std::cos(angle) + std::cos(0.375f * angle) + std::cos(0.05f * angle)) * 0.333f) +
                      1.0f;
        Vector3f direction;
        if (source->mode == WindSource::kSpherical)
        {
            const Vector3f position = GetWindSourcePosition(*source);
            const float falloff = SphericalFalloff(*source, position, bounds);
            if (!(falloff > 0.0f))
                continue;
            direction = UnitOrZero(WindPoint(bounds) - position);
            pulse *= falloff;
        }
        else
            direction = GetWindSourceForward(*source);
        const Vector3f blow = direction * (pulse * source->mainStrength);
        sum = Vector4f(sum.x + blow.x, sum.y + blow.y, sum.z + blow.z, sum.w + pulse * source->turbulence);
    }
    return sum;
}

void UpdateTreeWinds(float frameTime, float timeSinceSceneLoad)
{
    // Stored even without a registry, so GetTreeWindSceneTime does not depend on one.
    s_SceneTime = timeSinceSceneLoad;
    if (s_Registry)
        s_Registry->UpdateWinds(frameTime);
}

float GetTreeWindSceneTime()
{
    return s_SceneTime;
}
