#pragma once

#include "Runtime/Animation/Playables/HandleNode.h"
#include "Runtime/Core/Containers/DynamicArray.h"

#include <cstdint>

// Script playables hold a managed behaviour object whose class may declare up to eight callbacks. Finding
// them by name is slow, so they are found once per class and every playable keeps a small key to them.

// What the graph needs of the scripting runtime to find and call the callbacks; the bridge sits above and
// fills this at start-up. Classes and methods are the runtime's own pointers.
struct PlayableScriptingHooks
{
    void* (*classOf)(void* object) = nullptr;
    void* (*parentOf)(void* klass) = nullptr;
    bool (*isGeneric)(void* klass) = nullptr;
    // The managed base class of script behaviours.
    void* (*behaviourClass)() = nullptr;
    // The first method of that name declared by klass or a base, stopping before stop.
    void* (*findMethodBelow)(void* klass, const char* name, void* stop) = nullptr;
    // Calls the method on the object with as many of the arguments as it takes (the handle and the frame
    // data by address, the player data as an object); an exception is logged and the call returns.
    void (*invoke)(void* method, void* object, PlayableHandle* handle, struct ScriptFrameData* frame,
                   void* playerData) = nullptr;
};

void SetPlayableScriptingHooks(const PlayableScriptingHooks& hooks);
const PlayableScriptingHooks& GetPlayableScriptingHooks();

// The frame data value handed to the callbacks, in the managed layout.
struct ScriptFrameData
{
    uint64_t frameNumber;
    double deltaTime;
    float weight;
    float effectiveWeight;
    float effectiveSpeed;
    uint32_t flags;

    enum : uint32_t
    {
        kManualEvaluation = 0x1,
        kTimeNotAdvancedNormally = 0x2,
        kWrapped = 0x4,
        kHeldAtEnd = 0x8,
    };
};

enum ScriptCallback : int32_t
{
    kScriptPrepareFrame = 0,
    kScriptProcessFrame,
    kScriptOnPlayableDestroy,
    kScriptOnPlayableCreate,
    kScriptOnBehaviourPlay,
    kScriptOnBehaviourPause,
    kScriptOnGraphStart,
    kScriptOnGraphStop,
    kScriptCallbackCount
};

struct ScriptCallbackSet
{
    void* methods[kScriptCallbackCount];
};

// Keys: 0 not looked up, -1 no callbacks, otherwise generation | ((set index + 1) << 2). A reset moves the
// generation on, so the keys playables hold stop resolving without visiting them.
class ScriptCallbackCache
{
public:
    ScriptCallbackCache();

    int16_t GetKey(void* klass);
    // The empty set for keys that are not above 0, of another generation or out of range.
    const ScriptCallbackSet& GetSet(int16_t key) const;
    void Reset();
    uint32_t GetGeneration() const { return m_Generation; }

private:
    struct Entry
    {
        void* klass;
        int16_t key;
    };
    const Entry* Find(void* klass) const;
    void Insert(void* klass, int16_t key);

    dynamic_array<Entry> m_Keys; // ordered by class
    dynamic_array<ScriptCallbackSet> m_Sets;
    ScriptCallbackSet m_Empty;
    uint32_t m_Generation = 0;
};

// The one cache of the process: classes are the runtime's, which outlives every graph.
ScriptCallbackCache& GetScriptCallbackCache();
