/*
 * Looks up dialogue nodes and options by number and describes the three dialogue types to the
 * runtime. A conversation runs from Resolve to a node, from GetOption to the chosen option, and
 * back to Resolve with that option's continuation number. The lookups change nothing and answer a
 * bad number with null, so callers must test the result.
 */
#include "Game/Player/DialogueAsset.h"

#include "Game/Core/MarrowtideImage.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;

namespace Marrowtide
{
Ref<DialogueOption> DialogueNode::GetOption(int32_t index)
{
    // The null test must come first, since the count is read through the list. With three options,
    // 0 to 2 pass while -1 and 3 give null.
    if (!options || index < 0 || index >= options->get_Count())
        return nullptr;
    return options->get_Item(index);
}

Ref<DialogueNode::StringList> DialogueNode::OptionTexts()
{
    // A new list on each call, empty when there are no options; entry i belongs to GetOption(i).
    Ref<StringList> texts = brenic::New<StringList>();
    if (options)
        for (int32_t i = 0; i < options->get_Count(); ++i)
            texts->Add(options->get_Item(i)->text);
    return texts;
}

Ref<DialogueNode> DialogueAsset::Resolve(int32_t node)
{
    // End is -1, so the negative test also turns a finished conversation into null.
    if (!nodes || node < 0 || node >= nodes->get_Count())
        return nullptr;
    return nodes->get_Item(node);
}
} // namespace Marrowtide

using Marrowtide::DialogueAsset;
using Marrowtide::DialogueNode;
using Marrowtide::DialogueOption;

PLIMO_DESCRIBE(DialogueOption, kMarrowtideImage, "", "DialogueOption")
{
    d.Serializable();
    d.Field("text", &DialogueOption::text, brenic::kFieldPublic)
        .Field("kind", &DialogueOption::kind, brenic::kFieldPublic)
        .Field("itemKind", &DialogueOption::itemKind, brenic::kFieldPublic)
        .Field("effect", &DialogueOption::effect, brenic::kFieldPublic)
        .Field("next", &DialogueOption::next, brenic::kFieldPublic)
        .Field("accepted", &DialogueOption::accepted, brenic::kFieldPublic)
        .Field("refused", &DialogueOption::refused, brenic::kFieldPublic);
}

PLIMO_DESCRIBE(DialogueNode, kMarrowtideImage, "", "DialogueNode")
{
    d.Serializable();
    d.Field("text", &DialogueNode::text, brenic::kFieldPublic)
        .Field("options", &DialogueNode::options, brenic::kFieldPublic);
    d.Method("GetOption", &DialogueNode::GetOption);
    d.Method("OptionTexts", &DialogueNode::OptionTexts);
}

PLIMO_DESCRIBE(DialogueAsset, kMarrowtideImage, "", "DialogueAsset")
{
    d.Field("nodes", &DialogueAsset::nodes, brenic::kFieldPublic)
        .Field("start", &DialogueAsset::start, brenic::kFieldPublic);
    // Resolve is overloaded, so the cast selects the version that takes a number.
    d.Method("Resolve", static_cast<Ref<DialogueNode> (DialogueAsset::*)(int32_t)>(&DialogueAsset::Resolve));
}
