/*
 * Puts the given key and words pairs into a one-section text table on a LocalizedTable component
 * of its own object, and destroys table and object again when the instance goes out of scope.
 */
#include "Game/Tests/Unit/SceneLines.h"

#include "Game/Interface/LocalizedTable.h"
#include "Game/Interface/TextLines.h"
#include "Game/Tests/Unit/GameTestEngine.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"

using brenic::Ref;
namespace M = Marrowtide;
namespace PE = PlimoEngine;

SceneLines::SceneLines(std::initializer_list<std::pair<const char*, const char*>> lines)
{
    Ref<M::TextSection> section = brenic::New<M::TextSection>();
    section->key = brenic::Strings::FromUtf8(M::TextLines::kSection);
    // One slot per pair, so the running index stays in range: two pairs fill slots 0 and 1, and a
    // repeated key keeps both its entries.
    section->entries = brenic::NewArrayOf<Ref<M::TextEntry>>(static_cast<int32_t>(lines.size()));
    int32_t i = 0;
    for (auto [key, words] : lines)
    {
        Ref<M::TextEntry> entry = brenic::New<M::TextEntry>();
        entry->key = brenic::Strings::FromUtf8(key);
        entry->value = brenic::Strings::FromUtf8(words);
        (*section->entries)[i++] = entry;
    }
    owner = NewObject("Texts");
    front = owner->AddComponent<M::LocalizedTable>();
    front->table = brenic::CastClass<M::TextTable>(PE::ScriptableObject::CreateInstance(brenic::TypeObjectOf<M::TextTable>()));
    front->table->sections = brenic::NewArrayOf<Ref<M::TextSection>>(1);
    (*front->table->sections)[0] = section;
}

SceneLines::~SceneLines()
{
    // The table is reached through the component on the owner, so it is destroyed while that
    // component still stands.
    PE::Object::DestroyImmediate(front->table);
    PE::Object::DestroyImmediate(owner);
    // The front's cache lets go of the destroyed one.
    M::LocalizedTable::get_Instance();
}
