#pragma once

#include "Runtime/Core/Memory/MemoryLabels.h"

#include <atomic>
#include <cstdint>

class GfxDevice;

// Work the render loops hand to the device to run as a job: each argument is reference counted, since
// both the scheduling thread and the device hold it.
struct GfxDeviceAsyncCommand
{
    struct Arg
    {
        explicit Arg(MemLabelIdentifier label) : memLabel(label), refCount(1), device(nullptr) {}
        virtual ~Arg() = default;
        // Called by the device once the function has run on it.
        virtual void OnComplete() {}

        void AddRef() { refCount.fetch_add(1, std::memory_order_relaxed); }

        MemLabelIdentifier memLabel;
        std::atomic<int32_t> refCount;
        GfxDevice* device;
    };

    typedef void (*Func)(Arg* arg, void* userData);
};
