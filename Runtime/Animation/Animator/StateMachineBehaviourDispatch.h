#pragma once

#include "Runtime/Animation/Animator/AnimatorInfo.h"
#include "Runtime/Core/Containers/DynamicArray.h"

#include <cstdint>

class Object;
class Playable;
struct StateMachineBehaviourVectorDescription;

// Message identifiers of state-machine behaviours (bits of a message mask).
enum StateMachineBehaviourMessage : uint32_t
{
    kBehaviourStateEnter = 1,
    kBehaviourStateExit = 2,
    kBehaviourStateUpdate = 4,
    kBehaviourStateMove = 8,
    kBehaviourStateIK = 16,
    kBehaviourStateMachineEnter = 32,
    kBehaviourStateMachineExit = 64,
};

// The side of a controller playable that holds the behaviour instances messages go to.
class IStateMachineBehaviourSender
{
public:
    virtual bool CanSend() const = 0;
    virtual bool HasBehaviours() const = 0;
    // Instance IDs; an entry of 0 names nothing.
    virtual const dynamic_array<int32_t>& GetBehaviourInstances() const = 0;
    virtual const StateMachineBehaviourVectorDescription* GetBehaviourRanges() const = 0;

protected:
    ~IStateMachineBehaviourSender() = default;
};

struct StateMachineBehaviourDispatcher
{
    // Its managed wrapper is the scripts' first argument; its instance ID names errors.
    Object* owner = nullptr;
    // Handed to methods that take it as their last argument.
    Playable* controllerPlayable = nullptr;
    IStateMachineBehaviourSender* sender = nullptr;
};

// The script method a message identifier calls; null outside the seven.
const char* StateMachineBehaviourMethodName(uint32_t message);

// Whether some behaviour method ran without raising. Main thread only: scripts run here.
bool SendStateMessage(const StateMachineBehaviourDispatcher& dispatcher, const AnimatorStateInfo& state,
                      int32_t layer, uint32_t message);
bool SendStateMachineMessage(const StateMachineBehaviourDispatcher& dispatcher, uint32_t pathHash,
                             int32_t layer, uint32_t message);
