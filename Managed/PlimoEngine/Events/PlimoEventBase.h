#pragma once

#include "Platform/Brenic/ClassLibrary/Corlib.h"

#include <cstdint>

// The base of persistent events.
// Skeleton: the classes the engine looks up exist here; their members come later.

namespace PlimoEngine::Events
{
class PlimoEventBase : public System::Object
{
    PLIMO_CLASS(PlimoEventBase, System::Object)
public:
};
} // namespace PlimoEngine::Events
