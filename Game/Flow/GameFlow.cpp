#include "Game/Flow/GameFlow.h"

#include "Game/Core/MarrowtideImage.h"
#include "Game/Items/Item.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
Ref<GameFlow> GameFlow::instance;

Ref<GameFlow> GameFlow::get_Instance()
{
    if (PE::Object::op_Equality(instance, nullptr))
        instance = PE::Object::FindObjectOfType<GameFlow>();
    return instance;
}
} // namespace Marrowtide

using Marrowtide::GameFlow;
PLIMO_DESCRIBE(GameFlow, kMarrowtideImage, "", "GameFlow")
{
    d.StaticField("instance", &GameFlow::instance);
    d.Method("get_Instance", &GameFlow::get_Instance);
    d.Method("DropIntoRandomContainer", &GameFlow::DropIntoRandomContainer);
}
