#include "Game/Characters/PlayerCharacter.h"
#include "Game/Flow/SaveData.h"
#include "Game/Interface/UiButton.h"
#include "Game/Player/PlayerUnit.h"
#include "Game/Tests/Scripts/ButtonTap.h"
#include "Game/Tests/Scripts/MarrowtideTestsImage.h"
#include "Game/Tests/Scripts/ScriptLog.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Managed/PlimoEngine/SceneManagement/SceneManager.h"
#include "Managed/PlimoEngine/Platform/PlayerPrefs.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

#include <string>

using brenic::Ref;
namespace M = Marrowtide;
namespace PE = PlimoEngine;

namespace
{
// Where the game scene's script leaves the saved position's key for the menu scene's one.
constexpr const char* kLeaveHandedKey = "LeaveTest.PositionKey";

std::string LeaveTestText(Ref<System::String> text)
{
    return text ? brenic::Strings::ToUtf8(text).c_str() : "";
}
} // namespace

// Once the player's character stands in the game scene, forgets its saved position and taps the first
// leave button, as the player would.
class LeaveScript : public PE::MonoBehaviour
{
    PLIMO_CLASS(LeaveScript, PE::MonoBehaviour)
public:
    Ref<M::PlayerUnit> player;
    Ref<M::SaveData> save;
    Ref<M::UiButton> leaveButton;

private:
    void Update()
    {
        if (tapped || !Exists(player->get_Character()) || ++frames < 30)
            return;
        tapped = true;
        Ref<System::String> key = save->get_PositionKey();
        PE::PlayerPrefs::SetString(brenic::Strings::FromUtf8(kLeaveHandedKey), key);
        // An earlier run on the same slot may have saved it: only this leave may bring it back.
        PE::PlayerPrefs::DeleteKey(key);
        LogLine(std::string("Position saved before leaving ") + (PE::PlayerPrefs::HasKey(key) ? "yes" : "no"));
        LogLine("Tap leave in scene " + LeaveTestText(PE::SceneManagement::SceneManager::GetActiveScene().get_name()));
        MarrowtideTests::TapButtonCentre(leaveButton);
    }

    int32_t frames;
    bool tapped;

    friend struct brenic::Describe<LeaveScript>;
};

// In the menu scene: writes the scene it is in and whether the game scene's position was saved, then quits.
class MenuArrival : public PE::MonoBehaviour
{
    PLIMO_CLASS(MenuArrival, PE::MonoBehaviour)
private:
    void Start()
    {
        Ref<System::String> key = PE::PlayerPrefs::GetString(brenic::Strings::FromUtf8(kLeaveHandedKey));
        LogLine("Arrived in scene " + LeaveTestText(PE::SceneManagement::SceneManager::GetActiveScene().get_name()));
        LogLine(std::string("Position saved on arrival ") +
                (!brenic::Strings::IsNullOrEmpty(key) && PE::PlayerPrefs::HasKey(key) ? "yes" : "no"));
        PE::Application::Quit();
    }

    friend struct brenic::Describe<MenuArrival>;
};

PLIMO_DESCRIBE(LeaveScript, kMarrowtideTestsImage, "", "LeaveScript")
{
    d.Field("player", &LeaveScript::player, brenic::kFieldPublic)
        .Field("save", &LeaveScript::save, brenic::kFieldPublic)
        .Field("leaveButton", &LeaveScript::leaveButton, brenic::kFieldPublic)
        .Field("frames", &LeaveScript::frames)
        .Field("tapped", &LeaveScript::tapped);
}

PLIMO_DESCRIBE(MenuArrival, kMarrowtideTestsImage, "", "MenuArrival") {}
