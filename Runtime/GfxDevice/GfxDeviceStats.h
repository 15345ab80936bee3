#pragma once

#include <cstdint>

// Per-frame drawing counters and the screen the frame went to. Every device keeps two: the current
// one and a saved copy for nested rendering.
class GfxDeviceStats
{
public:
    struct DrawStats
    {
        int32_t calls;
        int32_t triangles;
        int32_t vertices;
        int32_t batches;
        int32_t setPassCalls;
        int32_t renderTextureChanges;
        int32_t usedTextureCount;
    };
    struct DynamicBatchStats
    {
        int32_t batches;
        int32_t batchedObjects;
        int32_t batchedTriangles;
        int32_t batchedVertices;
        int64_t batchTicks;
    };
    // Buffer uploads of the frame: vertex-buffer and index-buffer counts and bytes.
    struct BufferStats
    {
        int32_t vertexUploads;
        int64_t vertexBytes;
        int32_t indexUploads;
        int64_t indexBytes;
    };
    struct ScreenStats
    {
        int32_t width;
        int32_t height;
        int32_t colorBytes;
        int32_t depthBytes;
        int32_t extraBytes;
        int64_t memory;
    };

    GfxDeviceStats();
    virtual ~GfxDeviceStats() = default;

    // Negative byte counts keep the stored ones; the memory is recomputed from what is stored.
    virtual void SetScreenParams(int width, int height, int colorBytes, int depthBytes, int extraBytes);
    virtual void SynchronizeScreenParams() {}

    void ResetFrame();
    void BeginTiming(double now);
    void EndTiming(double now);
    // Copies the counters and times, not the screen.
    void CopyCountersFrom(const GfxDeviceStats& other);

    DrawStats& GetDraw() { return m_Draw; }
    const DrawStats& GetDraw() const { return m_Draw; }
    DynamicBatchStats& GetDynamicBatch() { return m_DynamicBatch; }
    const BufferStats& GetBuffers() const { return m_Buffers; }
    // Kind bit 0 counts a vertex-buffer upload, bit 1 an index-buffer upload; both bits count twice.
    void CountBufferUpload(uint32_t kindFlags, int64_t bytes);
    const DynamicBatchStats& GetDynamicBatch() const { return m_DynamicBatch; }
    const ScreenStats& GetScreen() const { return m_Screen; }
    float GetAccumulatedTime() const { return m_AccumulatedTime; }
    float GetRenderThreadTime() const { return m_RenderThreadTime; }
    void AddRenderThreadTime(float seconds) { m_RenderThreadTime += seconds; }
    // A render thread takes the time it spent waiting for commands out of its frame time.
    void SubtractAccumulatedTime(float seconds) { m_AccumulatedTime -= seconds; }
    bool IsTiming() const { return m_Timing; }
    // Render-texture memory the device holds, and the grabs of the current target into textures; neither
    // is a per-frame counter.
    void AddRenderTextureBytes(int64_t bytes) { m_RenderTextureBytes += bytes; }
    int64_t GetRenderTextureBytes() const { return m_RenderTextureBytes; }
    void CountGrab() { ++m_Grabs; }
    int32_t GetGrabCount() const { return m_Grabs; }

private:
    DrawStats m_Draw;
    DynamicBatchStats m_DynamicBatch;
    BufferStats m_Buffers;
    ScreenStats m_Screen;
    double m_StartTime;
    float m_AccumulatedTime;
    float m_RenderThreadTime;
    bool m_Timing;
    int64_t m_RenderTextureBytes = 0;
    int32_t m_Grabs = 0;
};
