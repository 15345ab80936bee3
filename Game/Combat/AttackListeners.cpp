/*
 * Registers the two listener interfaces with the runtime by name, so that managed type
 * descriptions exist for them.
 */
#include "Game/Combat/AttackListeners.h"

#include "Game/Core/MarrowtideImage.h"
#include "Platform/Brenic/Describe.h"

using Marrowtide::IAttackListener;
using Marrowtide::IShotListener;

PLIMO_DESCRIBE_INTERFACE(IAttackListener, kMarrowtideImage, "", "IAttackListener")
{
}

PLIMO_DESCRIBE_INTERFACE(IShotListener, kMarrowtideImage, "", "IShotListener")
{
}
