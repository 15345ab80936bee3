#pragma once

#include "Managed/PlimoEngine/Core/Object.h"
#include "Platform/Brenic/ManagedClass.h"

// What an interaction menu acts on: a part attached to it that options may switch, and whether options
// that need an item are offered for it at all.

namespace PlimoEngine
{
class Component;
}

namespace Marrowtide
{
class IInteractionTarget
{
    PLIMO_INTERFACE(IInteractionTarget)
public:
    // Null when the target has no such part.
    virtual brenic::Ref<PlimoEngine::Component> get_AttachedObject() = 0;
    virtual bool get_ItemOptionsAllowed() = 0;
};
} // namespace Marrowtide
