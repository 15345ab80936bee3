/*
 * Looks texts up by two string keys, section first and then entry, with a linear search at both
 * levels. LocalizedTable turns an integer into an entry key and asks its table for it, once for a
 * number's name and twice for a pair. A missing table, section or entry comes back as null text,
 * which callers must expect.
 */
#include "Game/Interface/LocalizedTable.h"

#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/TypedOperations.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

#include <string>

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
Ref<System::String> TextSection::Get(Ref<System::String> entryKey)
{
    // A section without an array counts as empty. With duplicate keys the lowest index wins.
    if (entries)
        for (int32_t i = 0; i < entries->GetLength(); ++i)
            // A null entry raises, as it does when the scene left a hole in the list.
            if (Ref<TextEntry> entry = (*entries)[i]; brenic::Strings::Equals(entry->key, entryKey))
                return entry->value;
    return nullptr;
}

Ref<System::String> TextTable::Get(Ref<System::String> sectionKey, Ref<System::String> entryKey)
{
    if (sections)
        for (int32_t i = 0; i < sections->GetLength(); ++i)
            if (Ref<TextSection> section = (*sections)[i]; brenic::Strings::Equals(section->key, sectionKey))
                return section->Get(entryKey);
    return nullptr;
}

Ref<LocalizedTable> LocalizedTable::instance;

Ref<LocalizedTable> LocalizedTable::get_Instance()
{
    // The engine's equality also treats a destroyed object as null, which a plain pointer test
    // would miss. When the search finds nothing, instance stays null and the next call searches
    // again.
    if (PE::Object::op_Equality(instance, nullptr))
        instance = PE::Object::FindObjectOfType<LocalizedTable>();
    return instance;
}

namespace
{
// Plain decimal without padding: 7 gives "7", not "07", so the entry keys in the table must be
// written that way.
Ref<System::String> IndexKey(int32_t n)
{
    return brenic::Strings::FromUtf8(std::to_string(n).c_str());
}
} // namespace

Ref<System::String> LocalizedTable::NumberName(int32_t n)
{
    if (!Exists(table))
        return nullptr;
    return table->Get(brenic::Strings::FromUtf8(kNumberSection), IndexKey(n));
}

// For n = 3, entry "3" is read from PairTitles and again from PairTexts. The two lookups are
// independent, so one half may be null while the other has text.
TextPair LocalizedTable::GetPair(int32_t n)
{
    if (!Exists(table))
        return TextPair{nullptr, nullptr};
    Ref<System::String> key = IndexKey(n);
    return TextPair{table->Get(brenic::Strings::FromUtf8(kFirstPairSection), key),
                    table->Get(brenic::Strings::FromUtf8(kSecondPairSection), key)};
}

Ref<LocalizedTable::PairList> LocalizedTable::GetPairs()
{
    // A new list for each call, with twelve items even without a table; the pairs then hold nulls.
    // Position in the list equals n.
    Ref<PairList> pairs = brenic::New<PairList>();
    for (int32_t n = 0; n < kPairCount; ++n)
        pairs->Add(GetPair(n));
    return pairs;
}
} // namespace Marrowtide

using Marrowtide::LocalizedTable;
using Marrowtide::TextEntry;
using Marrowtide::TextSection;
using Marrowtide::TextPair;
using Marrowtide::TextTable;

PLIMO_DESCRIBE(TextEntry, kMarrowtideImage, "", "TextEntry")
{
    // Entries and sections are plain objects inside the table's arrays and carry the serializable
    // mark; TextTable is a ScriptableObject and goes without it.
    d.Serializable();
    d.Field("key", &TextEntry::key, brenic::kFieldPublic).Field("value", &TextEntry::value, brenic::kFieldPublic);
}

PLIMO_DESCRIBE(TextSection, kMarrowtideImage, "", "TextSection")
{
    d.Serializable();
    d.Field("key", &TextSection::key, brenic::kFieldPublic)
        .Field("entries", &TextSection::entries, brenic::kFieldPublic);
    d.Method("Get", &TextSection::Get);
}

PLIMO_DESCRIBE(TextTable, kMarrowtideImage, "", "TextTable")
{
    d.Field("sections", &TextTable::sections, brenic::kFieldPublic);
    d.Method("Get", &TextTable::Get);
}

PLIMO_DESCRIBE_VALUE_TYPE(TextPair, kMarrowtideImage, "", "TextPair")
{
    d.Field("first", &TextPair::first, brenic::kFieldPublic).Field("second", &TextPair::second, brenic::kFieldPublic);
}

PLIMO_DESCRIBE(LocalizedTable, kMarrowtideImage, "", "LocalizedTable")
{
    d.Field("table", &LocalizedTable::table, brenic::kFieldPublic);
    d.StaticField("instance", &LocalizedTable::instance);
    d.Method("get_Instance", &LocalizedTable::get_Instance);
    d.Method("NumberName", &LocalizedTable::NumberName);
    d.Method("GetPair", &LocalizedTable::GetPair);
    d.Method("GetPairs", &LocalizedTable::GetPairs);
}
