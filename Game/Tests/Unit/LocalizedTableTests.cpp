#include "Game/Interface/LocalizedTable.h"
#include "Game/Tests/Unit/GameTestEngine.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"

#include <gtest/gtest.h>

#include <string>

// The indexed pairs of texts: each index looks up its title and its text in their own sections.

using brenic::Ref;
namespace M = Marrowtide;
namespace PE = PlimoEngine;

namespace GameTextTableTests
{
Ref<M::TextSection> Section(const char* key, std::initializer_list<std::pair<const char*, const char*>> entries)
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

std::string Utf8(Ref<System::String> text)
{
    return text ? brenic::Strings::ToUtf8(text).c_str() : "(null)";
}

TEST(LocalizedTable, PairsComeFromTheTitleAndTextSectionsByIndex)
{
    Ref<PE::GameObject> owner = NewObject("Hints");
    Ref<M::LocalizedTable> hints = owner->AddComponent<M::LocalizedTable>();
    EXPECT_EQ(Utf8(hints->GetPair(0).first), "(null)") << "no table";
    hints->table = brenic::CastClass<M::TextTable>(PE::ScriptableObject::CreateInstance(brenic::TypeObjectOf<M::TextTable>()));
    hints->table->sections = brenic::NewArrayOf<Ref<M::TextSection>>(3);
    (*hints->table->sections)[0] = Section("Other", {{"0", "wrong"}});
    (*hints->table->sections)[1] = Section(M::LocalizedTable::kFirstPairSection, {{"0", "Walking"}, {"11", "Maps"}});
    (*hints->table->sections)[2] = Section(M::LocalizedTable::kSecondPairSection, {{"0", "Tap the ground."}});
    EXPECT_EQ(M::LocalizedTable::get_Instance(), hints);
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
    PE::Object::DestroyImmediate(hints->table);
    PE::Object::DestroyImmediate(owner);
    M::LocalizedTable::get_Instance();
}
} // namespace GameTextTableTests
