#pragma once

#include "Platform/Brenic/ClassLibrary/Corlib.h"

#include <cstdint>

// Mouse events sent to the objects under the pointer.
// Skeleton: the classes the engine looks up exist here; their members come later.

namespace PlimoEngine
{
class SendMouseEvents : public System::Object
{
    PLIMO_CLASS(SendMouseEvents, System::Object)
public:
    static void SetMouseMoved() {}                                           // skeleton
    static void DoSendMouseEvents([[maybe_unused]] int32_t skipRTCameras) {} // skeleton
};
} // namespace PlimoEngine
