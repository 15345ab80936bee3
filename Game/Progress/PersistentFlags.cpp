/*
 * Keeps two integers for an id in PlayerPrefs and reads them as flags. Nothing is cached: each
 * call builds its key through SlotKeyFor and goes straight to the store. A missing key reads as 0,
 * so a flag that was never stored counts as clear.
 */
#include "Game/Progress/PersistentFlags.h"

#include "Game/Core/MarrowtideImage.h"
#include "Game/Player/DialogueAsset.h"
#include "Game/Progress/ProgressKeys.h"
#include "Managed/PlimoEngine/Platform/PlayerPrefs.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
using PlimoEngine::PlayerPrefs;

namespace Marrowtide
{
Ref<System::String> PersistentFlags::FirstFlagKey()
{
    // This text is part of the stored key, so changing it would leave flags saved under the old
    // text unread.
    return SlotKeyFor("Save{0}.FirstFlag.{1}", id);
}

Ref<System::String> PersistentFlags::SecondFlagKey()
{
    return SlotKeyFor("Save{0}.SecondFlag.{1}", id);
}

bool PersistentFlags::FirstFlag()
{
    return PlayerPrefs::GetInt(FirstFlagKey(), 0) > 0;
}

// The value is stored as given; 0 or a negative number therefore clears the flag.
void PersistentFlags::SetFirstFlag(int32_t value)
{
    PlayerPrefs::SetInt(FirstFlagKey(), value);
}

bool PersistentFlags::SecondFlag()
{
    return PlayerPrefs::GetInt(SecondFlagKey(), 0) > 0;
}

// Exact opposite of SecondFlag: a stored 1 gives false, while 0 or -1 gives true.
bool PersistentFlags::SecondFlagClear()
{
    return PlayerPrefs::GetInt(SecondFlagKey(), 0) <= 0;
}

void PersistentFlags::SetSecondFlag(int32_t value)
{
    PlayerPrefs::SetInt(SecondFlagKey(), value);
}
} // namespace Marrowtide

using Marrowtide::FlagHolder;
using Marrowtide::PersistentFlags;
using Marrowtide::StoryEntry;
PLIMO_DESCRIBE(PersistentFlags, kMarrowtideImage, "", "PersistentFlags")
{
    d.Field("id", &PersistentFlags::id, brenic::kFieldPublic);
    d.Method("FirstFlagKey", &PersistentFlags::FirstFlagKey);
    d.Method("SecondFlagKey", &PersistentFlags::SecondFlagKey);
    d.Method("FirstFlag", &PersistentFlags::FirstFlag);
    d.Method("SetFirstFlag", &PersistentFlags::SetFirstFlag);
    d.Method("RaiseFirstFlag", &PersistentFlags::RaiseFirstFlag);
    d.Method("SecondFlag", &PersistentFlags::SecondFlag);
    d.Method("SecondFlagClear", &PersistentFlags::SecondFlagClear);
    d.Method("SetSecondFlag", &PersistentFlags::SetSecondFlag);
    d.Method("RaiseSecondFlag", &PersistentFlags::RaiseSecondFlag);
}
PLIMO_DESCRIBE(StoryEntry, kMarrowtideImage, "", "StoryEntry")
{
    d.Field("dialogue", &StoryEntry::dialogue, brenic::kFieldPublic);
}
PLIMO_DESCRIBE(FlagHolder, kMarrowtideImage, "", "FlagHolder")
{
}
