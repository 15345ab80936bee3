#include "Managed/PlimoEngine/GUI/GUIStyle.h"

#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/InternalCalls.h"

using PlimoEngine::GUIStyle;
using PlimoEngine::GUIStyleState;

void GUIStyleState::Ctor()
{
    PLIMO_ICALL("PlimoEngine.GUIStyleState::Init()", void (*)(System::Object*))(this);
}

void GUIStyleState::Finalize()
{
    PLIMO_ICALL("PlimoEngine.GUIStyleState::Cleanup()", void (*)(System::Object*))(this);
    System::Object::Finalize();
}

void GUIStyle::Ctor()
{
    PLIMO_ICALL("PlimoEngine.GUIStyle::Init()", void (*)(System::Object*))(this);
}

void GUIStyle::CtorCopy(brenic::Ref<GUIStyle> other)
{
    PLIMO_ICALL("PlimoEngine.GUIStyle::InitCopy(PlimoEngine.GUIStyle)",
                void (*)(System::Object*, System::Object*))
    (this, other.Get());
}

void GUIStyle::Finalize()
{
    PLIMO_ICALL("PlimoEngine.GUIStyle::Cleanup()", void (*)(System::Object*))(this);
    System::Object::Finalize();
}

int32_t GUIStyle::get_fontSize()
{
    return PLIMO_ICALL("PlimoEngine.GUIStyle::get_fontSize()", int32_t(*)(System::Object*))(this);
}

void GUIStyle::set_fontSize(int32_t value)
{
    PLIMO_ICALL("PlimoEngine.GUIStyle::set_fontSize(System.Int32)", void (*)(System::Object*, int32_t))
    (this, value);
}

PLIMO_DESCRIBE(GUIStyleState, kPlimoEngineImage, "PlimoEngine", "GUIStyleState")
{
    d.Field("m_Ptr", &GUIStyleState::m_Ptr);
}

PLIMO_DESCRIBE(GUIStyle, kPlimoEngineImage, "PlimoEngine", "GUIStyle")
{
    d.Field("m_Ptr", &GUIStyle::m_Ptr);
    d.Method(".ctor", &GUIStyle::CtorCopy);
    d.Method("get_fontSize", &GUIStyle::get_fontSize);
    d.Method("set_fontSize", &GUIStyle::set_fontSize);
    d.Method("InternalOnAfterDeserialize", &GUIStyle::InternalOnAfterDeserialize);
}
