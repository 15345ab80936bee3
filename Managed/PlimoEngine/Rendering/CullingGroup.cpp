/*
 * Hands the engine's batches of culling records to a managed handler, and routes disposal and
 * finalisation to engine calls. SendEvents copies each record out of raw memory and invokes the
 * handler held in m_OnStateChanged, which it reads again after each call. Finalize reports a group
 * whose m_Group is still set.
 */
#include "Managed/PlimoEngine/Rendering/CullingGroup.h"

#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Exceptions.h"
#include "Platform/Brenic/InternalCalls.h"

#include <cstring>

using PlimoEngine::CullingGroup;

void CullingGroup::SendEvents(brenic::Ref<CullingGroup> cullingGroup, void* eventsPtr, int32_t count)
{
    brenic::Ref<StateChangedHandler> handler = cullingGroup->m_OnStateChanged;
    // With no handler or a count of zero or less, eventsPtr is not read at all.
    if (!handler || count <= 0)
        return;
    const unsigned char* records = static_cast<const unsigned char*>(eventsPtr);
    for (int32_t i = 0; i < count; ++i)
    {
        CullingStateRecord record;
        // Record i starts i * sizeof(CullingStateRecord) bytes into the batch, so the engine's
        // records must have this struct's size and layout. Widening i first does the
        // multiplication in size_t rather than in 32 bits.
        std::memcpy(&record, records + static_cast<size_t>(i) * sizeof(CullingStateRecord), sizeof record);
        handler->Invoke(record);
        // A handler may clear the group's handler: the rest of the batch is then not dispatched.
        handler = cullingGroup->m_OnStateChanged;
        if (!handler)
            return;
    }
}

void CullingGroup::Dispose()
{
    // Finalize judges by m_Group alone, so a group counts as disposed only once that field is
    // null.
    PLIMO_ICALL("PlimoEngine.CullingGroup::Dispose()", void (*)(System::Object*))(this);
}

void CullingGroup::Finalize()
{
    // The base finaliser runs whatever the failure call does; what it raised goes on afterwards.
    try
    {
        if (m_Group != nullptr)
            PLIMO_ICALL("PlimoEngine.CullingGroup::FinalizerFailure()", void (*)(System::Object*))(this);
    }
    catch (const brenic::ManagedException&)
    {
        System::Object::Finalize();
        throw;
    }
    System::Object::Finalize();
}

PLIMO_DESCRIBE_VALUE_TYPE(PlimoEngine::CullingStateRecord, kPlimoEngineImage, "PlimoEngine",
                          "CullingStateRecord")
{
    d.Field("m_Index", &PlimoEngine::CullingStateRecord::m_Index);
    d.Field("m_PrevState", &PlimoEngine::CullingStateRecord::m_PrevState);
    d.Field("m_ThisState", &PlimoEngine::CullingStateRecord::m_ThisState);
}

PLIMO_DESCRIBE(CullingGroup, kPlimoEngineImage, "PlimoEngine", "CullingGroup")
{
    d.Field("m_Group", &CullingGroup::m_Group);
    d.Field("m_OnStateChanged", &CullingGroup::m_OnStateChanged);
    d.Method("SendEvents", &CullingGroup::SendEvents);
    d.Method("Dispose", &CullingGroup::Dispose);
}

PLIMO_DESCRIBE(CullingGroup::StateChangedHandler, kPlimoEngineImage, "PlimoEngine", "StateChangedHandler")
{
    d.SetDeclaringClass(brenic::ClassOf<CullingGroup>());
    d.Method("Invoke", &CullingGroup::StateChangedHandler::Invoke);
}
