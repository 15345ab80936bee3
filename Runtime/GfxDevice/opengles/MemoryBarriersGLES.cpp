/*
 * Tracks which barrier bits GPU work still owes and issues them as late as it can. Each issue
 * stamps its bits with the current serial and then advances the serial, so a write serial above a
 * bit's stamp means that bit is still needed. Requests gather in the pending mask until a flush
 * takes those the coming call can observe.
 */
#include "Runtime/GfxDevice/opengles/MemoryBarriersGLES.h"

#include "Runtime/GfxDevice/opengles/CallLayerGLES.h"
#include "Runtime/GfxDevice/opengles/TranslationTablesGLES.h"

MemoryBarriersGLES::MemoryBarriersGLES() = default;

void MemoryBarriersGLES::NeedBarrier(BarrierBitGLES bit, uint64_t writeSerial)
{
    if (m_LastBarrierSerial[bit] < writeSerial)
        m_Pending |= kMemoryBarrierBitGLES[bit];
}

void MemoryBarriersGLES::IssueBarrierNow(CallLayerGLES& layer, BarrierBitGLES bit, uint64_t writeSerial)
{
    if (m_LastBarrierSerial[bit] >= writeSerial)
        return;
    layer.GL().glMemoryBarrier(kMemoryBarrierBitGLES[bit]);
    m_LastBarrierSerial[bit] = m_Serial;
    ++m_Serial;
    m_Pending &= ~kMemoryBarrierBitGLES[bit];
}

void MemoryBarriersGLES::MarkBufferUpdatedFromCpu(uint64_t& writeSerial)
{
    // Every stamp lies below the current serial, so this write makes the bit pending, and one
    // issue settles it.
    writeSerial = m_Serial;
    NeedBarrier(kBarrierBufferUpdate, writeSerial);
}

void MemoryBarriersGLES::FlushPendingBarriers(CallLayerGLES& layer)
{
    if (m_Pending == 0)
        return;
    const uint32_t issue = m_Pending & m_Relevant;
    if (issue != 0)
    {
        layer.GL().glMemoryBarrier(issue);
        for (int bit = 0; bit < kBarrierBitCount; ++bit)
            if ((issue & kMemoryBarrierBitGLES[bit]) != 0)
                m_LastBarrierSerial[bit] = m_Serial;
        // Bits outside the mask stay pending: the command bit 0x40, absent from 0x3C2F, waits for
        // an indirect draw.
        m_Pending &= ~issue;
        ++m_Serial;
    }
    m_Relevant = kBarrierMaskDraw;
}

void MemoryBarriersGLES::FlushBeforeIndirectDraw(CallLayerGLES& layer)
{
    m_Relevant = kBarrierMaskIndirectDraw;
    FlushPendingBarriers(layer);
}

void MemoryBarriersGLES::FlushBeforeDispatch(CallLayerGLES& layer)
{
    m_Relevant = kBarrierMaskDispatch;
    FlushPendingBarriers(layer);
}
