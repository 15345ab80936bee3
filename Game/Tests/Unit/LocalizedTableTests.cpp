/*
 * Small text tables are built in memory, the game's lookup classes are asked for texts, and the
 * answers are compared as UTF-8 strings. Section and NewTable supply the data, and Utf8 turns a
 * missing text into a visible marker, so a list of cases can mix hits and misses. Decoy sections
 * hold the value "wrong", which shows up if a lookup ignores its section. Tables and scene objects
 * belong to the engine, so a case destroys what it made before it ends; the check for a scene
 * without a front depends on that.
 */
#include "Game/Interface/BitmapText.h"
#include "Game/Interface/LocalizedTable.h"
#include "Game/Interface/TableText.h"
#include "Game/Interface/TextLines.h"
#include "Game/Tests/Unit/GameTestEngine.h"
#include "Platform/Brenic/ClassLibrary/Collections.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Runtime/Core/Testing/LogCapture.h"

#include <gtest/gtest.h>

#include <string>

// Texts by section and entry key, and the indexed pairs of texts: each index looks up its title and its
// text in their own sections.

using brenic::Ref;
namespace M = Marrowtide;
namespace PE = PlimoEngine;

namespace GameTextTableTests
{
// The entry array is sized exactly to the list, so it has no null holes and a search can reach its
// end without raising. Cases that need a hole make it afterwards.
Ref<M::TextSection> Section(const char* key,
                            std::initializer_list<std::pair<const char*, const char*>> entries)
{
    Ref<M::TextSection> section = brenic::New<M::TextSection>();
    section->key = brenic::Strings::FromUtf8(key);
    section->entries = brenic::NewArrayOf<Ref<M::TextEntry>>(static_cast<int32_t>(entries.size()));
    int32_t i = 0;
    for (auto [entryKey, value] : entries)
    {
        Ref<M::TextEntry> entry = brenic::New<M::TextEntry>();
        entry->key = brenic::Strings::FromUtf8(entryKey);
        entry->value = brenic::Strings::FromUtf8(value);
        (*section->entries)[i++] = entry;
    }
    return section;
}

// A null text becomes "(null)", which keeps it apart from an empty one. The characters are copied
// into the returned string before the temporary from ToUtf8 dies.
std::string Utf8(Ref<System::String> text)
{
    return text ? brenic::Strings::ToUtf8(text).c_str() : "(null)";
}

TEST(LocalizedTable, PairsComeFromTheTitleAndTextSectionsByIndex)
{
    Ref<PE::GameObject> owner = NewObject("Hints");
    Ref<M::LocalizedTable> hints = owner->AddComponent<M::LocalizedTable>();
    // This has to run before a table is assigned: a missing table gives a null title and does not
    // raise.
    EXPECT_EQ(Utf8(hints->GetPair(0).first), "(null)") << "no table";
    hints->table = brenic::CastClass<M::TextTable>(
        PE::ScriptableObject::CreateInstance(brenic::TypeObjectOf<M::TextTable>()));
    // The decoy comes first, so a lookup that matched on the entry key alone would return "wrong"
    // for index 0.
    hints->table->sections = brenic::NewArrayOf<Ref<M::TextSection>>(3);
    (*hints->table->sections)[0] = Section("Other", {{"0", "wrong"}});
    (*hints->table->sections)[1] =
        Section(M::LocalizedTable::kFirstPairSection, {{"0", "Walking"}, {"11", "Maps"}});
    (*hints->table->sections)[2] = Section(M::LocalizedTable::kSecondPairSection, {{"0", "Tap the ground."}});
    EXPECT_EQ(M::LocalizedTable::get_Instance(), hints);
    // Index 11 has a title without a text and 5 has neither: a miss in one section leaves the
    // other half of the pair intact.
    const struct
    {
        int32_t n;
        const char* first;
        const char* second;
    } cases[] = {{0, "Walking", "Tap the ground."}, {11, "Maps", "(null)"}, {5, "(null)", "(null)"}};
    for (const auto& c : cases)
    {
        const M::TextPair pair = hints->GetPair(c.n);
        EXPECT_EQ(Utf8(pair.first), c.first) << c.n;
        EXPECT_EQ(Utf8(pair.second), c.second) << c.n;
    }
    // The table is a ScriptableObject and no part of the owner, so destroying the owner would
    // leave it behind. It goes first because it is reached through the owner's component.
    PE::Object::DestroyImmediate(hints->table);
    PE::Object::DestroyImmediate(owner);
    // The result is dropped: the lookup is repeated for its effect, now that the object it
    // returned before is destroyed.
    M::LocalizedTable::get_Instance();
}

// Sections keep the order of the list, which matters because the first one with a matching key is
// the one searched. The caller has to end the table with DestroyImmediate.
Ref<M::TextTable> NewTable(std::initializer_list<Ref<M::TextSection>> sections)
{
    Ref<M::TextTable> table = brenic::CastClass<M::TextTable>(
        PE::ScriptableObject::CreateInstance(brenic::TypeObjectOf<M::TextTable>()));
    table->sections = brenic::NewArrayOf<Ref<M::TextSection>>(static_cast<int32_t>(sections.size()));
    int32_t i = 0;
    for (Ref<M::TextSection> section : sections)
        (*table->sections)[i++] = section;
    return table;
}

Ref<System::String> Key(const char* text)
{
    return brenic::Strings::FromUtf8(text);
}

TEST(TextTable, OnlyTheFirstSectionOfAKeyIsSearchedAndHolesInTheListsRaise)
{
    Ref<M::TextTable> table =
        NewTable({Section("Doors", {{"open", "Open it"}}), Section("Chests", {{"open", "Lift the lid"}}),
                  Section("Doors", {{"close", "Shut it"}})});
    const struct
    {
        const char* section;
        const char* entry;
        const char* want;
    } cases[] = {
        {"Chests", "open", "Lift the lid"}, {"Doors", "open", "Open it"},
        {"Doors", "close", "(null)"},  // only in the second section of the key
        {"Windows", "open", "(null)"}, // the entry exists elsewhere
        {"doors", "open", "(null)"},   // ordinal comparison
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utf8(table->Get(Key(c.section), Key(c.entry))), c.want) << c.section << "/" << c.entry;
    // A null section key matches nothing and gives null, unlike the null elements below, which
    // raise.
    EXPECT_EQ(Utf8(table->Get(nullptr, Key("open"))), "(null)");

    // A null entry before the match, and a null section before the match, raise.
    (*(*table->sections)[1]->entries)[0] = nullptr;
    // This has to precede the next step, because the entry is reached through the section that
    // step removes.
    EXPECT_EQ(RaisedName([&] { table->Get(Key("Chests"), Key("open")); }), "System.NullReferenceException");
    (*table->sections)[1] = nullptr;
    // "Windows" matches no section, so the search passes index 0 and runs into the hole at index
    // 1.
    EXPECT_EQ(RaisedName([&] { table->Get(Key("Windows"), Key("open")); }), "System.NullReferenceException");
    PE::Object::DestroyImmediate(table);
}

TEST(LocalizedTable, GetPairsGivesTwelvePairsInIndexOrderAndNumbersHaveTheirOwnSection)
{
    Ref<PE::GameObject> owner = NewObject("Texts");
    Ref<M::LocalizedTable> texts = owner->AddComponent<M::LocalizedTable>();
    // The title "T12" lies past the last pair index, 11. It must not lengthen the list, whose
    // count is 12 whatever the entries are.
    texts->table =
        NewTable({Section(M::LocalizedTable::kNumberSection, {{"3", "three"}, {"12", "twelve"}}),
                  Section(M::LocalizedTable::kFirstPairSection, {{"0", "T0"}, {"11", "T11"}, {"12", "T12"}}),
                  Section(M::LocalizedTable::kSecondPairSection, {{"5", "S5"}})});
    EXPECT_EQ(Utf8(texts->NumberName(3)), "three");
    EXPECT_EQ(Utf8(texts->NumberName(4)), "(null)");
    Ref<M::LocalizedTable::PairList> pairs = texts->GetPairs();
    // Asserted, since get_Item below would run past the end of a shorter list.
    ASSERT_EQ(pairs->get_Count(), 12);
    for (int32_t n = 0; n < 12; ++n)
    {
        const M::TextPair pair = pairs->get_Item(n);
        EXPECT_EQ(Utf8(pair.first), n == 0 ? "T0" : n == 11 ? "T11" : "(null)") << n;
        // Index 5 has a text but no title, so a missing title must not stop the text from being
        // looked up.
        EXPECT_EQ(Utf8(pair.second), n == 5 ? "S5" : "(null)") << n;
    }
    PE::Object::DestroyImmediate(texts->table);
    PE::Object::DestroyImmediate(owner);
    M::LocalizedTable::get_Instance();
}

// A caption takes its words from the table as it wakes; without the entry, the section or the table it keeps
// what it showed and says which entry it missed.
TEST(TableText, TheCaptionTakesItsTableEntryAndKeepsItsTextWithoutOne)
{
    Ref<M::TextTable> table = NewTable({Section("Interface", {{"Back", "BACK"}}), Section("Other", {{"Map", "wrong"}})});
    const struct
    {
        const char* section;
        const char* entry;
        bool withTable;
        const char* shown;
        const char* warned;
    } cases[] = {{"Interface", "Back", true, "BACK", nullptr},
                 {"Interface", "Map", true, "before", "no entry Interface/Map"},
                 {"Hud", "Back", true, "before", "no entry Hud/Back"},
                 {"Interface", "Back", false, "before", "no entry Interface/Back"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.section) + "/" + c.entry);
        Ref<PE::GameObject> owner = NewObject("Caption");
        Ref<M::BitmapText> text = owner->AddComponent<M::BitmapText>();
        text->set_Text(Key("before"));
        Ref<M::TableText> caption = owner->AddComponent<M::TableText>();
        caption->table = c.withTable ? table : nullptr;
        caption->sectionKey = Key(c.section);
        caption->entryKey = Key(c.entry);
        caption->text = text;
        // Capture begins after the set-up, so the counts below cover what Apply logs and nothing
        // from adding the components.
        LogCapture log;
        // Called by hand because the table and keys are set after AddComponent, too late for a
        // lookup made while waking.
        caption->Apply();
        EXPECT_EQ(Utf8(text->get_Text()), c.shown);
        int warnings = 0;
        // The null test on the expected warning comes first, since find must not be given a null
        // pointer.
        for (const LogCapture::Entry& entry : log.Entries())
            warnings += c.warned && entry.message.find(c.warned) != std::string::npos ? 1 : 0;
        EXPECT_EQ(warnings, c.warned ? 1 : 0);
        // One matching entry and one entry in total mean that the warning is logged once and
        // nothing else with it.
        EXPECT_EQ(log.Entries().size(), c.warned ? 1u : 0u);
        PE::Object::DestroyImmediate(owner);
    }
    PE::Object::DestroyImmediate(table);
}
// A line the game says comes from the lines section of the table the scene's front holds; without the
// front, its table or the entry, the key shows.
TEST(TextLines, ALineComesFromTheFrontsLinesSectionElseItsKeyShows)
{
    EXPECT_EQ(Utf8(M::TextLines::Get("Miss")), "Miss") << "no front in the scene";
    Ref<PE::GameObject> owner = NewObject("Texts");
    Ref<M::LocalizedTable> front = owner->AddComponent<M::LocalizedTable>();
    // The lookup above ran without a front; this one runs with the front in place, and its result
    // is dropped.
    M::LocalizedTable::get_Instance();
    EXPECT_EQ(Utf8(M::TextLines::Get("Experience")), "Experience") << "a front without a table";
    // "{0}" comes back as it stands, since Get does not fill in placeholders. "NotNow" exists in
    // another section only, so it counts as missing.
    front->table = NewTable({Section("Interface", {{"NotNow", "wrong"}}),
                             Section(M::TextLines::kSection, {{"Miss", "Missed!"}, {"Experience", "{0} XP gained"}})});
    const struct
    {
        const char* key;
        const char* said;
    } cases[] = {{"Miss", "Missed!"}, {"Experience", "{0} XP gained"}, {"NotNow", "NotNow"}};
    for (const auto& c : cases)
        EXPECT_EQ(Utf8(M::TextLines::Get(c.key)), c.said) << c.key;
    PE::Object::DestroyImmediate(front->table);
    PE::Object::DestroyImmediate(owner);
    M::LocalizedTable::get_Instance();
}
} // namespace GameTextTableTests
