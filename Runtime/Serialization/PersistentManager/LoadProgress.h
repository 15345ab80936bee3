#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"

class Object;

// Progress of a batch load: the load operation fills it, the persistent manager advances it one step
// per object and calls the after-read callbacks for every object it reads.
struct LoadProgress
{
    struct AfterReadCallback
    {
        void (*function)(Object* object, void* userData);
        void* userData;
    };

    LoadProgress() : afterRead(kMemTempAlloc) {}

    float* output = nullptr;
    // The part of the whole operation this batch covers.
    float scale = 0.0f;
    float total = 0.0f;
    float done = 0.0f;
    dynamic_array<AfterReadCallback> afterRead;

    void Step()
    {
        done = done + 1.0f < total ? done + 1.0f : total;
        if (output != nullptr)
            *output = total == 0.0f ? 1.0f : done * scale / total;
    }
    void CallAfterRead(Object* object) const
    {
        for (const AfterReadCallback& callback : afterRead)
            callback.function(object, callback.userData);
    }
};
