#pragma once

#include "Platform/Brenic/ClassLibrary/Corlib.h"

#include <cstdint>

// The application's entry points the engine calls: log hooks, low memory, before rendering.
// Skeleton: the classes the engine looks up exist here; their members come later.

namespace PlimoEngine
{
class Application : public System::Object
{
    PLIMO_CLASS(Application, System::Object)
public:
    static void CallLogCallback([[maybe_unused]] brenic::Ref<System::String> logString,
                                [[maybe_unused]] brenic::Ref<System::String> stackTrace,
                                [[maybe_unused]] int32_t type, [[maybe_unused]] bool invokedOnMainThread)
    {
    }                                     // skeleton
    static void CallLowMemory() {}        // skeleton
    static void InvokeOnBeforeRender() {} // skeleton
};
} // namespace PlimoEngine
