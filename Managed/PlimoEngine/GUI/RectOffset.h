#pragma once

#include "Managed/PlimoEngine/GUI/GUIStyle.h"
#include "Platform/Brenic/ClassLibrary/Corlib.h"

#include <cstdint>

// Space around or inside a rectangle: four integers in native memory. A standalone offset owns its
// block (made by the constructor, freed by the finaliser); a view into a style's record keeps the
// style, and so the record, alive through m_SourceStyle and frees nothing.

namespace PlimoEngine
{
class RectOffset : public System::Object
{
    PLIMO_CLASS(RectOffset, System::Object)
public:
    void Ctor();
    void CtorView(brenic::Ref<GUIStyle> sourceStyle, void* source);
    static brenic::Ref<RectOffset> New();
    static brenic::Ref<RectOffset> NewView(brenic::Ref<GUIStyle> sourceStyle, void* source);
    void Finalize() override;

    int32_t get_left();
    void set_left(int32_t value);
    int32_t get_right();
    void set_right(int32_t value);
    int32_t get_top();
    void set_top(int32_t value);
    int32_t get_bottom();
    void set_bottom(int32_t value);
    int32_t get_horizontal();
    int32_t get_vertical();
    brenic::Ref<System::String> ToString();

    void* m_Native;
    brenic::Ref<GUIStyle> m_SourceStyle;
};
} // namespace PlimoEngine
