/*
 * Finds a class's callbacks by name and keeps the result in a table sorted by class pointer.
 * GetKey searches through the installed hooks and returns a 16-bit key, which GetSet turns back
 * into method pointers. Each key above 0 carries its generation, so after a Reset the keys of the
 * generation just ended give the empty set.
 */
#include "Runtime/Animation/Playables/ScriptCallbacks.h"

#include "Runtime/Core/Memory/MemoryManager.h"

#include <algorithm>
#include <cstring>

namespace
{
PlayableScriptingHooks s_Hooks;

// In slot order.
const char* const kCallbackNames[kScriptCallbackCount] = {
    "PrepareFrame",    "ProcessFrame",     "OnPlayableDestroy", "OnPlayableCreate",
    "OnBehaviourPlay", "OnBehaviourPause", "OnGraphStart",      "OnGraphStop",
};

// The most sets a 16-bit key can name.
constexpr size_t kMaxSets = 0x1fff;
} // namespace

void SetPlayableScriptingHooks(const PlayableScriptingHooks& hooks)
{
    s_Hooks = hooks;
}

const PlayableScriptingHooks& GetPlayableScriptingHooks()
{
    return s_Hooks;
}

ScriptCallbackCache::ScriptCallbackCache() : m_Keys(kMemDirector), m_Sets(kMemDirector)
{
    // All methods are null here, so GetSet can answer an unusable key with a real reference.
    std::memset(&m_Empty, 0, sizeof m_Empty);
}

const ScriptCallbackCache::Entry* ScriptCallbackCache::Find(void* klass) const
{
    const Entry* found = std::lower_bound(m_Keys.begin(), m_Keys.end(), klass,
                                          [](const Entry& e, void* k) { return e.klass < k; });
    return found != m_Keys.end() && found->klass == klass ? found : nullptr;
}

void ScriptCallbackCache::Insert(void* klass, int16_t key)
{
    // Inserting at the lower bound keeps the order that Find's binary search needs. Duplicates are
    // not checked, so a class is inserted only after Find has missed it.
    const Entry* at = std::lower_bound(m_Keys.begin(), m_Keys.end(), klass,
                                       [](const Entry& e, void* k) { return e.klass < k; });
    m_Keys.insert(at, Entry{klass, key});
}

int16_t ScriptCallbackCache::GetKey(void* klass)
{
    if (klass == nullptr)
        return -1;
    if (const Entry* known = Find(klass))
        return known->key;
    const PlayableScriptingHooks& hooks = s_Hooks;
    // Nothing is cached on this path, so a class asked for before the hooks are set is searched
    // for once they are.
    if (hooks.parentOf == nullptr || hooks.findMethodBelow == nullptr)
        return -1;

    // Only what the script's own classes declare counts: the search stops at the behaviour base, or at
    // the root for a class outside it.
    void* behaviour = hooks.behaviourClass != nullptr ? hooks.behaviourClass() : nullptr;
    void* stop = klass;
    while (stop != behaviour)
    {
        void* parent = hooks.parentOf(stop);
        if (parent == nullptr)
            break;
        stop = parent;
    }
    // Instances of generic classes share the set of the first class below them that is not generic.
    void* normalised = klass;
    while (normalised != stop && hooks.isGeneric != nullptr && hooks.isGeneric(normalised))
        normalised = hooks.parentOf(normalised);
    if (const Entry* known = normalised != klass ? Find(normalised) : nullptr)
        return known->key;

    ScriptCallbackSet set;
    bool any = false;
    for (int32_t slot = 0; slot < kScriptCallbackCount; ++slot)
    {
        set.methods[slot] = hooks.findMethodBelow(normalised, kCallbackNames[slot], stop);
        any |= set.methods[slot] != nullptr;
    }
    // The -1 is cached too, so a class without callbacks is not searched again.
    int16_t key = -1;
    if (any && m_Sets.size() < kMaxSets)
    {
        m_Sets.push_back(set);
        // The size is already the index plus one. The first set in generation 1 gets 1 | (1 << 2)
        // = 5, which GetSet reads as generation 1, index 5 / 4 - 1 = 0.
        key = static_cast<int16_t>(m_Generation | (m_Sets.size() << 2));
    }
    Insert(normalised, key);
    if (normalised != klass)
        Insert(klass, key);
    return key;
}

const ScriptCallbackSet& ScriptCallbackCache::GetSet(int16_t key) const
{
    // The sign is tested first, because -1 & 3 is 3 and would pass for generation 3.
    if (key <= 0 || static_cast<uint32_t>(key & 3) != m_Generation)
        return m_Empty;
    const int32_t index = key / 4 - 1;
    return index >= 0 && static_cast<size_t>(index) < m_Sets.size() ? m_Sets[static_cast<size_t>(index)]
                                                                    : m_Empty;
}

void ScriptCallbackCache::Reset()
{
    m_Keys.clear();
    m_Sets.clear();
    // Two bits hold the generation, so it runs 0, 1, 2, 3 and back to 0.
    m_Generation = (m_Generation + 1) & 3;
}

ScriptCallbackCache& GetScriptCallbackCache()
{
    static ScriptCallbackCache cache;
    return cache;
}
