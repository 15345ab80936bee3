#pragma once

#include "Managed/PlimoEngine/Core/MonoBehaviour.h"

// Flags of the current save slot kept under the component's id in the preferences.

namespace Marrowtide
{
class DialogueAsset;

class PersistentFlags : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(PersistentFlags, PlimoEngine::MonoBehaviour)
public:
    brenic::Ref<System::String> FirstFlagKey();
    bool FirstFlag();

    brenic::Ref<System::String> id;
};

// A story step some person talks about until its flag is set.
class StoryEntry : public PersistentFlags
{
    PLIMO_CLASS(StoryEntry, PersistentFlags)
public:
    brenic::Ref<DialogueAsset> dialogue;
};
} // namespace Marrowtide
