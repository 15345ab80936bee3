#include "Managed/PlimoEngine/Core/YieldInstructions.h"

#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Exceptions.h"
#include "Platform/Brenic/InternalCalls.h"
#include "Platform/Brenic/Runtime.h"

using namespace PlimoEngine;

brenic::Ref<WaitForSeconds> WaitForSeconds::New(float seconds)
{
    brenic::Ref<WaitForSeconds> wait = brenic::New<WaitForSeconds>();
    wait->CtorSeconds(seconds);
    return wait;
}

void Coroutine::Finalize()
{
    // The base finaliser runs whatever the release does; what the release raised goes on afterwards.
    try
    {
        // The engine side sits below this image: it takes the receiver as a plain object.
        PLIMO_ICALL("PlimoEngine.Coroutine::ReleaseCoroutine()", void (*)(System::Object*))(this);
    }
    catch (const brenic::ManagedException&)
    {
        YieldInstruction::Finalize();
        throw;
    }
    YieldInstruction::Finalize();
}

PLIMO_DESCRIBE(YieldInstruction, kPlimoEngineImage, "PlimoEngine", "YieldInstruction")
{
}

PLIMO_DESCRIBE(WaitForSeconds, kPlimoEngineImage, "PlimoEngine", "WaitForSeconds")
{
    d.Field("m_Duration", &WaitForSeconds::m_Duration);
    d.Method(".ctor", &WaitForSeconds::CtorSeconds);
}

PLIMO_DESCRIBE(WaitForEndOfFrame, kPlimoEngineImage, "PlimoEngine", "WaitForEndOfFrame")
{
}
PLIMO_DESCRIBE(WaitForFixedUpdate, kPlimoEngineImage, "PlimoEngine", "WaitForFixedUpdate")
{
}

PLIMO_DESCRIBE(Coroutine, kPlimoEngineImage, "PlimoEngine", "Coroutine")
{
    d.Field("m_Record", &Coroutine::m_Record);
}
