/*
 * Chooses, for each camera, which levels of every group are active and how far they are faded.
 * Each group has a record of switching distances, and each camera has a cache of masks and fades
 * indexed like the records, so records and caches must grow and shrink together. CalculateLODs
 * turns the camera's view into a relative distance per group, and SelectGroup compares it with the
 * record and updates the cache. Animated fades continue from the mask and fade left by the
 * previous update. GetLODFade then turns a group's result into one renderer's fade value.
 */
#include "Runtime/Cameras/LOD/LODGroupRegistry.h"

#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/MemoryManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// One camera's choices, with masks and fades parallel to the registry's records. Besides being the
// result, they are the state from which an animated fade goes on.
struct LODGroupRegistry::CameraCache
{
    explicit CameraCache(int32_t camera) : cameraInstanceID(camera), masks(kMemCulling), fades(kMemCulling) {}

    int32_t cameraInstanceID;
    double lastUpdate = 0.0;
    dynamic_array<uint8_t> masks;
    dynamic_array<float> fades;
};

namespace
{
void InitializeLODGroups(void*)
{
    GetLODGroupRegistry().RegisterTransformSystems();
}

// Groups are kept until the runtime ends; their memory goes back before the memory manager does.
void CleanupLODGroups(void*)
{
    GetLODGroupRegistry().UnregisterTransformSystems();
    GetLODGroupRegistry().ReleaseMemory();
}

// After the transform change dispatch, whose systems report the groups' moves.
RegisterRuntimeInitializeAndCleanup s_LODRegistration(&InitializeLODGroups, &CleanupLODGroups);

// Copies the bits instead of converting the number. A record's fade entry holds either the bits of
// a band width or a marker, and SelectGroup tells them apart by reading it as a float first, so no
// marker may read as a positive float.
float AsFloat(uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

uint32_t AsBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

bool IsAnimatedMarker(uint32_t fade)
{
    return fade == LODGroupRegistry::kFadeAnimated || fade == LODGroupRegistry::kFadeAnimatedFromPrevious;
}

// The animated cross-fade between the level bit v and a neighbour; false when it does not apply.
bool AnimatedStep(uint32_t v, uint32_t marker, float step, uint8_t& mask, float& fade)
{
    if (step <= 0.0f)
        return false;
    // Moving to a farther level: for v = 0x02 a mask of 0x01 becomes 0x03 with fade 1, and each
    // update then subtracts the step until 0x02 remains alone. In a pair, fade is the share of the
    // nearer level, the lower bit.
    if (marker == LODGroupRegistry::kFadeAnimatedFromPrevious)
    {
        if (mask == v >> 1)
        {
            mask = uint8_t(v | v >> 1);
            fade = 1.0f;
            return true;
        }
        if (mask == (v | v >> 1))
        {
            fade -= step;
            if (fade <= 0.0f)
                mask = uint8_t(v), fade = 0.0f;
            return true;
        }
    }
    // The bit after the eighth level does not fit in the mask, so there is no farther neighbour to
    // fade from.
    if (v == 0x80)
        return false;
    // Coming back from a farther level: for v = 0x02 a mask of 0x04 becomes 0x06 with fade 0,
    // which rises to 1 before 0x02 remains alone.
    if (mask == v << 1)
    {
        mask = uint8_t(v | v << 1);
        fade = 0.0f;
        return true;
    }
    if (mask == (v | v << 1))
    {
        fade += step;
        if (fade >= 1.0f)
            mask = uint8_t(v), fade = 0.0f;
        return true;
    }
    return false;
}

int BitCount(uint32_t value)
{
    return __builtin_popcount(value);
}
} // namespace

LODGroupRegistry::LODGroupRegistry(uint32_t maxRecords)
    : m_MaxRecords(maxRecords), m_Records(kMemCulling), m_TransformRecords(kMemCulling),
      m_Rescaled(kMemCulling), m_Caches(kMemCulling)
{
}

LODGroupRegistry::~LODGroupRegistry()
{
    UnregisterTransformSystems();
    ReleaseMemory();
}

void LODGroupRegistry::EnsureDummyRecord()
{
    // Group index 0 means no group: its record stays zero.
    if (m_Records.empty())
        m_Records.push_back(Record());
}

uint32_t LODGroupRegistry::AddLODGroup(const LODGroupDescription& group, const Vector3f& worldReferencePoint,
                                       bool registerForTransformChanges, float worldSize)
{
    EnsureDummyRecord();
    // The dummy record counts towards the limit, so a limit of 4 leaves room for three groups.
    if (m_Records.size() >= m_MaxRecords)
    {
        LogReport(kLogModeWarning, group.instanceID,
                  "Reaching maximum allowed number of LODGroups. Skipping.");
        return 0;
    }
    const uint32_t index = uint32_t(m_Records.size());
    m_Records.push_back(Record());
    if (registerForTransformChanges)
        FollowTransform(group, index);
    UpdateLODGroupParameters(index, group, worldReferencePoint, worldSize);
    // Each existing cache gets an entry for the new record, since SelectGroup indexes the caches
    // by record.
    for (CameraCache* cache : m_Caches)
    {
        cache->masks.push_back(0);
        cache->fades.push_back(0.0f);
    }
    // UpdateLODGroupParameters does not touch the forced mask, so later updates of a group keep
    // it.
    m_Records[index].forcedMask = 0;
    return index;
}

void LODGroupRegistry::UpdateLODGroupParameters(uint32_t index, const LODGroupDescription& group,
                                                const Vector3f& worldReferencePoint, float worldSize)
{
    if (index == 0 || index >= m_Records.size())
        return;
    Record& record = m_Records[index];
    // A record has room for eight levels; a group listing more draws its first eight.
    const uint32_t count = std::min(group.levelCount, kMaxLODLevels);
    record.worldReferencePoint = worldReferencePoint;
    record.worldSize = worldSize;
    // Only the address is kept, so the description must outlive the record's use of it.
    record.group = &group;
    record.lodCount = count;
    record.largestDistance = 0.0f;
    const bool billboardTail =
        count > 0 && group.levels[count - 1].rendererCount == 1 && group.levels[count - 1].billboardOnly;
    // Number of leading levels that fade within themselves; the levels after them cross-fade. Four
    // levels ending in a single billboard give 2, and four without one give 3.
    uint32_t speedTreeLevels = 0;
    if (group.fadeMode == LODGroupDescription::kSpeedTree && count > 0)
        speedTreeLevels = billboardTail ? (count < 2 ? 0 : count - 2) : count - 1;

    for (uint32_t i = 0; i < count; ++i)
    {
        const LODGroupLevel& level = group.levels[i];
        // The relative distance at which the group shrinks to this share of the screen: size 2 and
        // height 0.5 give 4. CalculateLODs produces distances in the same unit.
        record.distances[i] = worldSize / level.screenRelativeHeight;
        record.fades[i] = 0;
        record.largestDistance = std::max(record.largestDistance, record.distances[i]);
        // A group of almost no size keeps plain switches, with no fade on any level.
        if (std::fabs(worldSize) <= 0.000001f)
            continue;
        if (i >= speedTreeLevels && group.fadeMode != LODGroupDescription::kFadeNone)
        {
            bool stop = false;
            if (group.animateCrossFading)
            {
                // Only levels after the first cross-fading one may fade in from the level before.
                // Level 7 keeps its marker for that purpose, while SelectGroup closes its way out
                // to culled.
                record.fades[i] = i > speedTreeLevels ? kFadeAnimatedFromPrevious : kFadeAnimated;
                stop = i >= kMaxLODLevels - 1;
            }
            else if (i >= kMaxLODLevels - 1)
                stop = true;
            else if (level.fadeTransitionWidth > 0.00001f)
            {
                // The band is the stretch before the switch in which both levels show. With size
                // 2, height 0.5, width 0.5 and a previous height of 1, it starts at height 0.75,
                // or distance 2.67, and ends at 4, so it is 1.33 long. A level higher than the one
                // before it would give a negative band, which becomes 0, meaning no fade.
                const float previousHeight = i == 0 ? 1.0f : group.levels[i - 1].screenRelativeHeight;
                const float band =
                    record.distances[i] -
                    worldSize / (level.screenRelativeHeight +
                                 level.fadeTransitionWidth * (previousHeight - level.screenRelativeHeight));
                record.fades[i] = AsBits(band > 0.0f ? band : 0.0f);
            }
            if (stop)
            {
                // Fading the last level out would take a ninth level bit.
                if (level.rendererCount > 0)
                    LogReport(kLogModeWarning, group.instanceID,
                              "Cross-fading from LOD%d to Culled is disabled.", int(i));
                break;
            }
        }
        else if (i < speedTreeLevels && group.fadeMode == LODGroupDescription::kSpeedTree)
            record.fades[i] = kFadeSpeedTree;
    }
}

LODGroupRegistry::CameraCache& LODGroupRegistry::FindOrCreateCache(int32_t cameraInstanceID)
{
    EnsureDummyRecord();
    for (CameraCache* cache : m_Caches)
        if (cache->cameraInstanceID == cameraInstanceID)
            return *cache;
    // Caches are allocated one by one, so a returned reference survives growth of m_Caches. The
    // zero masks match no animated step, so a camera's first selection appears without fading in.
    CameraCache* cache = PLIMO_NEW(CameraCache, kMemCulling)(cameraInstanceID);
    cache->masks.resize_initialized(m_Records.size(), 0);
    cache->fades.resize_initialized(m_Records.size(), 0.0f);
    m_Caches.push_back(cache);
    return *cache;
}

LODSelection LODGroupRegistry::CalculateLODs(const LODParameters& parameters, int32_t cameraInstanceID,
                                             float deltaTime, double realtime)
{
    CameraCache& cache = FindOrCreateCache(cameraInstanceID);
    // Cameras culled twice within a millisecond (shadows, several targets) share one choice.
    if (realtime - cache.lastUpdate > 0.001)
    {
        cache.lastUpdate = realtime;
        const float scale = parameters.orthographic
                                ? parameters.orthographicSize
                                : std::tan(parameters.fieldOfView * 0.5f * 3.14159265358979f / 180.0f);
        // For a perspective camera, the relative distance is the view's height at the group
        // divided by the bias. With a 90 degree field of view and bias 1, a group 3 units away
        // gets 6. A larger bias shortens it and so holds on to detailed levels longer.
        const float distanceScale = 2.0f * scale / m_LODBias;
        const uint32_t startBit = 1u << std::min(std::max(m_MaximumLODLevel, 0), 7);
        // The share of a fade covered by this update: 0.02 s of a 0.5 s fade is 0.04. A zero step
        // makes animated levels switch at once.
        const float fadeStep = deltaTime / m_CrossFadeAnimationDuration;
        for (uint32_t i = 1; i < m_Records.size(); ++i)
        {
            // Distance does not change size in an orthographic view, so every group gets the same
            // value.
            const float distance =
                parameters.orthographic
                    ? distanceScale
                    : distanceScale * Magnitude(m_Records[i].worldReferencePoint - parameters.cameraPosition);
            SelectGroup(i, startBit, distance, fadeStep, cache);
        }
    }
    // The selection points into the camera's cache, so adding a group, clearing the registry or
    // removing the camera can invalidate it.
    return LODSelection{cache.masks.data(), cache.fades.data(), uint32_t(cache.masks.size())};
}

void LODGroupRegistry::SelectGroup(uint32_t index, uint32_t startBit, float relativeDistance, float fadeStep,
                                   CameraCache& cache) const
{
    const Record& record = m_Records[index];
    uint8_t& mask = cache.masks[index];
    float& fade = cache.fades[index];
    const uint32_t count = record.lodCount;
    if (record.forcedMask != 0)
    {
        mask = record.forcedMask;
        fade = 0.0f;
        return;
    }
    // Clamped exactly as startBit is in CalculateLODs, because level and bit advance together from
    // there. A group with no level at or past this one goes to the culled branch below.
    const uint32_t maximumLevel = uint32_t(std::min(std::max(m_MaximumLODLevel, 0), 7));
    if (count > maximumLevel && record.largestDistance > relativeDistance)
    {
        uint32_t level = maximumLevel;
        uint32_t bit = startBit;
        // Takes the first level whose distance is strictly greater: with distances 4 and 20, a
        // relative distance of 4 already selects level 1.
        while (level < count && !(record.distances[level] > relativeDistance))
            ++level, bit <<= 1;
        // Possible even though largestDistance passed, when that distance belongs to a level
        // skipped by the maximum.
        if (level == count)
        {
            mask = 0, fade = 0.0f;
            return;
        }
        const uint32_t parameter = record.fades[level];
        const float band = AsFloat(parameter);
        if (band > 0.0f)
        {
            // With distance 4 and band 1.33, a relative distance of 3.6 is 0.4 into the band,
            // giving fade 0.3 with both levels active. The fade reaches 0 at the switch, where the
            // farther level takes over alone.
            const float into = record.distances[level] - relativeDistance;
            if (into < band)
                mask = uint8_t(bit | bit << 1), fade = into / band;
            else
                mask = uint8_t(bit), fade = 0.0f;
        }
        else if (parameter == kFadeSpeedTree)
        {
            // The fade runs from 0 to 1 across the level's own range: between distances 4 and 20,
            // a relative distance of 8 gives 0.25. Level 0 starts at the world size, the distance
            // at which the group fills the screen height; nearer than that the fade is negative,
            // and GetLODFade turns it into 0.
            const float previous = level > 0 ? record.distances[level - 1] : record.worldSize;
            mask = uint8_t(bit);
            fade = (relativeDistance - previous) / (record.distances[level] - previous);
        }
        else if (IsAnimatedMarker(parameter))
        {
            if (!AnimatedStep(bit, parameter, fadeStep, mask, fade))
                mask = uint8_t(bit), fade = 0.0f;
        }
        else
            mask = uint8_t(bit), fade = 0.0f;
        return;
    }
    // Beyond the last level: culled, or still fading the last level out.
    if (count == 0 || count > 7 || !IsAnimatedMarker(record.fades[count - 1]))
    {
        mask = 0, fade = 0.0f;
        return;
    }
    // Culled is stored as the bit after the last level, not as 0: three levels give 0x08. When the
    // group returns, AnimatedStep sees that bit as the farther neighbour and fades the last level
    // in.
    const uint32_t culled = 1u << count;
    if (fadeStep <= 0.0f)
        mask = uint8_t(culled), fade = 0.0f;
    else if (mask == culled >> 1)
        mask = uint8_t(culled | culled >> 1), fade = 1.0f;
    else if (mask == (culled | culled >> 1))
    {
        fade -= fadeStep;
        if (fade <= 0.0f)
            mask = uint8_t(culled), fade = 0.0f;
    }
    else
        mask = uint8_t(culled), fade = 0.0f;
}

void LODGroupRegistry::RemoveCamera(int32_t cameraInstanceID)
{
    for (size_t i = 0; i < m_Caches.size(); ++i)
        if (m_Caches[i]->cameraInstanceID == cameraInstanceID)
        {
            PLIMO_DELETE(m_Caches[i], kMemCulling);
            // The last cache fills the gap, so the order of caches is not kept.
            m_Caches[i] = m_Caches.back();
            m_Caches.pop_back();
            return;
        }
}

void LODGroupRegistry::RemoveStaleCameraCaches(double realtime)
{
    // Walking backwards means that the cache moved into a freed slot has already been checked.
    for (size_t i = m_Caches.size(); i-- > 0;)
        if (realtime - m_Caches[i]->lastUpdate > m_CrossFadeAnimationDuration)
        {
            PLIMO_DELETE(m_Caches[i], kMemCulling);
            m_Caches[i] = m_Caches.back();
            m_Caches.pop_back();
        }
}

void LODGroupRegistry::Reserve(uint32_t count)
{
    m_Records.reserve(count);
    for (CameraCache* cache : m_Caches)
    {
        cache->masks.reserve(count);
        cache->fades.reserve(count);
    }
}

void LODGroupRegistry::Clear()
{
    // Indices handed out earlier no longer name a record after this. The camera caches stay but
    // shrink to the dummy entry, to match the records.
    m_Records.clear();
    m_TransformRecords.clear();
    EnsureDummyRecord();
    for (CameraCache* cache : m_Caches)
    {
        cache->masks.resize_initialized(1, 0);
        cache->fades.resize_initialized(1, 0.0f);
    }
}

void LODGroupRegistry::ReleaseMemory()
{
    // The registry owns the caches through plain pointers, so they are deleted before the array is
    // freed. A second call finds everything empty, which lets both the cleanup and the destructor
    // call this.
    for (CameraCache* cache : m_Caches)
        PLIMO_DELETE(cache, kMemCulling);
    m_Caches.clear_dealloc();
    m_Records.clear_dealloc();
    m_Rescaled.clear_dealloc();
    m_TransformRecords.clear_dealloc();
}

float GetLODFade(uint8_t rendererMask, uint8_t activeMask, float fade)
{
    const int active = BitCount(activeMask);
    // A single active level returns its inner fade negated, so 0.25 becomes -0.25, which the sign
    // separates from a cross-fade between two levels.
    if (active == 1)
        return std::min(-fade, 0.0f);
    // A renderer in both active levels does not fade between them. An empty active mask also ends
    // here with 0.
    if ((rendererMask & activeMask) == activeMask || active > 2)
        return 0.0f;
    // Keeps the value away from 0, 0.5 and 1, so the two sides of a pair never get equal values: a
    // fade of 0.5 becomes 0.499 for the farther level and 0.501 for the nearer.
    const float clamped = fade > 0.5f ? std::clamp(fade, 0.501f, 0.999f) : std::clamp(fade, 0.001f, 0.499f);
    return (rendererMask & (activeMask >> 1)) == 0 ? clamped : 1.0f - clamped;
}

namespace
{
TreeLODProviderPublisher s_TreeLODPublisher = nullptr;
}

void SetTreeLODProviderPublisher(TreeLODProviderPublisher publisher)
{
    s_TreeLODPublisher = publisher;
}

int GetLODProviders(const Camera& camera, LODGroupRegistry* (&providers)[kLODProviderSlotCount],
                    uint32_t skipFlags)
{
    // Slots are cleared first so that those the publisher leaves alone read as empty.
    std::fill(providers, providers + kLODProviderSlotCount, nullptr);
    providers[0] = &GetLODGroupRegistry();
    if ((skipFlags & 1) == 0 && s_TreeLODPublisher != nullptr)
        s_TreeLODPublisher(camera, providers, kLODProviderSlotCount);
    int count = kLODProviderSlotCount;
    // Only empty slots at the end are dropped. One before a filled slot is still counted, so
    // callers must expect null entries within the returned count.
    while (count > 1 && providers[count - 1] == nullptr)
        --count;
    return count;
}

LODGroupRegistry& GetLODGroupRegistry()
{
    static LODGroupRegistry s_Registry;
    return s_Registry;
}
