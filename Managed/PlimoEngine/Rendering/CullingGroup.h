#pragma once

#include "Platform/Brenic/ClassLibrary/Corlib.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"

#include <cstdint>

// Culling groups: the engine reports visibility and distance-band changes of their spheres in batches
// of records, which reach the group's handler one by one. The engine's group lives until Dispose, or
// until the finaliser reports the missed disposal and frees it.

namespace PlimoEngine
{
struct CullingStateRecord
{
    PLIMO_VALUE_TYPE(CullingStateRecord)
public:
    int32_t m_Index;
    uint8_t m_PrevState;
    uint8_t m_ThisState;
};

class CullingGroup : public System::Object
{
    PLIMO_CLASS(CullingGroup, System::Object)
public:
    class StateChangedHandler : public System::MulticastDelegate
    {
        PLIMO_CLASS(StateChangedHandler, System::MulticastDelegate)
    public:
        void Invoke(CullingStateRecord sphere) { brenic::InvokeDelegate(this, sphere); }
    };

    static void SendEvents(brenic::Ref<CullingGroup> cullingGroup, void* eventsPtr, int32_t count);
    void Dispose();
    void Finalize() override;

    void* m_Group;
    brenic::Ref<StateChangedHandler> m_OnStateChanged;
};
} // namespace PlimoEngine
