#pragma once

#include "Platform/AudioKit/AudioKit.h"

// Switches with which tests make the kit fail where a real device or kit would.
namespace audiokit
{
namespace testing
{
enum CallKind : int
{
    kCallSystemCreate,
    kCallGetNumDrivers,
    kCallGetDriverCaps,
    kCallSetOutput,
    kCallSetSpeakerMode,
    kCallSetDSPBufferSize,
    kCallGetDSPBufferSize,
    kCallSetSoftwareFormat,
    kCallSetSoftwareChannels,
    kCallInit,
    kCallGetMasterChannelGroup,
    kCallCreateChannelGroup,
    kCallAddGroup,
    kCallCreateDSP,
    kCallAddDSP,
    kCallCreateSound,
    // The next play (playSound, playDSP) or seek (setPosition).
    kCallPlaySound,
    kCallSetPosition,
    kCallCount,
};
// The next count calls of the kind answer the code (0 clears the switch).
void FailNextCall(CallKind kind, Result code, int count = 1);
void ClearFailures();
// The code the switch holds for the kind, cleared as it is taken; the kit asks it first in each call.
Result TakeFailure(CallKind kind);

// Called with the name of every channel group and unit as it is released.
typedef void (*ReleaseObserver)(const char* name);
void SetReleaseObserver(ReleaseObserver observer);
void NotifyRelease(const char* name);

// Called with the name of every channel call that changes the channel ("setMute", "setDelay", ...).
typedef void (*ChannelCallObserver)(const char* call);
void SetChannelCallObserver(ChannelCallObserver observer);
void NotifyChannelCall(const char* call);
} // namespace testing
} // namespace audiokit
