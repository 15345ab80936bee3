/*
 * Describes the type to the runtime, with no fields or methods listed.
 */
#include "Game/World/FloatingTextQueue.h"

#include "Game/Core/MarrowtideImage.h"
#include "Platform/Brenic/Describe.h"

using Marrowtide::FloatingTextQueue;
PLIMO_DESCRIBE(FloatingTextQueue, kMarrowtideImage, "", "FloatingTextQueue")
{
}
