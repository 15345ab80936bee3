#include "Managed/PlimoEngine/Networking/LegacyNetworking.h"

#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Platform/Brenic/Describe.h"

PLIMO_DESCRIBE(PlimoEngine::BitStream, kPlimoEngineImage, "PlimoEngine", "BitStream")
{
}

PLIMO_DESCRIBE(PlimoEngine::HostData, kPlimoEngineImage, "PlimoEngine", "HostData")
{
}

PLIMO_DESCRIBE_VALUE_TYPE(PlimoEngine::NetworkPlayer, kPlimoEngineImage, "PlimoEngine", "NetworkPlayer")
{
}

PLIMO_DESCRIBE_VALUE_TYPE(PlimoEngine::NetworkViewID, kPlimoEngineImage, "PlimoEngine", "NetworkViewID")
{
}

PLIMO_DESCRIBE_VALUE_TYPE(PlimoEngine::NetworkMessageInfo, kPlimoEngineImage, "PlimoEngine",
                          "NetworkMessageInfo")
{
}
