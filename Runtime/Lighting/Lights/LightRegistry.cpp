/*
 * Keeps the registered lights in a circular intrusive list and the shared falloff tables in an
 * array that is sorted by sample hash on demand. Adding a light also marks its transform as
 * interesting to a change dispatch system, so ApplyTransformChanges visits only what that system
 * reports instead of walking the list. Falloff descriptions are looked up by hash, and a new table
 * is appended unsorted, to be put in order by the next lookup. One global registry exists between
 * InitializeLightRegistry and CleanupLightRegistry, and the search for the brightest directional
 * light walks its list.
 */
#include "Runtime/Lighting/Lights/LightRegistry.h"

#include "Runtime/Core/Hash/SpookyHash.h"
#include "Runtime/Lighting/Lights/Light.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/SceneGraph/Transform/TransformChangeDispatch.h"

#include <algorithm>
#include <new>

namespace
{
// Position, rotation and scale.
constexpr uint32_t kLightTransformInterest = 7;

LightRegistry* s_LightRegistry = nullptr;

// Stands in for the full set of samples: two tables with equal hashes are treated as the same
// table.
struct SampleHash
{
    uint64_t first;
    uint64_t second;
    bool operator<(const SampleHash& other) const
    {
        return first != other.first ? first < other.first : second < other.second;
    }
    bool operator==(const SampleHash& other) const { return first == other.first && second == other.second; }
};

SampleHash HashSamples(const float* samples)
{
    // Hash128 takes its seeds from these two values and overwrites them with the result, so they
    // must be the same each time. It hashes bytes, so 0.0f and -0.0f give different hashes.
    SampleHash hash{0, 0};
    SpookyHash::Hash128(samples, sizeof(float) * LightFalloff::kSampleCount, &hash.first, &hash.second);
    return hash;
}

// The default table's samples until the GI runtime owns a table of its own.
const float kDefaultSamples[LightFalloff::kSampleCount] = {};

bool IsEmptyDescription(const float (&d)[LightFalloff::kSampleCount])
{
    for (int i = 0; i < 4; ++i)
        if (d[i] + d[i + 4] + d[i + 8] != 0.0f)
            return false;
    return d[12] == 0.0f;
}

// Valid only for nodes that are part of a Light, so callers must rule out m_Head first. The
// static_cast also adjusts the address, since the node is a second base of Light.
Light* LightOfNode(const LightListNode* node)
{
    return static_cast<Light*>(const_cast<LightListNode*>(node));
}

// Null for an empty transform slot, a detached transform or a game object without a light; the
// caller skips those.
Light* LightOfTransform(const TransformRef& ref)
{
    Transform* transform = ref.hierarchy->transforms[ref.index];
    if (transform == nullptr || !transform->IsAttached())
        return nullptr;
    return transform->GetGameObject().QueryComponent<Light>();
}
} // namespace

LightRegistry::LightRegistry()
{
    // An empty list is the head linked to itself, which lets insertion and removal work without
    // null checks.
    m_Head.m_Prev = &m_Head;
    m_Head.m_Next = &m_Head;
    // With no dispatch at this point the system stays -1, and the registry does no transform
    // tracking for its whole life.
    if (TransformChangeDispatch* dispatch = TransformChangeDispatch::Get())
        m_TransformSystem = dispatch->RegisterSystem(kLightTransformInterest);
}

LightRegistry::~LightRegistry()
{
    // Gives back the reference taken in GetFalloffTable.
    for (LightFalloff::Table* table : m_Tables)
        table->Release();
    // Lights still listed keep no dangling links to the freed head.
    LightListNode* node = m_Head.m_Next;
    while (node != &m_Head)
    {
        // Read before the links are cleared, or the walk would lose its way.
        LightListNode* next = node->m_Next;
        node->m_Prev = node->m_Next = nullptr;
        node = next;
    }
    if (TransformChangeDispatch* dispatch = TransformChangeDispatch::Get(); dispatch != nullptr && m_TransformSystem != -1)
        dispatch->UnregisterSystem(m_TransformSystem);
    m_TransformSystem = -1;
}

// Adding a listed light again moves it to the end: with A, B, C in the list, adding A gives B, C,
// A.
void LightRegistry::AddLight(Light& light)
{
    if (light.IsInList())
        RemoveLight(light);
    LightListNode* node = &light;
    node->m_Prev = m_Head.m_Prev;
    node->m_Next = &m_Head;
    // The old last node must be linked before m_Head.m_Prev is overwritten, as that is the only
    // way to reach it.
    m_Head.m_Prev->m_Next = node;
    m_Head.m_Prev = node;
    // A light without a game object or transform is listed all the same; it just gets no change
    // tracking.
    if (Transform* transform = light.GetGameObjectPtr() != nullptr
                                   ? light.GetGameObject().QueryComponent<Transform>()
                                   : nullptr;
        transform != nullptr && m_TransformSystem != -1)
    {
        TransformRef ref = transform->GetTransformAccess();
        TransformChangeDispatch::Get()->SetSystemInterested(*ref.hierarchy, ref.index, m_TransformSystem, true);
    }
}

void LightRegistry::RemoveLight(Light& light)
{
    LightListNode* node = &light;
    if (node->IsInList())
    {
        node->m_Prev->m_Next = node->m_Next;
        node->m_Next->m_Prev = node->m_Prev;
        // Null links are what IsInList tests, so they mark the light as unregistered.
        node->m_Prev = node->m_Next = nullptr;
    }
    // Interest is withdrawn even if the light was not in the list.
    if (Transform* transform = light.GetGameObjectPtr() != nullptr
                                   ? light.GetGameObject().QueryComponent<Transform>()
                                   : nullptr;
        transform != nullptr && m_TransformSystem != -1)
    {
        TransformRef ref = transform->GetTransformAccess();
        TransformChangeDispatch::Get()->SetSystemInterested(*ref.hierarchy, ref.index, m_TransformSystem, false);
    }
}

Light* LightRegistry::First() const
{
    return m_Head.m_Next != &m_Head ? LightOfNode(m_Head.m_Next) : nullptr;
}

// An unlinked light yields null, so a loop that removes the current light must fetch the next one
// beforehand.
Light* LightRegistry::Next(const Light& light) const
{
    const LightListNode* node = &light;
    return node->m_Next != nullptr && node->m_Next != &m_Head ? LightOfNode(node->m_Next) : nullptr;
}

size_t LightRegistry::GetLightCount() const
{
    size_t count = 0;
    for (const LightListNode* node = m_Head.m_Next; node != &m_Head; node = node->m_Next)
        ++count;
    return count;
}

void LightRegistry::GetLightsOfType(int32_t type, int32_t layer, dynamic_array<Light*>& out) const
{
    out.clear();
    for (Light* light = First(); light != nullptr; light = Next(*light))
    {
        const SharedLightData& data = light->GetLightData();
        // The layer is checked before the shift because shifting a 32-bit value by 32 or more is
        // undefined; other layers match nothing. Layer 5 tests bit 0x20.
        if (data.m_Type == type && layer >= 0 && layer < 32 && (data.m_CullingMask & (1u << layer)) != 0)
            out.push_back(light);
    }
}

void LightRegistry::ApplyTransformChanges()
{
    TransformChangeDispatch* dispatch = TransformChangeDispatch::Get();
    if (dispatch == nullptr || m_TransformSystem == -1)
        return;
    dynamic_array<TransformRef> changed(kMemTempAlloc);
    dispatch->GetAndClearChanged(m_TransformSystem, changed);
    for (const TransformRef& ref : changed)
        if (Light* light = LightOfTransform(ref))
            light->ApplyTransformChange();
}

// Sorting brings equal hashes together, then one pass keeps the first of each run and releases the
// rest: hashes A, A, B end as A, B with one release. With fewer than two tables it returns early
// and leaves the flag set, which costs nothing until a second table arrives.
void LightRegistry::SortTables()
{
    if (!m_TablesNeedSorting || m_Tables.size() < 2)
        return;
    std::stable_sort(m_Tables.begin(), m_Tables.end(), [](LightFalloff::Table* a, LightFalloff::Table* b) {
        return HashSamples(a->GetKitTable().samples) < HashSamples(b->GetKitTable().samples);
    });
    size_t kept = 0;
    for (size_t i = 0; i < m_Tables.size(); ++i)
    {
        if (kept > 0 && HashSamples(m_Tables[kept - 1]->GetKitTable().samples) ==
                            HashSamples(m_Tables[i]->GetKitTable().samples))
        {
            m_Tables[i]->Release();
            continue;
        }
        m_Tables[kept++] = m_Tables[i];
    }
    m_Tables.resize_uninitialized(kept);
    m_TablesNeedSorting = false;
}

LightFalloff::Table* LightRegistry::GetFalloffTable(const float (&description)[LightFalloff::kSampleCount])
{
    if (IsEmptyDescription(description))
        return nullptr;
    const SampleHash hash = HashSamples(description);
    if (hash == HashSamples(kDefaultSamples))
        return nullptr;
    // The binary search below needs sorted order, which the last insertion may have broken.
    SortTables();
    auto found = std::lower_bound(m_Tables.begin(), m_Tables.end(), hash,
                                  [](LightFalloff::Table* table, const SampleHash& wanted) {
                                      return HashSamples(table->GetKitTable().samples) < wanted;
                                  });
    // lower_bound finds the first hash not below the wanted one, so "not above" as well means
    // equal.
    if (found != m_Tables.end() && !(hash < HashSamples((*found)->GetKitTable().samples)))
        return *found;
    LightFalloff::Table* table = LightFalloff::Table::Create(description);
    // The reference held for m_Tables, released by the destructor or when SortTables drops a
    // duplicate.
    table->AddRef();
    m_Tables.push_back(table);
    m_TablesNeedSorting = true;
    return table;
}

void InitializeLightRegistry()
{
    if (s_LightRegistry == nullptr)
        s_LightRegistry = PLIMO_NEW(LightRegistry, kMemDefault)();
}

void CleanupLightRegistry()
{
    if (s_LightRegistry != nullptr)
        PLIMO_DELETE(s_LightRegistry, kMemDefault);
    s_LightRegistry = nullptr;
}

LightRegistry* GetLightRegistry()
{
    return s_LightRegistry;
}

Light* FindBrightestDirectionalLight(bool requireUsable)
{
    LightRegistry* registry = GetLightRegistry();
    if (registry == nullptr)
        return nullptr;
    dynamic_array<Light*> candidates(kMemTempAlloc);
    dynamic_array<const SharedLightData*> records(kMemTempAlloc);
    for (Light* light = registry->First(); light != nullptr; light = registry->Next(*light))
    {
        // Skips a light only when all the bits of 61 are set; flags of 60, for instance, do not
        // exclude it.
        if ((light->GetHideFlags() & 61u) == 61u)
            continue;
        // Must come before the record is taken below, because a write to a shared record replaces
        // it and would leave the reference on the old one.
        if (requireUsable)
            light->EnsureTransformCurrent();
        const SharedLightData& data = light->GetLightData();
        if (data.m_Type != kLightDirectional || (requireUsable && !IsLightUsable(data, 0xFFFFFFFFu)))
            continue;
        // Both arrays grow together, so the index chosen from the records also picks the light.
        candidates.push_back(light);
        records.push_back(&data);
    }
    const int chosen = SelectMainLight(records.data(), static_cast<int>(records.size()));
    return chosen >= 0 ? candidates[chosen] : nullptr;
}
