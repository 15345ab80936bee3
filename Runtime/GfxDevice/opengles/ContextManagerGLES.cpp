/*
 * Keeps a record of GL names for each native context met and tracks which one is current.
 * MakeContextCurrent selects or creates the record, then has the call layer reset its state with
 * this object as the source of defaults. Until it has run, and again after ReleaseAllContexts,
 * there is no current record and the default getters answer kInvalidNameGLES.
 */
#include "Runtime/GfxDevice/opengles/ContextManagerGLES.h"

#include "Runtime/Core/Memory/MemoryManager.h"

namespace
{
bool UsesVertexArrayObjects(const CallLayerGLES& layer)
{
    // ES 3.1 and up, which takes in the desktop levels because their values are higher; ES 3.0 is
    // left out.
    return layer.Level() >= kContextLevelES31;
}

// GL counts a name as a vertex array only once it has been bound; the staleness check relies on that.
ContextNameGLES MakeVertexArray(CallLayerGLES& layer)
{
    const ContextNameGLES vao = layer.GenVertexArray();
    layer.BindVertexArray(vao);
    return vao;
}
} // namespace

ContextManagerGLES::~ContextManagerGLES()
{
    // The records are the manager's: every device destruction would leak them otherwise.
    for (auto& entry : m_Records)
        PLIMO_DELETE(entry.second, kMemGfxDevice);
}

ContextRecordGLES* ContextManagerGLES::CreateContextRecord(uintptr_t context, CallLayerGLES& layer)
{
    // The vertex array is generated in whichever context the thread has current, so the native
    // context must be current before its record is made.
    ContextRecordGLES* record = PLIMO_NEW(ContextRecordGLES, kMemGfxDevice)(context, layer, m_Device);
    if (UsesVertexArrayObjects(layer))
        record->defaultVertexArray = MakeVertexArray(layer);
    return record;
}

ContextRecordGLES* ContextManagerGLES::MakeContextCurrent(CallLayerGLES& layer, uintptr_t context)
{
    m_Layer = &layer;
    // With no record made yet this falls through, and the new record is stored under handle 1
    // itself; later calls return early without a map lookup.
    if (context == kMasterContextHandleGLES)
    {
        layer.SetCurrentContextHandle(GetCurrentNativeContext());
        if (m_MasterRecord != nullptr)
        {
            m_CurrentRecord = m_MasterRecord;
            m_CurrentContext = m_MasterContext;
            layer.ResetState(*this);
            return m_CurrentRecord;
        }
    }
    else
        layer.SetCurrentContextHandle(context);

    if (context != m_CurrentContext)
    {
        auto found = m_Records.find(context);
        if (found == m_Records.end())
        {
            const bool first = m_Records.empty();
            ContextRecordGLES* record = CreateContextRecord(context, layer);
            m_Records.emplace(context, record);
            if (first)
            {
                m_MasterRecord = record;
                m_MasterContext = context;
            }
            m_CurrentRecord = record;
        }
        else
            m_CurrentRecord = found->second;
        m_CurrentContext = context;
    }
    layer.ResetState(*this);
    return m_CurrentRecord;
}

void ContextManagerGLES::ReleaseAllContexts()
{
    for (auto& entry : m_Records)
    {
        entry.second->framebuffers.ReleaseFramebufferState();
        if (m_Layer != nullptr)
            m_Layer->BindVertexArray(entry.second->defaultVertexArray);
    }
    // The records stay in the map, so the next switch to a known context finds its old record
    // instead of making a new one.
    m_CurrentContext = 0;
    m_CurrentRecord = nullptr;
}

void ContextManagerGLES::NotifySurfaceDestroyed(RenderSurfaceBase* surface)
{
    for (auto& entry : m_Records)
    {
        if (entry.first != m_CurrentContext)
            entry.second->framebuffers.DeferSurfaceDestruction(surface);
    }
}

ContextNameGLES ContextManagerGLES::GetDefaultFramebuffer()
{
    return m_CurrentRecord != nullptr ? m_CurrentRecord->framebuffers.GetDefaultFramebuffer()
                                      : ContextNameGLES{0, kInvalidNameGLES};
}

ContextNameGLES ContextManagerGLES::GetDefaultVertexArray()
{
    if (m_CurrentRecord == nullptr)
        return {0, kInvalidNameGLES};
    // Held by reference so that a replacement name is stored in the record for later calls.
    ContextNameGLES& vao = m_CurrentRecord->defaultVertexArray;
    // The platform may have recreated the context at the same address, taking the old name with it.
    if (m_Layer != nullptr && UsesVertexArrayObjects(*m_Layer) && !m_Layer->IsVertexArray(vao))
        vao = MakeVertexArray(*m_Layer);
    return vao;
}
