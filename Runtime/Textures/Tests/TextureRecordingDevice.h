/*
 * Turns texture uploads, deletions, registrations and renames into entries of public lists, in
 * call order, for a test to read afterwards. The upload overrides bring their different arguments
 * into one common record. Shared image data takes another path: a release call only queues the
 * pointer, and the reference is given back later, when the test asks for it or when the device is
 * destroyed.
 */
#pragma once

#include "Runtime/Core/Threads/ThreadSharedData.h"
#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"

#include <string>
#include <vector>

// Keeps every texture operation the textures hand to the device. Images passed for release are held
// until ReleaseHeld, as a threaded device holds them until its commands have run.
class TextureRecordingDevice : public RecordingGfxDevice
{
public:
    struct Upload
    {
        TextureID texture;
        TextureDimension dimension;
        // The pointer as it was handed in, good for telling which buffer was used. Read pixels
        // from bytes, a copy made during the call that outlives the source.
        const uint8_t* data;
        std::vector<uint8_t> bytes;
        // depth is 1 for a 2D texture, 6 for a cube, the slice count for a 2D array and the passed
        // count for a cube array.
        int width, height, depth;
        GraphicsFormat format;
        int mipCount;
        uint32_t uploadFlags;
        // Filled by cube uploads; 0 for the other kinds.
        int faceDataSize;
    };

    // Gives back whatever a test left in the queue.
    ~TextureRecordingDevice() override { ReleaseHeld(); }

    void UploadTexture2D(TextureID texture, TextureDimension dim, const uint8_t* data, int dataSize,
                         int width, int height, GraphicsFormat format, int mipCount, uint32_t uploadFlags,
                         TextureUsageMode, TextureColorSpace) override
    {
        uploads.push_back({texture, dim, data, std::vector<uint8_t>(data, data + dataSize), width, height, 1,
                           format, mipCount, uploadFlags, 0});
    }
    void UploadTextureCube(TextureID texture, const uint8_t* data, int dataSize, int faceDataSize, int size,
                           GraphicsFormat format, int mipCount, uint32_t uploadFlags,
                           TextureColorSpace) override
    {
        uploads.push_back({texture, kTexDimCUBE, data, std::vector<uint8_t>(data, data + dataSize), size,
                           size, 6, format, mipCount, uploadFlags, faceDataSize});
    }
    void UploadTexture3D(TextureID texture, const uint8_t* data, int dataSize, int width, int height,
                         int depth, GraphicsFormat format, int mipCount, uint32_t uploadFlags) override
    {
        uploads.push_back({texture, kTexDim3D, data, std::vector<uint8_t>(data, data + dataSize), width,
                           height, depth, format, mipCount, uploadFlags, 0});
    }
    // Arrays hand over the bytes of one slice; the device reads depth of them.
    void UploadTexture2DArray(TextureID texture, const uint8_t* data, size_t sliceSize, int width, int height,
                              int depth, GraphicsFormat format, int mipCount, uint32_t uploadFlags,
                              TextureColorSpace) override
    {
        // The copy must span all slices, not just the one described: 64 bytes a slice and a depth
        // of 3 make 192 bytes. Widening depth first keeps the product in size_t.
        const size_t dataSize = sliceSize * size_t(depth);
        uploads.push_back({texture, kTexDim2DArray, data, std::vector<uint8_t>(data, data + dataSize), width,
                           height, depth, format, mipCount, uploadFlags, 0});
    }
    void UploadTextureCubeArray(TextureID texture, const uint8_t* data, size_t dataSize, int size, int count,
                                GraphicsFormat format, int mipCount, uint32_t uploadFlags,
                                TextureColorSpace) override
    {
        // Here dataSize already covers the whole array, so nothing is multiplied.
        uploads.push_back({texture, kTexDimCubeArray, data, std::vector<uint8_t>(data, data + dataSize), size,
                           size, count, format, mipCount, uploadFlags, 0});
    }
    void DeleteTexture(TextureID texture) override { deleted.push_back(texture); }
    void RegisterNativeTexture(TextureID texture, intptr_t native, TextureDimension) override
    {
        registered.push_back({texture, native});
    }
    void UnregisterNativeTexture(TextureID texture) override { unregistered.push_back(texture); }
    void SetTextureName(TextureID texture, const char* name) override { names.push_back({texture, name}); }
    void ReleaseSharedTextureData(ThreadSharedData* data) override
    {
        // Null is dropped here, which lets ReleaseHeld call Release without a check.
        if (data != nullptr)
            held.push_back(data);
    }
    void ReleaseHeld()
    {
        for (ThreadSharedData* data : held)
            data->Release();
        // Without this, the destructor would release the same references again after a test has
        // called ReleaseHeld itself.
        held.clear();
    }

    std::vector<Upload> uploads;
    std::vector<TextureID> deleted;
    std::vector<std::pair<TextureID, intptr_t>> registered;
    std::vector<TextureID> unregistered;
    std::vector<std::pair<TextureID, std::string>> names;
    // One entry for each non-null release call, so a pointer handed in twice is also released
    // twice.
    std::vector<ThreadSharedData*> held;
};
