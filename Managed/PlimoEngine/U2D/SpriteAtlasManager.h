#pragma once

#include "Platform/Brenic/ClassLibrary/Corlib.h"

#include <cstdint>

// The sprite-atlas request hook.
// Skeleton: the classes the engine looks up exist here; their members come later.

namespace PlimoEngine::U2D
{
class SpriteAtlasManager : public System::Object
{
    PLIMO_CLASS(SpriteAtlasManager, System::Object)
public:
    static bool RequestAtlas([[maybe_unused]] brenic::Ref<System::String> tag) { return false; } // skeleton
};
} // namespace PlimoEngine::U2D
