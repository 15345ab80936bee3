#include "Managed/PlimoEngine/Networking/LegacyNetworking.h"

#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Platform/Brenic/Describe.h"

PLIMO_DESCRIBE(PlimoEngine::BitStream, kPlimoEngineImage, "PlimoEngine", "BitStream")
{
    d.Field("m_Ptr", &PlimoEngine::BitStream::m_Ptr);
}

PLIMO_DESCRIBE(PlimoEngine::HostData, kPlimoEngineImage, "PlimoEngine", "HostData")
{
}

PLIMO_DESCRIBE(PlimoEngine::NetworkView, kPlimoEngineImage, "PlimoEngine", "NetworkView")
{
}

PLIMO_DESCRIBE_VALUE_TYPE(PlimoEngine::NetworkPlayer, kPlimoEngineImage, "PlimoEngine", "NetworkPlayer")
{
    d.Field("index", &PlimoEngine::NetworkPlayer::index);
}

PLIMO_DESCRIBE_VALUE_TYPE(PlimoEngine::NetworkViewID, kPlimoEngineImage, "PlimoEngine", "NetworkViewID")
{
    d.Field("levelPrefix", &PlimoEngine::NetworkViewID::levelPrefix);
    d.Field("id", &PlimoEngine::NetworkViewID::id);
    d.Field("type", &PlimoEngine::NetworkViewID::type);
}

PLIMO_DESCRIBE_VALUE_TYPE(PlimoEngine::NetworkMessageInfo, kPlimoEngineImage, "PlimoEngine",
                          "NetworkMessageInfo")
{
    d.Field("timeStamp", &PlimoEngine::NetworkMessageInfo::timeStamp);
    d.Field("sender", &PlimoEngine::NetworkMessageInfo::sender);
    d.Field("viewID", &PlimoEngine::NetworkMessageInfo::viewID);
}
