#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Terrain/Wind/WindModel.h"

#include <cstdint>

class MemoryPool;
class ShaderPropertySheet;

// World bounds of a tree, the key of its local wind.
struct WindBoundsKey
{
    Vector3f center = Vector3f(0, 0, 0);
    Vector3f extents = Vector3f(0, 0, 0);
};

// A tree's private wind while a spherical source makes its wind differ from the global one.
struct LocalWindBlock
{
    WindBoundsKey bounds;
    WindModel model;
    uint8_t updateThisFrame;
};

// A level-of-detail tree's own phases: the model's phase steps added up since the tree was last seen
// in consecutive frames.
struct TreeWindRecord
{
    float time = 0;
    uint8_t restart = 0;
    float phases[WindModel::kChannelCount] = {};
};
static_assert(sizeof(TreeWindRecord) == 48, "one record per tree instance");

// What a tree's wind sheet holds: every vector, or the four its billboard reads.
enum WindPropertyLayout : int
{
    kWindLayoutFull = 0,
    kWindLayoutBillboard = 1,
};

// The process's tree winds: one global model per wind asset, the local blocks of trees in spherical
// sources, and the time of the last update. Main thread only.
class TreeWindRegistry
{
public:
    static constexpr int kLocalBlockSize = 1904;
    static constexpr int kLocalPoolBlockSize = 38080;

    TreeWindRegistry();
    ~TreeWindRegistry();
    TreeWindRegistry(const TreeWindRegistry&) = delete;
    TreeWindRegistry& operator=(const TreeWindRegistry&) = delete;

    // A wind asset's model, updated in frames in which its needs-update byte is set.
    void AddGlobalWind(WindModel* model, uint8_t* needsUpdate);
    void RemoveGlobalWind(WindModel* model);

    // The sum of the directional sources, computed at most once per update.
    Vector3f GlobalWind();
    // Stage 39: every flagged model eased towards its wind and advanced; the others only keep time.
    void UpdateWinds(float now);
    float GetWindTime() const { return m_WindTime; }

    // The model a tree with these bounds is moved by (its local block's, kept in slot, or the asset's
    // global one); null when nothing moves it.
    WindModel* GetLocalWind(const WindBoundsKey& key, LocalWindBlock*& slot, const WindModel& assetWind);
    void ReleaseLocalWind(LocalWindBlock* block);
    // The record's phases brought to this update; the record is zeroed when nothing moves the tree.
    WindModel* AccumulateTreePhases(TreeWindRecord& record, LocalWindBlock*& slot, const WindBoundsKey& key,
                                    const WindModel& assetWind);

    size_t GetLocalBlockCount() const { return m_LocalBlocks.size(); }
    size_t GetGlobalWindCount() const { return m_GlobalWinds.size(); }

private:
    struct GlobalWindEntry
    {
        WindModel* model;
        uint8_t* needsUpdate;
    };
    GlobalWindEntry* FindGlobalWind(const WindModel* model);

    dynamic_array<GlobalWindEntry> m_GlobalWinds;
    // By address.
    dynamic_array<LocalWindBlock*> m_LocalBlocks;
    MemoryPool* m_Pool;
    float m_WindTime = 0;
    Vector3f m_CachedGlobalWind = Vector3f(0, 0, 0);
    float m_CachedGlobalWindTime = -1;
    bool m_HasCachedGlobalWind = false;
};

// Made at start-up, gone at shutdown.
TreeWindRegistry& GetTreeWindRegistry();

// The summed wind of the spherical sources at the bounds' upper middle, for local models.
Vector3f LocalWind(const WindBoundsKey& bounds);

// The model's vectors into a sheet of that layout (with the record's own phases), or zeros without a
// model; a sheet already holding the zero layout is left alone. The hash is recomputed.
void WriteWindProperties(ShaderPropertySheet& sheet, WindPropertyLayout layout, const WindModel* model,
                         const TreeWindRecord& record);
// The zero-valued sheet of a layout, and its hash, which a windless sheet keeps.
const ShaderPropertySheet& GetWindLayoutSheet(WindPropertyLayout layout);
uint32_t GetWindLayoutHash(WindPropertyLayout layout);

// The pulsing wind of mesh trees at a tree's bounds (base position as centre), at time t since the
// scene was loaded: xyz the blowing, w the turbulence.
Vector4f SumSimpleWind(const WindBoundsKey& bounds, float t);

// What the wind stage is told each frame: the frame time and the time since the scene load.
void UpdateTreeWinds(float frameTime, float timeSinceSceneLoad);
float GetTreeWindSceneTime();
