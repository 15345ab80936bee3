#pragma once

#include <cstdint>

class CallLayerGLES;

// Positions in the barrier-bit table; the GL bit of each is kMemoryBarrierBitGLES at the same index.
enum BarrierBitGLES
{
    kBarrierVertexAttribArray = 0,
    kBarrierElementArray = 1,
    kBarrierUniform = 2,
    kBarrierTextureFetch = 3,
    kBarrierShaderImageAccess = 4,
    kBarrierCommand = 5,
    kBarrierPixelBuffer = 6,
    kBarrierTextureUpdate = 7,
    kBarrierBufferUpdate = 8,
    kBarrierFramebuffer = 9,
    kBarrierTransformFeedback = 10,
    kBarrierAtomicCounter = 11,
    kBarrierShaderStorage = 12,
    kBarrierBitCount = 13,
};

// The GL bits a flush may issue, by the kind of call that follows it.
enum : uint32_t
{
    kBarrierMaskDraw = 0x3C2F,
    kBarrierMaskIndirectDraw = 0x3C6F,
    kBarrierMaskDispatch = 0x382C,
};

// Keeps reads after GPU writes (images, storage buffers, atomic counters) coherent with as few barriers as
// possible. Every GPU-writable resource carries a write serial; a barrier bit is needed for it only when
// that bit was last issued before the resource was written. Needed bits are batched into one
// glMemoryBarrier before the next draw or dispatch, limited to what that call can observe.
class MemoryBarriersGLES
{
public:
    MemoryBarriersGLES();

    // Makes the bit pending when it was last issued before the write.
    void NeedBarrier(BarrierBitGLES bit, uint64_t writeSerial);
    // Issues the bit at once when it was last issued before the write.
    void IssueBarrierNow(CallLayerGLES& layer, BarrierBitGLES bit, uint64_t writeSerial);

    // A resource the GPU writes from now on (image and writable buffer bindings).
    void MarkGpuWritten(uint64_t& writeSerial) const { writeSerial = m_Serial + 1; }
    // A buffer updated from the CPU: later GPU reads need the buffer-update bit.
    void MarkBufferUpdatedFromCpu(uint64_t& writeSerial);

    // The pending bits the coming call can observe go out in one glMemoryBarrier.
    void FlushPendingBarriers(CallLayerGLES& layer);
    void FlushBeforeDraw(CallLayerGLES& layer) { FlushPendingBarriers(layer); }
    void FlushBeforeIndirectDraw(CallLayerGLES& layer);
    // The next flush is an indirect draw's, which may read arguments written by the GPU.
    void ExpectIndirectDraw() { m_Relevant = kBarrierMaskIndirectDraw; }
    void FlushBeforeDispatch(CallLayerGLES& layer);

    uint64_t Serial() const { return m_Serial; }
    uint64_t LastBarrierSerial(BarrierBitGLES bit) const { return m_LastBarrierSerial[bit]; }
    uint32_t PendingBits() const { return m_Pending; }
    uint32_t RelevantBits() const { return m_Relevant; }

private:
    uint64_t m_Serial = 1;
    uint64_t m_LastBarrierSerial[kBarrierBitCount] = {};
    uint32_t m_Pending = 0;
    // Starts at the draw default, so that a read before any dispatch or indirect draw is covered.
    uint32_t m_Relevant = kBarrierMaskDraw;
};
