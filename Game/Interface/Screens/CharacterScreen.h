#pragma once

#include "Game/Interface/UiScreen.h"

#include <cstdint>

// The character sheet: free points spent on the five attributes, on a copy. The preview shows what the
// proposed values give; nothing reaches the saved progress until the gameplay code takes the accepted
// values.

namespace Marrowtide
{
class SaveData;
class SkillBarsPanel;
class StatsPreviewPanel;
class TextLabel;
class UiButton;
class UiFrameSet;
class UiStepper;

class CharacterScreen : public UiScreen
{
    PLIMO_CLASS(CharacterScreen, UiScreen)
public:
    static constexpr int32_t kStrength = 0;
    static constexpr int32_t kAgility = 1;
    static constexpr int32_t kVitality = 2;
    static constexpr int32_t kIntellect = 3;
    static constexpr int32_t kLuck = 4;
    static constexpr int32_t kAttributeCount = 5;
    static const char* const kHints[kAttributeCount];

    void Ctor();
    void add_AttributesAccepted(brenic::Ref<ScreenHandler> handler);
    void remove_AttributesAccepted(brenic::Ref<ScreenHandler> handler);

    void Open(brenic::Ref<SaveData> saved);
    void Load();
    // A row's step: delta points move from the free points to attribute k.
    void Change(int32_t k, int32_t delta);
    void Refresh();

    int32_t GetProposed(int32_t k) { return (*values)[k]; }
    int32_t get_FreePoints() { return freePoints; }
    float get_ProposedCapacity() { return proposedCapacity; }
    int32_t get_ProposedAgility() { return proposedAgility; }
    float get_ProposedLuck() { return proposedLuck; }

    brenic::Ref<ScreenHandler> AttributesAccepted;
    brenic::Ref<UiButton> closeButton;
    brenic::Ref<UiButton> acceptButton;
    brenic::Ref<brenic::Array<brenic::Ref<UiStepper>>> rows;
    brenic::Ref<TextLabel> pointsLabel;
    brenic::Ref<StatsPreviewPanel> preview;
    brenic::Ref<SkillBarsPanel> skillBars;
    brenic::Ref<TextLabel> hintLabel;
    brenic::Ref<UiFrameSet> header;
    brenic::Ref<SaveData> record;
    int32_t freePoints;
    brenic::Ref<brenic::Array<int32_t>> values;
    float proposedCapacity;
    int32_t proposedAgility;
    float proposedLuck;
    bool increased;

private:
    void Start();
    int32_t Saved(int32_t k);
    void OnClose(brenic::Ref<System::Object> button);
    void OnAccept(brenic::Ref<System::Object> button);
    void OnRowStepped(brenic::Ref<UiStepper> row, int32_t delta);

    friend struct brenic::Describe<CharacterScreen>;
};
} // namespace Marrowtide
