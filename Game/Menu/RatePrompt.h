#pragma once

#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Platform/Brenic/ClassLibrary/Action.h"

// The once-only question whether to rate the game, asked once the best progress reaches the threshold.
// Either answer is kept for good.

namespace Marrowtide
{
class UiScreen;
class YesNoDialog;

class RatePrompt : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(RatePrompt, PlimoEngine::MonoBehaviour)
public:
    using PromptHandler = System::Action<brenic::Ref<RatePrompt>>;
    static constexpr const char* kAskedKey = "RatingAsked";

    void add_Done(brenic::Ref<PromptHandler> handler);
    void remove_Done(brenic::Ref<PromptHandler> handler);
    // Whether the scene's yes/no dialog was shown; a scene without one raises NullReferenceException.
    bool TryShow(float progress);
    static void ResetAsked();

    brenic::Ref<PromptHandler> Done;
    float threshold;

private:
    void OnAccept(brenic::Ref<UiScreen> dialog);
    void OnDecline(brenic::Ref<UiScreen> dialog);
    void Answer(bool accepted);

    brenic::Ref<YesNoDialog> dialog;

    friend struct brenic::Describe<RatePrompt>;
};
} // namespace Marrowtide
