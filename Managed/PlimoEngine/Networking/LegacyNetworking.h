#pragma once

#include "Platform/Brenic/ClassLibrary/Corlib.h"

#include <cstdint>

// The legacy multiplayer layer's records and streams.
// Skeleton: the classes the engine looks up exist here; their members come later.

namespace PlimoEngine
{
class BitStream : public System::Object
{
    PLIMO_CLASS(BitStream, System::Object)
};

class HostData : public System::Object
{
    PLIMO_CLASS(HostData, System::Object)
};

struct NetworkPlayer
{
    PLIMO_VALUE_TYPE(NetworkPlayer)
};

struct NetworkViewID
{
    PLIMO_VALUE_TYPE(NetworkViewID)
};

struct NetworkMessageInfo
{
    PLIMO_VALUE_TYPE(NetworkMessageInfo)
};
} // namespace PlimoEngine
