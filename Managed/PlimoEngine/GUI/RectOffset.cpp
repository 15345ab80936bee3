#include "Managed/PlimoEngine/GUI/RectOffset.h"

#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/InternalCalls.h"

void PlimoEngine::RectOffset::Ctor()
{
    PLIMO_ICALL("PlimoEngine.RectOffset::Init()", void (*)(System::Object*))(this);
}

void PlimoEngine::RectOffset::Finalize()
{
    PLIMO_ICALL("PlimoEngine.RectOffset::Cleanup()", void (*)(System::Object*))(this);
    System::Object::Finalize();
}

PLIMO_DESCRIBE(PlimoEngine::RectOffset, kPlimoEngineImage, "PlimoEngine", "RectOffset")
{
    d.Field("m_Ptr", &PlimoEngine::RectOffset::m_Ptr);
}
