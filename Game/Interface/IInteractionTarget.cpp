/*
 * Registers the interface's type description, which lists no fields or methods.
 */
#include "Game/Interface/IInteractionTarget.h"

#include "Game/Core/MarrowtideImage.h"
#include "Platform/Brenic/Describe.h"

using Marrowtide::IInteractionTarget;
PLIMO_DESCRIBE_INTERFACE(IInteractionTarget, kMarrowtideImage, "", "IInteractionTarget")
{
}
