/*
 * Keeps a device's frame counters, its timing and the size and memory of its screen. Callers bump
 * the counters while drawing and ResetFrame zeroes them, leaving times and screen alone.
 * BeginTiming must come before EndTiming, which adds the span to the accumulated time.
 */
#include "Runtime/GfxDevice/GfxDeviceStats.h"

namespace
{
const int kDefaultScreenSize = 64;
const int kDefaultBytesPerPixel = 4;
} // namespace

GfxDeviceStats::GfxDeviceStats()
    : m_Draw(), m_DynamicBatch(), m_Buffers(), m_Screen(), m_StartTime(0.0), m_AccumulatedTime(0.0f),
      m_RenderThreadTime(0.0f), m_Timing(false)
{
    m_Screen.colorBytes = kDefaultBytesPerPixel;
    m_Screen.depthBytes = kDefaultBytesPerPixel;
    m_Screen.extraBytes = kDefaultBytesPerPixel;
    // The byte sizes must be set first, because -1 keeps them: 64 * 64 * (4 + 4 + 4) gives 49152
    // bytes.
    SetScreenParams(kDefaultScreenSize, kDefaultScreenSize, -1, -1, -1);
}

void GfxDeviceStats::SetScreenParams(int width, int height, int colorBytes, int depthBytes, int extraBytes)
{
    m_Screen.width = width;
    m_Screen.height = height;
    if (colorBytes >= 0)
        m_Screen.colorBytes = colorBytes;
    if (depthBytes >= 0)
        m_Screen.depthBytes = depthBytes;
    if (extraBytes >= 0)
        m_Screen.extraBytes = extraBytes;
    // Widening height first makes the whole product 64-bit, so large screens do not overflow int.
    m_Screen.memory =
        int64_t(height) * width * (m_Screen.colorBytes + m_Screen.depthBytes + m_Screen.extraBytes);
}

void GfxDeviceStats::ResetFrame()
{
    m_Draw = DrawStats();
    m_DynamicBatch = DynamicBatchStats();
    m_Buffers = BufferStats();
}

void GfxDeviceStats::CountBufferUpload(uint32_t kindFlags, int64_t bytes)
{
    if ((kindFlags & 1) != 0)
    {
        ++m_Buffers.vertexUploads;
        m_Buffers.vertexBytes += bytes;
    }
    if ((kindFlags & 2) != 0)
    {
        ++m_Buffers.indexUploads;
        m_Buffers.indexBytes += bytes;
    }
}

void GfxDeviceStats::BeginTiming(double now)
{
    m_Timing = true;
    m_StartTime = now;
}

void GfxDeviceStats::EndTiming(double now)
{
    m_Timing = false;
    // Subtracting in double before narrowing keeps short spans precise when the clock value is
    // large.
    m_AccumulatedTime += float(now - m_StartTime);
}

void GfxDeviceStats::CopyCountersFrom(const GfxDeviceStats& other)
{
    m_Draw = other.m_Draw;
    m_DynamicBatch = other.m_DynamicBatch;
    m_Buffers = other.m_Buffers;
    m_AccumulatedTime = other.m_AccumulatedTime;
    m_RenderThreadTime = other.m_RenderThreadTime;
}
