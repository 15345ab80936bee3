/*
 * Turns a state or state-machine message into calls of script methods on the behaviours listed for
 * that state. The two public senders pack their basic arguments, leave one spare slot at the end
 * and hand the path hash as the key to a shared routine. That routine finds the range for key and
 * layer, walks it through the index list to instance IDs, and invokes the matching method on
 * enabled behaviours that have one. The script hooks do the lookups and the calls, so nothing runs
 * until they are installed.
 */
#include "Runtime/Animation/Animator/StateMachineBehaviourDispatch.h"

#include "Runtime/Animation/Controller/BehaviourRanges.h"
#include "Runtime/Animation/Playables/Playable.h"
#include "Runtime/Animation/Scripting/AnimationScriptingHooks.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/SceneGraph/Behaviours/Behaviour.h"

namespace
{
struct BehaviourMessageEntry
{
    uint32_t message;
    const char* method;
};
const BehaviourMessageEntry kBehaviourMessages[] = {
    {kBehaviourStateEnter, "OnStateEnter"},
    {kBehaviourStateExit, "OnStateExit"},
    {kBehaviourStateUpdate, "OnStateUpdate"},
    {kBehaviourStateMove, "OnStateMove"},
    {kBehaviourStateIK, "OnStateIK"},
    {kBehaviourStateMachineEnter, "OnStateMachineEnter"},
    {kBehaviourStateMachineExit, "OnStateMachineExit"},
};

// arguments holds the basic arguments and room for the playable handle after them.
bool DispatchBehaviourMessage(const StateMachineBehaviourDispatcher& dispatcher, uint32_t key, int32_t layer,
                              uint32_t message, void** arguments, int32_t basicCount)
{
    IStateMachineBehaviourSender* sender = dispatcher.sender;
    const AnimationScriptingHooks& hooks = GetAnimationScriptingHooks();
    // The hook wrapperOf is not demanded here: the senders pass a null owner when it is missing.
    if (sender == nullptr || hooks.scriptClassOf == nullptr || hooks.scriptInstanceOf == nullptr ||
        hooks.findMethod == nullptr || hooks.parameterCount == nullptr || hooks.invoke == nullptr)
        return false;
    const StateMachineBehaviourVectorDescription* ranges = sender->GetBehaviourRanges();
    const StateRange* range = ranges != nullptr ? FindBehaviourRange(*ranges, key, layer) : nullptr;
    if (range == nullptr)
        return false;
    const int32_t ownerID = dispatcher.owner != nullptr ? dispatcher.owner->GetInstanceID() : 0;
    PlayableHandle handle = dispatcher.controllerPlayable != nullptr
                                ? dispatcher.controllerPlayable->GetHandle()
                                : kNullPlayableHandle;
    bool ran = false;
    // A range starting at 4 with count 3 visits positions 4, 5 and 6 of the index list, in that
    // order.
    for (uint32_t position = range->m_StartIndex; position < range->m_StartIndex + range->m_Count; ++position)
    {
        // Asked again before each behaviour, so a change made by the script just run ends the
        // walk; what ran so far is still reported.
        if (!sender->CanSend())
            return ran;
        // Behaviours may change the lists: both are read again for every behaviour.
        if (position >= ranges->m_StateMachineBehaviourIndices.size())
            break;
        const uint32_t index = ranges->m_StateMachineBehaviourIndices[position];
        const dynamic_array<int32_t>& instances = sender->GetBehaviourInstances();
        // An index past the instances skips this entry alone, whereas a position past the index
        // list ends the walk, as later positions lie past it too.
        if (index >= instances.size())
            continue;
        Behaviour* behaviour = ObjectCast<Behaviour>(Object::IDToPointer(instances[index]));
        void* instance = behaviour != nullptr ? hooks.scriptInstanceOf(*behaviour) : nullptr;
        // The instance is non-null only when the cast succeeded, so this test also guards the
        // GetEnabled call.
        if (instance == nullptr || !behaviour->GetEnabled())
            continue;
        const char* name = StateMachineBehaviourMethodName(message);
        if (name == nullptr)
        {
            LogReport(kLogModeWarning, ownerID, "Unknow Message ID: %x", message);
            continue;
        }
        // With basicCount 3, a method of four parameters finds the handle in arguments[3], and one
        // of three leaves null there. The slot is written anew for each call because the
        // behaviours share the array.
        void* method = hooks.findMethod(hooks.scriptClassOf(*behaviour), name);
        if (method == nullptr)
            continue;
        // The longer form also takes the controller playable.
        arguments[basicCount] = hooks.parameterCount(method) == basicCount + 1 ? &handle : nullptr;
        // The operator does not short-circuit: later behaviours are invoked even after one has
        // succeeded.
        ran |= hooks.invoke(method, instance, arguments, ownerID);
    }
    return ran;
}
} // namespace

const char* StateMachineBehaviourMethodName(uint32_t message)
{
    // Compared as a whole value, not as a mask: 3, enter and exit combined, matches no entry and
    // gives null.
    for (const BehaviourMessageEntry& entry : kBehaviourMessages)
        if (entry.message == message)
            return entry.method;
    return nullptr;
}

bool SendStateMessage(const StateMachineBehaviourDispatcher& dispatcher, const AnimatorStateInfo& state,
                      int32_t layer, uint32_t message)
{
    const AnimationScriptingHooks& hooks = GetAnimationScriptingHooks();
    void* owner = dispatcher.owner != nullptr && hooks.wrapperOf != nullptr
                      ? hooks.wrapperOf(*dispatcher.owner)
                      : nullptr;
    // Scripts receive pointers to these local copies, so the caller's state and layer stay out of
    // their reach.
    AnimatorStateInfo info = state;
    int32_t layerIndex = layer;
    void* arguments[4] = {owner, &info, &layerIndex, nullptr};
    // The key is the state's full path, the identifier behaviours are listed under.
    return DispatchBehaviourMessage(dispatcher, static_cast<uint32_t>(state.words[2]), layer, message,
                                    arguments, 3);
}

bool SendStateMachineMessage(const StateMachineBehaviourDispatcher& dispatcher, uint32_t pathHash,
                             int32_t layer, uint32_t message)
{
    const AnimationScriptingHooks& hooks = GetAnimationScriptingHooks();
    void* owner = dispatcher.owner != nullptr && hooks.wrapperOf != nullptr
                      ? hooks.wrapperOf(*dispatcher.owner)
                      : nullptr;
    int32_t hash = static_cast<int32_t>(pathHash);
    // Two basic arguments here, so the spare slot for the handle is the third.
    void* arguments[3] = {owner, &hash, nullptr};
    return DispatchBehaviourMessage(dispatcher, pathHash, layer, message, arguments, 2);
}
