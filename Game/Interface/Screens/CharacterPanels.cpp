#include "Game/Interface/Screens/CharacterPanels.h"

#include "Game/Core/MarrowtideImage.h"
#include "Game/Interface/FillBarMesh.h"
#include "Game/Interface/LabelPair.h"
#include "Platform/Brenic/Describe.h"

namespace PE = PlimoEngine;

namespace Marrowtide
{
void StatsPreviewPanel::Ctor()
{
    normalColor = PE::Color::New(1.0f, 1.0f, 1.0f, 1.0f);
    betterColor = PE::Color::New(1.0f, 0.92156863f, 0.015686275f, 1.0f);
    worseColor = PE::Color::New(1.0f, 0.0f, 0.0f, 1.0f);
}

void SkillBarsPanel::SetSkill(int32_t index, float value)
{
    (*bars)[index]->set_Value(value);
}
} // namespace Marrowtide

using Marrowtide::SkillBarsPanel;
using Marrowtide::StatsPreviewPanel;
PLIMO_DESCRIBE(StatsPreviewPanel, kMarrowtideImage, "", "StatsPreviewPanel")
{
    d.Field("levelLine", &StatsPreviewPanel::levelLine, brenic::kFieldPublic)
        .Field("standingLine", &StatsPreviewPanel::standingLine, brenic::kFieldPublic)
        .Field("loadLine", &StatsPreviewPanel::loadLine, brenic::kFieldPublic)
        .Field("agilityLine", &StatsPreviewPanel::agilityLine, brenic::kFieldPublic)
        .Field("luckLine", &StatsPreviewPanel::luckLine, brenic::kFieldPublic)
        .Field("normalColor", &StatsPreviewPanel::normalColor, brenic::kFieldPublic)
        .Field("betterColor", &StatsPreviewPanel::betterColor, brenic::kFieldPublic)
        .Field("worseColor", &StatsPreviewPanel::worseColor, brenic::kFieldPublic);
}

PLIMO_DESCRIBE(SkillBarsPanel, kMarrowtideImage, "", "SkillBarsPanel")
{
    d.Field("bars", &SkillBarsPanel::bars, brenic::kFieldPublic);
    d.Method("SetSkill", &SkillBarsPanel::SetSkill);
}
