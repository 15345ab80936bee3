// Writers of the frame, fence, statistics, ownership, immediate-geometry and read-back commands; the
// worker's side of them is its own behaviour (GfxDeviceWorker.cpp).
#include "Runtime/GfxDevice/Threaded/GfxCommandWrites.h"

namespace GfxCommandWrite
{
// The one-byte flag is followed by three bytes of padding so that syncInterval starts at offset 4,
// which makes the record 12 bytes and not 9.
void PresentFrame(GfxCommandWriter& out, bool signalPresent, int syncInterval, uint32_t presentCount)
{
    GfxPresentFramePayload present{};
    present.signalPresent = signalPresent ? 1 : 0;
    present.syncInterval = syncInterval;
    present.presentCount = presentCount;
    out.Command(kGfxCmd_PresentFrame);
    out.Record(present);
}

// One layout serves several commands; the id tells them apart. The id and three floats take 16
// bytes, without a record.
void ImmediateVector3(GfxCommandWriter& out, GfxCommand id, float x, float y, float z)
{
    out.Command(id);
    out.F32(x);
    out.F32(y);
    out.F32(z);
}

void ImmediateColor(GfxCommandWriter& out, float r, float g, float b, float a)
{
    out.Command(kGfxCmd_ImmediateColor);
    out.F32(r);
    out.F32(g);
    out.F32(b);
    out.F32(a);
}

// The unit goes first and the reader must take it first. The cast keeps the bits, so -1 would
// travel as 0xFFFFFFFF.
void ImmediateTexCoord(GfxCommandWriter& out, int unit, float x, float y, float z)
{
    out.Command(kGfxCmd_ImmediateTexCoord);
    out.U32(static_cast<uint32_t>(unit));
    out.F32(x);
    out.F32(y);
    out.F32(z);
}

void ImmediateBegin(GfxCommandWriter& out, GfxPrimitiveType topology, int channelMask)
{
    out.Command(kGfxCmd_ImmediateBegin);
    out.U32(static_cast<uint32_t>(topology));
    out.U32(static_cast<uint32_t>(channelMask));
}

// Nothing is captured here. The record holds the addresses of the pixels and of the result flag,
// so both must stay valid until the render thread has run the command.
void CaptureScreenshot(GfxCommandWriter& out, int left, int bottom, int width, int height, uint8_t* rgba32,
                       bool* result)
{
    GfxCaptureScreenshotPayload capture{};
    capture.left = static_cast<uint32_t>(left);
    capture.bottom = static_cast<uint32_t>(bottom);
    capture.width = static_cast<uint32_t>(width);
    capture.height = static_cast<uint32_t>(height);
    // The pixel address is stored as a 64-bit integer and the flag as a pointer: 16 bytes of
    // rectangle plus 8 and 8 give the 32 bytes asserted for the record.
    capture.destination = reinterpret_cast<uintptr_t>(rgba32);
    capture.result = result;
    out.Command(kGfxCmd_CaptureScreenshot);
    out.Record(capture);
}

// The image and the result flag travel as addresses and no reference is taken here, so the caller
// keeps both alive until the command has run.
void ReadbackImage(GfxCommandWriter& out, ImageReference* image, int left, int bottom, int width, int height,
                   int destX, int destY, bool* result)
{
    GfxReadbackImagePayload readback{};
    readback.image = image;
    readback.left = static_cast<uint32_t>(left);
    readback.bottom = static_cast<uint32_t>(bottom);
    readback.width = static_cast<uint32_t>(width);
    readback.height = static_cast<uint32_t>(height);
    readback.destX = static_cast<uint32_t>(destX);
    readback.destY = static_cast<uint32_t>(destY);
    readback.result = result;
    out.Command(kGfxCmd_ReadbackImage);
    out.Record(readback);
}

// Both surface pointers are stored as given, and a null one is not filtered out here.
void GrabIntoRenderTexture(GfxCommandWriter& out, RenderSurfaceBase* color, RenderSurfaceBase* depth, int x,
                           int y, int width, int height)
{
    GfxGrabIntoRenderTexturePayload grab{};
    grab.color = color;
    grab.depth = depth;
    grab.x = static_cast<uint32_t>(x);
    grab.y = static_cast<uint32_t>(y);
    grab.width = static_cast<uint32_t>(width);
    grab.height = static_cast<uint32_t>(height);
    out.Command(kGfxCmd_GrabIntoRenderTexture);
    out.Record(grab);
}

void HandleDynamicVBOFrame(GfxCommandWriter& out, uint32_t frameIndex)
{
    out.Command(kGfxCmd_HandleDynamicVBOFrame);
    out.U32(frameIndex);
}
} // namespace GfxCommandWrite
