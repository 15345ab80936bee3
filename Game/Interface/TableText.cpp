/*
 * Fills a caption from a text table: Awake runs Apply, which asks Lookup for the string and hands
 * it to the bubble or the bitmap text.
 */
#include "Game/Interface/TableText.h"

#include "Game/Core/MarrowtideImage.h"
#include "Game/Interface/BitmapText.h"
#include "Game/Interface/LocalizedTable.h"
#include "Game/Interface/TextBubble.h"
#include "Managed/PlimoEngine/Core/Debug.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
Ref<System::String> TableText::Lookup()
{
    if (!PE::Object::op_Implicit(table))
        return nullptr;
    return table->Get(sectionKey, entryKey);
}

void TableText::Apply()
{
    // The text has to be set even when a bubble is, for without it Apply stops before the bubble
    // is reached.
    if (!PE::Object::op_Implicit(text))
        return;
    Ref<System::String> value = Lookup();
    if (!value)
    {
        // Either key may be null when the lookup fails, so each is replaced before the two are
        // joined.
        Ref<System::String> none = brenic::Strings::FromUtf8("");
        Ref<System::String> where = brenic::Strings::Concat(sectionKey ? sectionKey : none, brenic::Strings::FromUtf8("/"),
                                                            entryKey ? entryKey : none);
        PE::Debug::LogWarning(brenic::Strings::Concat(brenic::Strings::FromUtf8(kMissingEntryWarning), where),
                              Ref<PE::Object>(this));
        return;
    }
    // Only one of the two is written, since the bubble's SetText both sets its own label and
    // resizes the bar.
    if (PE::Object::op_Implicit(bubble))
        bubble->SetText(value);
    else
        text->set_Text(value);
}
} // namespace Marrowtide

using Marrowtide::TableText;
PLIMO_DESCRIBE(TableText, kMarrowtideImage, "", "TableText")
{
    d.Field("table", &TableText::table, brenic::kFieldPublic)
        .Field("sectionKey", &TableText::sectionKey, brenic::kFieldPublic)
        .Field("entryKey", &TableText::entryKey, brenic::kFieldPublic)
        .Field("text", &TableText::text, brenic::kFieldPublic)
        .Field("bubble", &TableText::bubble, brenic::kFieldPublic);
    // Awake is private; the friend declaration in the header lets its address be taken here.
    d.Method("Awake", &TableText::Awake);
    d.Method("Lookup", &TableText::Lookup);
    d.Method("Apply", &TableText::Apply);
}
