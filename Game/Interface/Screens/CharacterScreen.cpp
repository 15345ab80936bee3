#include "Game/Interface/Screens/CharacterScreen.h"

#include "Game/Core/EventField.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/Flow/SaveData.h"
#include "Game/Interface/LabelPair.h"
#include "Game/Interface/Screens/CharacterPanels.h"
#include "Game/Interface/Screens/ScreenTexts.h"
#include "Game/Interface/Screens/ScreenWiring.h"
#include "Game/Interface/TextLabel.h"
#include "Game/Interface/UiFrameSet.h"
#include "Game/Interface/UiPageNavigator.h"
#include "Game/Interface/UiStepper.h"
#include "Game/Interface/UiVisualParts.h"
#include "Managed/PlimoEngine/Math/Mathf.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
const char* const CharacterScreen::kHints[kAttributeCount] = {
    "Strength: how much you can carry.", "Agility: how far you move in a turn.",
    "Vitality: how much harm you can take.", "Intellect: how fast you learn.", "Luck: how often fortune helps."};

void CharacterScreen::Ctor()
{
    values = brenic::NewArrayOf<int32_t>(kAttributeCount);
}

void CharacterScreen::add_AttributesAccepted(Ref<ScreenHandler> handler)
{
    AddHandler(AttributesAccepted, handler);
}

void CharacterScreen::remove_AttributesAccepted(Ref<ScreenHandler> handler)
{
    RemoveHandler(AttributesAccepted, handler);
}

void CharacterScreen::Start()
{
    Ref<CharacterScreen> self(this);
    WireClick(closeButton, self, "OnClose");
    WireClick(acceptButton, self, "OnAccept");
    const brenic::MethodRecord* stepped = brenic::FindMethod(brenic::ClassOf<CharacterScreen>(), "OnRowStepped", 2);
    for (int32_t k = 0; k < rows->GetLength(); ++k)
        (*rows)[k]->add_Stepped(brenic::NewDelegate<UiStepper::StepHandler>(Ref<System::Object>(self), stepped));
}

int32_t CharacterScreen::Saved(int32_t k)
{
    switch (k)
    {
    case kStrength:
        return record->get_Strength();
    case kAgility:
        return record->get_Agility();
    case kVitality:
        return record->get_Vitality();
    case kIntellect:
        return record->get_Intellect();
    default:
        return record->get_Luck();
    }
}

void CharacterScreen::Open(Ref<SaveData> saved)
{
    record = saved;
    Load();
    NotifyOpened();
}

void CharacterScreen::Load()
{
    increased = false;
    freePoints = record->get_FreePoints();
    for (int32_t k = 0; k < kAttributeCount; ++k)
        (*values)[k] = Saved(k);
    proposedCapacity = record->get_CarryCapacity();
    proposedAgility = record->get_AgilityRating();
    proposedLuck = record->get_LuckChance();
    Refresh();
}

void CharacterScreen::Change(int32_t k, int32_t delta)
{
    freePoints -= delta;
    (*values)[k] += delta;
    increased = delta > 0;
    hintLabel->set_Text(brenic::Strings::FromUtf8(kHints[k]));
    if (k == kStrength)
        proposedCapacity = record->CarryCapacityFor((*values)[k]);
    else if (k == kAgility)
        proposedAgility = record->AgilityRatingFor((*values)[k]);
    else if (k == kLuck)
        proposedLuck = record->LuckChanceFor((*values)[k]);
    Refresh();
}

void CharacterScreen::Refresh()
{
    preview->levelLine->SetSecondText(ScreenTexts::Pair(record->get_Experience(), record->get_NextThreshold()));

    const int32_t standing = record->get_Standing();
    preview->standingLine->SetSecondText(standing > 0 ? ScreenTexts::Format(ScreenTexts::kPlusFormat, standing)
                                                      : IntegerText(standing));
    preview->standingLine->SetColor(standing < 0 ? preview->worseColor : preview->normalColor);

    const float carried = record->get_CarriedWeight();
    const PE::Color loadColor = proposedCapacity > record->get_CarryCapacity() ? preview->betterColor
                                : carried > proposedCapacity                   ? preview->worseColor
                                                                                : preview->normalColor;
    preview->loadLine->SetSecondTextAndColor(
        ScreenTexts::Format(ScreenTexts::kPairFormat, ScreenTexts::FormatTenths(carried),
                            ScreenTexts::FormatTenths(proposedCapacity)),
        loadColor);

    preview->agilityLine->SetSecondTextAndColor(
        IntegerText(proposedAgility),
        proposedAgility > record->get_AgilityRating() ? preview->betterColor : preview->normalColor);

    const int32_t luck = PE::Mathf::RoundToInt(proposedLuck * 100.0f);
    const int32_t currentLuck = PE::Mathf::RoundToInt(record->get_LuckChance() * 100.0f);
    preview->luckLine->SetSecondTextAndColor(FormatPercent(luck),
                                             luck > currentLuck ? preview->betterColor : preview->normalColor);

    for (int32_t s = 0; s < SkillBarsPanel::kSkillCount; ++s)
        skillBars->SetSkill(s, record->SkillValue(s));
    pointsLabel->set_Text(IntegerText(freePoints));

    bool unchanged = true;
    for (int32_t k = 0; k < kAttributeCount && k < rows->GetLength(); ++k)
    {
        const int32_t value = (*values)[k];
        const int32_t saved = Saved(k);
        unchanged = unchanged && value == saved;
        (*rows)[k]->SetValue(value, value != saved, value == saved, freePoints == 0 || value == record->SecondBase);
    }
    header->SetFrame(increased ? 1 : 0);
    acceptButton->set_Selected(unchanged);
}

void CharacterScreen::OnClose(Ref<System::Object>)
{
    NotifyClosed();
}

void CharacterScreen::OnAccept(Ref<System::Object>)
{
    RaiseEvent(AttributesAccepted, Ref<UiScreen>(this));
}

void CharacterScreen::OnRowStepped(Ref<UiStepper> row, int32_t delta)
{
    const int32_t k = IndexOfButton(rows, Ref<System::Object>(row));
    if (k >= 0)
        Change(k, delta);
}
} // namespace Marrowtide

using Marrowtide::CharacterScreen;
PLIMO_DESCRIBE(CharacterScreen, kMarrowtideImage, "", "CharacterScreen")
{
    d.Field("AttributesAccepted", &CharacterScreen::AttributesAccepted)
        .Field("closeButton", &CharacterScreen::closeButton, brenic::kFieldPublic)
        .Field("acceptButton", &CharacterScreen::acceptButton, brenic::kFieldPublic)
        .Field("rows", &CharacterScreen::rows, brenic::kFieldPublic)
        .Field("pointsLabel", &CharacterScreen::pointsLabel, brenic::kFieldPublic)
        .Field("preview", &CharacterScreen::preview, brenic::kFieldPublic)
        .Field("skillBars", &CharacterScreen::skillBars, brenic::kFieldPublic)
        .Field("hintLabel", &CharacterScreen::hintLabel, brenic::kFieldPublic)
        .Field("header", &CharacterScreen::header, brenic::kFieldPublic)
        .Field("record", &CharacterScreen::record)
        .Field("freePoints", &CharacterScreen::freePoints)
        .Field("values", &CharacterScreen::values)
        .Field("proposedCapacity", &CharacterScreen::proposedCapacity)
        .Field("proposedAgility", &CharacterScreen::proposedAgility)
        .Field("proposedLuck", &CharacterScreen::proposedLuck)
        .Field("increased", &CharacterScreen::increased);
    d.Method("add_AttributesAccepted", &CharacterScreen::add_AttributesAccepted);
    d.Method("remove_AttributesAccepted", &CharacterScreen::remove_AttributesAccepted);
    d.Method("Open", &CharacterScreen::Open);
    d.Method("Load", &CharacterScreen::Load);
    d.Method("Change", &CharacterScreen::Change);
    d.Method("Refresh", &CharacterScreen::Refresh);
    d.Method("GetProposed", &CharacterScreen::GetProposed);
    d.Method("Start", &CharacterScreen::Start);
    d.Method("OnClose", &CharacterScreen::OnClose);
    d.Method("OnAccept", &CharacterScreen::OnAccept);
    d.Method("OnRowStepped", &CharacterScreen::OnRowStepped);
}
