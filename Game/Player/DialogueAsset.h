#pragma once

#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Platform/Brenic/ClassLibrary/Collections.h"

#include <cstdint>

// A conversation as scene data: numbered nodes of text with options, each option naming what it does
// (its kind) and the node it leads to. Continuations are node numbers; End leads nowhere.

namespace Marrowtide
{
class DialogueOption : public System::Object
{
    PLIMO_CLASS(DialogueOption, System::Object)
public:
    brenic::Ref<System::String> text;
    int32_t kind;
    // The item kind an option hands over or uses up.
    int32_t itemKind;
    // The standing change an option applies to the save record.
    int32_t effect;
    int32_t next;
    int32_t accepted;
    int32_t refused;
};

class DialogueNode : public System::Object
{
    PLIMO_CLASS(DialogueNode, System::Object)
public:
    using OptionList = System::Collections::Generic::List<brenic::Ref<DialogueOption>>;
    using StringList = System::Collections::Generic::List<brenic::Ref<System::String>>;

    static constexpr int32_t End = -1;

    // Null past either end.
    brenic::Ref<DialogueOption> GetOption(int32_t index);
    brenic::Ref<StringList> OptionTexts();

    brenic::Ref<System::String> text;
    brenic::Ref<OptionList> options;
};

class DialogueAsset : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(DialogueAsset, PlimoEngine::MonoBehaviour)
public:
    using NodeList = System::Collections::Generic::List<brenic::Ref<DialogueNode>>;

    // The node of that number; null for End or any number outside the list.
    brenic::Ref<DialogueNode> Resolve(int32_t node);
    brenic::Ref<DialogueNode> Resolve() { return Resolve(start); }

    brenic::Ref<NodeList> nodes;
    int32_t start;
};
} // namespace Marrowtide
