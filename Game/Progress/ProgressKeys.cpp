/*
 * Builds one preference key from the save index and a name, boxing the index because the formatter
 * takes an array of objects.
 */
#include "Game/Progress/ProgressKeys.h"

#include "Game/Flow/SaveData.h"
#include "Platform/Brenic/ClassLibrary/Formatting.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Runtime.h"

using brenic::Ref;

namespace Marrowtide
{
Ref<System::String> SlotKeyFor(const char* format, Ref<System::String> name)
{
    // Read on each call, so a key kept across a change of slot still names the earlier one.
    int32_t slot = SaveData::get_SaveIndex();
    Ref<brenic::Array<Ref<System::Object>>> args = brenic::NewArrayOf<Ref<System::Object>>(2);
    (*args)[0] = Ref<System::Object>::FromObject(brenic::BoxValue(brenic::ClassOf<int32_t>(), &slot));
    (*args)[1] = Ref<System::Object>(name);
    return brenic::FormatComposite(brenic::Strings::FromUtf8(format), args);
}
} // namespace Marrowtide
