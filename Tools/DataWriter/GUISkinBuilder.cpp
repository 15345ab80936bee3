/*
 * Turns the JSON description of a GUI skin into a tree of typed, named fields with defaults filled
 * in. Small helpers build leaf and nested fields, and FreshStyle combines them into one complete
 * style. BuildGUISkinObject lays out the component's own fields, then one style per entry of
 * kSlots, then the custom styles and settings, applying the described values over the defaults as
 * it goes. Fields are found again by position, so the order in which they are pushed matters. The
 * finished list reaches the caller's object only when every step has succeeded.
 */
#include "Tools/DataWriter/GUISkinBuilder.h"

#include "Tools/DataWriter/DataDescription.h"
#include "Tools/DataWriter/DescribedObject.h"

#include <cstdint>
#include <utility>

namespace
{
typedef rapidjson::Value Json;

DescribedField Field(const char* name, const char* type, DescribedField::Kind kind, bool alignAfter = false)
{
    DescribedField field;
    field.name = name;
    field.type = type;
    field.kind = kind;
    field.alignAfter = alignAfter;
    return field;
}

// Fills all three numeric forms from one value, so the field holds the same number whichever form
// is read for its type. The integer forms drop any fraction: 1.5 would give real 1.5 and integer
// 1.
DescribedField Number(const char* name, const char* type, double value, bool alignAfter = false)
{
    DescribedField field = Field(name, type, DescribedField::kBasic, alignAfter);
    field.real = value;
    field.integer = static_cast<int64_t>(value);
    // Goes through the signed integer because converting a negative double straight to an unsigned
    // type is undefined in C++; this way -1 wraps to the largest 64-bit value.
    field.unsignedInteger = static_cast<uint64_t>(field.integer);
    return field;
}

DescribedField Struct(const char* name, const char* type, std::initializer_list<DescribedField> children)
{
    DescribedField field = Field(name, type, DescribedField::kStruct);
    field.children.assign(children.begin(), children.end());
    return field;
}

DescribedField Reference(const char* name, const char* type)
{
    return Field(name, type, DescribedField::kReference);
}

DescribedField Color(const char* name, float r, float g, float b, float a)
{
    return Struct(name, "ColorRGBA",
                  {Number("r", "float", r), Number("g", "float", g), Number("b", "float", b), Number("a", "float", a)});
}

DescribedField Offset(const char* name)
{
    return Struct(name, "RectOffset",
                  {Number("m_Left", "int", 0), Number("m_Right", "int", 0), Number("m_Top", "int", 0),
                   Number("m_Bottom", "int", 0)});
}

// A fresh style as the engine makes it.
DescribedField FreshStyle(const char* field)
{
    // Children are pushed in a fixed order, and m_Name must stay first because BuildGUISkinObject
    // writes the slot's name into child 0.
    DescribedField style = Field(field, "GUIStyle", DescribedField::kStruct);
    style.children.push_back(Field("m_Name", "string", DescribedField::kString, true));
    // Each state starts with no background set and opaque black text.
    for (const char* state :
         {"m_Normal", "m_Hover", "m_Active", "m_Focused", "m_OnNormal", "m_OnHover", "m_OnActive", "m_OnFocused"})
        style.children.push_back(
            Struct(state, "GUIStyleState", {Reference("m_Background", "PPtr<Texture2D>"), Color("m_TextColor", 0, 0, 0, 1)}));
    for (const char* offset : {"m_Border", "m_Margin", "m_Padding", "m_Overflow"})
        style.children.push_back(Offset(offset));
    style.children.push_back(Reference("m_Font", "PPtr<Font>"));
    style.children.push_back(Number("m_FontSize", "int", 0));
    style.children.push_back(Number("m_FontStyle", "int", 0));
    style.children.push_back(Number("m_Alignment", "int", 0));
    style.children.push_back(Number("m_WordWrap", "bool", 0));
    // Only the last of two neighbouring bools asks for alignment, so m_WordWrap and m_RichText sit
    // side by side and the padding follows the pair. The stretch flags below do the same.
    style.children.push_back(Number("m_RichText", "bool", 1, true));
    style.children.push_back(Number("m_TextClipping", "int", 0));
    style.children.push_back(Number("m_ImagePosition", "int", 0));
    style.children.push_back(Struct("m_ContentOffset", "Vector2f", {Number("x", "float", 0), Number("y", "float", 0)}));
    style.children.push_back(Number("m_FixedWidth", "float", 0));
    style.children.push_back(Number("m_FixedHeight", "float", 0));
    style.children.push_back(Number("m_StretchWidth", "bool", 1));
    style.children.push_back(Number("m_StretchHeight", "bool", 0, true));
    return style;
}

// The slots in storage order: the field, and the name the skin stores the style under.
const char* const kSlots[][2] = {
    {"m_box", "box"},
    {"m_button", "button"},
    {"m_toggle", "toggle"},
    {"m_label", "label"},
    {"m_textField", "textfield"},
    {"m_textArea", "textarea"},
    {"m_window", "window"},
    {"m_horizontalSlider", "horizontalslider"},
    {"m_horizontalSliderThumb", "horizontalsliderthumb"},
    {"m_verticalSlider", "verticalslider"},
    {"m_verticalSliderThumb", "verticalsliderthumb"},
    {"m_horizontalScrollbar", "horizontalscrollbar"},
    {"m_horizontalScrollbarThumb", "horizontalscrollbarthumb"},
    {"m_horizontalScrollbarLeftButton", "horizontalscrollbarleftbutton"},
    {"m_horizontalScrollbarRightButton", "horizontalscrollbarrightbutton"},
    {"m_verticalScrollbar", "verticalscrollbar"},
    {"m_verticalScrollbarThumb", "verticalscrollbarthumb"},
    {"m_verticalScrollbarUpButton", "verticalscrollbarupbutton"},
    {"m_verticalScrollbarDownButton", "verticalscrollbardownbutton"},
    {"m_ScrollView", "scrollview"},
};

// Values from the description where it has the member.
bool Apply(DescribedField& field, const Json& description, const char* member, std::string& error)
{
    // A missing member counts as success and leaves the default in place. The description must
    // already be known to be an object, since rapidjson's member lookup requires one.
    if (!description.HasMember(member))
        return true;
    return ApplyDescribedValue(field, description[member], error);
}
} // namespace

// Returns false with a message in error when the description does not fit, leaving object's fields
// as they were.
bool BuildGUISkinObject(const Json& description, DescribedObject& object, std::string& error)
{
    if (!description.IsObject())
    {
        error = "a GUI skin is described by an object";
        return false;
    }
    // A skin without "styles" is valid: the null pointer makes every slot keep its fresh style.
    const Json* styles = description.HasMember("styles") ? &description["styles"] : nullptr;
    if (styles != nullptr && !styles->IsObject())
    {
        error = "the skin's styles are described by an object";
        return false;
    }
    // The script component's own fields, then the class's.
    std::vector<DescribedField> fields;
    fields.push_back(Reference("m_GameObject", "PPtr<GameObject>"));
    fields.push_back(Number("m_Enabled", "UInt8", 1, true));
    fields.push_back(Reference("m_Script", "PPtr<MonoScript>"));
    fields.push_back(Field("m_Name", "string", DescribedField::kString, true));
    // A script field referring to an engine object names the class with a '$'.
    fields.push_back(Reference("m_Font", "PPtr<$Font>"));
    // The indices follow the pushes above: 2 is m_Script, 3 is m_Name and 4 is m_Font. A field
    // inserted before them shifts these numbers.
    if (!Apply(fields[2], description, "m_Script", error) || !Apply(fields[3], description, "m_Name", error) ||
        !Apply(fields[4], description, "m_Font", error))
        return false;
    // Counts the slots found in the description, to be compared with its member count after the
    // loop.
    size_t described = 0;
    for (const auto& slot : kSlots)
    {
        DescribedField style = FreshStyle(slot[0]);
        // The name is set before the description is applied, so a slot that is not described still
        // carries its stored name.
        style.children[0].text = slot[1];
        if (styles != nullptr && styles->HasMember(slot[1]))
        {
            ++described;
            if (!ApplyDescribedValue(style, (*styles)[slot[1]], error))
                return false;
        }
        fields.push_back(std::move(style));
    }
    // A member matching no slot leaves the count short. With "box" and a misspelt "buton",
    // described is 1 but MemberCount is 2, so the build fails instead of dropping the style
    // silently. Names must match the second column of kSlots exactly, case included; a repeated
    // key fails too, as it is counted once here but twice by rapidjson.
    if (styles != nullptr && described != styles->MemberCount())
    {
        error = "the skin describes a style it does not have";
        return false;
    }
    DescribedField custom = Field("m_CustomStyles", "vector", DescribedField::kArray);
    custom.alignInside = true;
    // The array gets no entries here; the element is a fresh style that gives the layout of one
    // entry.
    custom.element = std::make_shared<DescribedField>(FreshStyle("data"));
    fields.push_back(std::move(custom));
    // The settings keep no stored fields: a loaded skin has the settings its constructor made.
    fields.push_back(Field("m_Settings", "GUISettings", DescribedField::kStruct));
    object.fields = std::move(fields);
    return true;
}
