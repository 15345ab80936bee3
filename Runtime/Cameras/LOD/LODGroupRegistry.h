#pragma once

#include "Runtime/Cameras/Culling/CullingParameters.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/SceneGraph/Transform/TransformHierarchy.h"

#include <algorithm>
#include <cstdint>

class Camera;
class Transform;

// What selection reads of one level of a level-of-detail group.
struct LODGroupLevel
{
    // Fraction of the screen's height (0..1) above which the level is drawn.
    float screenRelativeHeight = 1.0f;
    float fadeTransitionWidth = 0.0f;
    int32_t rendererCount = 0;
    // The level's one renderer is a billboard (the tree-style fade then leaves it out).
    bool billboardOnly = false;
    // Instance IDs of the level's renderers, rendererCount of them; null where only the count is known.
    const int32_t* renderers = nullptr;
};

// What selection reads of a group: the group component itself is outside the registry.
struct LODGroupDescription
{
    enum FadeMode : int32_t
    {
        kFadeNone = 0,
        kCrossFade = 1,
        kSpeedTree = 2
    };

    int32_t instanceID = 0;
    FadeMode fadeMode = kFadeNone;
    bool animateCrossFading = false;
    const LODGroupLevel* levels = nullptr;
    uint32_t levelCount = 0;
    // Where the group sits: its reference point and size are in the transform's local space.
    Transform* transform = nullptr;
    Vector3f localReferencePoint = Vector3f(0, 0, 0);
    float size = 1.0f;
    // The group's record in the global registry, as its owner stored it from AddLODGroup.
    uint32_t lodGroupIndex = 0;
};

// One camera's choice: a byte of active levels and a fade per group record (record 0 is no group).
struct LODSelection
{
    const uint8_t* masks = nullptr;
    const float* fades = nullptr;
    uint32_t count = 0;
};

// The compact record of each level-of-detail group and, per camera, which levels are drawn and how far
// a cross-fade between two of them has come. Culling tests a renderer's level mask against the camera's
// byte for its group; node building turns the fade into the renderer's fade value. Main thread only.
class LODGroupRegistry
{
public:
    static constexpr uint32_t kMaxLODLevels = 8;
    // A culling record has 28 bits for the group index.
    static constexpr uint32_t kMaxRecords = 0x10000000u;
    // Fade parameters that are markers, not fade bands.
    static constexpr uint32_t kFadeSpeedTree = 0x80000000u;
    static constexpr uint32_t kFadeAnimated = 0x80000001u;
    static constexpr uint32_t kFadeAnimatedFromPrevious = 0x80000003u;

    struct Record
    {
        Vector3f worldReferencePoint = Vector3f(0, 0, 0);
        float worldSize = 0;
        float largestDistance = 0;
        uint32_t lodCount = 0;
        float distances[kMaxLODLevels] = {};
        // A float fade band (0 for none) or one of the markers.
        uint32_t fades[kMaxLODLevels] = {};
        const LODGroupDescription* group = nullptr;
        uint8_t forcedMask = 0;
    };

    explicit LODGroupRegistry(uint32_t maxRecords = kMaxRecords);
    ~LODGroupRegistry();
    LODGroupRegistry(const LODGroupRegistry&) = delete;
    LODGroupRegistry& operator=(const LODGroupRegistry&) = delete;

    // The group's index, 0 (with a warning) when the registry is full. The description must outlive the
    // record; levels past the eighth are not used. Asked to, the registry follows the group's transform.
    uint32_t AddLODGroup(const LODGroupDescription& group, const Vector3f& worldReferencePoint,
                         bool registerForTransformChanges, float worldSize);
    void UpdateLODGroupParameters(uint32_t index, const LODGroupDescription& group,
                                  const Vector3f& worldReferencePoint, float worldSize);
    // Every camera's choice for this culling, recomputed at most once per millisecond of real time.
    LODSelection CalculateLODs(const LODParameters& parameters, int32_t cameraInstanceID, float deltaTime,
                               double realtime);
    // A group that goes keeps its index (groups are never removed one by one) but no longer points at
    // its description: its record has no level, so every camera culls what still names it.
    void DetachLODGroup(uint32_t index);
    // A destroyed camera's choice goes.
    void RemoveCamera(int32_t cameraInstanceID);
    // Choices not updated for longer than a cross-fade goes.
    void RemoveStaleCameraCaches(double realtime);
    void Reserve(uint32_t count);
    // The change systems that report the groups' moved transforms (position and rotation; scale).
    void RegisterTransformSystems();
    void UnregisterTransformSystems();
    // Reference points of moved groups, and sizes and distances of rescaled ones, brought up to date.
    void UpdateForTransformChanges();
    // Back to no group; cameras keep their (now empty) choices.
    void Clear();
    // Every record and choice freed (runtime clean-up).
    void ReleaseMemory();

    // With the empty record 0.
    uint32_t GetRecordCount() const { return std::max(uint32_t(m_Records.size()), 1u); }
    const Record& GetRecord(uint32_t index) const { return m_Records[index]; }
    uint32_t GetCameraCacheCount() const { return uint32_t(m_Caches.size()); }
    void SetLODBias(float bias) { m_LODBias = bias; }
    float GetLODBias() const { return m_LODBias; }
    void SetMaximumLODLevel(int32_t level) { m_MaximumLODLevel = level; }
    int32_t GetMaximumLODLevel() const { return m_MaximumLODLevel; }
    float GetCrossFadeAnimationDuration() const { return m_CrossFadeAnimationDuration; }

private:
    struct CameraCache;
    void EnsureDummyRecord();
    CameraCache& FindOrCreateCache(int32_t cameraInstanceID);
    void SelectGroup(uint32_t index, uint32_t startBit, float relativeDistance, float fadeStep,
                     CameraCache& cache) const;

    static void UpdateMovedReferencePoints(void* userData, int32_t jobIndex, const TransformRef* batch,
                                           uint32_t count);
    void FollowTransform(const LODGroupDescription& group, uint32_t index);
    uint32_t FindTransformRecord(const TransformRef& ref) const;

    uint32_t m_MaxRecords;
    dynamic_array<Record> m_Records;
    int32_t m_MoveSystem = -1;
    int32_t m_ScaleSystem = -1;
    struct FollowedTransform
    {
        int32_t transformInstanceID;
        uint32_t record;
        bool operator<(const FollowedTransform& other) const
        {
            return transformInstanceID < other.transformInstanceID;
        }
    };
    // By the transform's instance ID once sorted: sorted before each update, not on each add.
    dynamic_array<FollowedTransform> m_TransformRecords;
    bool m_TransformRecordsSorted = true;
    dynamic_array<TransformRef> m_Rescaled;
    float m_LODBias = 1.0f;
    int32_t m_MaximumLODLevel = 0;
    float m_CrossFadeAnimationDuration = 0.5f;
    dynamic_array<CameraCache*> m_Caches;
};

// The managers whose choices culling reads, one per provider slot (null for an empty one), and the count
// of slots up to the last filled one: slot 0 is the global registry, the further slots the terrains'
// tree registries drawn for the camera; bit 0 of skipFlags leaves those out.
constexpr int kLODProviderSlotCount = 32;
int GetLODProviders(const Camera& camera, LODGroupRegistry* (&providers)[kLODProviderSlotCount],
                    uint32_t skipFlags);
// Puts the tree registries of the camera's terrains into their slots (from 1 on); installed by the
// start-up function, as the terrain module sits above the cameras.
typedef void (*TreeLODProviderPublisher)(const Camera& camera, LODGroupRegistry** slots, int slotCount);
void SetTreeLODProviderPublisher(TreeLODProviderPublisher publisher);

// A renderer's fade inside its group: from the levels it is in, the group's active levels and fade.
float GetLODFade(uint8_t rendererMask, uint8_t activeMask, float fade);

LODGroupRegistry& GetLODGroupRegistry();
// The global registry's groups whose transforms changed, before a camera's level choice.
void UpdateLODGroupsForTransformChanges();
