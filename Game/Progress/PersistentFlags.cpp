#include "Game/Progress/PersistentFlags.h"

#include "Game/Core/MarrowtideImage.h"
#include "Game/Flow/SaveData.h"
#include "Game/Player/DialogueAsset.h"
#include "Managed/PlimoEngine/Platform/PlayerPrefs.h"
#include "Platform/Brenic/ClassLibrary/Formatting.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Runtime.h"

using brenic::Ref;

namespace Marrowtide
{
Ref<System::String> PersistentFlags::FirstFlagKey()
{
    int32_t slot = SaveData::get_SaveIndex();
    Ref<brenic::Array<Ref<System::Object>>> args = brenic::NewArrayOf<Ref<System::Object>>(2);
    (*args)[0] = Ref<System::Object>::FromObject(brenic::BoxValue(brenic::ClassOf<int32_t>(), &slot));
    (*args)[1] = Ref<System::Object>(id);
    return brenic::FormatComposite(brenic::Strings::FromUtf8("Save{0}.FirstFlag.{1}"), args);
}

bool PersistentFlags::FirstFlag()
{
    return PlimoEngine::PlayerPrefs::GetInt(FirstFlagKey(), 0) > 0;
}
} // namespace Marrowtide

using Marrowtide::PersistentFlags;
using Marrowtide::StoryEntry;
PLIMO_DESCRIBE(PersistentFlags, kMarrowtideImage, "", "PersistentFlags")
{
    d.Field("id", &PersistentFlags::id, brenic::kFieldPublic);
    d.Method("FirstFlagKey", &PersistentFlags::FirstFlagKey);
    d.Method("FirstFlag", &PersistentFlags::FirstFlag);
}
PLIMO_DESCRIBE(StoryEntry, kMarrowtideImage, "", "StoryEntry")
{
    d.Field("dialogue", &StoryEntry::dialogue, brenic::kFieldPublic);
}
