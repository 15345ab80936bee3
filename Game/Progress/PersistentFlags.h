#pragma once

#include "Managed/PlimoEngine/Core/MonoBehaviour.h"

// Two flags of the current save slot kept under the component's id in the preferences, for the
// conversations and the people that remember a step of the story.

namespace Marrowtide
{
class DialogueAsset;

class PersistentFlags : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(PersistentFlags, PlimoEngine::MonoBehaviour)
public:
    brenic::Ref<System::String> FirstFlagKey();
    brenic::Ref<System::String> SecondFlagKey();
    bool FirstFlag();
    void SetFirstFlag(int32_t value);
    void RaiseFirstFlag() { SetFirstFlag(1); }
    bool SecondFlag();
    // Also true while the flag was never stored.
    bool SecondFlagClear();
    void SetSecondFlag(int32_t value);
    void RaiseSecondFlag() { SetSecondFlag(1); }

    brenic::Ref<System::String> id;
};

// A story step some person talks about until its flag is set.
class StoryEntry : public PersistentFlags
{
    PLIMO_CLASS(StoryEntry, PersistentFlags)
public:
    brenic::Ref<DialogueAsset> dialogue;
};

// A flag pair placed in the scene for the conversations to set, with nothing of its own.
class FlagHolder : public PersistentFlags
{
    PLIMO_CLASS(FlagHolder, PersistentFlags)
};
} // namespace Marrowtide
