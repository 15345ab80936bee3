#include "Game/Flow/SaveData.h"

#include "Game/Characters/Character.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/TypedOperations.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
Ref<SaveData> SaveData::instance;

Ref<SaveData> SaveData::get_Instance()
{
    if (PE::Object::op_Equality(instance, nullptr))
        instance = PE::Object::FindObjectOfType<SaveData>();
    return instance;
}

Ref<Character> SaveData::get_PlayerCharacter()
{
    return playerCharacter;
}

PE::Vector3 SaveData::get_CharacterPosition()
{
    if (Exists(playerCharacter))
        return playerCharacter->get_Position();
    return get_Position();
}
} // namespace Marrowtide

using Marrowtide::SaveData;
PLIMO_DESCRIBE(SaveData, kMarrowtideImage, "", "SaveData")
{
    d.Field("playerCharacter", &SaveData::playerCharacter, brenic::kFieldPublic);
    d.StaticField("instance", &SaveData::instance);
    d.Method("get_Instance", &SaveData::get_Instance);
    d.Method("get_PlayerCharacter", &SaveData::get_PlayerCharacter);
    d.Method("get_CharacterPosition", &SaveData::get_CharacterPosition);
}
