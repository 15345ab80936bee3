#pragma once

#include "Platform/Brenic/ObjectModel.h"

// The lines the game says to the player (refusals, battle calls, rewards and their formats) by key, from the
// lines section of the table the scene's text-table front holds: the table is the one home of their words.
// A scene without that table or entry shows the key itself, so that a missing line is plain to see.

namespace Marrowtide::TextLines
{
inline constexpr const char* kSection = "Lines";

brenic::Ref<System::String> Get(const char* key);
} // namespace Marrowtide::TextLines
