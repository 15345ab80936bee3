/*
 * Wraps a native record of four side widths, and every size read or written goes through an engine
 * internal call bound by its full managed name. An object comes from one of two factories: New has
 * the engine set up a record for it, while NewView points it at a record inside a style. Which of
 * the two it is shows only in m_SourceStyle, and the finaliser reads that field to decide whether
 * to free anything. The block at the end registers the members by name.
 */
#include "Managed/PlimoEngine/GUI/RectOffset.h"

#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Managed/PlimoEngine/GUI/GUIStyle.h"
#include "Managed/PlimoEngine/GUI/NativeRecordOwner.h"
#include "Managed/PlimoEngine/Math/ValueSupport.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/InternalCalls.h"

using brenic::Ref;
using PlimoEngine::GUIStyle;
using PlimoEngine::RectOffset;

void RectOffset::Ctor()
{
    // The engine receives the managed object itself, not a pointer, so the record is tied to this
    // instance.
    PLIMO_ICALL("PlimoEngine.RectOffset::Init()", void (*)(System::Object*))(this);
}

void RectOffset::CtorView(Ref<GUIStyle> sourceStyle, void* source)
{
    // A non-null style is what marks this object as a view. With a null style the finaliser would
    // run Cleanup on an object whose pointer came from elsewhere.
    m_SourceStyle = sourceStyle;
    m_Native = source;
}

Ref<RectOffset> RectOffset::New()
{
    // The allocation runs no constructor, so Ctor must follow before the object is handed out; the
    // getters need the native record.
    Ref<RectOffset> offset = PlimoEngine::NewUnconstructed<RectOffset>();
    offset->Ctor();
    return offset;
}

Ref<RectOffset> RectOffset::NewView(Ref<GUIStyle> sourceStyle, void* source)
{
    Ref<RectOffset> offset = PlimoEngine::NewUnconstructed<RectOffset>();
    // CtorView takes the place of Ctor here. Running both would make a record through Init and
    // then lose its pointer when m_Native is overwritten.
    offset->CtorView(sourceStyle, source);
    return offset;
}

void RectOffset::Finalize()
{
    PlimoEngine::FinalizeOwner(this,
                               [this]
                               {
                                   // Only a standalone offset is cleaned up. A view's memory
                                   // belongs to the style's record, so freeing it here would pull
                                   // it from under the style.
                                   if (!m_SourceStyle)
                                       PLIMO_ICALL("PlimoEngine.RectOffset::Cleanup()",
                                                   void (*)(System::Object*))(this);
                               });
}

// Expands to one getter and one setter per side. The side's name is both pasted into the method
// name and written into the lookup string, so left gives get_left and
// "PlimoEngine.RectOffset::get_left()"; the argument must match the engine's spelling exactly.
#define PLIMO_RECT_OFFSET_SIDE(Side)                                                                         \
    int32_t RectOffset::get_##Side()                                                                         \
    {                                                                                                        \
        return PLIMO_ICALL("PlimoEngine.RectOffset::get_" #Side "()", int32_t(*)(System::Object*))(this);   \
    }                                                                                                        \
    void RectOffset::set_##Side(int32_t value)                                                               \
    {                                                                                                        \
        PLIMO_ICALL("PlimoEngine.RectOffset::set_" #Side "(System.Int32)", void (*)(System::Object*, int32_t)) \
        (this, value);                                                                                       \
    }
PLIMO_RECT_OFFSET_SIDE(left)
PLIMO_RECT_OFFSET_SIDE(right)
PLIMO_RECT_OFFSET_SIDE(top)
PLIMO_RECT_OFFSET_SIDE(bottom)
#undef PLIMO_RECT_OFFSET_SIDE

int32_t RectOffset::get_horizontal()
{
    // The engine supplies the total, so no sum of the sides is kept or worked out here.
    return PLIMO_ICALL("PlimoEngine.RectOffset::get_horizontal()", int32_t(*)(System::Object*))(this);
}

int32_t RectOffset::get_vertical()
{
    return PLIMO_ICALL("PlimoEngine.RectOffset::get_vertical()", int32_t(*)(System::Object*))(this);
}

Ref<System::String> RectOffset::ToString()
{
    // The order must follow the placeholders: left, right, top, bottom.
    const int32_t sides[] = {get_left(), get_right(), get_top(), get_bottom()};
    return PlimoEngine::MathSupport::FormatValues("RectOffset (l:{0} r:{1} t:{2} b:{3})", sides, 4);
}

PLIMO_DESCRIBE(RectOffset, kPlimoEngineImage, "PlimoEngine", "RectOffset")
{
    d.Field("m_Native", &RectOffset::m_Native);
    d.Field("m_SourceStyle", &RectOffset::m_SourceStyle);
    d.Method(".ctor", &RectOffset::CtorView);
    d.Method("get_left", &RectOffset::get_left);
    d.Method("set_left", &RectOffset::set_left);
    d.Method("get_right", &RectOffset::get_right);
    d.Method("set_right", &RectOffset::set_right);
    d.Method("get_top", &RectOffset::get_top);
    d.Method("set_top", &RectOffset::set_top);
    d.Method("get_bottom", &RectOffset::get_bottom);
    d.Method("set_bottom", &RectOffset::set_bottom);
    d.Method("get_horizontal", &RectOffset::get_horizontal);
    d.Method("get_vertical", &RectOffset::get_vertical);
    d.Method("ToString", &RectOffset::ToString);
}
