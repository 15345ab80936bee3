#pragma once

#include "Managed/PlimoEngine/Core/Object.h"
#include "Platform/Brenic/ClassLibrary/Corlib.h"

#include <cstdint>

// The legacy multiplayer layer's records and streams, in least form: the fields the engine reads.

namespace PlimoEngine
{
// The serialisation a network view's state goes through; m_Ptr is the engine's bit stream while the
// view's serialise message runs, 0 afterwards.
class BitStream : public System::Object
{
    PLIMO_CLASS(BitStream, System::Object)
public:
    void* m_Ptr;
};

class HostData : public System::Object
{
    PLIMO_CLASS(HostData, System::Object)
};

class NetworkView : public Behaviour
{
    PLIMO_CLASS(NetworkView, Behaviour)
};

// A player by index; -2 is this peer as the server.
struct NetworkPlayer
{
    PLIMO_VALUE_TYPE(NetworkPlayer)
public:
    int32_t index;
};

// Level prefix, identifier, kind (1 for a scene object's).
struct NetworkViewID
{
    PLIMO_VALUE_TYPE(NetworkViewID)
public:
    int32_t levelPrefix;
    int32_t id;
    int32_t type;
};

struct NetworkMessageInfo
{
    PLIMO_VALUE_TYPE(NetworkMessageInfo)
public:
    double timeStamp;
    NetworkPlayer sender;
    NetworkViewID viewID;
};
} // namespace PlimoEngine
