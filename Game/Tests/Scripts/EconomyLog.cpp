/*
 * Runs a small market scene by polling. The first Update wires the scene's objects together, and
 * later ones compare the gatherer's state and the marker's renderer with the last logged values,
 * writing a line only on a change. The sale is a one-time step that logs its results and flags the
 * marker's name in the save, and the marker being hidden after that ends the run. The one-way
 * flags sold and quitting keep these steps in order and stop them from repeating.
 */
#include "Game/AI/ActivityZone.h"
#include "Game/AI/Behaviours/GathererBehaviour.h"
#include "Game/AI/NpcUnit.h"
#include "Game/Characters/NpcCharacter.h"
#include "Game/Characters/PlayerCharacter.h"
#include "Game/Flow/SaveData.h"
#include "Game/Items/Inventory.h"
#include "Game/Items/Item.h"
#include "Game/Tests/Scripts/MarrowtideTestsImage.h"
#include "Game/Tests/Scripts/ScriptLog.h"
#include "Game/World/StandingMarker.h"
#include "Game/World/Stash.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/GameObject.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Managed/PlimoEngine/Rendering/Renderer.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

#include <string>

using brenic::Ref;
namespace M = Marrowtide;
namespace PE = PlimoEngine;

// Stands in for the scene's spawner: binds the traveller to the saved progress, gives the market's stash
// to the trader and the gatherer his zone, and starts him. It writes the gatherer's states, his earnings
// and what the trader holds once he sells, and the gate marker's shown flag; after the sale it flags the
// gate's name, and quits once the marker answered.
class EconomyLog : public PE::MonoBehaviour
{
    PLIMO_CLASS(EconomyLog, PE::MonoBehaviour)
public:
    // FollowMarker compares with 0 or 1, so -1 makes its first call log the marker even if it
    // never changes. Starting from 0 would leave out a marker that is hidden from the outset.
    void Ctor() { gathererState = shown = -1; }

    Ref<M::SaveData> save;
    Ref<M::PlayerCharacter> hero;
    Ref<M::GathererBehaviour> gatherer;
    Ref<M::NpcCharacter> trader;
    Ref<M::Stash> stash;
    Ref<M::ActivityZone> zone;
    Ref<M::StandingMarker> marker;

private:
    static std::string Text(Ref<System::String> text) { return brenic::Strings::ToUtf8(text).c_str(); }
    void FollowMarker()
    {
        const int32_t now = marker->renderer->get_enabled() ? 1 : 0;
        if (now != shown)
            LogLine("Marker shown " + std::to_string(now) + " at standing " + std::to_string(save->get_Standing()));
        shown = now;
    }
    void Update()
    {
        ++frames;
        // The counter is raised before this test, so the wiring runs in the first Update only. The
        // zone and the controller are set before the behaviour is switched, so that it starts with
        // both in place.
        if (frames == 1)
        {
            save->SetCharacter(hero);
            stash->Attach(trader);
            gatherer->set_Zone(zone);
            Ref<M::NpcUnit> unit = gatherer->GetComponent<M::NpcUnit>();
            unit->character->SetController(unit);
            unit->SwitchBehaviour(1);
        }
        FollowMarker();
        const int32_t state = gatherer->get_State();
        if (state != gathererState)
            LogLine("Gatherer state " + std::to_string(state));
        gathererState = state;
        // The gatherer may stay in this state for many frames; sold lets only the first of them
        // log the sale.
        if (state == M::GathererBehaviour::kSelling && !sold)
        {
            sold = true;
            LogLine("Earnings " + std::to_string(gatherer->earnings));
            std::string held;
            Ref<M::Inventory::ItemList> items = trader->GetItems();
            // Each name brings its own leading space, so an empty list leaves just "Trader holds".
            for (int32_t i = 0; i < items->get_Count(); ++i)
                held += " " + Text(items->get_Item(i)->get_name());
            LogLine("Trader holds" + held);
            save->FlagName(marker->get_gameObject()->get_name());
        }
        // shown was read earlier in this same frame, so a marker that hides because of the flagged
        // name is noticed in the next Update at the earliest.
        if (sold && shown == 0 && !quitting)
        {
            quitting = true;
            LogLine("The market is open");
            PE::Application::Quit();
        }
    }

    int32_t frames;
    int32_t gathererState;
    int32_t shown;
    bool sold;
    bool quitting;

    friend struct brenic::Describe<EconomyLog>;
};

PLIMO_DESCRIBE(EconomyLog, kMarrowtideTestsImage, "", "EconomyLog")
{
    d.Field("save", &EconomyLog::save, brenic::kFieldPublic)
        .Field("hero", &EconomyLog::hero, brenic::kFieldPublic)
        .Field("gatherer", &EconomyLog::gatherer, brenic::kFieldPublic)
        .Field("trader", &EconomyLog::trader, brenic::kFieldPublic)
        .Field("stash", &EconomyLog::stash, brenic::kFieldPublic)
        .Field("zone", &EconomyLog::zone, brenic::kFieldPublic)
        .Field("marker", &EconomyLog::marker, brenic::kFieldPublic)
        .Field("frames", &EconomyLog::frames)
        .Field("gathererState", &EconomyLog::gathererState)
        .Field("shown", &EconomyLog::shown)
        .Field("sold", &EconomyLog::sold)
        .Field("quitting", &EconomyLog::quitting);
}
