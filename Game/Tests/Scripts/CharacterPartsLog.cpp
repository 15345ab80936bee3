/*
 * Writes one line of figures for each character in a list, all in a single frame. Update splits
 * the list and passes each name to LogOne, which finds the object, adds the parts that suit its
 * kind, and finishes with the marker's colour before and after an alert. The figures are only
 * read, but the alert is really shown, so the scene is changed afterwards.
 */
#include "Game/Characters/ColorMarker.h"
#include "Game/Characters/Combatant.h"
#include "Game/Characters/Creature.h"
#include "Game/Characters/HitZone.h"
#include "Game/Characters/NpcCharacter.h"
#include "Game/Characters/StatusIndicator.h"
#include "Game/Tests/Scripts/MarrowtideTestsImage.h"
#include "Game/Tests/Scripts/ScriptLog.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/GameObject.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Managed/PlimoEngine/Rendering/Renderer.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

#include <algorithm>
#include <string>

using brenic::Ref;
namespace PE = PlimoEngine;

// Logs, for each character named in targets (comma-separated), at frame logAtFrame: its combatant's kind,
// health, radius, reach and hit zones, its creature's or NPC's own figures, and its ground marker's
// colour; then shows each marker's alert and logs the colour it takes.
class CharacterPartsLog : public PE::MonoBehaviour
{
    PLIMO_CLASS(CharacterPartsLog, PE::MonoBehaviour)
public:
    void Ctor() { logAtFrame = 5; }
    // Split at commas without trimming: "Wolf, Guard" looks up "Wolf" and then " Guard" with its
    // leading space.
    Ref<System::String> targets;
    int32_t logAtFrame;

private:
    static std::string ColorText(PE::Color c) { return FloatText(c.r) + " " + FloatText(c.g) + " " + FloatText(c.b); }

    void Update()
    {
        // Equality makes this happen once; a logAtFrame that no Update sees logs nothing.
        if (PE::Time::get_frameCount() != logAtFrame)
            return;
        const std::string names = brenic::Strings::ToUtf8(targets).c_str();
        size_t start = 0;
        // The bound is inclusive and end is capped at the length, so the last name needs no comma
        // after it. For "a,b" the pieces are 0 to 1 and 2 to 3, then start is 4 and the loop ends.
        // An empty list or a trailing comma still gives one empty name to LogOne.
        while (start <= names.size())
        {
            const size_t end = std::min(names.find(',', start), names.size());
            LogOne(names.substr(start, end - start));
            start = end + 1;
        }
    }

    void LogOne(const std::string& name)
    {
        Ref<PE::GameObject> owner = PE::GameObject::Find(brenic::Strings::FromUtf8(name.c_str()));
        Ref<Marrowtide::Combatant> combatant = owner ? owner->GetComponent<Marrowtide::Combatant>() : nullptr;
        // Covers both an object that was not found and one without a Combatant; the two give the
        // same line.
        if (!combatant)
        {
            LogLine("parts log: " + name + " is no combatant");
            return;
        }
        // Each cast gives null when the combatant is of another kind, and these two results choose
        // both the label and the extra figures below.
        Ref<Marrowtide::NpcCharacter> npc = brenic::As<Marrowtide::NpcCharacter>(combatant);
        Ref<Marrowtide::Creature> creature = brenic::As<Marrowtide::Creature>(combatant);
        std::string line = "parts log: " + name + (npc ? " NpcCharacter" : creature ? " Creature" : " Combatant") + " health " + FloatText(combatant->GetHealth()) + " radius " + FloatText(combatant->radius) + " reach " +
                           FloatText(combatant->reachRadius);
        Ref<brenic::Array<Ref<Marrowtide::HitZone>>> zones = combatant->GetHitZones();
        int32_t filled = 0;
        for (int32_t i = 0; zones && i < zones->GetLength(); ++i)
            filled += (*zones)[i] && (*zones)[i]->damageFactor > 0 ? 1 : 0;
        line += " zones " + std::to_string(zones ? zones->GetLength() : 0) + " filled " + std::to_string(filled);
        if (npc)
            line += " actionPoints " + std::to_string(npc->actionPoints) + " skill " + FloatText(npc->skill) + " conditionChance " +
                    FloatText(npc->conditionChanceKind3);
        if (creature)
            line += " damage " + FloatText(creature->minDamage) + " " + FloatText(creature->maxDamage) + " hitChance " +
                    FloatText(creature->hitChance) + " driver " + (PE::Object::op_Implicit(creature->driver) ? "yes" : "no");
        Ref<Marrowtide::StatusIndicator> indicator = owner->GetComponentInChildren<Marrowtide::StatusIndicator>(false);
        if (indicator)
        {
            Ref<Marrowtide::ColorMarker> marker = indicator->target;
            line += std::string(" renderer ") + (PE::Object::op_Implicit(marker->markerRenderer) ? "yes" : "no") + " marker " +
                    ColorText(marker->get_Shown());
            // Has to stand between the two readings of the marker: the first gives the resting
            // colour and the second the alert's.
            indicator->ShowAlert();
            line += " alert " + ColorText(marker->get_Shown());
        }
        LogLine(line);
    }
};

PLIMO_DESCRIBE(CharacterPartsLog, kMarrowtideTestsImage, "", "CharacterPartsLog")
{
    d.Field("targets", &CharacterPartsLog::targets, brenic::kFieldPublic);
    d.Field("logAtFrame", &CharacterPartsLog::logAtFrame, brenic::kFieldPublic);
}
