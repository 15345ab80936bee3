/*
 * Registers the interface under its name, with no members listed.
 */
#include "Game/AI/IActor.h"

#include "Game/Core/MarrowtideImage.h"
#include "Platform/Brenic/Describe.h"

using Marrowtide::IActor;
PLIMO_DESCRIBE_INTERFACE(IActor, kMarrowtideImage, "", "IActor")
{
}
