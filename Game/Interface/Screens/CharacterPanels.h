#pragma once

#include "Game/Interface/UiPanel.h"
#include "Managed/PlimoEngine/Math/Colors.h"

// The character sheet's two side panels: the value lines that preview what the proposed attributes give,
// with the colours that mark a better or worse value, and the five skill bars.

namespace Marrowtide
{
class FillBar;
class LabelPair;

class StatsPreviewPanel : public UiPanel
{
    PLIMO_CLASS(StatsPreviewPanel, UiPanel)
public:
    void Ctor();

    brenic::Ref<LabelPair> levelLine;
    brenic::Ref<LabelPair> standingLine;
    brenic::Ref<LabelPair> loadLine;
    brenic::Ref<LabelPair> agilityLine;
    brenic::Ref<LabelPair> luckLine;
    PlimoEngine::Color normalColor;
    PlimoEngine::Color betterColor;
    PlimoEngine::Color worseColor;
};

class SkillBarsPanel : public UiPanel
{
    PLIMO_CLASS(SkillBarsPanel, UiPanel)
public:
    static constexpr int32_t kSkillCount = 5;

    void SetSkill(int32_t index, float value);

    brenic::Ref<brenic::Array<brenic::Ref<FillBar>>> bars;
};
} // namespace Marrowtide
