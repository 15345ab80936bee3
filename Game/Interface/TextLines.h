#pragma once

#include "Platform/Brenic/ObjectModel.h"

// The lines the game says to the player (refusals, battle calls, rewards and their formats) by key, from the
// lines section of the table the scene's text-table front holds, so that a scene carries its words; a scene
// without that table or entry keeps the game's own English words.

namespace Marrowtide::TextLines
{
inline constexpr const char* kSection = "Lines";

brenic::Ref<System::String> Get(const char* key, const char* words);
} // namespace Marrowtide::TextLines
