#include "Game/AI/PlainTactic.h"

#include "Game/AI/CombatBehaviour.h"
#include "Game/Core/MarrowtideImage.h"
#include "Platform/Brenic/Describe.h"

using Marrowtide::PlainTactic;
PLIMO_DESCRIBE(PlainTactic, kMarrowtideImage, "", "PlainTactic")
{
}
