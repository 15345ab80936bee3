#include "Game/Characters/Creature.h"

#include "Game/Core/MarrowtideImage.h"
#include "Platform/Brenic/Describe.h"

using Marrowtide::Creature;
PLIMO_DESCRIBE(Creature, kMarrowtideImage, "", "Creature")
{
    d.Field("statusIconHidden", &Creature::statusIconHidden);
    d.Method("HideStatusIcon", &Creature::HideStatusIcon);
}
