#pragma once

#include "Platform/Brenic/ClassLibrary/Corlib.h"

// What a coroutine may yield for the engine to treat specially (the engine reads WaitForSeconds'
// duration and a Coroutine's record at 16).

namespace PlimoEngine
{
class YieldInstruction : public System::Object
{
    PLIMO_CLASS(YieldInstruction, System::Object)
};

class WaitForSeconds : public YieldInstruction
{
    PLIMO_CLASS(WaitForSeconds, YieldInstruction)
public:
    void CtorSeconds(float seconds) { m_Duration = seconds; }
    static brenic::Ref<WaitForSeconds> New(float seconds);

    float m_Duration;
};

class WaitForEndOfFrame : public YieldInstruction
{
    PLIMO_CLASS(WaitForEndOfFrame, YieldInstruction)
};

class WaitForFixedUpdate : public YieldInstruction
{
    PLIMO_CLASS(WaitForFixedUpdate, YieldInstruction)
};

// A running coroutine as the engine hands it out. Finalised at the main thread's finaliser drain, where
// it drops the engine's reference to the record.
class Coroutine : public YieldInstruction
{
    PLIMO_CLASS(Coroutine, YieldInstruction)
public:
    void Finalize() override;

    void* m_Record;
};
} // namespace PlimoEngine
