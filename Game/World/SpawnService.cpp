/*
 * Turns ids into pooled copies of prefabs and hands newly made units their assignments.
 * SpawnObject cuts the id down with PrefabName, searches the prefab list by name and returns the
 * copy already switched on. Assign is a separate, static step for afterwards: it needs a live unit
 * and passes the assignment to one controller component on that unit's object.
 */
#include "Game/World/SpawnService.h"

#include "Game/AI/NpcUnit.h"
#include "Game/AI/StateUnit.h"

#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/TypedOperations.h"
#include "Managed/PlimoEngine/Core/Debug.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

#include <string>

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
Ref<System::String> SpawnService::PrefabName(Ref<System::String> id)
{
    // "Raider@1,0" has its '@' at index 6, so the first six characters, "Raider", come back. A
    // null id takes the -1 path and is returned as null.
    const int32_t at = id ? brenic::Strings::IndexOf(id, u'@') : -1;
    return at < 0 ? id : brenic::Strings::Substring(id, 0, at);
}

Ref<PE::GameObject> SpawnService::SpawnObject(Ref<System::String> id, PE::Vector3 position,
                                              PE::Quaternion rotation)
{
    Ref<System::String> name = PrefabName(id);
    if (prefabs && name)
        for (int32_t i = 0; i < prefabs->get_Count(); ++i)
        {
            Ref<PE::GameObject> prefab = prefabs->get_Item(i);
            // Destroyed list entries are passed over before their name is read. With two prefabs
            // of one name, the earlier in the list is used.
            if (!Exists(prefab) || !brenic::Strings::Equals(prefab->get_name(), name))
                continue;
            Ref<PE::GameObject> made = ObjectPool::Create(prefab, position, rotation);
            // Prefabs wait switched off in the scene, so that only their copies play.
            made->SetActive(true);
            return made;
        }
    const std::string message = "Nothing to spawn for id " + std::string(brenic::Strings::ToUtf8(id).c_str());
    PE::Debug::LogError(Ref<System::Object>(brenic::Strings::FromUtf8(message.c_str())));
    return nullptr;
}

void SpawnService::Assign(Ref<PE::Component> unit, Ref<System::Object> assignment)
{
    if (!assignment || !Exists(unit))
        return;
    // A reference to a destroyed engine object is not null, so it needs its own check. Assignments
    // that are not engine objects skip this test.
    if (Ref<PE::Object> engineObject = brenic::As<PE::Object>(assignment);
        engineObject && !Exists(engineObject))
        return;
    Ref<PE::GameObject> owner = unit->get_gameObject();
    // NpcUnit comes first: an object carrying both components gets the assignment only there.
    if (Ref<NpcUnit> npc = owner->GetComponent<NpcUnit>(); Exists(npc))
        npc->SetStateData(assignment);
    else if (Ref<StateUnit> state = owner->GetComponent<StateUnit>(); Exists(state))
        state->SetStateData(assignment);
}
} // namespace Marrowtide

using Marrowtide::SpawnService;
PLIMO_DESCRIBE(SpawnService, kMarrowtideImage, "", "SpawnService")
{
    d.Field("prefabs", &SpawnService::prefabs, brenic::kFieldPublic);
    d.Method("PrefabName", &SpawnService::PrefabName);
    d.Method("SpawnObject", &SpawnService::SpawnObject);
    d.Method("Assign", &SpawnService::Assign);
}
