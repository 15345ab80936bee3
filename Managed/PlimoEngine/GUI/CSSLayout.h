#pragma once

#include "Platform/Brenic/ClassLibrary/Corlib.h"

#include <cstdint>

// The layout engine's measure callback.
// Skeleton: the classes the engine looks up exist here; their members come later.

namespace PlimoEngine::CSSLayout
{
class Native : public System::Object
{
    PLIMO_CLASS(Native, System::Object)
public:
    static void CSSNodeMeasureInvoke([[maybe_unused]] void* node, [[maybe_unused]] float width,
                                     [[maybe_unused]] int32_t widthMode, [[maybe_unused]] float height,
                                     [[maybe_unused]] int32_t heightMode,
                                     [[maybe_unused]] void* returnValueAddress)
    {
    } // skeleton
};
} // namespace PlimoEngine::CSSLayout
