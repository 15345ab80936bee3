#pragma once

#include "Platform/Brenic/ClassLibrary/Corlib.h"

// Keys of the current save slot for one named thing: the format gets the save index, then the name.

namespace Marrowtide
{
brenic::Ref<System::String> SlotKeyFor(const char* format, brenic::Ref<System::String> name);
} // namespace Marrowtide
