#pragma once

#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Platform/Brenic/ClassLibrary/Collections.h"

#include <cstdint>

// Texts by section and entry key, and the scene's front of such a table for indexed pairs of texts
// (a title and a text for each of the indices 0 to 11).

namespace Marrowtide
{
class TextEntry : public System::Object
{
    PLIMO_CLASS(TextEntry, System::Object)
public:
    brenic::Ref<System::String> key;
    brenic::Ref<System::String> value;
};

class TextSection : public System::Object
{
    PLIMO_CLASS(TextSection, System::Object)
public:
    // Null when no entry has the key; a null entry raises NullReferenceException.
    brenic::Ref<System::String> Get(brenic::Ref<System::String> entryKey);

    brenic::Ref<System::String> key;
    brenic::Ref<brenic::Array<brenic::Ref<TextEntry>>> entries;
};

class TextTable : public PlimoEngine::ScriptableObject
{
    PLIMO_CLASS(TextTable, PlimoEngine::ScriptableObject)
public:
    // Null when the section or the entry is missing. Only the first section of a key is searched; a null
    // section raises NullReferenceException.
    brenic::Ref<System::String> Get(brenic::Ref<System::String> sectionKey, brenic::Ref<System::String> entryKey);

    brenic::Ref<brenic::Array<brenic::Ref<TextSection>>> sections;
};

struct TextPair
{
    PLIMO_VALUE_TYPE(TextPair)
public:
    static TextPair New(brenic::Ref<System::String> first, brenic::Ref<System::String> second)
    {
        return TextPair{first, second};
    }

    brenic::Ref<System::String> first;
    brenic::Ref<System::String> second;
};

class LocalizedTable : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(LocalizedTable, PlimoEngine::MonoBehaviour)
public:
    using PairList = System::Collections::Generic::List<TextPair>;

    static constexpr const char* kNumberSection = "Numbers";
    static constexpr const char* kFirstPairSection = "PairTitles";
    static constexpr const char* kSecondPairSection = "PairTexts";
    static constexpr int32_t kPairCount = 12;

    // Found by type on first use and again once the cached one is destroyed; null when there is none.
    static brenic::Ref<LocalizedTable> get_Instance();
    // The number section's text for the decimal n.
    brenic::Ref<System::String> NumberName(int32_t n);
    TextPair GetPair(int32_t n);
    // The pairs of 0 to 11, in that order.
    brenic::Ref<PairList> GetPairs();

    brenic::Ref<TextTable> table;

private:
    static void Cctor() {}
    static brenic::Ref<LocalizedTable> instance;

    friend struct brenic::Describe<LocalizedTable>;
};
} // namespace Marrowtide
