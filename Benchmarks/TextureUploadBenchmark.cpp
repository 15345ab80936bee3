/*
 * Both benchmarks read the same resource file, which MakeFile writes with the textures back to
 * back, so texture i starts at i * kTextureBytes. main installs a factory that stores the device
 * it makes in s_Device, then creates the file system, the read manager and the upload queue before
 * any benchmark runs. The queued path fills one request per texture and drives the queue until the
 * last one is complete, while the blocking path reuses a single request and buffer. At the end
 * main prints the ratio of the two paths for each staging size.
 */
#include "Benchmarks/BenchmarkEngineStart.h"
#include "Benchmarks/BenchmarkRatios.h"
#include "Runtime/FileSystem/AsyncRead/AsyncReadManager.h"
#include "Runtime/FileSystem/FileSystem.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"
#include "Runtime/Images/GraphicsFormat.h"
#include "Runtime/Textures/Base/Texture.h"
#include "Runtime/Textures/Upload/TextureUploadQueue.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

// Streaming 64 textures of 256 x 256 RGBA32 from one resource file through the upload queue (reads
// into the staging ring, uploads by time slice) against reading each with one blocking read and
// uploading it at once, on a device that only keeps what it is given.

namespace
{
const int kTextureCount = 64;
const int kSide = 256;
// 256 * 256 * 4 = 262,144 bytes, so 64 textures fill exactly 16 MiB. The cast comes first so that
// the product, and the file offsets built from it, are 64-bit.
const uint64_t kTextureBytes = uint64_t(kSide) * kSide * 4;

class PointerDevice : public RecordingGfxDevice
{
public:
    // Keeps the pointer and adds up the bytes without touching the pixels, so the timings hold no
    // copy on the device side. lastData must not be read later: the memory belongs to the caller,
    // which reuses or frees it.
    void UploadTexture2D(TextureID, TextureDimension, const uint8_t* data, int dataSize, int, int,
                         GraphicsFormat, int, uint32_t, TextureUsageMode, TextureColorSpace) override
    {
        lastData = data;
        uploaded += static_cast<uint64_t>(dataSize);
    }
    const uint8_t* lastData = nullptr;
    uint64_t uploaded = 0;
};

// Set by the factory in main; both benchmarks dereference it, so the device has to exist before
// they run.
PointerDevice* s_Device = nullptr;
std::string s_Path;

void MakeFile()
{
    // An empty TMPDIR counts as unset. The process id in the name keeps runs at the same time from
    // sharing a file.
    const char* base = std::getenv("TMPDIR");
    s_Path = std::string(base != nullptr && base[0] != '\0' ? base : "/tmp") + "/plimo-upload-" +
             std::to_string(::getpid()) + ".resS";
    std::vector<uint8_t> content(kTextureBytes * kTextureCount, 0x5A);
    FILE* file = std::fopen(s_Path.c_str(), "wb");
    std::fwrite(content.data(), 1, content.size(), file);
    std::fclose(file);
}

void BM_UploadQueue64(benchmark::State& state)
{
    TextureUploadQueue& queue = *GetAsyncUploadManager();
    const core::string path(s_Path.c_str());
    const int bufferSizeMB = static_cast<int>(state.range(0));
    for (auto _ : state)
    {
        // Only the handle of the 64th request is left after the loop. Waiting for it alone relies
        // on requests finishing in the order they were queued.
        AsyncUploadHandle last;
        for (int i = 0; i < kTextureCount; ++i)
        {
            AsyncUploadRequest* request = queue.AcquireRequest();
            request->textureID = static_cast<TextureID>(i + 1);
            request->imageBytes = kTextureBytes;
            request->imageCount = 1;
            request->width = request->height = kSide;
            request->textureFormat = kTexFormatRGBA32;
            // The shift binds tighter than the or, so the dimension goes into its shifted field
            // and the 1 into the low bits.
            request->packedSettings = 1 | kTexDim2D << kUploadPackedDimensionShift;
            request->filePath = path;
            request->fileOffset = kTextureBytes * static_cast<uint64_t>(i);
            last = queue.QueueUpload(request);
        }
        while (!TextureUploadQueue::IsUploadComplete(last.request, last.generation))
        {
            // A 4 MB staging buffer has room for about 16 of the 64 textures, so the work takes
            // several rounds, and this thread has to keep driving the queue until the last handle
            // is complete.
            queue.TimeSlicedUpload(*s_Device, 1000, bufferSizeMB, 0);
            queue.WaitForOldestRead();
        }
        // The idle step that hands the staging memory back.
        queue.TimeSlicedUpload(*s_Device, 1000, bufferSizeMB, 0);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kTextureBytes * kTextureCount));
}
// The staging buffer of the default quality level (4 MB) and one that holds every read at once.
BENCHMARK(BM_UploadQueue64)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);

void BM_BlockingReadAndUpload64(benchmark::State& state)
{
    AsyncReadManager& reads = *GetAsyncReadManager();
    std::vector<uint8_t> buffer(kTextureBytes);
    AsyncReadRequest request;
    request.path = s_Path.c_str();
    request.buffer = buffer.data();
    request.size = kTextureBytes;
    const GraphicsFormat format = GetGraphicsFormatFromTextureFormat(kTexFormatRGBA32, false);
    for (auto _ : state)
    {
        for (int i = 0; i < kTextureCount; ++i)
        {
            // Only the offset changes between reads. Each one overwrites the buffer, which works
            // because the device has taken what it needs before the next read starts.
            request.offset = kTextureBytes * static_cast<uint64_t>(i);
            reads.ReadNow(request);
            s_Device->UploadTexture2D(static_cast<TextureID>(i + 1), kTexDim2D, buffer.data(),
                                      static_cast<int>(kTextureBytes), kSide, kSide, format, 1, 1, 0, 0);
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kTextureBytes * kTextureCount));
}
BENCHMARK(BM_BlockingReadAndUpload64)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    StartBenchmarkRuntime(argc, argv, BenchmarkClasses::kStatic);
    Texture::InitializeClass();
    SetGfxDeviceFactory(
        [](int) -> GfxDevice*
        {
            s_Device = PLIMO_NEW(PointerDevice, kMemGfxDevice)();
            return s_Device;
        });
    SetSelectedRenderingAPI(3);
    CreateGfxDevice(0);
    // Written after CreateGfxDevice, so that nothing set while the device is made can replace
    // these values.
    GetGraphicsCaps().maxTextureSize = 16384;
    GetGraphicsCaps().gles.hasTextureStorage = true;
    CreateFileSystem();
    CreateAsyncReadManager();
    CreateTextureUploadQueue();
    MakeFile();

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Arg(4) and Arg(16) appear as "/4" and "/16" in the names, so these strings must follow the
    // registrations.
    reporter.PrintRatios({{"BM_UploadQueue64/4", "BM_BlockingReadAndUpload64"},
                          {"BM_UploadQueue64/16", "BM_BlockingReadAndUpload64"}});
    benchmark::Shutdown();

    std::remove(s_Path.c_str());
    // Teardown runs in the reverse order of creation, so the queue goes before the read manager
    // and the file system.
    DestroyTextureUploadQueue();
    DestroyAsyncReadManager();
    DestroyFileSystem();
    DestroyGfxDevice();
    Texture::CleanupClass();
    return 0;
}
