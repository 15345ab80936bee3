#pragma once

#include "Managed/PlimoEngine/GUI/GUILayoutEntry.h"
#include "Platform/Brenic/ClassLibrary/Collections.h"

#include <cstdint>

// Layout groups: entries that hold entries, measured (widths, then heights) and positioned at the end
// of the layout pass; scroll groups measure their content apart from the room they are given.

namespace PlimoEngine
{
class GUILayoutGroup : public GUILayoutEntry
{
    PLIMO_CLASS(GUILayoutGroup, GUILayoutEntry)
public:
    typedef System::Collections::Generic::List<brenic::Ref<GUILayoutEntry>> EntryList;

    void Ctor();
    static brenic::Ref<GUILayoutGroup> New();

    brenic::Ref<RectOffset> get_margin() override { return groupMargin; }
    void ApplyOptions(brenic::Ref<GUILayoutOptionArray> options) override;
    void ApplyStyleSettings(brenic::Ref<GUIStyle> style) override;
    void ResetCursor() { cursor = 0; }
    void CalcWidth() override;
    void CalcHeight() override;
    void SetHorizontal(float x, float width) override;
    void SetVertical(float y, float height) override;
    brenic::Ref<System::String> ToString() override;

    brenic::Ref<EntryList> entries;
    bool isVertical;
    bool resetCoords;
    float spacing;
    bool sameSize;
    bool isWindow;
    int32_t windowID;
    int32_t cursor;
    int32_t stretchableCountX;
    int32_t stretchableCountY;
    bool m_HasHeightOption;
    bool m_HasWidthOption;
    float childMinWidth;
    float childMaxWidth;
    float childMinHeight;
    float childMaxHeight;
    brenic::Ref<RectOffset> groupMargin;

protected:
    void InitGroupFields();
};

class GUIScrollGroup : public GUILayoutGroup
{
    PLIMO_CLASS(GUIScrollGroup, GUILayoutGroup)
public:
    void Ctor();
    static brenic::Ref<GUIScrollGroup> New();

    void CalcWidth() override;
    void CalcHeight() override;
    void SetHorizontal(float x, float width) override;
    void SetVertical(float y, float height) override;

    float calcMinWidth;
    float calcMaxWidth;
    float calcMinHeight;
    float calcMaxHeight;
    float clientWidth;
    float clientHeight;
    bool allowHorizontalScroll;
    bool allowVerticalScroll;
    bool needsHorizontalScrollbar;
    bool needsVerticalScrollbar;
    brenic::Ref<GUIStyle> horizontalScrollbar;
    brenic::Ref<GUIStyle> verticalScrollbar;
};
} // namespace PlimoEngine
