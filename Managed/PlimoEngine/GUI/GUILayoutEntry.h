#pragma once

#include "Managed/PlimoEngine/GUI/GUIStyle.h"
#include "Managed/PlimoEngine/GUI/RectOffset.h"
#include "Managed/PlimoEngine/Math/Geometry.h"
#include "Platform/Brenic/ClassLibrary/Corlib.h"

#include <cstdint>

// Automatic layout: the options GUI code gives, and the plain entries of the layout tree. Sizes are
// GUI points; a maximum of 0 is still open.

namespace PlimoEngine
{
class GUILayoutOption : public System::Object
{
    PLIMO_CLASS(GUILayoutOption, System::Object)
public:
    enum Type : int32_t
    {
        kFixedWidth = 0,
        kFixedHeight,
        kMinWidth,
        kMaxWidth,
        kMinHeight,
        kMaxHeight,
        kStretchWidth,
        kStretchHeight,
        kAlignStart,
        kAlignMiddle,
        kAlignEnd,
        kAlignJustify,
        kEqualSize,
        kSpacing
    };

    void Ctor(int32_t type_, brenic::Ref<System::Object> value_);
    static brenic::Ref<GUILayoutOption> New(int32_t type, brenic::Ref<System::Object> value);
    static brenic::Ref<GUILayoutOption> NewFloat(int32_t type, float value);
    static brenic::Ref<GUILayoutOption> NewInt(int32_t type, int32_t value);

    // The value as the type expects it: NullReferenceException for null, InvalidCastException for
    // another boxed type.
    float FloatValue();
    int32_t IntValue();

    int32_t type;
    brenic::Ref<System::Object> value;
};

typedef brenic::Array<brenic::Ref<GUILayoutOption>> GUILayoutOptionArray;

// Below the minimum gives the minimum, else above the maximum the maximum.
inline float ClampLayoutSize(float value, float min, float max)
{
    return value < min ? min : (value > max ? max : value);
}

class GUILayout : public System::Object
{
    PLIMO_CLASS(GUILayout, System::Object)
public:
    static brenic::Ref<GUILayoutOption> Width(float width);
    static brenic::Ref<GUILayoutOption> Height(float height);
};

class GUILayoutEntry : public System::Object
{
    PLIMO_CLASS(GUILayoutEntry, System::Object)
public:
    void Ctor(float minWidth_, float maxWidth_, float minHeight_, float maxHeight_, brenic::Ref<GUIStyle> style);
    static brenic::Ref<GUILayoutEntry> New(float minWidth, float maxWidth, float minHeight, float maxHeight,
                                           brenic::Ref<GUIStyle> style);

    brenic::Ref<GUIStyle> get_style() { return m_Style; }
    void set_style(brenic::Ref<GUIStyle> value);

    virtual brenic::Ref<RectOffset> get_margin();
    virtual void CalcWidth() {}
    virtual void CalcHeight() {}
    virtual void SetHorizontal(float x, float width);
    virtual void SetVertical(float y, float height);
    virtual void ApplyStyleSettings(brenic::Ref<GUIStyle> style);
    virtual void ApplyOptions(brenic::Ref<GUILayoutOptionArray> options);
    virtual brenic::Ref<System::String> ToString();

    // The text form without the group's children.
    std::string EntryText();

    float minWidth;
    float maxWidth;
    float minHeight;
    float maxHeight;
    Rect rect;
    int32_t stretchWidth;
    int32_t stretchHeight;
    brenic::Ref<GUIStyle> m_Style;

    static Rect kDummyRect;
    static int32_t indent;
};
} // namespace PlimoEngine
