/*
 * Checks that graphics commands written into a stream reach a device as the same calls:
 * GfxCommandWrite writes them, GfxDeviceWorker replays them on the calling thread, and the strings
 * collected by CommandLogDevice are compared. Nothing happens to the device until a worker reads
 * the stream, so handle records such as ThreadedBuffer get their real object during replay. A
 * worker owns the device it was started with, and tests that share one device detach the extra
 * workers with Startup(nullptr, false). The later tests cover refused and unknown commands, the
 * published read position, fences and display lists.
 */
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/GfxDevice/GfxRenderStates.h"
#include "Runtime/GfxDevice/Tests/CommandLogDevice.h"
#include "Runtime/GfxDevice/Threaded/GfxCommandWrites.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceWorker.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Formats a value the way an output stream prints it. Expected strings use it for pointers because
// their text, that of a null pointer included, depends on the standard library. Callers cast enums
// to int first, and a byte pointer goes through void*, since it would otherwise be printed as a
// string.
template <typename T>
std::string Text(const T& value)
{
    std::ostringstream text;
    text << value;
    return text.str();
}

// Commands written into a growable main stream and replayed on the calling thread up to kGfxCmd_Quit,
// on a device that logs what it is asked.
class WorkerReplay : public ::testing::Test
{
protected:
    // Members are built in declaration order: the writer and the worker both take the stream, so
    // it is declared ahead of them. In destruction the order turns round, and the worker goes
    // before the stream it was given.
    WorkerReplay()
        : stream(ThreadedStreamBuffer::kModeGrowable, 4096, kMemGfxThread), out(stream, false),
          device(PLIMO_NEW(CommandLogDevice, kMemGfxDevice)()), worker(4, &stream)
    {
        // Startup hands the device to the worker, so nothing in the fixture deletes it. A test
        // that starts another worker on the same device has to detach one of the two with
        // Startup(nullptr, false), or both would destroy it.
        worker.Startup(device, false);
    }

    // Closes the stream with Quit, submits it and reads it on this thread until Quit is met.
    // Whatever the commands write into handles or locals can be checked once this returns. Tests
    // that need a further pass build a second stream and worker instead of calling it again.
    void Replay()
    {
        GfxCommandWrite::Simple(out, kGfxCmd_Quit);
        out.Submit();
        worker.Run();
    }
    // Returns the log by reference, so that a test can also empty it after its setup calls. It
    // goes through the device pointer and is valid just as long as a worker keeps that device
    // alive.
    std::vector<std::string>& Calls() { return device->calls; }

    ThreadedStreamBuffer stream;
    GfxCommandWriter out;
    // A borrowed pointer to the object that the worker owns. Tests read the log and lastData
    // through it and set surfacesSucceed on it before a replay.
    CommandLogDevice* device;
    GfxDeviceWorker worker;
};

// Makes the handle that the writing side passes around. It knows its size, while the real buffer
// is filled in when CreateBuffer is replayed. Replaying DeleteBuffer frees the handle as well, so
// tests don't delete it themselves and must not read through it after that replay.
ThreadedBuffer* MakeBuffer(size_t size)
{
    GfxBufferDesc desc;
    desc.size = size;
    return new (kMemGfxThread, 16, __FILE__, __LINE__) ThreadedBuffer(desc);
}
} // namespace

// Each row writes one command with its writer and gives the call the device must see for it.
TEST_F(WorkerReplay, EveryCommandReachesTheDeviceAsTheSameOperation)
{
    // A row writes its command and returns the log line to expect, which keeps input and
    // expectation side by side. The text is formed before the replay, so it can rest on nothing
    // that the replay produces.
    typedef std::function<std::string(GfxCommandWriter&, CommandLogDevice&)> Row;
    // Static storage lets the lambdas below use the array without capturing it, and keeps the
    // bytes alive until the replay has read them.
    static uint8_t pixels[64];
    // A byte tells its own index: byte i holds 100 + i. The upload calls log the last byte they
    // were given, so that number shows how much data arrived, for example 105 for 6 bytes and 163
    // for all 64.
    for (int i = 0; i < 64; ++i)
        pixels[i] = static_cast<uint8_t>(100 + i);
    // Gives two distinct non-null addresses to pass where a command takes a program, a function or
    // another pointer. The device logs the address, so a pointer that was cut short or swapped
    // with its neighbour would not match the expected text.
    static uint64_t opaque[16];
    void* p1 = &opaque[0];
    void* p2 = &opaque[1];
    // The first member of a pair is a label printed when its row fails. It is usually the
    // command's name, with a few words added where one command has several rows.
    const std::vector<std::pair<const char*, Row>> rows = {
        {"InvalidateCachedState",
         [](GfxCommandWriter& o, CommandLogDevice&)
         {
             GfxCommandWrite::Simple(o, kGfxCmd_InvalidateCachedState);
             return std::string("InvalidateCachedState()");
         }},
        {"SetRendererLevel",
         [](GfxCommandWriter& o, CommandLogDevice&)
         {
             GfxCommandWrite::SetRendererLevel(o, 3);
             return std::string("SetRendererLevel(3)");
         }},
        {"Clear",
         [](GfxCommandWriter& o, CommandLogDevice&)
         {
             // The colour components differ from each other and from the flags and the stencil
             // value, so arguments that changed places would show. The fractions are exact in
             // binary and print without rounding digits.
             GfxCommandWrite::Clear(o, 7, ColorRGBA(0.25f, 0.5f, 0.75f, 1), 0.5f, 9);
             return std::string("Clear(7,0.25,0.5,0.75,1,0.5,9)");
         }},
        {"SetUserBackfaceMode",
         [](GfxCommandWriter& o, CommandLogDevice&)
         {
             // Booleans appear in the log as 1 or 0, the way a stream prints them by default.
             GfxCommandWrite::SetUserBackfaceMode(o, true);
             return std::string("SetUserBackfaceMode(1)");
         }},
        {"SetForceCullMode",
         [](GfxCommandWriter& o, CommandLogDevice&)
         {
             GfxCommandWrite::SetForceCullMode(o, 2);
             return std::string("SetForceCullMode(2)");
         }},
        {"SetInvertProjectionY",
         [](GfxCommandWriter& o, CommandLogDevice&)
         {
             GfxCommandWrite::SetInvertProjectionY(o, true);
             return std::string("SetInvertProjectionY(1)");
         }},
        {"BlendBarrier",
         [](GfxCommandWriter& o, CommandLogDevice&)
         {
             GfxCommandWrite::Simple(o, kGfxCmd_BlendBarrier);
             return std::string("BlendBarrier()");
         }},
        {"SetSRGBWrite",
         [](GfxCommandWriter& o, CommandLogDevice&)
         {
             GfxCommandWrite::SetSRGBWrite(o, true);
             return std::string("SetSRGBWrite(1)");
         }},
        {"SetWorldMatrix",
         [](GfxCommandWriter& o, CommandLogDevice&)
         {
             // The elements are numbered 0 to 15 and the log gives the first and the last one.
             // Seeing 0 and 15 shows that the matrix was read from its beginning to its end.
             Matrix4x4f m;
             for (int i = 0; i < 16; ++i)
                 m[i] = float(i);
             GfxCommandWrite::SetMatrix(o, kGfxCmd_SetWorldMatrix, m);
             return std::string("SetWorldMatrix(0,15)");
         }},
        {"SetViewMatrix",
         [](GfxCommandWriter& o, CommandLogDevice&)
         {
             // The numbering starts at 1 here and at 2 for the projection matrix. The three matrix
             // commands share one writer, so a matrix that ended up in another command's call
             // would carry the wrong pair of numbers.
             Matrix4x4f m;
             for (int i = 0; i < 16; ++i)
                 m[i] = float(i + 1);
             GfxCommandWrite::SetMatrix(o, kGfxCmd_SetViewMatrix, m);
             return std::string("SetViewMatrix(1,16)");
         }},
        {"SetProjectionMatrix",
         [](GfxCommandWriter& o, CommandLogDevice&)
         {
             Matrix4x4f m;
             for (int i = 0; i < 16; ++i)
                 m[i] = float(i + 2);
             GfxCommandWrite::SetMatrix(o, kGfxCmd_SetProjectionMatrix, m);
             return std::string("SetProjectionMatrix(2,17)");
         }},
        {"UpdateViewProjectionMatrix",
         [](GfxCommandWriter& o, CommandLogDevice&)
         {
             GfxCommandWrite::Simple(o, kGfxCmd_UpdateViewProjectionMatrix);
             return std::string("UpdateViewProjectionMatrix()");
         }},
        {"SetInvertWinding",
         [](GfxCommandWriter& o, CommandLogDevice&)
         {
             GfxCommandWrite::SetInvertWinding(o, true);
             return std::string("SetInvertWinding(1)");
         }},
        {"SetViewport",
         [](GfxCommandWriter& o, CommandLogDevice&)
         {
             // The four values are all different, and the scissor row continues with 5 to 8, so
             // neither swapped fields nor swapped rectangles could pass.
             GfxCommandWrite::SetViewport(o, RectInt{1, 2, 3, 4});
             return std::string("SetViewport(1,2,3,4)");
         }},
        {"SetScissorRect",
         [](GfxCommandWriter& o, CommandLogDevice&)
         {
             GfxCommandWrite::SetScissorRect(o, RectInt{5, 6, 7, 8});
             return std::string("SetScissorRect(5,6,7,8)");
         }},
        {"DisableScissor",
         [](GfxCommandWriter& o, CommandLogDevice&)
         {
             GfxCommandWrite::Simple(o, kGfxCmd_DisableScissor);
             return std::string("DisableScissor()");
         }},
        {"SetTextures",
         [](GfxCommandWriter& o, CommandLogDevice&)
         {
             // The expected call gives the count and then the values of the second entry, 3 and
             // 42. An entry read at a wrong size or a list that stopped after the first would give
             // other numbers.
             GfxTextureParam t[2] = {{0, 0, 11}, {3, 3, 42}};
             GfxCommandWrite::SetTextures(o, kShaderFragment, 2, t);
             return "SetTextures(" + Text(int(kShaderFragment)) + ",2,3,42)";
         }},
        {"SetShaderStageResources",
         [p1](GfxCommandWriter& o, CommandLogDevice&)
         {
             // A null entry comes first to show that it keeps its place in the list: the count
             // stays 2 and the logged pointer is the second one.
             void* items[2] = {nullptr, p1};
             GfxCommandWrite::SetShaderStageResources(o, kShaderVertex, 2, items);
             return "SetShaderStageResources(" + Text(int(kShaderVertex)) + ",2," + Text(p1) + ")";
         }},
        {"SetTextureParams",
         [](GfxCommandWriter& o, CommandLogDevice&)
         {
             GfxTextureParams p;
             p.filterMode = 2;
             p.anisoLevel = 8;
             p.compareMode = 1;
             GfxCommandWrite::SetTextureParams(o, 17, p);
             return std::string("SetTextureParams(17,2,8,1)");
         }},
        {"DestroySubProgram",
         [p1](GfxCommandWriter& o, CommandLogDevice&)
         {
             GfxCommandWrite::DestroySubProgram(o, static_cast<ShaderLab::SubProgram*>(p1));
             return "DestroySubProgram(" + Text(p1) + ")";
         }},
        {"UpdateConstantBuffer",
         [](GfxCommandWriter& o, CommandLogDevice&)
         {
             // Six bytes are sent, so the last one the device sees is pixels[5], which is 105.
             GfxCommandWrite::UpdateConstantBuffer(o, 5, 6, pixels);
             return std::string("UpdateConstantBuffer(5,6,105)");
         }},
        {"UpdateConstantBuffer without data",
         [](GfxCommandWriter& o, CommandLogDevice&)
         {
             // Null data still makes a device call with the same id and size. The device logs -1
             // in place of a last byte, a value that no byte can have.
             GfxCommandWrite::UpdateConstantBuffer(o, 5, 6, nullptr);
             return std::string("UpdateConstantBuffer(5,6,-1)");
         }},
        {"SetGlobalDepthBias",
         [](GfxCommandWriter& o, CommandLogDevice&)
         {
             GfxCommandWrite::SetGlobalDepthBias(o, 1.5f, 2.5f);
             return std::string("SetGlobalDepthBias(1.5,2.5)");
         }},
        {"SetWireframe",
         [](GfxCommandWriter& o, CommandLogDevice&)
         {
             GfxCommandWrite::SetWireframe(o, true);
             return std::string("SetWireframe(1)");
         }},
        {"SyncAllGeometryJobs",
         [](GfxCommandWriter& o, CommandLogDevice&)
         {
             GfxCommandWrite::Simple(o, kGfxCmd_SyncAllGeometryJobs);
             return std::string("SyncAllGeometryJobs()");
         }},
        {"SyncGeometryJob",
         [](GfxCommandWriter& o, CommandLogDevice&)
         {
             GfxCommandWrite::SyncGeometryJob(o, 77);
             return std::string("SyncGeometryJob(77)");
         }},
        {"ScheduleGeometryJobs",
         [p1](GfxCommandWriter& o, CommandLogDevice&)
         {
             // Two job records fill these 96 bytes, and the mark sits in the very last one. The 9
             // at the end of the expected call shows that both records were carried whole.
             uint8_t jobs[96] = {};
             jobs[95] = 9;
             GeometryJobFunc f = reinterpret_cast<GeometryJobFunc>(p1);
             GfxCommandWrite::ScheduleGeometryJobs(o, f,
                                                   reinterpret_cast<const GeometryJobInstruction*>(jobs), 2);
             return "ScheduleGeometryJobs(" + Text(p1) + ",2,9)";
         }},
        {"ScheduleDynamicVBOGeometryJobs",
         [p1, p2](GfxCommandWriter& o, CommandLogDevice&)
         {
             // A null pointer stands between p1, p2 and another p2, and the chunk travels as its
             // id. The mixture makes the argument order visible in the logged text.
             DynamicVBOChunkHandle chunk;
             chunk.id = 12;
             GfxCommandWrite::ScheduleDynamicVBOGeometryJobs(o, reinterpret_cast<GeometryJobForEachFunc>(p1),
                                                             reinterpret_cast<GeometryJobCleanupFunc>(p2),
                                                             nullptr, p2, 3, kPrimitiveLines, chunk);
             return "ScheduleDynamicVBOGeometryJobs(" + Text(p1) + "," + Text(p2) + "," +
                    Text(static_cast<void*>(nullptr)) + "," + Text(p2) + ",3," + Text(int(kPrimitiveLines)) +
                    ",12)";
         }},
        {"EndDynamicBatch",
         [](GfxCommandWriter& o, CommandLogDevice&)
         {
             GfxCommandWrite::EndDynamicBatch(o, 4);
             return std::string("EndDynamicBatch(4)");
         }},
        {"AddToDynamicBatch",
         [p1](GfxCommandWriter& o, CommandLogDevice&)
         {
             // The marks 3 and 8 sit deep inside the two arrays, with zeros around them from the
             // value initialization. A payload whose layout differed between writer and reader
             // would log zeros or shifted values there.
             GfxAddToDynamicBatchPayload item{};
             item.matrix[12] = 3;
             item.streams[95] = 8;
             item.firstVertex = 1;
             item.vertexCount = 2;
             item.indices = static_cast<const uint16_t*>(p1);
             item.indexCount = 3;
             item.transformType = 4;
             item.channels = 5;
             GfxCommandWrite::AddToDynamicBatch(o, item);
             return "AddToDynamicBatch(3,8,1,2," + Text(p1) + ",3,4,5)";
         }},
        {"AddSetPassCallStat",
         [](GfxCommandWriter& o, CommandLogDevice&)
         {
             GfxCommandWrite::Simple(o, kGfxCmd_AddSetPassCallStat);
             return std::string("AddSetPassCallStat()");
         }},
        {"BeginFrame",
         [](GfxCommandWriter& o, CommandLogDevice&)
         {
             GfxCommandWrite::Simple(o, kGfxCmd_BeginFrame);
             return std::string("BeginFrame()");
         }},
        {"EndFrame",
         [](GfxCommandWriter& o, CommandLogDevice&)
         {
             GfxCommandWrite::Simple(o, kGfxCmd_EndFrame);
             return std::string("EndFrame()");
         }},
        {"PresentFrame",
         [](GfxCommandWriter& o, CommandLogDevice&)
         {
             // The third argument picks the device call: -1 gives the plain PresentFrame, whose
             // log line carries no arguments.
             GfxCommandWrite::PresentFrame(o, false, -1, 1);
             return std::string("PresentFrame()");
         }},
        {"PresentFrameWithSync",
         [](GfxCommandWriter& o, CommandLogDevice&)
         {
             // With 2 in the same place the device gets PresentFrameWithSync and the value itself.
             // The other arguments equal those of the row above, so the difference comes from this
             // one alone.
             GfxCommandWrite::PresentFrame(o, false, 2, 1);
             return std::string("PresentFrameWithSync(2)");
         }},
        {"Flush",
         [](GfxCommandWriter& o, CommandLogDevice&)
         {
             GfxCommandWrite::Simple(o, kGfxCmd_Flush);
             return std::string("Flush()");
         }},
        {"FinishRendering",
         [](GfxCommandWriter& o, CommandLogDevice&)
         {
             GfxCommandWrite::Simple(o, kGfxCmd_FinishRendering);
             return std::string("FinishRendering()");
         }},
        {"ResetFrameStats",
         [](GfxCommandWriter& o, CommandLogDevice&)
         {
             GfxCommandWrite::Simple(o, kGfxCmd_ResetFrameStats);
             return std::string("ResetFrameStats()");
         }},
        {"SaveStats",
         [](GfxCommandWriter& o, CommandLogDevice&)
         {
             GfxCommandWrite::Simple(o, kGfxCmd_SaveStats);
             return std::string("SaveStats()");
         }},
        {"RestoreStats",
         [](GfxCommandWriter& o, CommandLogDevice&)
         {
             GfxCommandWrite::Simple(o, kGfxCmd_RestoreStats);
             return std::string("RestoreStats()");
         }},
        {"ImmediateVertex",
         [](GfxCommandWriter& o, CommandLogDevice&)
         {
             // Vertex, normal and texture coordinate commands share this writer and differ in
             // their id. Their rows use 1 to 3, 4 to 6 and 7 to 9, so the numbers identify the row
             // if two ids were exchanged.
             GfxCommandWrite::ImmediateVector3(o, kGfxCmd_ImmediateVertex, 1, 2, 3);
             return std::string("ImmediateVertex(1,2,3)");
         }},
        {"ImmediateNormal",
         [](GfxCommandWriter& o, CommandLogDevice&)
         {
             GfxCommandWrite::ImmediateVector3(o, kGfxCmd_ImmediateNormal, 4, 5, 6);
             return std::string("ImmediateNormal(4,5,6)");
         }},
        {"ImmediateTexCoordAll",
         [](GfxCommandWriter& o, CommandLogDevice&)
         {
             GfxCommandWrite::ImmediateVector3(o, kGfxCmd_ImmediateTexCoordAll, 7, 8, 9);
             return std::string("ImmediateTexCoordAll(7,8,9)");
         }},
        {"ImmediateColor",
         [](GfxCommandWriter& o, CommandLogDevice&)
         {
             GfxCommandWrite::ImmediateColor(o, 1, 0.5f, 0.25f, 0);
             return std::string("ImmediateColor(1,0.5,0.25,0)");
         }},
        {"ImmediateTexCoord",
         [](GfxCommandWriter& o, CommandLogDevice&)
         {
             GfxCommandWrite::ImmediateTexCoord(o, 2, 1, 2, 3);
             return std::string("ImmediateTexCoord(2,1,2,3)");
         }},
        {"ImmediateBegin",
         [](GfxCommandWriter& o, CommandLogDevice&)
         {
             GfxCommandWrite::ImmediateBegin(o, kPrimitiveQuads, 5);
             return "ImmediateBegin(" + Text(int(kPrimitiveQuads)) + ",5)";
         }},
        {"ImmediateEnd",
         [](GfxCommandWriter& o, CommandLogDevice&)
         {
             GfxCommandWrite::Simple(o, kGfxCmd_ImmediateEnd);
             return std::string("ImmediateEnd()");
         }},
        {"HandleDynamicVBOFrame",
         [](GfxCommandWriter& o, CommandLogDevice&)
         {
             GfxCommandWrite::HandleDynamicVBOFrame(o, 6);
             return std::string("HandleDynamicVBOFrame(6)");
         }},
        {"RegisterNativeTexture",
         [](GfxCommandWriter& o, CommandLogDevice&)
         {
             // The native handle needs more than 32 bits, so a stream that stored it in four bytes
             // would bring back a different number on a platform with 64-bit pointers.
             GfxCommandWrite::RegisterNativeTexture(o, 12, 0x123456789, kTexDim3D);
             return "RegisterNativeTexture(12," + Text(intptr_t(0x123456789)) + "," + Text(int(kTexDim3D)) +
                    ")";
         }},
        {"UnregisterNativeTexture",
         [](GfxCommandWriter& o, CommandLogDevice&)
         {
             GfxCommandWrite::TextureCommand(o, kGfxCmd_UnregisterNativeTexture, 12);
             return std::string("UnregisterNativeTexture(12)");
         }},
        {"UploadTexture2D streamed",
         [](GfxCommandWriter& o, CommandLogDevice&)
         {
             // The third payload value is the byte count. All 64 bytes are sent, and the device's
             // last byte is pixels[63], which the log inserts as 163 in front of that count.
             GfxUploadTexture2DPayload u{12, 2, 64, 4, 4, 8, 1, 0, 1, 1};
             GfxCommandWrite::UploadTexture2D(o, u, pixels);
             return std::string("UploadTexture2D(12,2,163,64,4,4,8,1,0,1,1)");
         }},
        {"UploadTextureSubData2D",
         [](GfxCommandWriter& o, CommandLogDevice&)
         {
             // The count here is the second payload value, 8, which makes pixels[7] the last byte
             // and 107 the number in the log.
             GfxUploadTextureSubData2DPayload u{12, 8, 1, 2, 3, 4, 5, 6, 1};
             GfxCommandWrite::UploadTextureSubData2D(o, u, pixels);
             return std::string("UploadTextureSubData2D(12,107,8,1,2,3,4,5,6,1)");
         }},
        {"UploadTextureCube",
         [](GfxCommandWriter& o, CommandLogDevice&)
         {
             // The size of 12 covers the whole block and isn't multiplied by the six faces: the
             // last byte is pixels[11], logged as 111.
             GfxUploadTextureCubePayload u{13, 12, 2, 1, 8, 1, 0, 0};
             GfxCommandWrite::UploadTextureCube(o, u, pixels);
             return std::string("UploadTextureCube(13,111,12,2,1,8,1,0,0)");
         }},
        {"UploadTexture3D",
         [](GfxCommandWriter& o, CommandLogDevice&)
         {
             GfxUploadTexture3DPayload u{14, 8, 2, 2, 2, 8, 1, 0};
             GfxCommandWrite::UploadTexture3D(o, u, pixels);
             return std::string("UploadTexture3D(14,107,8,2,2,2,8,1,0)");
         }},
        {"UploadTexture2DArray",
         [](GfxCommandWriter& o, CommandLogDevice&)
         {
             // The size is that of one slice here. Four bytes times three slices make 12, so the
             // last byte is pixels[11] and the log shows 111.
             GfxUploadTexture2DArrayPayload u{15, 4, 1, 1, 3, 8, 1, 0, 1};
             GfxCommandWrite::UploadTexture2DArray(o, u, pixels);
             return std::string("UploadTexture2DArray(15,111,4,1,1,3,8,1,0,1)");
         }},
        {"UploadTextureCubeArray",
         [](GfxCommandWriter& o, CommandLogDevice&)
         {
             // The block length has to be worked out from size, faces and cubes: 2 bytes times 6
             // faces times 2 cubes is 24, and pixels[23] is 123. Treating the size as a total
             // would log 101 instead.
             GfxUploadTextureCubeArrayPayload u{16, 2, 1, 2, 8, 1, 0, 0};
             GfxCommandWrite::UploadTextureCubeArray(o, u, pixels);
             return std::string("UploadTextureCubeArray(16,123,2,1,2,8,1,0,0)");
         }},
        {"DeleteTexture",
         [](GfxCommandWriter& o, CommandLogDevice&)
         {
             GfxCommandWrite::TextureCommand(o, kGfxCmd_DeleteTexture, 12);
             return std::string("DeleteTexture(12)");
         }},
        {"UploadSparseTextureTile",
         [](GfxCommandWriter& o, CommandLogDevice&)
         {
             // With a size of 4 the device gets data: the flag in front of the last byte is 0 and
             // the byte is pixels[3], logged as 103.
             GfxUploadSparseTextureTilePayload t{12, 1, 2, 0, 4, 16};
             GfxCommandWrite::UploadSparseTextureTile(o, t, pixels);
             return std::string("UploadSparseTextureTile(12,1,2,0,0,103,4,16)");
         }},
        {"UploadSparseTextureTile without data",
         [](GfxCommandWriter& o, CommandLogDevice&)
         {
             // A size of zero means a tile without data, even though a valid pointer is passed to
             // the writer. The device then logs the flag as 1 and -1 for the missing byte.
             GfxUploadSparseTextureTilePayload t{12, 1, 2, 0, 0, 16};
             GfxCommandWrite::UploadSparseTextureTile(o, t, pixels);
             return std::string("UploadSparseTextureTile(12,1,2,0,1,-1,0,16)");
         }},
        {"CopyTexture",
         [](GfxCommandWriter& o, CommandLogDevice&)
         {
             GfxCommandWrite::CopyTexture(o, 12, 13);
             return std::string("CopyTexture(12,13)");
         }},
        {"CopyTextureElement",
         [](GfxCommandWriter& o, CommandLogDevice&)
         {
             // The six values run upwards, so a field that was dropped or swapped breaks the
             // sequence at the spot where it happened. The region row below does the same with
             // twelve.
             GfxCommandWrite::CopyTextureElement(o, {1, 2, 3, 4, 5, 6});
             return std::string("CopyTextureElement(1,2,3,4,5,6)");
         }},
        {"CopyTextureRegion",
         [](GfxCommandWriter& o, CommandLogDevice&)
         {
             GfxCommandWrite::CopyTextureRegion(o, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
             return std::string("CopyTextureRegion(1,2,3,4,5,6,7,8,9,10,11,12)");
         }},
        {"SendNativePluginsEvent",
         [p1](GfxCommandWriter& o, CommandLogDevice&)
         {
             GfxCommandWrite::SendNativePluginsEvent(o, p1);
             return "SendNativePluginsEvent(" + Text(p1) + ")";
         }},
        {"IssueNativePluginEvent",
         [p1](GfxCommandWriter& o, CommandLogDevice&)
         {
             GfxCommandWrite::IssueNativePluginEvent(o, reinterpret_cast<NativePluginEventFunc>(p1), 33);
             return "IssueNativePluginEvent(" + Text(p1) + ",33)";
         }},
        {"SetComputeBufferData",
         [](GfxCommandWriter& o, CommandLogDevice&)
         {
             // Ten bytes arrive, the last being pixels[9] or 109. The final argument is wider than
             // 32 bits and the expected call holds its low 32 bits: 0x100000020 becomes 0x20,
             // which prints as 32.
             GfxCommandWrite::SetComputeBufferData(o, 4, pixels, 10, 0x100000020ull);
             return std::string("SetComputeBufferData(4,109,10,32)");
         }},
        {"SetComputeBufferCounterValue",
         [](GfxCommandWriter& o, CommandLogDevice&)
         {
             // Commands with the same shape share a writer that knows nothing of their meaning.
             // The id alone decides which device call the pair of values becomes, so an id must be
             // used with the writer that matches its payload.
             GfxCommandWrite::TwoValues(o, kGfxCmd_SetComputeBufferCounterValue, 4, 99);
             return std::string("SetComputeBufferCounterValue(4,99)");
         }},
        {"CopyComputeBufferCount",
         [](GfxCommandWriter& o, CommandLogDevice&)
         {
             GfxCommandWrite::ThreeValues(o, kGfxCmd_CopyComputeBufferCount, 4, 5, 16);
             return std::string("CopyComputeBufferCount(4,5,16)");
         }},
        {"SetRandomWriteTargetTexture",
         [](GfxCommandWriter& o, CommandLogDevice&)
         {
             GfxCommandWrite::TwoValues(o, kGfxCmd_SetRandomWriteTargetTexture, 1, 12);
             return std::string("SetRandomWriteTargetTexture(1,12)");
         }},
        {"SetRandomWriteTargetBuffer",
         [](GfxCommandWriter& o, CommandLogDevice&)
         {
             GfxCommandWrite::TwoValues(o, kGfxCmd_SetRandomWriteTargetBuffer, 2, 4);
             return std::string("SetRandomWriteTargetBuffer(2,4)");
         }},
        {"ClearRandomWriteTargets",
         [](GfxCommandWriter& o, CommandLogDevice&)
         {
             GfxCommandWrite::Simple(o, kGfxCmd_ClearRandomWriteTargets);
             return std::string("ClearRandomWriteTargets()");
         }},
        {"DrawNullGeometry",
         [](GfxCommandWriter& o, CommandLogDevice&)
         {
             // The primitive type travels as a plain number in front of the two counts. The
             // expected text casts it to int in the same way instead of fixing the number here.
             GfxCommandWrite::ThreeValues(o, kGfxCmd_DrawNullGeometry, kPrimitiveTriangles, 3, 2);
             return "DrawNullGeometry(" + Text(int(kPrimitiveTriangles)) + ",3,2)";
         }},
        {"DrawNullGeometryIndirect",
         [](GfxCommandWriter& o, CommandLogDevice&)
         {
             GfxCommandWrite::ThreeValues(o, kGfxCmd_DrawNullGeometryIndirect, kPrimitiveTriangles, 7, 8);
             return "DrawNullGeometryIndirect(" + Text(int(kPrimitiveTriangles)) + ",7,8)";
         }},
        {"DestroyGpuProgram",
         [p1](GfxCommandWriter& o, CommandLogDevice&)
         {
             GfxCommandWrite::DestroyGpuProgram(o, static_cast<GpuProgram*>(p1));
             return "DestroyGpuProgram(" + Text(p1) + ")";
         }},
        {"SetTextureName",
         [](GfxCommandWriter& o, CommandLogDevice&)
         {
             // The two naming rows send texts of five and four letters. Those lengths put the end
             // of the text at different places within a word, and the command written behind the
             // row shows that the reader finds the next start in both cases.
             GfxCommandWrite::SetTextureName(o, 12, "grass");
             return std::string("SetTextureName(12,grass)");
         }},
        {"SetGpuProgramName",
         [p1](GfxCommandWriter& o, CommandLogDevice&)
         {
             GfxCommandWrite::SetGpuProgramName(o, static_cast<GpuProgram*>(p1), "skin");
             return "SetGpuProgramName(" + Text(p1) + ",skin)";
         }},
        {"SetStereoTarget",
         [](GfxCommandWriter& o, CommandLogDevice&)
         {
             GfxCommandWrite::OneValue(o, kGfxCmd_SetStereoTarget, 1);
             return std::string("SetStereoTarget(1)");
         }},
        {"SetSinglePassStereoMode",
         [](GfxCommandWriter& o, CommandLogDevice&)
         {
             GfxCommandWrite::OneValue(o, kGfxCmd_SetSinglePassStereoMode, 2);
             return std::string("SetSinglePassStereoMode(2)");
         }},
        {"ForwardToStereoManager",
         [](GfxCommandWriter& o, CommandLogDevice&)
         {
             GfxCommandWrite::TwoValues(o, kGfxCmd_ForwardToStereoManager, 3, 4);
             return std::string("ForwardToStereoManager(3,4)");
         }},
        {"BeginDisplay",
         [](GfxCommandWriter& o, CommandLogDevice&)
         {
             GfxCommandWrite::OneValue(o, kGfxCmd_BeginDisplay, 1);
             return std::string("BeginDisplay(1)");
         }},
        {"AsyncResourceUploadStep",
         [](GfxCommandWriter& o, CommandLogDevice&)
         {
             GfxCommandWrite::AsyncResourceUploadStep(o, 2, 16, 1);
             return std::string("AsyncResourceUploadStep(2,16,1)");
         }},
        {"SyncAsyncResourceUpload",
         [p1](GfxCommandWriter& o, CommandLogDevice&)
         {
             GfxCommandWrite::SyncAsyncResourceUpload(o, 3, p1, 4, 5);
             return "SyncAsyncResourceUpload(3," + Text(p1) + ",4,5)";
         }},
    };
    // Stream, writer, device and worker are made anew for a row, so bytes left over or state set
    // by one command can't disturb the check of the next.
    for (const auto& row : rows)
    {
        ThreadedStreamBuffer rowStream(ThreadedStreamBuffer::kModeGrowable, 4096, kMemGfxThread);
        GfxCommandWriter rowOut(rowStream, false);
        CommandLogDevice* rowDevice = PLIMO_NEW(CommandLogDevice, kMemGfxDevice)();
        GfxDeviceWorker rowWorker(4, &rowStream);
        rowWorker.Startup(rowDevice, false);
        // The row writes first, which puts its command at the very beginning of the stream, and
        // its log line must therefore be the first one.
        const std::string expected = row.second(rowOut, *rowDevice);
        // A second command behind it shows that the first left the stream where the next one starts.
        GfxCommandWrite::SetRendererLevel(rowOut, 61);
        GfxCommandWrite::Simple(rowOut, kGfxCmd_Quit);
        rowWorker.Run();
        // This has to stop the test, because the lines after it index two entries. A missing call
        // and an additional one are both caught here.
        ASSERT_EQ(rowDevice->calls.size(), 2u) << row.first;
        EXPECT_EQ(rowDevice->calls[0], expected) << row.first;
        EXPECT_EQ(rowDevice->calls[1], "SetRendererLevel(61)") << row.first;
        // Quit was the last thing written, so equal positions mean that it was consumed and no
        // byte of the stream stayed behind.
        EXPECT_EQ(rowStream.GetReadPosition(), rowStream.GetWritePosition()) << row.first;
    }
}

// The set commands are written while the records are still empty. They carry the record's address,
// and the worker looks up deviceState when it reads them, by which time the create command in
// front has filled it. The records therefore have to stay in place until the replay is over, and a
// create command must precede its use.
TEST_F(WorkerReplay, StateRecordsAreFilledByTheirCreateCommandsAndReadByLaterOnes)
{
    ThreadedBlendState blend{};
    ThreadedDepthState depth{};
    ThreadedStencilState stencil{};
    ThreadedRasterState raster{};
    GfxCommandWrite::CreateBlendState(out, &blend);
    GfxCommandWrite::CreateDepthState(out, &depth);
    GfxCommandWrite::CreateStencilState(out, &stencil);
    GfxCommandWrite::CreateRasterState(out, &raster);
    GfxCommandWrite::SetBlendState(out, &blend);
    GfxCommandWrite::SetDepthState(out, &depth);
    GfxCommandWrite::SetStencilState(out, &stencil, 3);
    GfxCommandWrite::SetRasterState(out, &raster);
    Replay();

    ASSERT_EQ(Calls().size(), 8u);
    // The device is given the address of the description inside the record, not that of the record
    // as a whole or of a temporary copy.
    EXPECT_EQ(Calls()[0], "CreateBlendState(" + Text(&blend.description) + ")");
    EXPECT_EQ(Calls()[3], "CreateRasterState(" + Text(&raster.description) + ")");
    // deviceState is read after the replay and compared with what the set command passed on, so
    // both sides must have seen the same object.
    EXPECT_EQ(Calls()[4], "SetBlendState(" + Text(blend.deviceState) + ")");
    EXPECT_EQ(Calls()[5], "SetDepthState(" + Text(depth.deviceState) + ")");
    EXPECT_EQ(Calls()[6], "SetStencilState(" + Text(stencil.deviceState) + ",3)");
    EXPECT_EQ(Calls()[7], "SetRasterState(" + Text(raster.deviceState) + ")");
    // Without this, a create command that left the record empty would go unnoticed, since null
    // would match null in the comparisons above.
    EXPECT_NE(blend.deviceState, nullptr);
}

// One of the stages has a program and a block of values; the others stay null with size 0 through
// the partial initializers. The test also covers a side effect: replaying the shader command
// clears the device's matrix change flags.
TEST_F(WorkerReplay, ShadersCarryTheValuesOfEachStageThatHasAProgram)
{
    GfxSetShadersPayload programs{};
    int program = 0;
    programs.programs[0] = reinterpret_cast<const GpuProgram*>(&program);
    // Five bytes don't fill whole four-byte words, so the SetWireframe written behind the shaders
    // shows that the reader goes on at the right place. The first byte, 77, is the one that
    // appears in the expected call.
    const uint8_t values[5] = {77, 1, 2, 3, 4};
    const uint8_t* blocks[kGfxShaderStageCount] = {values};
    const uint32_t sizes[kGfxShaderStageCount] = {5};
    Matrix4x4f view;
    // Indices 0, 5, 10 and 15 are the diagonal, so this is the identity matrix.
    for (int i = 0; i < 16; ++i)
        view[i] = i % 5 == 0 ? 1.0f : 0.0f;
    // The qualified name calls the base class version directly, whatever the log device overrides.
    // It is there to raise the change flags, and the log is emptied afterwards so that the shader
    // call comes first.
    device->GfxDevice::SetViewMatrix(view);
    Calls().clear();
    // The flags must be set before the replay, or finding them at zero afterwards would prove
    // nothing.
    ASSERT_NE(device->GetMatrixChangeFlags(), 0);
    GfxCommandWrite::SetShaders(out, programs, blocks, sizes);
    GfxCommandWrite::SetWireframe(out, false);
    Replay();

    EXPECT_EQ(Calls()[0], "SetShadersThreadable(" + Text(&program) + "," +
                              Text(static_cast<const void*>(nullptr)) + ",77,1)");
    EXPECT_EQ(Calls()[1], "SetWireframe(0)");
    EXPECT_EQ(device->GetMatrixChangeFlags(), 0);
}

// Passing an object to the render thread passes a reference along with it, and the replay is what
// drops it. The arg is released in two separate replays to tell a dropped reference from a
// destroyed object.
TEST_F(WorkerReplay, ReferencesHandedToTheRenderThreadAreDroppedThere)
{
    // Reports its own destruction through a flag outside the object, because the object can't be
    // looked at once it is gone.
    struct Counted : GfxDeviceAsyncCommand::Arg
    {
        explicit Counted(bool* gone) : Arg(kMemGfxThread), destroyed(gone) {}
        ~Counted() override { *destroyed = true; }
        bool* destroyed;
    };
    bool destroyed = false;
    Counted* arg = PLIMO_NEW(Counted, kMemGfxThread)(&destroyed);
    // Brings the count to two, one for each of the release commands. After the first replay one
    // reference is left and the arg can still be read.
    arg->AddRef();
    // The storage comes from the allocator without a constructor having run, so the fields are set
    // by hand. The atomic counter needs placement new to begin its life, and the label must be the
    // one used for the allocation, since the memory is handed back with it.
    SharedShaderProperties* sheet = static_cast<SharedShaderProperties*>(
        AllocateWithLabel(sizeof(SharedShaderProperties), 16, kMemGfxThread));
    sheet->memLabel = kMemGfxThread;
    new (&sheet->refCount) std::atomic<int32_t>(1);
    sheet->properties = nullptr;

    GfxCommandWrite::ReleaseAsyncCommandArg(out, arg);
    GfxCommandWrite::SetShaderPropertiesShared(out, sheet);
    Replay();
    // A release that isn't the last one must leave the object alone. The log below has a single
    // entry because dropping the arg makes no device call.
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(arg->refCount.load(), 1);
    EXPECT_EQ(Calls(), std::vector<std::string>{"SetShaderPropertiesShared(1)"});

    // The last reference goes with a second command; the sanitizers see the frees.
    ThreadedStreamBuffer again(ThreadedStreamBuffer::kModeGrowable, 256, kMemGfxThread);
    GfxCommandWriter second(again, false);
    GfxDeviceWorker other(4, &again);
    // This worker gets a device of its own, so the two workers have nothing to share and neither
    // needs detaching.
    other.Startup(PLIMO_NEW(CommandLogDevice, kMemGfxDevice)(), false);
    GfxCommandWrite::ReleaseAsyncCommandArg(second, arg);
    GfxCommandWrite::Simple(second, kGfxCmd_Quit);
    other.Run();
    // From here on the arg is gone and must not be touched; the flag is a local and can still be
    // read.
    EXPECT_TRUE(destroyed);
}

// Follows two buffers through their life, one whose data travels in the stream and one whose data
// is passed by pointer. The first keeps its handle past the first replay so that its real buffer
// can be inspected, and it is deleted by a second worker on the same device.
TEST_F(WorkerReplay, BuffersAreMadeUsedAndFreedThroughTheirHandles)
{
    // The bytes are 1 to 17, one more than the buffers hold, so that a write that is too long
    // still has valid memory to read from.
    uint8_t bytes[17];
    for (int i = 0; i < 17; ++i)
        bytes[i] = static_cast<uint8_t>(i + 1);
    ThreadedBuffer* vertices = MakeBuffer(16);
    ThreadedBuffer* pointed = MakeBuffer(16);
    GfxCommandWrite::CreateBuffer(out, vertices, bytes, 0);
    GfxCommandWrite::CreateBuffer(out, pointed, bytes, 1);
    GfxCommandWrite::UpdateBuffer(out, vertices, bytes, 0);
    // The final 1 makes the data go by pointer: the device is handed the address of the local
    // array itself. That array has to live until the replay has run.
    GfxCommandWrite::UpdateBuffer(out, pointed, bytes, 1);
    // One EndBufferWrite command becomes two device calls, a begin with offset and size and an end
    // with the size written. This write fills all 16 bytes.
    GfxCommandWrite::EndBufferWrite(out, vertices, 0, bytes, 16);
    GfxCommandWrite::EndBufferWrite(out, vertices, 4, bytes, 4);
    // This write and the next don't fit a buffer of 16 bytes: 0 + 17 runs past the end, and offset
    // 17 lies beyond it even with size 0. Both are logged as errors and make no device call, which
    // is why the expected list has two begin and end pairs.
    GfxCommandWrite::EndBufferWrite(out, vertices, 0, bytes, 17);
    GfxCommandWrite::EndBufferWrite(out, vertices, 17, bytes, 0);
    GfxCommandWrite::SetBufferName(out, vertices, "verts");
    GfxCommandWrite::DeleteBuffer(out, pointed);
    // The capture must exist before the replay, because the offset errors are reported while the
    // commands are read and not when they are written.
    LogCapture log;
    Replay();

    // The handle is still alive, as its delete command is written into the second stream below.
    // Reading it after a replayed delete would touch freed memory.
    GfxBuffer* real = vertices->real;
    ASSERT_NE(real, nullptr);
    const std::vector<std::string> expected = {
        "CreateBuffer(16,1)",
        "CreateBuffer(16,1)",
        "UpdateBuffer(" + Text(real) + ",16,0)",
        "UpdateBuffer(by pointer)",
        "BeginBufferWrite(" + Text(real) + ",0,16)",
        "EndBufferWrite(" + Text(real) + ",16)",
        "BeginBufferWrite(" + Text(real) + ",4,4)",
        "EndBufferWrite(" + Text(real) + ",4)",
        "SetBufferName(" + Text(real) + ",verts)",
        "DeleteBuffer(by pointer)",
    };
    // The pointed-to buffer's real address is gone with it; compare the rest.
    ASSERT_EQ(Calls().size(), expected.size());
    // Entries 3 and 9 are left out. They belong to the buffer that the replay has deleted, so its
    // real address can't be asked for any more.
    for (size_t i : {0, 1, 2, 4, 5, 6, 7, 8})
        EXPECT_EQ(Calls()[i], expected[i]) << i;
    EXPECT_EQ(device->lastData, bytes) << "by pointer, the device reads the caller's memory";
    EXPECT_EQ(log.Count("Illegal offset/size in BeginBufferWrite()"), 2);
    // After the first write byte i holds i + 1. The second puts 1 to 4 at offset 4, so stored[4]
    // changes from 5 to 1 while stored[15] keeps its 16, and the refused writes leave no trace.
    const std::vector<unsigned char>& stored = static_cast<CommandLogDevice::Buffer*>(real)->bytes;
    EXPECT_EQ(stored[4], 1) << "the second write landed at its offset";
    EXPECT_EQ(stored[15], 16);

    ThreadedStreamBuffer again(ThreadedStreamBuffer::kModeGrowable, 256, kMemGfxThread);
    GfxCommandWriter second(again, false);
    GfxDeviceWorker other(4, &again);
    // For a while two workers hold the same device. That does no harm as long as one of them lets
    // go before both are destroyed.
    other.Startup(device, false);
    GfxCommandWrite::DeleteBuffer(second, vertices);
    GfxCommandWrite::Simple(second, kGfxCmd_Quit);
    other.Run();
    EXPECT_EQ(device->Last(), "DeleteBuffer(" + Text(real) + ")");
    // The second worker owns the device now; the fixture's must not destroy it too.
    worker.Startup(nullptr, false);
}

// Draws are written with handles and must reach the device with real buffers and the real vertex
// declaration. The declaration is made on the writing side without the device and resolved at the
// first draw that needs it; later draws reuse the result.
TEST_F(WorkerReplay, DrawsResolveTheirBuffersAndLookTheirDeclarationUpOnce)
{
    ThreadedBuffer* vertices = MakeBuffer(64);
    ThreadedBuffer* indices = MakeBuffer(64);
    GfxCommandWrite::CreateBuffer(out, vertices, nullptr, 0);
    GfxCommandWrite::CreateBuffer(out, indices, nullptr, 0);
    // Takes a reference on the shared cache, which is returned by Release at the end. The cache
    // has to be held through the replay, since the draws read the declaration that came from it.
    ThreadedVertexDeclarationCache& cache = ThreadedVertexDeclarationCache::Acquire();
    VertexChannelsInfo layout{};
    ThreadedVertexDeclaration* declaration =
        static_cast<ThreadedVertexDeclaration*>(cache.GetVertexDeclaration(layout));
    EXPECT_EQ(declaration->real, nullptr) << "made without the device";
    VertexStreamSource streams[2];
    // Strides 12 and 20 differ so that the last stride in the log tells how many streams were
    // read: 20 with two streams and 12 with one.
    streams[0].buffer = vertices;
    streams[0].stride = 12;
    streams[1].buffer = vertices;
    streams[1].stride = 20;
    DrawBuffersRange ranges[2];
    // Marks the second range with 36 while the first keeps its default count of 0. The log shows
    // the last range, so 36 stands for two ranges and 0 for one.
    ranges[1].indexCount = 36;
    GfxCommandWrite::DrawBuffers(out, nullptr, streams, 2, ranges, 2, declaration, 3);
    GfxCommandWrite::DrawBuffers(out, indices, streams, 1, ranges, 1, declaration, 3);
    GfxCommandWrite::DrawBuffersIndirect(out, indices, streams, 2, declaration, kPrimitiveLines, 4, 8);
    GfxCommandWrite::DeleteBuffer(out, vertices);
    GfxCommandWrite::DeleteBuffer(out, indices);
    Replay();

    const std::string decl = Text(static_cast<VertexDeclaration*>(&device->declaration));
    // Two creates, one declaration lookup, three draws and two deletes make eight. A lookup for
    // each draw would give ten.
    ASSERT_EQ(Calls().size(), 8u);
    EXPECT_EQ(Calls()[2], "GetVertexDeclaration()");
    const std::string nullBuffer = Text(static_cast<void*>(nullptr));
    // The first 12 characters are the call's name with its bracket, and the null index buffer must
    // follow directly. A draw without indices keeps null instead of failing to resolve a handle.
    EXPECT_EQ(Calls()[3].substr(0, 12 + nullBuffer.size()), "DrawBuffers(" + nullBuffer);
    EXPECT_NE(Calls()[3].find(",2,"), std::string::npos);
    // Reads as last stride 20, two ranges, 36 indices in the last one, the declaration and the
    // final argument 3. The next line expects 12, 1 and 0 from the same arrays with one stream and
    // one range.
    EXPECT_NE(Calls()[3].find(",20,2,36," + decl + ",3)"), std::string::npos) << Calls()[3];
    EXPECT_NE(Calls()[4].find(",12,1,0," + decl + ",3)"), std::string::npos) << Calls()[4];
    EXPECT_NE(Calls()[5].find(decl + "," + Text(int(kPrimitiveLines)) + ",4,8)"), std::string::npos)
        << Calls()[5];
    // The result is stored in the declaration itself, which is how the second and third draw do
    // without a lookup. It must be checked before Release, which may take the cache away.
    EXPECT_EQ(declaration->real, &device->declaration);
    ThreadedVertexDeclarationCache::Release();
}

// The cache is one object shared through a reference count. Acquire creates it or adds a holder,
// Release gives one back, and Get returns it without changing the count, or null when there is
// none.
TEST(ThreadedVertexDeclarationCache, IsSharedByEveryHolderAndGoesWithTheLast)
{
    // Needs a clean start: a reference that an earlier test in the same process had kept would
    // make this fail.
    ASSERT_EQ(ThreadedVertexDeclarationCache::Get(), nullptr);
    ThreadedVertexDeclarationCache& first = ThreadedVertexDeclarationCache::Acquire();
    ThreadedVertexDeclarationCache& second = ThreadedVertexDeclarationCache::Acquire();
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(first.GetReferenceCount(), 2);
    VertexChannelsInfo layout{};
    layout.channels[0].dimension = 3;
    VertexDeclaration* declaration = first.GetVertexDeclaration(layout);
    // Both references lead to the same object, so asking again with the same layout must return
    // the existing declaration and not a second one.
    EXPECT_EQ(second.GetVertexDeclaration(layout), declaration);
    ThreadedVertexDeclarationCache::Release();
    // One holder is left after the first Release, so both the cache and the pointer handed out
    // earlier stay valid.
    EXPECT_EQ(ThreadedVertexDeclarationCache::Get(), &first);
    EXPECT_EQ(first.GetVertexDeclaration(layout), declaration) << "merged, still there";
    ThreadedVertexDeclarationCache::Release();
    EXPECT_EQ(ThreadedVertexDeclarationCache::Get(), nullptr);
}

// Runs the same surface commands once on a device that creates surfaces and once on one that
// refuses. In the failing round both the real record and the writing side's description must carry
// kSurfaceCreateFailed, so that either side can tell.
TEST_F(WorkerReplay, SurfacesGetTheirDescriptionBeforeCreationAndFailuresMarkBothRecords)
{
    for (bool succeed : {true, false})
    {
        // The device is the fixture's and is used in both rounds, so its behaviour is set and its
        // log emptied each time; otherwise the indices below would point at the first round's
        // calls.
        device->surfacesSucceed = succeed;
        device->calls.clear();
        ThreadedStreamBuffer s(ThreadedStreamBuffer::kModeGrowable, 256, kMemGfxThread);
        GfxCommandWriter w(s, false);
        GfxDeviceWorker replay(4, &s);
        replay.Startup(device, false);
        ThreadedRenderSurface* color = PLIMO_NEW(ThreadedRenderSurface, kMemGfxThread)();
        // The widths 320 and 240 come back in the platform calls. That shows the description was
        // copied to the real record before the surface was created, and that colour and depth
        // weren't mixed up.
        color->description.width = 320;
        ThreadedRenderSurface* depth = PLIMO_NEW(ThreadedRenderSurface, kMemGfxThread)();
        depth->description.width = 240;
        GfxCommandWrite::AllocRenderSurface(w, color, true);
        GfxCommandWrite::AllocRenderSurface(w, depth, false);
        GfxCommandWrite::CreateRenderSurfacePlatform(w, kGfxCmd_CreateColorRenderSurfacePlatform, color, 8);
        GfxCommandWrite::CreateRenderSurfacePlatform(w, kGfxCmd_CreateDepthRenderSurfacePlatform, depth, 2);
        GfxCommandWrite::Simple(w, kGfxCmd_Quit);
        replay.Run();
        // The two alloc calls occupy entries 0 and 1, so the platform calls begin at 2. The real
        // records can be read because they are deallocated by a later stream.
        EXPECT_EQ(device->calls[2], "CreateColorRenderSurfacePlatform(" + Text(color->real) + ",8,320)");
        EXPECT_EQ(device->calls[3], "CreateDepthRenderSurfacePlatform(" + Text(depth->real) + ",2,240)");
        for (ThreadedRenderSurface* surface : {color, depth})
        {
            // Comparing against !succeed covers both directions: the flag has to appear on failure
            // and must stay away on success.
            EXPECT_EQ((surface->real->flags & kSurfaceCreateFailed) != 0, !succeed);
            EXPECT_EQ((surface->description.flags & kSurfaceCreateFailed) != 0, !succeed);
        }
        // Deallocation needs a stream of its own. Put into the first one, it would have freed the
        // surfaces before the checks above could look at them.
        ThreadedStreamBuffer t(ThreadedStreamBuffer::kModeGrowable, 256, kMemGfxThread);
        GfxCommandWriter u(t, false);
        GfxDeviceWorker cleanup(4, &t);
        cleanup.Startup(device, false);
        GfxCommandWrite::SurfaceCommand(u, kGfxCmd_DeallocRenderSurface, color);
        GfxCommandWrite::SurfaceCommand(u, kGfxCmd_DeallocRenderSurface, depth);
        GfxCommandWrite::Simple(u, kGfxCmd_Quit);
        cleanup.Run();
        // Both local workers let go of the device before they leave the scope. The fixture's
        // worker still owns it, and the next round uses it again.
        replay.Startup(nullptr, false);
        cleanup.Startup(nullptr, false);
    }
}

// Writes each surface command with handles or description pointers and expects the real records in
// the device calls. Null surfaces stay null, except in the render target setup, where a colour
// target that isn't set becomes the device's back buffer.
TEST_F(WorkerReplay, SurfaceCommandsNameTheRealRecordsAndTargetsFallBackToTheBackBuffer)
{
    ThreadedRenderSurface* color = PLIMO_NEW(ThreadedRenderSurface, kMemGfxThread)();
    ThreadedRenderSurface* depth = PLIMO_NEW(ThreadedRenderSurface, kMemGfxThread)();
    // These two are never allocated through a command. Their real pointers are filled in by
    // SetBackBufferContext and lead to records that belong to the device, so the test deletes the
    // handles itself at the end.
    ThreadedRenderSurface* backColor = PLIMO_NEW(ThreadedRenderSurface, kMemGfxThread)();
    ThreadedRenderSurface* backDepth = PLIMO_NEW(ThreadedRenderSurface, kMemGfxThread)();
    color->description.width = 64;
    int context = 0;
    GfxCommandWrite::AllocRenderSurface(out, color, true);
    GfxCommandWrite::AllocRenderSurface(out, depth, false);
    GfxCommandWrite::SetSurfaceInUse(out, kGfxCmd_SetColorSurfaceInUse, color, true);
    GfxCommandWrite::SetSurfaceInUse(out, kGfxCmd_SetDepthSurfaceInUse, depth, false);
    GfxCommandWrite::PrepareColorSurfaceForReuse(out, color, 1, 2, true, 0.5f);
    GfxCommandWrite::PrepareDepthSurfaceForReuse(out, depth, true, 3, 4, false, 1.5f);
    GfxCommandWrite::AliasRenderSurface(out, color, 21);
    GfxCommandWrite::SurfaceCommand(out, kGfxCmd_DestroyRenderSurfacePlatform, color);
    GfxCommandWrite::SurfaceCommand(out, kGfxCmd_DiscardContents, depth);
    GfxCommandWrite::SurfaceCommand(out, kGfxCmd_GenerateMips, color);
    GfxRenderTargetSetup setup;
    // One colour target is announced but not assigned, while depth is given. The expected call
    // therefore pairs the device's own back buffer colour with the real depth record.
    setup.colorCount = 1;
    setup.depth = RenderSurfaceHandle(&depth->description);
    GfxCommandWrite::ApplyRenderTargets(out, setup);
    GfxCommandWrite::ResolveColorSurface(out, color, nullptr);
    GfxCommandWrite::ResolveDepthIntoTexture(out, nullptr, depth);
    GfxCommandWrite::SetRenderSurfaceOption(out, color, 5);
    GfxCommandWrite::CopyRenderSurfaceRecord(out, color, depth);
    // A surface may also be named by the address of its description. The worker has to get from
    // there to the real record, as the expected call shows c for the first argument.
    GfxCommandWrite::GrabIntoRenderTexture(out, &color->description, nullptr, 1, 2, 3, 4);
    GfxCommandWrite::SetRenderSurfaceName(out, color, "shadow");
    GfxCommandWrite::SetBackBufferColorDepthSurface(out, color, depth);
    GfxCommandWrite::SetBackBufferContext(out, &context, backColor, backDepth);
    GfxNativePluginCustomEventPayload event{};
    event.surface = &color->description;
    GfxCommandWrite::IssueNativePluginCustomEvent(out, nullptr, event);
    Replay();

    // These texts can be built after the replay and not before, since it is the alloc commands
    // that set the real pointers.
    const std::string c = Text(color->real), d = Text(depth->real);
    const std::string none = Text(static_cast<void*>(nullptr));
    const std::vector<std::string> expected = {
        "AllocRenderSurface(1)",
        "AllocRenderSurface(0)",
        "SetColorSurfaceInUse(" + c + ",1)",
        "SetDepthSurfaceInUse(" + d + ",0)",
        "PrepareColorSurfaceForReuse(" + c + ",1,2,1,0.5)",
        "PrepareDepthSurfaceForReuse(" + d + ",1,3,4,0,1.5)",
        "AliasRenderSurface(" + c + ",21,64)",
        "DestroyRenderSurfacePlatform(" + c + ")",
        "DiscardContents(" + d + ")",
        "GenerateMips(" + c + ")",
        "ApplyRenderTargets(1," + Text(&device->backColor) + "," + d + ")",
        "ResolveColorSurface(" + c + "," + none + ")",
        "ResolveDepthIntoTexture(" + none + "," + d + ")",
        "SetRenderSurfaceOption(" + c + ",5)",
        "CopyRenderSurfaceRecord(" + c + "," + d + ")",
        "GrabIntoRenderTexture(" + c + "," + none + ",1,2,3,4)",
        "SetRenderSurfaceName(" + c + ",shadow)",
        "SetBackBufferColorDepthSurface(" + c + "," + d + ")",
        "SetBackBufferContext(" + Text(&context) + ")",
        "IssueNativePluginCustomEvent(" + none + "," + c + ")",
    };
    // Comparing the whole list at once also checks the order of the calls and that no command
    // caused an additional one.
    EXPECT_EQ(Calls(), expected);
    EXPECT_EQ(backColor->real, &device->backColor);
    EXPECT_EQ(backDepth->real, &device->backDepth);

    ThreadedStreamBuffer again(ThreadedStreamBuffer::kModeGrowable, 256, kMemGfxThread);
    GfxCommandWriter second(again, false);
    GfxDeviceWorker other(4, &again);
    other.Startup(device, false);
    // Just the two allocated surfaces go through the dealloc command; the back buffer handles
    // point at records that the device keeps.
    for (ThreadedRenderSurface* surface : {color, depth})
        GfxCommandWrite::SurfaceCommand(second, kGfxCmd_DeallocRenderSurface, surface);
    GfxCommandWrite::Simple(second, kGfxCmd_Quit);
    other.Run();
    // Leaves the fixture's worker as the owner of the device.
    other.Startup(nullptr, false);
    PLIMO_DELETE(backColor, kMemGfxThread);
    PLIMO_DELETE(backDepth, kMemGfxThread);
}

// Serves as the skin's release callback. The influences buffer has its own delete command in the
// test, so deleting the skin must not touch it.
static void ReleaseNothing(void*) {}

// Skinning carries its own copy of the skin description, so the job that owned it may be gone before the
// render thread skins; the influences handle becomes the real buffer and the copy releases nothing.
TEST_F(WorkerReplay, SkinPoseBuffersAreFreedWithOrWithoutARealBufferAndSkinningOwnsItsDescription)
{
    // One pose buffer gets a create command and the other doesn't. Deleting the second has to free
    // its handle without calling the device, which has no object for it.
    ThreadedGPUSkinPoseBuffer* made = PLIMO_NEW(ThreadedGPUSkinPoseBuffer, kMemGfxThread)();
    ThreadedGPUSkinPoseBuffer* never = PLIMO_NEW(ThreadedGPUSkinPoseBuffer, kMemGfxThread)();
    ThreadedBuffer* source = MakeBuffer(8);
    ThreadedBuffer* influences = MakeBuffer(8);
    SkinMeshInfo* skin = PLIMO_NEW(SkinMeshInfo, kMemGfxThread)();
    skin->vertexCount = 7;
    skin->influences = influences;
    skin->release = &ReleaseNothing;
    GfxCommandWrite::CreateBuffer(out, source, nullptr, 0);
    GfxCommandWrite::CreateBuffer(out, influences, nullptr, 0);
    GfxCommandWrite::GPUSkinPoseBufferCommand(out, kGfxCmd_CreateGPUSkinPoseBuffer, made);
    GfxCommandWrite::UpdateSkinPoseBuffer(out, made, skin);
    // The text is taken while the skin still exists, because it is deleted before the replay.
    // UpdateSkinPoseBuffer carries the address itself, whereas SkinOnGPU carries the contents.
    const std::string skinText = Text(skin);
    GfxCommandWrite::SkinOnGPU(out, source, 24, skin, made, nullptr, true);
    PLIMO_DELETE(skin, kMemGfxThread);
    GfxCommandWrite::GPUSkinPoseBufferCommand(out, kGfxCmd_DeleteGPUSkinPoseBuffer, made);
    GfxCommandWrite::GPUSkinPoseBufferCommand(out, kGfxCmd_DeleteGPUSkinPoseBuffer, never);
    GfxCommandWrite::DeleteBuffer(out, source);
    GfxCommandWrite::DeleteBuffer(out, influences);
    Replay();

    const std::string pose = Text(static_cast<void*>(&device->stateObjects[4]));
    // Three creates, the update, the skinning and three deletes make eight; a device call for the
    // pose buffer that was never created would be the ninth.
    ASSERT_EQ(Calls().size(), 8u);
    EXPECT_EQ(Calls()[3], "UpdateSkinPoseBuffer(" + pose + "," + skinText + ")");
    ASSERT_EQ(Calls()[7].substr(0, 13), "DeleteBuffer(");
    // The handle is gone after the replay, so the real address is cut out of the log: 13
    // characters for the name and its bracket in front, and one closing bracket behind.
    const std::string realInfluences = Calls()[7].substr(13, Calls()[7].size() - 14);
    EXPECT_NE(realInfluences, Text(static_cast<void*>(influences)));
    // The influences appear as the real buffer, followed by the 7 vertices copied from the skin.
    // The skin had already been deleted by then, so these values come from the copy in the stream.
    EXPECT_NE(Calls()[4].find(",24," + realInfluences + ",7,0," + pose + "," +
                              Text(static_cast<void*>(nullptr)) + ",1)"),
              std::string::npos)
        << Calls()[4];
    EXPECT_EQ(Calls()[5], "DeleteGPUSkinPoseBuffer(" + pose + ")");
    EXPECT_EQ(Calls()[6].substr(0, 13), "DeleteBuffer(") << "no device call for the pose buffer never made";
}

// Covers commands that refer to the caller's memory instead of carrying it. The upload's bytes are
// read where they lie, and the results are written back through pointers, so all of these locals
// have to outlive the replay.
TEST_F(WorkerReplay, TextureUploadsByPointerPassTheCallersMemoryAndSyncCommandsFillTheirResults)
{
    // Four bytes are uploaded with the mark in the last one, which gives the 9 in the expected
    // call.
    static uint8_t pixels[16] = {0, 0, 0, 9};
    GfxUploadTexture2DPayload upload{12, 2, 4, 1, 1, 8, 1, 1, 0, 0};
    GfxCommandWrite::UploadTexture2D(out, upload, pixels);
    SparseTextureInfo info;
    GfxCreateSparseTexturePayload sparse{12, 8, 64, 64, 1, &info};
    GfxCommandWrite::CreateSparseTexture(out, sparse);
    bool captured = false, readBack = false;
    uint8_t rgba[4];
    GfxCommandWrite::CaptureScreenshot(out, 1, 2, 3, 4, rgba, &captured);
    GfxCommandWrite::ReadbackImage(out, reinterpret_cast<ImageReference*>(&info), 1, 2, 3, 4, 5, 6,
                                   &readBack);
    Replay();

    EXPECT_EQ(Calls()[0], "UploadTexture2D(12,2,9,4,1,1,8,1,1,0,0)");
    EXPECT_EQ(device->lastData, pixels);
    // The tile size isn't set by the test; it is filled in by the device while the create command
    // is replayed.
    EXPECT_EQ(info.tileWidth, 32);
    EXPECT_EQ(info.tileHeight, 16);
    EXPECT_TRUE(captured);
    EXPECT_TRUE(readBack);
    EXPECT_EQ(Calls()[2], "CaptureScreenshot(1,2,3,4," + Text(static_cast<void*>(rgba)) + ")");
}

// With size 0 the command carries the pointer, and with a size it carries a copy of the bytes. The
// device call looks the same in both cases and has no size, so a plugin has to know the length by
// other means.
TEST_F(WorkerReplay, NativePluginDataTravelsInTheStreamAndTheDeviceGetsNoSize)
{
    uint8_t payload[5] = {1, 2, 3, 4, 5};
    int callback = 0;
    NativePluginEventAndDataFunc func = reinterpret_cast<NativePluginEventAndDataFunc>(&callback);
    // Measuring the write position around the two commands gives the space each one takes. The
    // pointer needs 8 bytes, and so do the 5 data bytes once they are padded, so both commands
    // come to 40.
    const int before = stream.GetWritePosition();
    GfxCommandWrite::IssueNativePluginEventAndData(out, func, 7, payload, 0);
    const int withPointer = stream.GetWritePosition() - before;
    GfxCommandWrite::IssueNativePluginEventAndData(out, func, 8, payload, 5);
    const int withData = stream.GetWritePosition() - before - withPointer;
    // id 4, padding 4, callback 8, event 4, padding 4, size 8: then the pointer (8) or the bytes (5 -> 8).
    EXPECT_EQ(withPointer, 40);
    EXPECT_EQ(withData, 40);
    out.Submit();
    GfxCommandWrite::Simple(out, kGfxCmd_Quit);
    // The commands are executed one at a time because the device remembers just the latest data
    // pointer, which has to be checked before the second command replaces it.
    worker.ExecuteCommand(stream);
    EXPECT_EQ(device->lastData, payload);
    worker.ExecuteCommand(stream);
    // A different address with equal contents means that the device was handed the copy. That copy
    // lives in the stream's memory and is valid while the stream holds it.
    EXPECT_NE(device->lastData, payload);
    EXPECT_EQ(std::memcmp(device->lastData, payload, 5), 0);
    const std::string cb = Text(reinterpret_cast<void*>(func));
    EXPECT_EQ(Calls()[0], "IssueNativePluginEventAndData(" + cb + ",7,0)");
    EXPECT_EQ(Calls()[1], "IssueNativePluginEventAndData(" + cb + ",8,0)");
}

// Takes a compute program and its constant buffers from creation to destruction. Commands carry
// the address of a cell, the replayed create command stores the device's object in it, and later
// commands read it there. The commands in one stream must therefore keep the order create, use,
// destroy.
TEST_F(WorkerReplay, ComputeObjectsAreFilledUsedAndFreedThroughTheirCells)
{
    ThreadedComputeProgram* program = PLIMO_NEW(ThreadedComputeProgram, kMemGfxThread)();
    ThreadedComputeConstantBuffer* buffers[3];
    for (int i = 0; i < 3; ++i)
    {
        buffers[i] = PLIMO_NEW(ThreadedComputeConstantBuffer, kMemGfxThread)();
        // The sizes are 16, 32 and 48. The create call logs the last one, so 48 shows that the
        // whole list was read.
        buffers[i]->size = 16 * (i + 1);
    }
    const uint8_t code[3] = {1, 2, 33};
    const uint8_t constants[4] = {200, 0, 0, 0};
    const uint32_t sizes[2] = {16, 32};
    const uint32_t offsets[2] = {0, 16};
    const int points[2] = {1, 2};
    ComputeShaderKernel kernel(kMemGfxThread);
    kernel.textures.push_back({5, 0});
    kernel.randomWriteTargets.push_back({6, 1});
    // The binding lists get their length from the texture and target lists filled above, so this
    // must come before the bindings are indexed.
    kernel.ResizeBindings();
    kernel.bindings.textureIds[0] = 44;
    kernel.bindings.randomWriteMips[0] = 2;
    ThreadedBuffer* index = MakeBuffer(12);

    GfxCommandWrite::CreateComputeProgram(out, program, code, 3);
    GfxCommandWrite::CreateComputeConstantBuffers(out, 3, buffers);
    GfxCommandWrite::UpdateComputeConstantBuffers(out, 2, buffers, 3, constants, 4, sizes, offsets, points);
    GfxCommandWrite::ComputeProgramCommand(out, kGfxCmd_BeginComputePass, program);
    GfxCommandWrite::UpdateComputeResources(out, kernel);
    GfxCommandWrite::DispatchComputeProgram(out, kGfxCmd_DispatchComputeProgram, program, 8, 4, 1);
    GfxCommandWrite::DispatchComputeProgram(out, kGfxCmd_DispatchComputeProgramIndirect, program, 3, 12, 0);
    // The kernel goes by address here, as the expected text with &kernel shows, so it has to stay
    // alive until the replay.
    GfxCommandWrite::ResolveComputeProgramResources(out, program, &kernel, nullptr, 0, true);
    GfxCommandWrite::CreateBuffer(out, index, nullptr, 0);
    GfxCommandWrite::DrawIndexedNullGeometry(out, kPrimitiveTriangles, index, 6, 2, 1);
    GfxCommandWrite::DrawIndexedNullGeometryIndirect(out, kPrimitiveTriangles, index, 3, 4);
    // A null entry in the middle keeps its position in the list that the device receives. The
    // buffer left out is destroyed by the next command, so no cell is destroyed twice.
    ThreadedComputeConstantBuffer* withNull[3] = {buffers[0], nullptr, buffers[2]};
    GfxCommandWrite::DestroyComputeConstantBuffers(out, 3, withNull);
    GfxCommandWrite::DestroyComputeConstantBuffers(out, 1, &buffers[1]);
    GfxCommandWrite::ComputeProgramCommand(out, kGfxCmd_DestroyComputeProgram, program);
    GfxCommandWrite::DeleteBuffer(out, index);
    Replay();

    const std::string p = Text(static_cast<void*>(&device->stateObjects[5]));
    const std::string cb0 = Text(static_cast<void*>(&device->stateObjects[6]));
    const std::string cb1 = Text(static_cast<void*>(&device->stateObjects[7]));
    const std::string none = Text(static_cast<void*>(nullptr));
    const std::string tri = Text(int(kPrimitiveTriangles));
    ASSERT_EQ(Calls().size(), 15u);
    EXPECT_EQ(Calls()[0], "CreateComputeProgram(33,3)");
    EXPECT_EQ(Calls()[1], "CreateComputeConstantBuffers(3,48)");
    // The values after the 200 are those of the second buffer: size 32, offset 16 and bind point
    // 2. The buffer itself shows up as cb1, the object stored in the second cell.
    EXPECT_EQ(Calls()[2], "UpdateComputeConstantBuffers(2," + cb1 + ",3,200,32,16,2)");
    EXPECT_EQ(Calls()[3], "BeginComputePass(" + p + ")");
    // One texture with id 44 stands at the front and one write target with mip 2 at the end,
    // matching the bindings set before.
    EXPECT_EQ(Calls()[4], "UpdateComputeResources(1,44,0,0,1,2)");
    EXPECT_EQ(Calls()[5], "DispatchComputeProgram(" + p + ",8,4,1)");
    // The writer is shared with the direct dispatch and takes three numbers. The indirect call
    // uses two of them, so the trailing 0 doesn't appear.
    EXPECT_EQ(Calls()[6], "DispatchComputeProgramIndirect(" + p + ",3,12)");
    EXPECT_EQ(Calls()[7], "ResolveComputeProgramResources(" + p + "," + Text(&kernel) + "," + none + ",0,1)");
    // The first and the third buffer have the same device object and the second a different one,
    // which is why cb0 is expected on both sides of the null.
    EXPECT_EQ(Calls()[11], "DestroyComputeConstantBuffers(3," + cb0 + ";" + none + ";" + cb0 + ")");
    EXPECT_EQ(Calls()[12], "DestroyComputeConstantBuffers(1," + cb1 + ")");
    EXPECT_EQ(Calls()[13], "DestroyComputeProgram(" + p + ")");
    EXPECT_NE(Calls()[9].find("DrawIndexedNullGeometry(" + tri + ","), std::string::npos);
    EXPECT_NE(Calls()[9].find(",6,2,1)"), std::string::npos);
    EXPECT_NE(Calls()[10].find(",3,4)"), std::string::npos);
}

// Seventeen entries is one more than the limit. A refused command must still read past its
// complete payload, or the next command would be looked for in the middle of it. An ordinary
// command follows each refused one to show that the reader arrived in the right place.
TEST_F(WorkerReplay, ComputeCountsAboveSixteenAreReportedAndSkippedWithoutTheDevice)
{
    ThreadedComputeConstantBuffer* buffers[17] = {};
    const uint32_t sizes[17] = {};
    const int points[17] = {};
    const uint8_t data[8] = {};
    ComputeShaderKernel kernel(kMemGfxThread);
    // The limit applies to the lists inside a kernel too; here it is the samplers that go over it
    // while the other lists stay empty.
    for (int i = 0; i < 17; ++i)
        kernel.samplers.push_back({i, i});
    kernel.ResizeBindings();
    LogCapture log;
    GfxCommandWrite::CreateComputeConstantBuffers(out, 17, buffers);
    GfxCommandWrite::SetWireframe(out, true);
    GfxCommandWrite::DestroyComputeConstantBuffers(out, 17, buffers);
    GfxCommandWrite::SetWireframe(out, false);
    GfxCommandWrite::UpdateComputeConstantBuffers(out, 17, buffers, 1, data, 8, sizes, sizes, points);
    GfxCommandWrite::SetRendererLevel(out, 2);
    GfxCommandWrite::UpdateComputeResources(out, kernel);
    GfxCommandWrite::SetRendererLevel(out, 3);
    Replay();

    // The ordinary commands are all there in order, and none of the four refused ones reached the
    // device.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"SetWireframe(1)", "SetWireframe(0)", "SetRendererLevel(2)",
                                                 "SetRendererLevel(3)"}));
    EXPECT_EQ(log.Count("Gfx command 10161 refused: 17 entries, at most 16 are supported"), 1);
    EXPECT_EQ(log.Count("Gfx command 10165 refused: 17 entries, at most 16 are supported"), 1);
    // Four refused commands give four messages, so a refusal is reported once and nothing else is
    // logged.
    EXPECT_EQ(log.Entries().size(), 4u);
}

// An id without a command is reported together with the id before it and then passed over. The
// loop carries on with the next four bytes, so these ids are written bare, without a payload that
// would be taken for further ids.
TEST_F(WorkerReplay, UnassignedIdsAreReportedWithTheCommandBeforeThem)
{
    LogCapture log;
    GfxCommandWrite::SetWireframe(out, true);
    for (uint32_t id : {10000u, 10188u, 10021u})
        out.U32(id);
    GfxCommandWrite::SetWireframe(out, false);
    Replay();

    EXPECT_TRUE(log.Contains("Gfx command not handled: 10000 (Last command: 10111)"));
    // The command before this one was itself unassigned and is named all the same, so the worker
    // remembers an id whether or not it can handle it.
    EXPECT_TRUE(log.Contains("Gfx command not handled: 10188 (Last command: 10000)"));
    EXPECT_TRUE(log.Contains("Gfx command not handled: 10021 (Last command: 10188)"));
    EXPECT_EQ(Calls(), (std::vector<std::string>{"SetWireframe(1)", "SetWireframe(0)"}));
    // Quit counts as the last command as well, even though it ends the loop.
    EXPECT_EQ(worker.GetLastCommand(), uint32_t(kGfxCmd_Quit));
}

// Doesn't use Replay, which would put Quit at the end. Here a command stands behind Quit, already
// submitted, and it must stay in the stream: the read position stops right after Quit and the
// device sees no call.
TEST_F(WorkerReplay, QuitEndsTheLoopAndLeavesLaterCommandsUnread)
{
    GfxCommandWrite::Simple(out, kGfxCmd_Quit);
    const int afterQuit = stream.GetWritePosition();
    GfxCommandWrite::SetWireframe(out, true);
    out.Submit();
    worker.Run();
    EXPECT_EQ(stream.GetReadPosition(), afterQuit);
    EXPECT_TRUE(Calls().empty());
}

// In ring mode the writer can reuse space once the reader has published how far it got, and the
// loop does so after 128 commands. A growable stream has no space to hand back, so its published
// position stays 0.
TEST(GfxDeviceWorker, TheLoopPublishesItsReadPositionEvery128CommandsOnlyInRingMode)
{
    struct Case
    {
        ThreadedStreamBuffer::Mode mode;
        int published;
    };
    // A SetWireframe takes 8 bytes, so the first 128 end at 128 * 8 = 1024, which is the position
    // expected in ring mode.
    for (const Case& c :
         {Case{ThreadedStreamBuffer::kModeThreaded, 128 * 8}, Case{ThreadedStreamBuffer::kModeGrowable, 0}})
    {
        ThreadedStreamBuffer stream(c.mode, 1 << 16, kMemGfxThread);
        GfxCommandWriter out(stream, false);
        GfxDeviceWorker worker(4, &stream);
        worker.Startup(PLIMO_NEW(CommandLogDevice, kMemGfxDevice)(), false);
        // More than 128 and less than 256 commands lead to a single publication. The last two and
        // Quit are read after it and don't move the published position.
        for (int i = 0; i < 130; ++i)
            GfxCommandWrite::SetWireframe(out, i % 2 != 0);
        GfxCommandWrite::Simple(out, kGfxCmd_Quit);
        // Everything is submitted before Run because reader and writer share this thread, and
        // nobody could supply more data once the loop has started.
        out.Submit();
        worker.Run();
        EXPECT_EQ(stream.GetPublishedReadPosition(), c.published) << c.mode;
    }
}

// Zero is left out of the sequence: 0xFFFFFFFF + 1 wraps to 0 and is moved on to 1. The step from
// 0x7FFFFFFF to 0x80000000 shows that the counter is unsigned and has no break in the middle.
TEST(GfxDeviceWorker, FencesCountUpAndSkipZero)
{
    struct Case
    {
        uint32_t fence;
        uint32_t next;
    };
    for (const Case& c : {Case{0, 1}, Case{1, 2}, Case{0x7FFFFFFF, 0x80000000}, Case{0xFFFFFFFF, 1}})
        EXPECT_EQ(GfxDeviceWorker::NextCPUFence(c.fence), c.next) << c.fence;
}

// A writer made with true records into a list that is played from memory later, so data blocks are
// put directly behind their payloads. The list has to close with DisplayListEnd, which brings the
// worker's depth back down.
TEST(GfxDeviceWorker, DisplayListsCarryTheirDataInlineAndEndTheirLevel)
{
    ThreadedStreamBuffer list(ThreadedStreamBuffer::kModeGrowable, 256, kMemGfxThread);
    GfxCommandWriter record(list, true);
    static uint8_t pixels[5] = {1, 2, 3, 4, 55};
    GfxUploadTextureSubData2DPayload upload{12, 5, 0, 0, 0, 1, 1, 8, 0};
    GfxCommandWrite::UploadTextureSubData2D(record, upload, pixels);
    GfxCommandWrite::SetComputeBufferData(record, 3, pixels, 5, 0);
    // The recorded length adds up to 84 bytes. The upload takes 4 + 36 + 8 = 48, with its five
    // data bytes padded to 8; the buffer data takes 4 + 4 + 8 + 8 + 8 = 32; and this end marker
    // takes 4.
    GfxCommandWrite::Simple(record, kGfxCmd_DisplayListEnd);
    // Nothing was streamed: the recorded bytes are the payloads and the blocks, padded to 4.
    EXPECT_EQ(list.GetWritePosition(), 4 + 36 + 8 + 4 + 4 + 8 + 8 + 8 + 4);

    ThreadedStreamBuffer main(ThreadedStreamBuffer::kModeGrowable, 256, kMemGfxThread);
    CommandLogDevice* device = PLIMO_NEW(CommandLogDevice, kMemGfxDevice)();
    GfxDeviceWorker worker(4, &main);
    worker.Startup(device, false);
    // Plays the recorded bytes directly, so nothing has to be written to the worker's main stream,
    // not even Quit.
    worker.PlayDisplayList(list.GetReadBuffer(), list.GetWritePosition());
    EXPECT_EQ(worker.GetDisplayListDepth(), 0);
    EXPECT_EQ(device->calls, (std::vector<std::string>{"UploadTextureSubData2D(12,55,5,0,0,0,1,1,8,0)",
                                                       "SetComputeBufferData(3,55,5,0)"}));
    // The data pointer lies inside the list's own buffer, so the device reads the block in place.
    // The list must therefore stay alive and unchanged while it is played.
    EXPECT_GE(device->lastData, reinterpret_cast<const uint8_t*>(list.GetReadBuffer()));
    EXPECT_LT(device->lastData,
              reinterpret_cast<const uint8_t*>(list.GetReadBuffer()) + list.GetWritePosition());
}

// Some commands publish the read position as soon as they have been read instead of waiting for
// the loop's regular turn. The table fixes which of the commands listed do so, and a command that
// changes sides has to change its row too.
TEST(GfxDeviceWorker, CommandsMarkedReleaseHandTheirSpaceBackAtOnceAndOthersDoNot)
{
    // A plain function pointer is enough here, because none of the lambdas in the table captures
    // anything.
    typedef void (*Write)(GfxCommandWriter&);
    struct Case
    {
        const char* name;
        Write write;
        bool releases;
    };
    const Case cases[] = {
        {"Clear", [](GfxCommandWriter& o) { GfxCommandWrite::Clear(o, 1, ColorRGBA(0, 0, 0, 1), 1, 0); },
         true},
        {"SetGlobalDepthBias", [](GfxCommandWriter& o) { GfxCommandWrite::SetGlobalDepthBias(o, 1, 2); },
         true},
        {"EndDynamicBatch", [](GfxCommandWriter& o) { GfxCommandWrite::EndDynamicBatch(o, 0); }, true},
        {"ImmediateEnd", [](GfxCommandWriter& o) { GfxCommandWrite::Simple(o, kGfxCmd_ImmediateEnd); }, true},
        {"Flush", [](GfxCommandWriter& o) { GfxCommandWrite::Simple(o, kGfxCmd_Flush); }, true},
        {"InsertCPUFence", [](GfxCommandWriter& o) { GfxCommandWrite::Simple(o, kGfxCmd_InsertCPUFence); },
         true},
        {"DeleteTexture",
         [](GfxCommandWriter& o) { GfxCommandWrite::TextureCommand(o, kGfxCmd_DeleteTexture, 3); }, true},
        {"CopyTexture", [](GfxCommandWriter& o) { GfxCommandWrite::CopyTexture(o, 3, 4); }, true},
        {"HandleDynamicVBOFrame", [](GfxCommandWriter& o) { GfxCommandWrite::HandleDynamicVBOFrame(o, 1); },
         true},
        {"AsyncResourceUploadStep",
         [](GfxCommandWriter& o) { GfxCommandWrite::AsyncResourceUploadStep(o, 1, 2, 3); }, true},
        {"SetWireframe", [](GfxCommandWriter& o) { GfxCommandWrite::SetWireframe(o, true); }, false},
        {"SyncGeometryJob", [](GfxCommandWriter& o) { GfxCommandWrite::SyncGeometryJob(o, 1); }, false},
        {"ImmediateBegin",
         [](GfxCommandWriter& o) { GfxCommandWrite::ImmediateBegin(o, kPrimitiveLines, 1); }, false},
        {"BeginDisplay", [](GfxCommandWriter& o) { GfxCommandWrite::OneValue(o, kGfxCmd_BeginDisplay, 0); },
         false},
        {"SetComputeBufferCounterValue",
         [](GfxCommandWriter& o)
         { GfxCommandWrite::TwoValues(o, kGfxCmd_SetComputeBufferCounterValue, 1, 2); },
         false},
    };
    for (const Case& c : cases)
    {
        // Ring mode is needed, as a growable stream publishes nothing in the loop. The new stream
        // starts with a published position of 0, which is the value expected from the commands
        // that don't release.
        ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, 1 << 16, kMemGfxThread);
        GfxCommandWriter out(stream, false);
        GfxDeviceWorker worker(4, &stream);
        worker.Startup(PLIMO_NEW(CommandLogDevice, kMemGfxDevice)(), false);
        // This leading command doesn't release its space by itself. When the tested command does,
        // the published position has to move past both of them.
        GfxCommandWrite::SetWireframe(out, false);
        c.write(out);
        out.Submit();
        // Executing the two commands singly keeps the loop's publication after 128 commands and
        // the Quit command out of the result.
        worker.ExecuteCommand(stream);
        worker.ExecuteCommand(stream);
        EXPECT_EQ(stream.GetPublishedReadPosition(), c.releases ? stream.GetReadPosition() : 0) << c.name;
    }
}
