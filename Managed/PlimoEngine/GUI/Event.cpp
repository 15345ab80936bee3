#include "Managed/PlimoEngine/GUI/Event.h"

#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/InternalCalls.h"

using PlimoEngine::Event;

void Event::CtorDisplay(int32_t displayIndex)
{
    PLIMO_ICALL("PlimoEngine.Event::Init(System.Int32)", void (*)(System::Object*, int32_t))
    (this, displayIndex);
}

void Event::Finalize()
{
    PLIMO_ICALL("PlimoEngine.Event::Cleanup()", void (*)(System::Object*))(this);
    System::Object::Finalize();
}

int32_t Event::get_type()
{
    return PLIMO_ICALL("PlimoEngine.Event::get_type()", int32_t(*)(System::Object*))(this);
}

brenic::Ref<System::String> Event::get_commandName()
{
    return brenic::Ref<System::String>::FromObject(
        PLIMO_ICALL("PlimoEngine.Event::get_commandName()", System::String * (*)(System::Object*))(this));
}

PLIMO_DESCRIBE(Event, kPlimoEngineImage, "PlimoEngine", "Event")
{
    d.Field("m_Ptr", &Event::m_Ptr);
    d.Method(".ctor", &Event::CtorDisplay);
    d.Method("get_type", &Event::get_type);
    d.Method("get_commandName", &Event::get_commandName);
}
