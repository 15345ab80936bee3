#include "Classes/PlayerCapture.h"
#include "Game/Characters/Combatant.h"
#include "Game/Combat/DamageRecord.h"
#include "Game/Interface/TextLabel.h"
#include "Game/Tests/Scripts/LoggedRisingText.h"
#include "Game/Tests/Scripts/MarrowtideTestsImage.h"
#include "Game/Tests/Scripts/ScriptLog.h"
#include "Managed/PlimoEngine/Core/GameObject.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/Transform.h"
#include "Managed/PlimoEngine/Math/Mathf.h"
#include "Managed/PlimoEngine/Rendering/Camera.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace M = Marrowtide;
namespace PE = PlimoEngine;

// Watches the first damage number of a fight: writes each hit the fighters take, and once the popup prefab
// (its script swapped for the logging one) hands out a popup showing the first hit's amount, where it and
// the one hit stand on the screen in pixels from the top left; saves the frame a few frames into the number's
// life, writes how long in game time the number stayed, and then ends the run.
class DamageNumberWatch : public PE::MonoBehaviour
{
    PLIMO_CLASS(DamageNumberWatch, PE::MonoBehaviour)
public:
    brenic::Ref<LoggedRisingText> popupPrefab;
    brenic::Ref<brenic::Array<brenic::Ref<M::Combatant>>> fighters;
    int32_t captureAfterFrames;

private:
    void Awake()
    {
        for (int32_t i = 0; i < fighters->GetLength(); ++i)
            (*fighters)[i]->add_Damaged(brenic::NewDelegate<M::Combatant::DamageHandler>(
                brenic::Ref<System::Object>(this),
                brenic::FindMethod(brenic::ClassOf<DamageNumberWatch>(), "OnDamaged", 2)));
    }
    // Lets go of the fighters as it goes: one may be a prefab that never woke, whose speech line's curve
    // goes with the last reference to it.
    void OnDestroy() { fighters = nullptr; }
    void OnDamaged(brenic::Ref<M::Combatant> hit, M::DamageRecord record)
    {
        if (!PE::Object::op_Implicit(lastHit))
        {
            lastHit = hit;
            amount = brenic::Strings::FromUtf8(std::to_string(PE::Mathf::RoundToInt(record.amount)).c_str());
        }
        LogLine(std::string("Damaged ") + std::string(brenic::Strings::ToUtf8(hit->get_name()).c_str()) + " by " +
                std::to_string(PE::Mathf::RoundToInt(record.amount)) + " in frame " +
                std::to_string(PE::Time::get_frameCount()));
    }
    std::string Pixel(PE::Vector3 world)
    {
        const PE::Vector3 at = PE::Camera::get_main()->WorldToScreenPoint(world);
        char text[48];
        std::snprintf(text, sizeof text, "%d %d", static_cast<int>(std::lround(at.x)),
                      PE::Screen::get_height() - static_cast<int>(std::lround(at.y)));
        return text;
    }
    void Update()
    {
        const int32_t frame = PE::Time::get_frameCount();
        brenic::Ref<M::RisingText> spawned = popupPrefab->lastSpawned;
        if (!PE::Object::op_Implicit(shown) && PE::Object::op_Implicit(spawned) && PE::Object::op_Implicit(lastHit) &&
            spawned->get_gameObject()->get_activeSelf() && brenic::Strings::Equals(spawned->label->get_Text(), amount))
        {
            shown = popupPrefab->lastSpawned;
            shownFrame = frame;
            shownTime = PE::Time::get_time();
            LogLine(std::string("Damage number ") + std::string(brenic::Strings::ToUtf8(shown->label->get_Text()).c_str()) +
                    " shown in frame " + std::to_string(frame) + " at " +
                    Pixel(shown->label->get_transform()->get_position()) + " over " +
                    std::string(brenic::Strings::ToUtf8(lastHit->get_name()).c_str()) + " at " +
                    Pixel(lastHit->get_transform()->get_position()));
        }
        if (!PE::Object::op_Implicit(shown) || gone)
            return;
        if (frame == shownFrame + captureAfterFrames)
            LogLine(std::string("Saved in frame ") + std::to_string(PlayerCaptureThisFrame()) + " with the number at " +
                    Pixel(shown->label->get_transform()->get_position()));
        if (!shown->get_gameObject()->get_activeSelf())
        {
            gone = true;
            LogLine(std::string("Damage number gone after ") + FloatText(PE::Time::get_time() - shownTime) + " s in frame " +
                    std::to_string(frame));
            PE::Application::Quit();
        }
    }

    brenic::Ref<M::Combatant> lastHit;
    brenic::Ref<System::String> amount;
    brenic::Ref<M::RisingText> shown;
    int32_t shownFrame;
    float shownTime;
    bool gone;

    friend struct brenic::Describe<DamageNumberWatch>;
};

PLIMO_DESCRIBE(DamageNumberWatch, kMarrowtideTestsImage, "", "DamageNumberWatch")
{
    d.Field("popupPrefab", &DamageNumberWatch::popupPrefab, brenic::kFieldPublic)
        .Field("fighters", &DamageNumberWatch::fighters, brenic::kFieldPublic)
        .Field("captureAfterFrames", &DamageNumberWatch::captureAfterFrames, brenic::kFieldPublic)
        .Field("lastHit", &DamageNumberWatch::lastHit)
        .Field("amount", &DamageNumberWatch::amount)
        .Field("shown", &DamageNumberWatch::shown)
        .Field("shownFrame", &DamageNumberWatch::shownFrame)
        .Field("shownTime", &DamageNumberWatch::shownTime)
        .Field("gone", &DamageNumberWatch::gone);
    d.Method("Awake", &DamageNumberWatch::Awake);
    d.Method("OnDamaged", &DamageNumberWatch::OnDamaged);
    d.Method("Update", &DamageNumberWatch::Update);
}
