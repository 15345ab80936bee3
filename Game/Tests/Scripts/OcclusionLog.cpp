/*
 * Follows the occlusion manager's walls by polling and logs each change between solid and
 * see-through. Every Update compares each occluder with the state stored for it at the same index,
 * so the stored array has to be as long as the manager's. It writes nothing until the player has a
 * character and the manager has its occluder array.
 */
#include "Game/Characters/PlayerCharacter.h"
#include "Game/Player/PlayerUnit.h"
#include "Game/Tests/Scripts/MarrowtideTestsImage.h"
#include "Game/Tests/Scripts/ScriptLog.h"
#include "Game/World/Occluder.h"
#include "Game/World/OcclusionManager.h"
#include "Managed/PlimoEngine/Core/GameObject.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Managed/PlimoEngine/Rendering/Material.h"
#include "Managed/PlimoEngine/Rendering/Renderer.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

#include <cstdio>
#include <string>

using brenic::Ref;
namespace M = Marrowtide;
namespace PE = PlimoEngine;

// What the view's occlusion shows of the run's walls: how many occluders the manager follows once the
// level stands, and each wall that turns see-through or solid again, with the material its renderer shows
// and where the warden stands.
class OcclusionLog : public PE::MonoBehaviour
{
    PLIMO_CLASS(OcclusionLog, PE::MonoBehaviour)
public:
    Ref<M::OcclusionManager> manager;
    Ref<M::PlayerUnit> player;

private:
    void Update()
    {
        Ref<M::PlayerCharacter> warden = player->get_Character();
        if (!Exists(warden) || !manager->occluders)
            return;
        const int32_t count = manager->occluders->GetLength();
        // A new count means the stored states no longer fit, so they are made anew, one per
        // occluder. An empty array matches the initial count of 0: no line is written, and the
        // loop below never touches the states.
        if (count != followed)
        {
            followed = count;
            LogLine("Occluders followed " + std::to_string(count));
            // Fresh entries are false, meaning solid. A wall that is already see-through is
            // therefore written at once, while a solid one stays silent until it changes.
            states = brenic::NewArrayOf<bool>(count);
        }
        const PE::Vector3 at = warden->get_Position();
        for (int32_t i = 0; i < count; ++i)
        {
            Ref<M::Occluder> occluder = (*manager->occluders)[i];
            // Occluders that no longer exist are passed over, but their index stays taken, so the
            // other walls keep their own entries.
            if (!Exists(occluder) || occluder->get_SeeThrough() == (*states)[i])
                continue;
            (*states)[i] = occluder->get_SeeThrough();
            // The first part and its first material stand for the whole wall in the log.
            Ref<PE::Renderer> shown = (*occluder->parts)[0]->renderer;
            char line[256];
            std::snprintf(line, sizeof line, "Wall %s %s in %s, the warden at %.1f %.1f",
                          brenic::Strings::ToUtf8(occluder->get_gameObject()->get_name()).c_str(),
                          (*states)[i] ? "see-through" : "solid",
                          brenic::Strings::ToUtf8((*shown->get_sharedMaterials())[0]->get_name()).c_str(),
                          at.x, at.z);
            LogLine(line);
        }
    }

    int32_t followed;
    // True at an index means that wall was see-through when last looked at.
    Ref<brenic::Array<bool>> states;

    friend struct brenic::Describe<OcclusionLog>;
};

PLIMO_DESCRIBE(OcclusionLog, kMarrowtideTestsImage, "", "OcclusionLog")
{
    d.Field("manager", &OcclusionLog::manager, brenic::kFieldPublic)
        .Field("player", &OcclusionLog::player, brenic::kFieldPublic)
        .Field("followed", &OcclusionLog::followed)
        .Field("states", &OcclusionLog::states);
    d.Method("Update", &OcclusionLog::Update);
}
