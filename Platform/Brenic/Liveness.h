#pragma once

#include <cstdint>

namespace System
{
class Object;
}

// Reachability scan of the managed heap from chosen roots. The collector's own marking would find every
// object the engine holds a strong handle on, so the engine asks this scan instead, root by root.

namespace brenic
{
struct ClassRecord;
struct LivenessState;

typedef void (*LivenessReport)(System::Object** objects, int32_t count, void* user);

// The report receives batches of at most maxCount reachable instances of the filter class (or its
// subclasses). Collection is held off between worldStopped and worldStarted, which bracket the scan.
LivenessState* LivenessBegin(ClassRecord* filter, int32_t maxCount, LivenessReport report, void* user,
                             void (*worldStopped)(), void (*worldStarted)());
void LivenessFromRoot(System::Object* root, LivenessState* state);
// Everything reachable from the static fields the describe blocks listed.
void LivenessFromStatics(LivenessState* state);
// Reports what is left and frees the state.
void LivenessEnd(LivenessState* state);
} // namespace brenic
