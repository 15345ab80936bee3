/*
 * Exercises the texture upload queue from request to device. A request names a region of a
 * temporary file, QueueUpload answers with a record pointer and a generation, and repeated
 * TimeSlicedUpload calls issue reads into a staging ring and hand finished bytes to a recording
 * device. The tests look at the queue between steps, so the order of steps and waits for reads is
 * part of what they check. The final test adds a second thread that queues requests while the main
 * thread steps.
 */
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/FileSystem/AsyncRead/AsyncReadManager.h"
#include "Runtime/FileSystem/FileSystem.h"
#include "Runtime/Textures/Tests/TextureDeviceFixture.h"
#include "Runtime/Textures/Upload/TextureUploadQueue.h"
#include "Runtime/Textures/Upload/UploadRingBuffer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

namespace
{
// Offsets up to this value hold data. The failed-read test passes exactly 65536 as its offset, and
// the growth test asks for 1,572,864 bytes, so both reads run off the end.
const int kFileBytes = 64 * 1024;

// A resource file of counting bytes read through the real asynchronous read manager, a recording
// device and the queue. Reads fail on demand by pointing past the end of the file.
class TextureUploadQueueTest : public TextureDeviceFixture
{
protected:
    // Services come up as file system, read manager, queue, and TearDown destroys them in reverse,
    // so none outlives one that was created before it.
    void SetUp() override
    {
        TextureDeviceFixture::SetUp();
        // The running test's name is part of the path, so two tests of this fixture don't share a
        // file.
        m_Path = ::testing::TempDir() + "upload-queue-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".resource";
        FILE* file = std::fopen(m_Path.c_str(), "wb");
        ASSERT_NE(nullptr, file);
        for (int i = 0; i < kFileBytes; ++i)
            std::fputc(Byte(i), file);
        std::fclose(file);
        CreateFileSystem();
        CreateAsyncReadManager();
        CreateTextureUploadQueue();
        m_Queue = GetAsyncUploadManager();
    }

    void TearDown() override
    {
        // The file is removed only after the services that read it are gone.
        DestroyTextureUploadQueue();
        DestroyAsyncReadManager();
        DestroyFileSystem();
        std::remove(m_Path.c_str());
        TextureDeviceFixture::TearDown();
    }

    // Keeps the low 8 bits of the sum. Multiples of 7 alone repeat every 256 bytes; the offset /
    // 251 term shifts the pattern, so a read that starts 256 bytes off is noticed: Byte(0) is 0,
    // Byte(256) is 1793 mod 256 = 1.
    static uint8_t Byte(uint64_t offset) { return static_cast<uint8_t>(offset * 7 + offset / 251); }

    // Fills a record for one RGBA32 image but does not queue it, so a test can still change fields
    // before it calls QueueUpload. The record comes from the queue and may have served an earlier
    // request.
    AsyncUploadRequest* Request2D(TextureID texture, int32_t width, int32_t height, uint64_t offset,
                                  uint32_t dimension = kTexDim2D, uint32_t mipCount = 1)
    {
        AsyncUploadRequest* request = m_Queue->AcquireRequest();
        request->textureID = texture;
        request->textureName = ("tex" + std::to_string(texture)).c_str();
        // The cast widens the first factor, so the whole product is computed in 64 bits; 8 x 8 x 4
        // gives 256.
        request->imageBytes = static_cast<uint64_t>(width) * height * 4;
        request->imageCount = 1;
        request->width = width;
        request->height = height;
        request->textureFormat = kTexFormatRGBA32;
        // The shift binds tighter than the or: the mip count sits in the low bits and the
        // dimension above it.
        request->packedSettings = mipCount | dimension << kUploadPackedDimensionShift;
        request->filePath = m_Path.c_str();
        request->fileOffset = offset;
        return request;
    }

    // Steps until the handle completes, waiting for reads between steps as the blocking path does.
    void Pump(const AsyncUploadHandle& handle, int timeSliceMs = 1000, int bufferSizeMB = 1)
    {
        // Bounded by time rather than steps: a slot may wait for its job on a worker meanwhile.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // Completion is asked with pointer and generation together, since the pointer alone may by
        // now stand for a later request.
        while (!TextureUploadQueue::IsUploadComplete(handle.request, handle.generation) &&
               std::chrono::steady_clock::now() < deadline)
        {
            // A step moves on whatever reads have finished; the wait after it gives the next step
            // something to move.
            m_Queue->TimeSlicedUpload(*s_Device, timeSliceMs, bufferSizeMB, 0);
            m_Queue->WaitForOldestRead();
        }
        // Tells a timeout from success. A fatal assertion in a helper leaves only the helper, so
        // the calling test carries on after it.
        ASSERT_TRUE(TextureUploadQueue::IsUploadComplete(handle.request, handle.generation));
    }

    // Waits for every issued read so that the next step sees them all finished.
    void WaitForReads()
    {
        for (int i = 0; i < TextureUploadQueue::kReadSlotCount; ++i)
            GetAsyncReadManager()->Wait(const_cast<AsyncReadRequest&>(m_Queue->GetReadSlot(i)));
    }

    // Compares as many bytes as were uploaded, so an upload without bytes passes; tests that care
    // about the length check bytes.size() themselves. For texture 2 queued at offset 2000, byte 0
    // must be Byte(2000) = 14007 mod 256 = 183.
    void ExpectFileBytes(const TextureRecordingDevice::Upload& upload, uint64_t offset)
    {
        for (size_t i = 0; i < upload.bytes.size(); ++i)
            if (upload.bytes[i] != Byte(offset + i))
            {
                // Stops at the first mismatch, so one wrong offset gives one failure instead of
                // one for each byte.
                ADD_FAILURE() << "byte " << i << " of texture " << upload.texture;
                return;
            }
    }

    // Also searched for in the console, as the failure message quotes it.
    std::string m_Path;
    // Not owned: taken from GetAsyncUploadManager in SetUp and gone after
    // DestroyTextureUploadQueue.
    TextureUploadQueue* m_Queue = nullptr;
};

TEST_F(TextureUploadQueueTest, StreamsBytesToTheDeviceAndFreesStagingWhenIdle)
{
    std::vector<AsyncUploadHandle> handles;
    for (TextureID id = 1; id <= 3; ++id)
        handles.push_back(m_Queue->QueueUpload(Request2D(id, 8, 8, id * 1000)));
    EXPECT_EQ(3u, m_Queue->GetQueuedCount());

    // The first step finds work pending: it makes the staging buffer and issues the reads.
    m_Queue->TimeSlicedUpload(*s_Device, 1000, 1, 0);
    ASSERT_NE(nullptr, m_Queue->GetStagingBuffer());
    // The buffer size argument counts megabytes: 1 gives 1,048,576 bytes.
    EXPECT_EQ(1u << 20, m_Queue->GetStagingSize());
    EXPECT_EQ(3u, m_Queue->GetIssuedCount());
    // Even with a slice of 1000 the first step only issues reads; bytes reach the device on later
    // steps.
    EXPECT_TRUE(s_Device->uploads.empty());

    // Waiting for the last handle is enough because uploads keep the queue's order; the loop below
    // confirms this for the earlier two.
    Pump(handles.back());
    ASSERT_EQ(3u, s_Device->uploads.size());
    for (TextureID id = 1; id <= 3; ++id)
    {
        const TextureRecordingDevice::Upload& upload = s_Device->uploads[id - 1];
        EXPECT_EQ(id, upload.texture);
        EXPECT_EQ(8, upload.width);
        EXPECT_EQ(256u, upload.bytes.size());
        ExpectFileBytes(upload, id * 1000);
        EXPECT_TRUE(
            TextureUploadQueue::IsUploadComplete(handles[id - 1].request, handles[id - 1].generation));
    }
    // The device sees one delete for each texture, in the order of the uploads.
    EXPECT_EQ((std::vector<TextureID>{1, 2, 3}), s_Device->deleted);
    ASSERT_EQ(3u, s_Device->names.size());
    EXPECT_EQ("tex2", s_Device->names[1].second);

    // The next step finds the queue idle: staging memory goes, the counters start again.
    m_Queue->TimeSlicedUpload(*s_Device, 1000, 1, 0);
    EXPECT_EQ(nullptr, m_Queue->GetStagingBuffer());
    EXPECT_EQ(0u, m_Queue->GetStagingSize());
    EXPECT_EQ(0u, m_Queue->GetIssuedCount());
    EXPECT_EQ(0u, m_Queue->GetQueuedCount());
    // The peak outlives the buffer: it stays at 1 MB while the current size is 0.
    EXPECT_EQ(1u << 20, m_Queue->GetPeakStagingSize());
}

// A handle must keep its answer when its record serves another request, so one pointer has to be
// complete under the old generation and pending under the new one.
TEST_F(TextureUploadQueueTest, HandlesStayCompleteAfterTheRecordIsReused)
{
    AsyncUploadRequest* request = Request2D(1, 4, 4, 0);
    // Request2D does not write these two fields. If they read 0 after reuse, the queue itself has
    // cleared them.
    request->unscaledTextureID = 9;
    request->cubemapCount = 3;
    const AsyncUploadHandle first = m_Queue->QueueUpload(request);
    Pump(first);
    AsyncUploadRequest* reused = Request2D(2, 4, 4, 0);
    // Holds only because Pump has finished the first request; until then its record is still in
    // use.
    ASSERT_EQ(first.request, reused);
    EXPECT_EQ(first.generation + 1, reused->GetGeneration());
    EXPECT_EQ(0u, reused->unscaledTextureID);
    EXPECT_EQ(0u, reused->cubemapCount);
    const AsyncUploadHandle second = m_Queue->QueueUpload(reused);
    EXPECT_TRUE(TextureUploadQueue::IsUploadComplete(first.request, first.generation));
    EXPECT_FALSE(TextureUploadQueue::IsUploadComplete(second.request, second.generation));
    Pump(second);
}

TEST_F(TextureUploadQueueTest, TheSyncTargetEndsTheStepAndASliceOfZeroUploadsNothing)
{
    const AsyncUploadHandle a = m_Queue->QueueUpload(Request2D(1, 4, 4, 0));
    const AsyncUploadHandle b = m_Queue->QueueUpload(Request2D(2, 4, 4, 64));
    // A slice of 0 still issues reads; only uploading is held back.
    m_Queue->TimeSlicedUpload(*s_Device, 0, 1, 0);
    WaitForReads();
    // Reads complete and move on, but a slice of 0 uploads nothing.
    m_Queue->TimeSlicedUpload(*s_Device, 0, 1, 0);
    EXPECT_TRUE(s_Device->uploads.empty());
    // The slot is free although texture 1 has not been uploaded: its bytes now wait in staging, so
    // the slot can take another read.
    EXPECT_EQ(kAsyncReadIdle, m_Queue->GetReadSlot(0).status);

    // The read for texture 2 is finished too and time remains, but with 1 as the last argument the
    // step ends after texture 1.
    m_Queue->TimeSlicedUpload(*s_Device, 1000, 1, 1);
    ASSERT_EQ(1u, s_Device->uploads.size());
    EXPECT_TRUE(TextureUploadQueue::IsUploadComplete(a.request, a.generation));
    EXPECT_FALSE(TextureUploadQueue::IsUploadComplete(b.request, b.generation));

    // The blocking path through the device's hooks.
    GfxDeviceNeighbourHooks hooks = GetGfxDeviceNeighbourHooks();
    // The hooks are installed for this one call and then replaced by default ones, so later tests
    // don't reach the queue through them.
    hooks.asyncUploadStep = TextureUploadStepHook;
    hooks.isAsyncUploadComplete = TextureUploadCompleteHook;
    hooks.waitForOldestAsyncRead = TextureUploadWaitHook;
    SetGfxDeviceNeighbourHooks(hooks);
    // No Pump follows, so the call itself has to step and wait until the request is complete.
    s_Device->SyncAsyncResourceUpload(2, b.request, static_cast<int>(b.generation), 1);
    SetGfxDeviceNeighbourHooks(GfxDeviceNeighbourHooks());
    EXPECT_TRUE(TextureUploadQueue::IsUploadComplete(b.request, b.generation));
    ASSERT_EQ(2u, s_Device->uploads.size());
    ExpectFileBytes(s_Device->uploads[1], 64);
}

TEST_F(TextureUploadQueueTest, AFailedReadFinishesWithoutUploadAndKeepsEarlierStagingBytes)
{
    ConsoleCapture console;
    // 1 and 3 read, 2 points past the end of the file.
    const AsyncUploadHandle a = m_Queue->QueueUpload(Request2D(1, 16, 16, 0));
    // Offset 65536 is the first byte past the end, so nothing can be read.
    const AsyncUploadHandle b = m_Queue->QueueUpload(Request2D(2, 16, 16, kFileBytes));
    const AsyncUploadHandle c = m_Queue->QueueUpload(Request2D(3, 16, 16, 4096));
    // A slice of 0 keeps texture 1 in staging while the failure of texture 2 is handled.
    m_Queue->TimeSlicedUpload(*s_Device, 0, 1, 0);
    WaitForReads();
    m_Queue->TimeSlicedUpload(*s_Device, 0, 1, 0);

    // 1 and 3 wait in the ready queue: none of the ring may be handed back while 1 still uses it.
    EXPECT_TRUE(TextureUploadQueue::IsUploadComplete(b.request, b.generation));
    ASSERT_NE(nullptr, m_Queue->GetStagingBuffer());
    // The ring releases from its read position, in order. Giving back the space of 2 at once would
    // free the bytes of 1 instead, so that release has to wait for 1.
    EXPECT_EQ(0u, m_Queue->GetStagingBuffer()->GetReadPosition());
    EXPECT_NE(std::string::npos,
              console.Get().find("async texture load: failed to load tex2 from " + m_Path + "\n"));

    // Uploading 1 hands back its bytes and then 2's (16 x 16 x 4 and one pixel each).
    m_Queue->TimeSlicedUpload(*s_Device, 1000, 1, 1);
    EXPECT_TRUE(TextureUploadQueue::IsUploadComplete(a.request, a.generation));
    // 1024 + 4 = 1028 bytes for each request, 2056 for the first two; the 1028 bytes of texture 3
    // are still held.
    EXPECT_EQ(2u * 1028, m_Queue->GetStagingBuffer()->GetReadPosition());
    Pump(c);
    // The failed request completes without a device upload, so index 1 is texture 3.
    ASSERT_EQ(2u, s_Device->uploads.size());
    ExpectFileBytes(s_Device->uploads[0], 0);
    ExpectFileBytes(s_Device->uploads[1], 4096);
}

TEST_F(TextureUploadQueueTest, StagingGrowsForLargeRequestsAndExistsWithABufferSizeOfZero)
{
    // A buffer size of 0 still gets a staging buffer.
    const AsyncUploadHandle small = m_Queue->QueueUpload(Request2D(1, 4, 4, 0));
    Pump(small, 1000, 0);
    EXPECT_EQ(1u << 20, m_Queue->GetPeakStagingSize());
    // An extra step on the idle queue drops the 1 MB buffer, so the large request below starts
    // without one.
    m_Queue->TimeSlicedUpload(*s_Device, 1000, 0, 0);

    // 1.5 MB does not fit 1 MB: it is held back until the buffer has grown. Its read runs past the file,
    // so it fails, but it is issued.
    ConsoleCapture console;
    const AsyncUploadHandle large = m_Queue->QueueUpload(Request2D(2, 768, 512, 0));
    // 768 x 512 x 4 is 1,572,864 bytes against 1,048,576. This step makes the 1 MB buffer and
    // holds the request back; the next one grows the buffer and issues the read.
    m_Queue->TimeSlicedUpload(*s_Device, 1000, 1, 0);
    EXPECT_TRUE(m_Queue->HasHeldBackRequest());
    EXPECT_EQ(0u, m_Queue->GetIssuedCount());
    m_Queue->TimeSlicedUpload(*s_Device, 1000, 1, 0);
    EXPECT_FALSE(m_Queue->HasHeldBackRequest());
    // Compared with "at least" because a ring's capacity is rounded up to a power of two.
    EXPECT_GE(m_Queue->GetStagingSize(), 768u * 512 * 4);
    Pump(large);
    EXPECT_GE(m_Queue->GetPeakStagingSize(), 768u * 512 * 4);
    EXPECT_NE(std::string::npos, console.Get().find("failed to load tex2"));
}

// The images are 64 bytes each, so 40 of them fit easily into 1 MB: what runs out is read slots,
// not staging space.
TEST_F(TextureUploadQueueTest, ThirtyTwoReadsAreInFlightAtMost)
{
    std::vector<AsyncUploadHandle> handles;
    for (TextureID id = 1; id <= 40; ++id)
        handles.push_back(m_Queue->QueueUpload(Request2D(id, 4, 4, id * 64)));
    m_Queue->TimeSlicedUpload(*s_Device, 1000, 1, 0);
    EXPECT_EQ(32u, m_Queue->GetIssuedCount());
    EXPECT_TRUE(m_Queue->HasHeldBackRequest());
    // Requests 33 to 40 need slots that earlier reads have given up; the loop checks that this
    // reuse neither reorders uploads nor mixes their bytes.
    Pump(handles.back());
    ASSERT_EQ(40u, s_Device->uploads.size());
    for (TextureID id = 1; id <= 40; ++id)
    {
        EXPECT_EQ(id, s_Device->uploads[id - 1].texture);
        ExpectFileBytes(s_Device->uploads[id - 1], id * 64);
    }
}

TEST_F(TextureUploadQueueTest, EveryDimensionUploadsOrIsSkippedSilently)
{
    // An unsupported dimension completes with no upload and no log entry. The buffer dimension
    // also completes without an upload, but logs an error.
    struct Case
    {
        uint32_t dimension;
        bool supported;
        bool uploads;
        bool fails;
    };
    const Case cases[] = {
        {kTexDim3D, true, true, false},          {kTexDim3D, false, false, false},
        {kTexDimCUBE, true, true, false},        {kTexDim2DArray, true, true, false},
        {kTexDim2DArray, false, false, false},   {kTexDimCubeArray, true, true, false},
        {kTexDimCubeArray, false, false, false}, {kTexDimBuffer, true, false, true},
    };
    for (const Case& c : cases)
    {
        // The last digit of the trace is the support flag, the digits before it the dimension.
        SCOPED_TRACE(c.dimension * 10 + c.supported);
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.has3DTextures = c.supported;
        caps.shaderCapsFlags = c.supported ? (kShaderCapsTextureArrays | kShaderCapsCubeArrays) : 0;
        // The device is shared by the cases, so its list is emptied for index 0 to be this case's
        // upload.
        s_Device->uploads.clear();
        LogCapture log;
        AsyncUploadRequest* request = Request2D(5, 4, 4, 0, c.dimension);
        request->faceBytes = 16;
        // Two layers of 32 bytes make 64, exactly the 4 x 4 x 4 bytes that the read delivers.
        request->layerBytes = 32;
        request->layerCount = 2;
        request->cubemapCount = 1;
        const AsyncUploadHandle handle = m_Queue->QueueUpload(request);
        Pump(handle);
        ASSERT_EQ(c.uploads ? 1u : 0u, s_Device->uploads.size());
        if (c.uploads)
        {
            EXPECT_EQ(static_cast<TextureDimension>(c.dimension), s_Device->uploads[0].dimension);
            ExpectFileBytes(s_Device->uploads[0], 0);
        }
        EXPECT_EQ(c.fails ? 1 : 0, log.Count("AsyncResourceUpload failed."));
    }
}

TEST_F(TextureUploadQueueTest, DerivedImagesArePaddedAndScaledBeforeUpload)
{
    // A 3 x 3 image goes to a 4 x 4 scaled texture and a 4 x 4 padded copy under the unscaled name.
    AsyncUploadRequest* request = Request2D(7, 3, 3, 0);
    request->unscaledTextureID = 8;
    request->flags = kUploadFlagBuildDerivedImages | kUploadFlagUploadUnscaled;
    for (UploadImageDescriptor* image : {&request->scaledImage, &request->unscaledImage})
    {
        image->bytesPerImage = 64;
        image->width = image->height = 4;
        image->imageCount = 1;
        image->format = kTexFormatRGBA32;
        image->mipCount = 1;
    }
    const AsyncUploadHandle handle = m_Queue->QueueUpload(request);
    Pump(handle);
    ASSERT_EQ(2u, s_Device->uploads.size());
    // The scaled image goes first, under textureID; the padded copy follows under
    // unscaledTextureID.
    EXPECT_EQ(7u, s_Device->uploads[0].texture);
    EXPECT_EQ(4, s_Device->uploads[0].width);
    const TextureRecordingDevice::Upload& padded = s_Device->uploads[1];
    EXPECT_EQ(8u, padded.texture);
    ASSERT_EQ(64u, padded.bytes.size());
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            for (int channel = 0; channel < 4; ++channel)
            {
                // Padding repeats the last source column and row. Target pixel (3, 3) takes source
                // (2, 2), pixel 8 of the 3 x 3 image, so its bytes are 32 to 35.
                const int sx = x < 3 ? x : 2;
                const int sy = y < 3 ? y : 2;
                EXPECT_EQ(Byte((sy * 3 + sx) * 4 + channel), padded.bytes[(y * 4 + x) * 4 + channel])
                    << x << "," << y;
            }
    // The scaled image is resampled, not padded: its last column is not a copy of the one before.
    const std::vector<uint8_t>& scaled = s_Device->uploads[0].bytes;
    ASSERT_EQ(64u, scaled.size());
    // Compares pixels 2 and 3 of the first row, bytes 8 to 11 against 12 to 15.
    EXPECT_NE(0, std::memcmp(&scaled[2 * 4], &scaled[3 * 4], 4));
}

TEST_F(TextureUploadQueueTest, ASlotWaitsForItsJobAndTheLoadingThreadQueuesWhileTheMainThreadSteps)
{
    // The padded images are built by jobs, so the job system has to exist before the loading
    // thread queues any.
    CreateJobSystemQueue();
    using Self = std::remove_pointer_t<decltype(this)>;
    // Shared by both threads without a lock: the loader alone fills handles, and the main thread
    // reads them only after WaitForExit. Until then done is the only member both use.
    struct Loader
    {
        Self* test;
        std::vector<AsyncUploadHandle> handles;
        std::atomic<bool> done{false};
    } loader{this, {}, {}};
    Thread thread;
    thread.Run(
        [](void* data) -> void*
        {
            auto* self = static_cast<Loader*>(data);
            for (TextureID id = 1; id <= 48; ++id)
            {
                AsyncUploadRequest* request = self->test->Request2D(id, 3, 3, id * 64);
                if (id % 3 == 0)
                {
                    // Every third builds a padded image on a worker.
                    request->flags = kUploadFlagBuildDerivedImages;
                    // The settings are or'ed in so that the mip count and dimension from Request2D
                    // survive.
                    request->packedSettings |= 6u << kUploadPackedUsageShift;
                    request->unscaledImage = {nullptr, 64, 4, 4, 1, kTexFormatRGBA32, 1};
                }
                self->handles.push_back(self->test->m_Queue->QueueUpload(request));
            }
            // Set after the last QueueUpload, so when the main loop sees it there is nothing more
            // to be queued.
            self->done.store(true);
            return nullptr;
        },
        &loader);
    // The loop may end with uploads still pending; the Pump calls after it finish them.
    while (!loader.done.load())
    {
        m_Queue->TimeSlicedUpload(*s_Device, 1000, 1, 0);
        m_Queue->WaitForOldestRead();
    }
    thread.WaitForExit();
    for (const AsyncUploadHandle& handle : loader.handles)
        Pump(handle);
    // Only after each handle is complete, since a slot may still be waiting for a job.
    DestroyJobSystemQueue();
    ASSERT_EQ(48u, s_Device->uploads.size());
    for (TextureID id = 1; id <= 48; ++id)
    {
        const TextureRecordingDevice::Upload& upload = s_Device->uploads[id - 1];
        EXPECT_EQ(id, upload.texture);
        EXPECT_EQ(id % 3 == 0 ? 4 : 3, upload.width);
        // Checks channel 1 of the first pixel in the second row. That is byte 13 in a 3-wide image
        // and byte 17 in a padded 4-wide one, and both come from source byte 13.
        EXPECT_EQ(Byte(id * 64 + 13), upload.bytes[(id % 3 == 0 ? 4 : 3) * 4 + 1]);
    }
}
} // namespace
