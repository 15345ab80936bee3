#pragma once

#include "Managed/PlimoEngine/Core/MonoBehaviour.h"

// A caption whose words come from the game's text table: as the scene wakes, the bitmap text beside it
// takes the table's entry, so that the interface's texts live in one table rather than in each scene's
// layout. Given a bubble, the words go through it, so that its bar stretches to them. A missing entry leaves
// the text as it was and says so.

namespace Marrowtide
{
class BitmapText;
class TextBubble;
class TextTable;

class TableText : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(TableText, PlimoEngine::MonoBehaviour)
public:
    static constexpr const char* kMissingEntryWarning = "TableText: the text table has no entry ";

    // The table's text, or null when the table, the section or the entry is missing.
    brenic::Ref<System::String> Lookup();
    void Apply();

    brenic::Ref<TextTable> table;
    brenic::Ref<System::String> sectionKey;
    brenic::Ref<System::String> entryKey;
    brenic::Ref<BitmapText> text;
    brenic::Ref<TextBubble> bubble;

private:
    void Awake() { Apply(); }

    friend struct brenic::Describe<TableText>;
};
} // namespace Marrowtide
