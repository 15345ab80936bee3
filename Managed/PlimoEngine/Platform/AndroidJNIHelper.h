#pragma once

#include "Platform/Brenic/ClassLibrary/Corlib.h"

#include <cstdint>

// The Android helper classes, empty on this platform.
// Skeleton: the classes the engine looks up exist here; their members come later.

namespace PlimoEngine
{
class _AndroidJNIHelper : public System::Object
{
    PLIMO_CLASS(_AndroidJNIHelper, System::Object)
};

class AndroidJNIHelper : public System::Object
{
    PLIMO_CLASS(AndroidJNIHelper, System::Object)
};
} // namespace PlimoEngine
