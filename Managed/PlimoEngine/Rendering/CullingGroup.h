#pragma once

#include "Platform/Brenic/ClassLibrary/Corlib.h"

#include <cstdint>

// Culling groups, whose events the engine sends.
// Skeleton: the classes the engine looks up exist here; their members come later.

namespace PlimoEngine
{
class CullingGroup : public System::Object
{
    PLIMO_CLASS(CullingGroup, System::Object)
public:
    static void SendEvents([[maybe_unused]] brenic::Ref<CullingGroup> cullingGroup,
                           [[maybe_unused]] void* eventsPtr, [[maybe_unused]] int32_t count)
    {
    } // skeleton
};
} // namespace PlimoEngine
