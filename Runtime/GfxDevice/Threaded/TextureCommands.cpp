// Texture commands: both sides of the encoding. Upload data is passed by pointer when bit 0 of the
// upload flags says the caller keeps it alive, else streamed (or inline in a display list).
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/Threaded/GfxCommandWrites.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceWorker.h"

namespace
{
// Looks at bit 0 alone: flags of 5 (binary 101) give true, flags of 4 (binary 100) give false.
// Writer and worker both apply it to the uploadFlags in the payload, so they agree on how the data
// travels without sending a separate marker.
bool ByPointer(uint32_t uploadFlags)
{
    return (uploadFlags & 1) != 0;
}

// Fixes the order shared by the uploads: id, payload, data. The payload must come before the data
// because the reader takes both the size and the pointer choice from it. With byPointer set, the
// caller has to keep the pixels alive until the worker has run the command.
template <typename Payload>
void WriteUpload(GfxCommandWriter& out, GfxCommand id, const Payload& upload, const uint8_t* data,
                 size_t size, bool byPointer)
{
    out.Command(id);
    out.Record(upload);
    out.Data(data, size, byPointer);
}
} // namespace

namespace GfxCommandWrite
{
// The native handle is widened to 64 bits, so the field has one width whatever the size of
// intptr_t. The worker casts it back, and the value survives the round trip unchanged.
void RegisterNativeTexture(GfxCommandWriter& out, TextureID texture, intptr_t nativeTexture,
                           TextureDimension dim)
{
    GfxRegisterNativeTexturePayload record{};
    record.texture = texture;
    record.nativeTexture = static_cast<uint64_t>(nativeTexture);
    record.dimension = static_cast<uint32_t>(dim);
    out.Command(kGfxCmd_RegisterNativeTexture);
    out.Record(record);
}

// Serves commands whose only operand is a texture id, such as unregistering and deleting. A
// command with more operands needs its own writer, or the worker would read past what was written.
void TextureCommand(GfxCommandWriter& out, GfxCommand id, TextureID texture)
{
    out.Command(id);
    out.U32(texture);
}

void UploadTexture2D(GfxCommandWriter& out, const GfxUploadTexture2DPayload& upload, const uint8_t* data)
{
    WriteUpload(out, kGfxCmd_UploadTexture2D, upload, data, upload.dataSize, ByPointer(upload.uploadFlags));
}

// Sub-data is never passed by pointer, whatever the caller does with its memory. The worker passes
// the same fixed false, and the two must change together.
void UploadTextureSubData2D(GfxCommandWriter& out, const GfxUploadTextureSubData2DPayload& upload,
                            const uint8_t* data)
{
    WriteUpload(out, kGfxCmd_UploadTextureSubData2D, upload, data, upload.dataSize, false);
}

void UploadTextureCube(GfxCommandWriter& out, const GfxUploadTextureCubePayload& upload, const uint8_t* data)
{
    WriteUpload(out, kGfxCmd_UploadTextureCube, upload, data, upload.dataSize, ByPointer(upload.uploadFlags));
}

void UploadTexture3D(GfxCommandWriter& out, const GfxUploadTexture3DPayload& upload, const uint8_t* data)
{
    WriteUpload(out, kGfxCmd_UploadTexture3D, upload, data, upload.dataSize, ByPointer(upload.uploadFlags));
}

// The size is a product and not a payload field: 4 slices of 1024 bytes give 4096. The worker
// repeats the multiplication, so both must use the same formula or the reads after it go wrong.
void UploadTexture2DArray(GfxCommandWriter& out, const GfxUploadTexture2DArrayPayload& upload,
                          const uint8_t* data)
{
    WriteUpload(out, kGfxCmd_UploadTexture2DArray, upload, data, upload.depth * upload.elementSize,
                ByPointer(upload.uploadFlags));
}

// elementSize is the size of one face, so the total also counts the six faces of each cube: 2
// cubes with 1000 bytes per face give 2 * 1000 * 6 = 12000 bytes. The worker computes the same
// product.
void UploadTextureCubeArray(GfxCommandWriter& out, const GfxUploadTextureCubeArrayPayload& upload,
                            const uint8_t* data)
{
    WriteUpload(out, kGfxCmd_UploadTextureCubeArray, upload, data, upload.count * upload.elementSize * 6,
                ByPointer(upload.uploadFlags));
}

// The request holds a result pointer that the worker writes through. What it points at must stay
// valid until the worker has signalled its done semaphore, and it holds the answer only from then
// on.
void CreateSparseTexture(GfxCommandWriter& out, const GfxCreateSparseTexturePayload& request)
{
    out.Command(kGfxCmd_CreateSparseTexture);
    out.Record(request);
}

// A tile without data is just the payload. The worker makes the same test on dataSize and passes
// null to the device, so neither side touches the data path for an empty tile.
void UploadSparseTextureTile(GfxCommandWriter& out, const GfxUploadSparseTextureTilePayload& tile,
                             const uint8_t* data)
{
    out.Command(kGfxCmd_UploadSparseTextureTile);
    out.Record(tile);
    if (tile.dataSize != 0)
        out.Data(data, tile.dataSize, false);
}

void CopyTexture(GfxCommandWriter& out, TextureID source, TextureID destination)
{
    out.Command(kGfxCmd_CopyTexture);
    out.U32(source);
    out.U32(destination);
}

void CopyTextureElement(GfxCommandWriter& out, const GfxCopyTextureElementPayload& copy)
{
    out.Command(kGfxCmd_CopyTextureElement);
    out.Record(copy);
}

void CopyTextureRegion(GfxCommandWriter& out, const GfxCopyTextureRegionPayload& copy)
{
    out.Command(kGfxCmd_CopyTextureRegion);
    out.Record(copy);
}
} // namespace GfxCommandWrite

// Cases leave in two ways. Uploads break out to the shared tail, which releases the stream space
// and the temporary bytes; the other commands return on their own and call Release themselves
// where they need it. A new upload case should therefore break and not return.
bool GfxDeviceWorker::ExecuteTextureCommand(uint32_t id, GfxCommandReader& in)
{
    GfxDevice& device = *m_Device;
    switch (id)
    {
    case kGfxCmd_RegisterNativeTexture:
    {
        const GfxRegisterNativeTexturePayload record = in.Record<GfxRegisterNativeTexturePayload>();
        device.RegisterNativeTexture(record.texture, static_cast<intptr_t>(record.nativeTexture),
                                     static_cast<TextureDimension>(record.dimension));
        return true;
    }
    case kGfxCmd_UnregisterNativeTexture:
        device.UnregisterNativeTexture(in.U32());
        return true;
    case kGfxCmd_UploadTexture2D:
    {
        const GfxUploadTexture2DPayload u = in.Record<GfxUploadTexture2DPayload>();
        // Yields either the caller's own pointer or the bytes carried by the stream, depending on
        // the flag. In the second case the pointer is good only until the tail of this function,
        // so the device has to be done with the pixels when its call returns.
        const uint8_t* data = in.Data(u.dataSize, ByPointer(u.uploadFlags));
        device.UploadTexture2D(
            u.texture, static_cast<TextureDimension>(u.dimension), data, static_cast<int>(u.dataSize),
            static_cast<int>(u.width), static_cast<int>(u.height), static_cast<GraphicsFormat>(u.format),
            static_cast<int>(u.mipCount), u.uploadFlags, static_cast<TextureUsageMode>(u.usage),
            static_cast<TextureColorSpace>(u.colorSpace));
        break;
    }
    case kGfxCmd_UploadTextureSubData2D:
    {
        const GfxUploadTextureSubData2DPayload u = in.Record<GfxUploadTextureSubData2DPayload>();
        const uint8_t* data = in.Data(u.dataSize, false);
        device.UploadTextureSubData2D(u.texture, data, static_cast<int>(u.dataSize), static_cast<int>(u.mip),
                                      static_cast<int>(u.x), static_cast<int>(u.y), static_cast<int>(u.width),
                                      static_cast<int>(u.height), static_cast<GraphicsFormat>(u.format),
                                      static_cast<TextureColorSpace>(u.colorSpace));
        break;
    }
    case kGfxCmd_UploadTextureCube:
    {
        const GfxUploadTextureCubePayload u = in.Record<GfxUploadTextureCubePayload>();
        const uint8_t* data = in.Data(u.dataSize, ByPointer(u.uploadFlags));
        device.UploadTextureCube(u.texture, data, static_cast<int>(u.dataSize),
                                 static_cast<int>(u.faceDataSize), static_cast<int>(u.size),
                                 static_cast<GraphicsFormat>(u.format), static_cast<int>(u.mipCount),
                                 u.uploadFlags, static_cast<TextureColorSpace>(u.colorSpace));
        break;
    }
    case kGfxCmd_UploadTexture3D:
    {
        const GfxUploadTexture3DPayload u = in.Record<GfxUploadTexture3DPayload>();
        const uint8_t* data = in.Data(u.dataSize, ByPointer(u.uploadFlags));
        device.UploadTexture3D(u.texture, data, static_cast<int>(u.dataSize), static_cast<int>(u.width),
                               static_cast<int>(u.height), static_cast<int>(u.depth),
                               static_cast<GraphicsFormat>(u.format), static_cast<int>(u.mipCount),
                               u.uploadFlags);
        break;
    }
    case kGfxCmd_UploadTexture2DArray:
    {
        const GfxUploadTexture2DArrayPayload u = in.Record<GfxUploadTexture2DArrayPayload>();
        // Must be the same product as in the writer. The device is given the size of one slice and
        // the depth rather than this total.
        const uint8_t* data = in.Data(u.depth * u.elementSize, ByPointer(u.uploadFlags));
        device.UploadTexture2DArray(u.texture, data, u.elementSize, static_cast<int>(u.width),
                                    static_cast<int>(u.height), static_cast<int>(u.depth),
                                    static_cast<GraphicsFormat>(u.format), static_cast<int>(u.mipCount),
                                    u.uploadFlags, static_cast<TextureColorSpace>(u.colorSpace));
        break;
    }
    case kGfxCmd_UploadTextureCubeArray:
    {
        const GfxUploadTextureCubeArrayPayload u = in.Record<GfxUploadTextureCubeArrayPayload>();
        const uint8_t* data = in.Data(u.count * u.elementSize * 6, ByPointer(u.uploadFlags));
        device.UploadTextureCubeArray(u.texture, data, u.elementSize, static_cast<int>(u.size),
                                      static_cast<int>(u.count), static_cast<GraphicsFormat>(u.format),
                                      static_cast<int>(u.mipCount), u.uploadFlags,
                                      static_cast<TextureColorSpace>(u.colorSpace));
        break;
    }
    case kGfxCmd_DeleteTexture:
        device.DeleteTexture(in.U32());
        in.Release();
        return true;
    case kGfxCmd_CreateSparseTexture:
    {
        const GfxCreateSparseTexturePayload r = in.Record<GfxCreateSparseTexturePayload>();
        *r.result = device.CreateSparseTexture(r.texture, static_cast<GraphicsFormat>(r.format),
                                               static_cast<int>(r.width), static_cast<int>(r.height),
                                               static_cast<int>(r.mipCount));
        in.Release();
        // Comes last on purpose: the result has been stored and the space released by now.
        // Signalling earlier could wake the waiting thread before the result is there to read.
        m_DoneSemaphore.Signal();
        return true;
    }
    case kGfxCmd_UploadSparseTextureTile:
    {
        const GfxUploadSparseTextureTilePayload t = in.Record<GfxUploadSparseTextureTilePayload>();
        // An empty tile has no data behind its payload, so asking the reader for some would take
        // bytes of the next command.
        const uint8_t* data = t.dataSize != 0 ? in.Data(t.dataSize, false) : nullptr;
        device.UploadSparseTextureTile(t.texture, static_cast<int>(t.tileX), static_cast<int>(t.tileY),
                                       static_cast<int>(t.mip), data, static_cast<int>(t.dataSize),
                                       static_cast<int>(t.rowPitch));
        break;
    }
    case kGfxCmd_CopyTexture:
    {
        // The source is read in its own statement because it was written first. Two reads inside
        // one call could be evaluated in either order and swap source and destination.
        const TextureID source = in.U32();
        device.CopyTexture(source, in.U32());
        in.Release();
        return true;
    }
    case kGfxCmd_CopyTextureElement:
    {
        const GfxCopyTextureElementPayload c = in.Record<GfxCopyTextureElementPayload>();
        device.CopyTextureElement(c.src, static_cast<int>(c.srcElement), static_cast<int>(c.srcMip), c.dst,
                                  static_cast<int>(c.dstElement), static_cast<int>(c.dstMip));
        in.Release();
        return true;
    }
    case kGfxCmd_CopyTextureRegion:
    {
        const GfxCopyTextureRegionPayload c = in.Record<GfxCopyTextureRegionPayload>();
        device.CopyTextureRegion(c.src, static_cast<int>(c.srcElement), static_cast<int>(c.srcMip),
                                 static_cast<int>(c.srcX), static_cast<int>(c.srcY),
                                 static_cast<int>(c.width), static_cast<int>(c.height), c.dst,
                                 static_cast<int>(c.dstElement), static_cast<int>(c.dstMip),
                                 static_cast<int>(c.dstX), static_cast<int>(c.dstY));
        in.Release();
        return true;
    }
    default:
        // The id belongs to no texture command and the reader has not moved. The shared tail is
        // skipped too, as there is nothing to give back.
        return false;
    }
    // Every upload: hand the space back and give up the temporary bytes, which pixels would keep large.
    in.Release();
    // Runs only after the device call, since the pixels just uploaded may have been sitting in
    // those bytes.
    ReleaseTemporaryBytes();
    return true;
}
