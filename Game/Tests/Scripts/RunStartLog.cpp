/*
 * Writes a short text report on how a run scene starts, then ends the application. Awake logs one
 * line at once, while Update holds back the rest until the player's character has existed for ten
 * updates, then logs it in one go.
 */
#include "Game/Characters/PlayerCharacter.h"
#include "Game/Flow/SaveData.h"
#include "Game/Items/Item.h"
#include "Game/Items/StorageContainer.h"
#include "Game/Player/PlayerUnit.h"
#include "Game/Tests/Scripts/MarrowtideTestsImage.h"
#include "Game/Tests/Scripts/ScriptLog.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Managed/PlimoEngine/Core/Transform.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

#include <cstdio>
#include <string>

using brenic::Ref;
namespace M = Marrowtide;
namespace PE = PlimoEngine;

// What a start of the run scene found and made: the run state before the scene's flow reads it, then,
// once the warden stands, the state, where he stands and what the recovery container holds. Then it quits.
class RunStartLog : public PE::MonoBehaviour
{
    PLIMO_CLASS(RunStartLog, PE::MonoBehaviour)
public:
    // Must be set before the first Update, which reads it unchecked; only its character may still
    // be absent.
    Ref<M::PlayerUnit> player;
    Ref<M::StorageContainer> recovery;

private:
    // Pairs with the later "Run state now" line: differing numbers show that the state changed in
    // between.
    void Awake()
    {
        LogLine("Run state at start " + std::to_string(M::SaveData::get_State()));
    }
    void Update()
    {
        Ref<M::PlayerCharacter> warden = player->get_Character();
        // The count rises only while the warden exists, so the tenth such update reports; later
        // ones pass 10 and return, so nothing is logged twice.
        if (!PE::Object::op_Implicit(warden) || ++frames < 10 || frames > 10)
            return;
        const PE::Vector3 at = warden->get_transform()->get_position();
        char line[64];
        std::snprintf(line, sizeof line, "Warden at %.1f %.1f", at.x, at.z);
        LogLine(line);
        LogLine("Run state now " + std::to_string(M::SaveData::get_State()));
        std::string held = "Recovery holds " + std::to_string(recovery->get_Count());
        // Two items titled Rope and Lamp give "Recovery holds 2 Rope Lamp".
        for (int32_t i = 0; i < recovery->get_Count(); ++i)
            held += std::string(" ") + brenic::Strings::ToUtf8(recovery->GetAt(i)->title).c_str();
        LogLine(held);
        PE::Application::Quit();
    }

    int32_t frames;

    // Lets the description below name the private field and methods.
    friend struct brenic::Describe<RunStartLog>;
};

PLIMO_DESCRIBE(RunStartLog, kMarrowtideTestsImage, "", "RunStartLog")
{
    d.Field("player", &RunStartLog::player, brenic::kFieldPublic)
        .Field("recovery", &RunStartLog::recovery, brenic::kFieldPublic)
        .Field("frames", &RunStartLog::frames);
    d.Method("Awake", &RunStartLog::Awake);
    d.Method("Update", &RunStartLog::Update);
}
