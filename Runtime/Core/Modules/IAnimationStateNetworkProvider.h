#pragma once

#include <cstdint>

class Object;

// One legacy animation state as legacy networking sends it: 12 bytes, the enabled flag in the first
// byte of a 4-byte word whose other three bytes the provider leaves as they are.
struct AnimationStateNetworkRecord
{
    uint8_t enabled;
    uint8_t unused[3];
    float weight;
    float time;
};
static_assert(sizeof(AnimationStateNetworkRecord) == 12, "the record's size is what peers send");

// The interface through which engine code reaches animation state synchronisation for legacy networking; null
// when the module is absent.
class IAnimationStateNetworkProvider
{
public:
    virtual ~IAnimationStateNetworkProvider() = default;
    // The component is a legacy Animation component.
    virtual int32_t GetStateCount(Object& component) = 0;
    virtual void GetStates(Object& component, AnimationStateNetworkRecord* records, int32_t count) = 0;
    virtual void SetStates(Object& component, const AnimationStateNetworkRecord* records, int32_t count) = 0;
};
