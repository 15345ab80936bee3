/*
 * Plays one grenade throw as a chain of stages, joining delayed taps with a poll of the game's
 * state in LateUpdate. OpenInventory and UseGrenade work the interface; Aim and Throw tap the
 * ground once the reticle has shown the ring and then the aim. Each stage's first frame is
 * recorded in a field, and later steps count from it. UseGrenade must have set the grenade before
 * the ring appears, because the log lines from then on read its ranges, count and landing point.
 */
#include "Classes/PlayerCapture.h"
#include "Game/Combat/ThrownExplosive.h"
#include "Game/Effects/ArcProjectile.h"
#include "Game/Effects/FloatingText.h"
#include "Game/Interface/TextLabel.h"
#include "Game/Interface/HubScreen.h"
#include "Game/Interface/Screens/InventoryScreen.h"
#include "Game/Interface/Screens/InventorySlot.h"
#include "Game/Interface/TargetingReticle.h"
#include "Game/Interface/UiButton.h"
#include "Game/Interface/UiTapSimulator.h"
#include "Game/Characters/NpcCharacter.h"
#include "Game/Characters/PlayerCharacter.h"
#include "Game/Player/BattleMode.h"
#include "Game/Player/PlayerUnit.h"
#include "Game/Tests/Scripts/HudPoint.h"
#include "Game/Tests/Scripts/MarrowtideTestsImage.h"
#include "Game/Tests/Scripts/ScriptLog.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/GameObject.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Managed/PlimoEngine/Core/SmallUtilities.h"
#include "Managed/PlimoEngine/Core/Transform.h"
#include "Managed/PlimoEngine/Rendering/Camera.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

using brenic::Ref;
namespace M = Marrowtide;
namespace PE = PlimoEngine;

// The warden's grenade thrown as a person throws it on his battle turn, some frames after his speech line
// first shows: the HUD's inventory button, the grenade's slot and the use button; a ground tap part of the
// way to the raider aims, a second tap on the aim throws. It writes, in pixels from the frame's top left, the
// reticle's reach ring around the warden, then the crosshair and the blast disc at the aim and its chance,
// saving the frame a few frames into each; then the grenade's arc frame by frame and the blast where it lands,
// whose frame it saves just after, and quits.
class ThrowScript : public PE::MonoBehaviour
{
    PLIMO_CLASS(ThrowScript, PE::MonoBehaviour)
public:
    Ref<M::PlayerUnit> player;
    Ref<M::UiTapSimulator> taps;
    Ref<PE::Camera> hudCamera;
    Ref<M::HubScreen> hud;
    Ref<M::InventoryScreen> inventory;
    Ref<M::NpcCharacter> raider;
    Ref<M::TargetingReticle> reticle;
    // Frames to wait from the first speech text; the inventory may open later still if the battle
    // state is not ready.
    int32_t startAfterSpeech;
    // Frames between first seeing the ring or the aim and saving it: a ring seen in frame 100 with
    // 5 here is saved in frame 105.
    int32_t saveAfterFrames;

private:
    static std::string Pixel(PE::Vector3 world)
    {
        const PE::Vector3 at = PE::Camera::get_main()->WorldToScreenPoint(world);
        char text[32];
        // The screen point's y counts up from the bottom, so it is taken from the height: y 100 on
        // a 720-pixel screen is written as 620. Two ints, a space and the terminator need at most
        // 24 characters.
        std::snprintf(text, sizeof text, "%d %d", static_cast<int>(std::lround(at.x)),
                      PE::Screen::get_height() - static_cast<int>(std::lround(at.y)));
        return text;
    }
    // The pixels from a ground point to one the given units off along the world's x.
    static int PixelRadius(PE::Vector3 at, float units)
    {
        const PE::Vector3 a = PE::Camera::get_main()->WorldToScreenPoint(at);
        const PE::Vector3 b = PE::Camera::get_main()->WorldToScreenPoint(PE::Vector3::New(at.x + units, at.y, at.z));
        // Both ends are projected and the distance taken on screen, so the camera's view is
        // included: points at (400, 300) and (430, 340) give 50.
        return static_cast<int>(std::lround(std::hypot(b.x - a.x, b.y - a.y)));
    }
    PE::Vector3 HudPointOver(PE::Vector3 world) { return MarrowtideTests::HudPointOver(hudCamera, world); }
    Ref<M::BattleMode> Battle()
    {
        // LateUpdate tests the result and does nothing in a frame when the player is not in a
        // battle mode.
        return brenic::As<M::BattleMode>(player->get_CurrentMode());
    }
    static void Save(const char* what)
    {
        LogLine(std::string(what) + " saved in frame " + std::to_string(PlayerCaptureThisFrame()));
    }
    void Finish()
    {
        PE::Application::Quit();
    }
    void OpenInventory()
    {
        LogLine("Open the inventory in frame " + std::to_string(PE::Time::get_frameCount()));
        taps->ScheduleTap(hud->GetButton(0)->get_transform()->get_position(), 0.05f);
        // UseGrenade reads the slots' positions when it runs, so it is called well after the tap,
        // leaving the screen about half a second to open.
        Invoke(brenic::Strings::FromUtf8("UseGrenade"), 0.6f);
    }
    void UseGrenade()
    {
        Ref<M::PlayerCharacter> warden = player->get_Character();
        // Item i is taken to sit in slot i, so the search stops at the end of the first page as
        // well as at the end of the items.
        for (int32_t i = 0; i < warden->GetItems()->get_Count() && i < inventory->get_PageSize(); ++i)
            if (Ref<M::ThrownExplosive> held = brenic::As<M::ThrownExplosive>(warden->GetItems()->get_Item(i)))
            {
                // Kept for the rest of the run: LateUpdate needs its throw range, blast radius,
                // landing point and remaining count.
                grenade = held;
                LogLine("Use the grenade of slot " + std::to_string(i) + ", " + std::to_string(held->count) + " held");
                taps->ScheduleTap((*inventory->slots)[i]->get_transform()->get_position(), 0.05f);
                // The use button comes 0.35 seconds after the slot's tap, so the grenade is
                // selected by then.
                taps->ScheduleTap(inventory->primaryButton->get_transform()->get_position(), 0.4f);
                return;
            }
        LogLine("The warden holds no grenade");
    }
    // Part of the way to the raider, short of the blast reaching the warden.
    void Aim()
    {
        const PE::Vector3 from = player->get_Character()->get_Position();
        const PE::Vector3 to = raider->get_Position();
        const float dx = to.x - from.x, dz = to.z - from.z;
        const float distance = std::sqrt(dx * dx + dz * dz);
        // The wanted distance is 1.5 short of the raider, clamped to 5 to 9 units, then divided by
        // the full distance to scale dx and dz. A raider 8 away gives 6.5 / 8 = 0.8125; one 12
        // away is capped at 9 / 12 = 0.75. The 0.001 avoids dividing by zero when both stand on
        // one spot.
        const float reach = std::min(std::max(distance - 1.5f, 5.0f), 9.0f) / std::max(distance, 0.001f);
        aimAt = PE::Vector3::New(from.x + dx * reach, 0.0f, from.z + dz * reach);
        char line[96];
        std::snprintf(line, sizeof line, "Aim at %.1f %.1f, the raider %.1f away", aimAt.x, aimAt.z, distance);
        LogLine(line);
        taps->ScheduleTap(HudPointOver(aimAt), 0.05f);
    }
    void Throw()
    {
        LogLine("Throw in frame " + std::to_string(PE::Time::get_frameCount()));
        // Taps the reticle's own aim point and not aimAt, so the second tap falls on the aim as
        // the game holds it.
        taps->ScheduleTap(HudPointOver(reticle->get_AimPoint()), 0.05f);
    }
    // The thrown copy, not the template the scene holds.
    static Ref<M::ArcProjectile> Flying()
    {
        Ref<brenic::Array<Ref<M::ArcProjectile>>> all = PE::Object::FindObjectsOfType<M::ArcProjectile>();
        for (int32_t i = 0; all && i < all->GetLength(); ++i)
            if ((*all)[i]->get_isActiveAndEnabled())
                return (*all)[i];
        return nullptr;
    }
    void LateUpdate()
    {
        const int32_t frame = PE::Time::get_frameCount();
        Ref<M::BattleMode> battle = Battle();
        if (!PE::Object::op_Implicit(battle))
            return;
        Ref<M::FloatingText> speech = player->get_Character()->speechLine;
        // Waits for text as well as an active line, and stamps only the first such frame.
        if (spokeFrame == 0 && PE::Object::op_Implicit(speech) && speech->get_Active() &&
            !brenic::Strings::IsNullOrEmpty(speech->label->get_Text()))
            spokeFrame = frame;
        // Compares with >= because the state can hold the opening back: speech in frame 50 with a
        // wait of 30 allows frame 80 or any later one in which the battle is not waiting, acting
        // or walking.
        if (!opened && spokeFrame > 0 && frame >= spokeFrame + startAfterSpeech && battle->state != M::BattleMode::kWaiting &&
            battle->state != M::BattleMode::kActing && battle->state != M::BattleMode::kWalking)
        {
            opened = true;
            OpenInventory();
        }
        const bool shown = reticle->decalRenderer->get_enabled();
        // The same decal shows both the reach ring and the aim, so get_Aiming tells them apart.
        if (ringFrame == 0 && shown && battle->state == M::BattleMode::kAiming && !reticle->get_Aiming())
        {
            ringFrame = frame;
            const PE::Vector3 at = reticle->get_Position();
            LogLine("Reach ring in frame " + std::to_string(frame) + " at " + Pixel(at) + " radius " +
                    std::to_string(PixelRadius(at, grenade->maxThrowRange)) + " around the warden at " +
                    Pixel(player->get_Character()->get_Position()));
        }
        // Testing for one exact frame makes this happen once without another flag. The save is
        // asked for before the tap, so the picture still shows the ring.
        if (ringFrame > 0 && frame == ringFrame + saveAfterFrames)
        {
            Save("Reach ring");
            Aim();
        }
        if (aimFrame == 0 && shown && reticle->get_Aiming())
        {
            aimFrame = frame;
            const PE::Vector3 aim = reticle->get_AimPoint();
            std::string chance = "none";
            // Without a label the chance stays "none" and the position written falls back to the
            // aim point.
            if (reticle->get_Labels()->get_Count() > 0)
                chance = brenic::Strings::ToUtf8(reticle->get_Labels()->get_Item(0)->text->get_Text()).c_str();
            LogLine("Aim shown in frame " + std::to_string(frame) + " at " + Pixel(aim) + " blast radius " +
                    std::to_string(PixelRadius(aim, grenade->blastRadius)) + " chance " + chance + " at " +
                    Pixel(reticle->get_Labels()->get_Count() > 0
                              ? reticle->get_Labels()->get_Item(0)->get_transform()->get_position()
                              : aim));
        }
        if (aimFrame > 0 && frame == aimFrame + saveAfterFrames)
        {
            Save("Aim");
            Throw();
        }
        // A blast seen in frame 300 is saved in frame 302, and the quit is delayed so that it
        // comes after that frame's capture is requested.
        if (blastFrame > 0 && frame == blastFrame + 2)
        {
            Save("Blast");
            Invoke(brenic::Strings::FromUtf8("Finish"), 0.05f);
        }
        // Flight is watched only between the aim being shown and the blast being logged.
        if (aimFrame == 0 || blastFrame != 0)
            return;
        if (Ref<M::ArcProjectile> flying = Flying(); PE::Object::op_Implicit(flying))
        {
            flown = true;
            const PE::Vector3 at = flying->get_Position();
            char line[96];
            std::snprintf(line, sizeof line, "Grenade in flight in frame %d at %s height %.2f", frame, Pixel(at).c_str(),
                          at.y);
            LogLine(line);
        }
        else if (flown)
        {
            // No projectile means a landing only if one was seen flying before; without flown, the
            // frames between the aim and the throw would count as the blast.
            blastFrame = frame;
            LogLine("Blast in frame " + std::to_string(frame) + " at " + Pixel(grenade->landingPoint) + " radius " +
                    std::to_string(PixelRadius(grenade->landingPoint, grenade->blastRadius)) + ", " +
                    std::to_string(grenade->count) + " grenade left");
        }
    }

    Ref<M::ThrownExplosive> grenade;
    PE::Vector3 aimAt;
    // In these four frame fields 0 means not seen yet, and each is set once.
    int32_t ringFrame;
    int32_t aimFrame;
    int32_t blastFrame;
    int32_t spokeFrame;
    bool opened;
    bool flown;

    friend struct brenic::Describe<ThrowScript>;
};

PLIMO_DESCRIBE(ThrowScript, kMarrowtideTestsImage, "", "ThrowScript")
{
    d.Field("player", &ThrowScript::player, brenic::kFieldPublic)
        .Field("taps", &ThrowScript::taps, brenic::kFieldPublic)
        .Field("hudCamera", &ThrowScript::hudCamera, brenic::kFieldPublic)
        .Field("hud", &ThrowScript::hud, brenic::kFieldPublic)
        .Field("inventory", &ThrowScript::inventory, brenic::kFieldPublic)
        .Field("raider", &ThrowScript::raider, brenic::kFieldPublic)
        .Field("reticle", &ThrowScript::reticle, brenic::kFieldPublic)
        .Field("startAfterSpeech", &ThrowScript::startAfterSpeech, brenic::kFieldPublic)
        .Field("saveAfterFrames", &ThrowScript::saveAfterFrames, brenic::kFieldPublic)
        .Field("grenade", &ThrowScript::grenade)
        .Field("aimAt", &ThrowScript::aimAt)
        .Field("ringFrame", &ThrowScript::ringFrame)
        .Field("aimFrame", &ThrowScript::aimFrame)
        .Field("blastFrame", &ThrowScript::blastFrame)
        .Field("spokeFrame", &ThrowScript::spokeFrame)
        .Field("opened", &ThrowScript::opened)
        .Field("flown", &ThrowScript::flown);
    d.Method("LateUpdate", &ThrowScript::LateUpdate);
    // UseGrenade and Finish are started by Invoke from their names as strings, so a rename has to
    // reach those calls too.
    d.Method("UseGrenade", &ThrowScript::UseGrenade);
    d.Method("Finish", &ThrowScript::Finish);
}
