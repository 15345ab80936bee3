#pragma once

#include "Managed/PlimoEngine/Core/Object.h"

// Fonts: the handle of the engine's font asset, which GUI styles and skins refer to.
// Skeleton: the class exists here; its members come later.

namespace PlimoEngine
{
class Font : public Object
{
    PLIMO_CLASS(Font, Object)
};
} // namespace PlimoEngine
