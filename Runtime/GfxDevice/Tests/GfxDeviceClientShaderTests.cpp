/*
 * Checks how shader programs and their values travel through GfxDeviceClient: set at once,
 * recorded into a stream, or kept in a display list and played again with other globals.
 * ClientFixture puts a logging device behind the client, and its TakeCalls waits for the recorded
 * work before the log or lastValues is read. The expected bytes come from PrepareValues, run
 * directly on the same sheets and the client's built-in values. Most of the list cases record,
 * play with Call, compare what arrived, and then release the list they own.
 */
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuPrograms/BuiltinShaderValues.h"
#include "Runtime/GfxDevice/GpuPrograms/GpuProgramParameters.h"
#include "Runtime/GfxDevice/Tests/GfxDeviceClientFixture.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/Threaded/ThreadedDisplayList.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
int32_t Id(const char* name)
{
    return FastPropertyName::IDFromString(name);
}

// One pass: a program per used stage with its parameter set.
struct Pass
{
    // The slot is where the program is placed and the kind is the stage the program itself claims;
    // the cases set them apart on purpose. The pointer arrays refer to members of this same
    // object, so a copied Pass would still point into the first one. Unused slots stay null.
    explicit Pass(const std::vector<std::pair<int, int>>& stageKinds)
    {
        for (const auto& [slot, kind] : stageKinds)
        {
            stagePrograms[slot].m_StageKind = kind;
            programs[slot] = &stagePrograms[slot];
            parameters[slot] = &stageParameters[slot];
        }
    }
    GpuProgram stagePrograms[6] = {GpuProgram(kMemGfxDevice), GpuProgram(kMemGfxDevice),
                                   GpuProgram(kMemGfxDevice), GpuProgram(kMemGfxDevice),
                                   GpuProgram(kMemGfxDevice), GpuProgram(kMemGfxDevice)};
    GpuProgramParameters stageParameters[6];
    const GpuProgram* programs[6] = {};
    const GpuProgramParameters* parameters[6] = {};
};

// What the program's values are with these sheets and the client's built-ins, evaluated directly.
std::vector<uint8_t> Expected(GfxDevice& client, const GpuProgramParameters& parameters,
                              const ShaderPropertySheet* material, const ShaderPropertySheet* global)
{
    dynamic_array<uint8_t> out(kMemTempAlloc);
    parameters.PrepareValues(GetBuiltinShaderValues(client), material, global, out, 0, nullptr, nullptr);
    return std::vector<uint8_t>(out.begin(), out.end());
}

// What the device received may be longer than the expected values, so only the leading part is
// compared. The minimum avoids reading past a shorter result, which then fails the comparison by
// its size.
std::vector<uint8_t> Head(const std::vector<uint8_t>& bytes, size_t size)
{
    return std::vector<uint8_t>(bytes.begin(), bytes.begin() + std::min(size, bytes.size()));
}

// A vertex program reading a material value, global values of every kind and a matrix no sheet has.
void AddPatchedParameters(GpuProgramParameters& parameters)
{
    parameters.AddValueParam("_MatS", 0, 0, 0, 1, -1, nullptr);
    parameters.AddValueParam("_GlobS", 1, 0, 0, 1, -1, nullptr);
    parameters.AddValueParam("_GlobV", 2, 4, 0, 4, -1, nullptr);
    parameters.AddMatrixParamDefault("_NoMatrix", 3, 0, 0, 4, 4, -1, nullptr);
    parameters.AddTextureParam("_GlobT", 0, 1, 2, nullptr);
    parameters.AddBufferParam("_GlobB", 0, nullptr);
    parameters.Finalize();
}

// The scale changes each kind of value, so two fillings can be told apart: 1 gives the scalar 2,
// texture 31 and buffer 41, while 9 gives 18, 39 and 49. Only two vectors are set, although the
// parameter has room for four.
void FillGlobals(ShaderPropertySheet& sheet, float scale)
{
    sheet.SetFloat(Id("_GlobS"), 2.0f * scale);
    const float vectors[2][4] = {{scale, 2, 3, 4}, {5, 6, 7, scale}};
    sheet.SetArray(Id("_GlobV"), ShaderPropertySheet::kVector, vectors, 2);
    sheet.SetTextureByID(Id("_GlobT"), static_cast<int32_t>(30 + scale), 2, 0);
    sheet.SetBuffer(Id("_GlobB"), static_cast<uint32_t>(40 + scale));
}

const uint32_t kModes[] = {kDirectClient, kThreadedWithoutThread, kThreadedClient};
} // namespace

TEST(GfxDeviceClientShaders, StagesAreActiveByTheProgramsOwnStageAndValuesMatchADirectEvaluation)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<int, int>> stageKinds; // slot, program stage kind
        // Kind 6 in the vertex slot switches on stages 1 and 2 together. A program whose kind does
        // not fit its slot switches on none, yet its values are still passed on, as the loop over
        // lastValues expects.
        std::vector<int> active;
    };
    const Case cases[] = {
        {"vertex only", {{1, 1}}, {1}},
        {"linked program in the vertex slot", {{1, 6}}, {1, 2}},
        {"vertex and fragment", {{1, 1}, {2, 2}}, {1, 2}},
        {"a program in a slot not its own", {{3, 1}}, {}},
    };
    ShaderPropertySheet material;
    material.SetFloat(Id("_MatS"), 3.0f);
    ShaderPropertySheet global;
    FillGlobals(global, 1.0f);
    for (uint32_t flags : kModes)
    {
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << "flags " << flags << ", " << c.what);
            ClientFixture fixture(flags);
            GfxDeviceClient& client = *fixture.client;
            Pass pass(c.stageKinds);
            for (const auto& entry : c.stageKinds)
                AddPatchedParameters(pass.stageParameters[entry.first]);
            client.SetShaders(pass.programs, pass.parameters, &material, &global);
            for (int stage = 0; stage < 6; ++stage)
            {
                const bool active = std::find(c.active.begin(), c.active.end(), stage) != c.active.end();
                EXPECT_EQ(client.IsShaderActive(static_cast<ShaderType>(stage)), active) << stage;
            }
            // The client answers IsShaderActive before anything has been played, but lastValues is
            // written by the device and may be read only after this wait.
            fixture.TakeCalls();
            for (int stage = 0; stage < 6; ++stage)
            {
                const std::vector<uint8_t>& got = fixture.real->lastValues[stage];
                if (pass.programs[stage] == nullptr)
                {
                    EXPECT_TRUE(got.empty()) << stage;
                    continue;
                }
                const std::vector<uint8_t> expected =
                    Expected(client, pass.stageParameters[stage], &material, &global);
                EXPECT_EQ(Head(got, expected.size()), expected) << stage;
            }
        }
    }
}

TEST(GfxDeviceClientShaders, AnEmptyParameterSetWritesItsSizeAndNoValues)
{
    ClientFixture fixture(kThreadedWithoutThread);
    GfxDeviceClient& client = *fixture.client;
    Pass pass({{1, 1}});
    ThreadedStreamBuffer& stream = client.GetCurrentStream();
    const int before = stream.GetWritePosition();
    client.SetShaders(pass.programs, pass.parameters, nullptr, nullptr);
    // The id, the pointer block at the next 8-byte boundary, the one size.
    const int written = stream.GetWritePosition() - before;
    // The id takes 4 bytes and the pointers 96. If the id ends on an 8-byte boundary the total is
    // 104; otherwise 4 bytes of padding make it 108.
    EXPECT_GE(written, 4 + 96 + 4);
    EXPECT_LE(written, 8 + 96 + 4);
    const std::vector<std::string> calls = fixture.TakeCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], "SetShadersThreadable(0,P,-1,1)");
}

TEST(GfxDeviceClientShaders, AListPlayedWithNewGlobalsGivesWhatAFreshEvaluationGives)
{
    ShaderPropertySheet material;
    material.SetFloat(Id("_MatS"), 3.0f);
    ShaderPropertySheet recorded;
    FillGlobals(recorded, 1.0f);
    ShaderPropertySheet later;
    FillGlobals(later, 9.0f);
    for (uint32_t flags : kModes)
    {
        SCOPED_TRACE(testing::Message() << "flags " << flags);
        ClientFixture fixture(flags);
        GfxDeviceClient& client = *fixture.client;
        Pass pass({{1, 1}});
        AddPatchedParameters(pass.stageParameters[1]);
        const std::vector<uint8_t> atRecording =
            Expected(client, pass.stageParameters[1], &material, &recorded);
        const std::vector<uint8_t> atCall = Expected(client, pass.stageParameters[1], &material, &later);
        // If both sets of globals gave the same bytes, a list that ignored the new ones would pass
        // unnoticed.
        ASSERT_NE(atRecording, atCall);

        ASSERT_TRUE(client.BeginRecording());
        client.SetShaders(pass.programs, pass.parameters, &material, &recorded);
        ThreadedDisplayList* list = nullptr;
        // Ending the recording also plays it once, so the device already has the values of the
        // recorded globals before the first Call.
        ASSERT_TRUE(client.EndRecording(&list, &recorded));
        ASSERT_NE(list, nullptr);
        // Global scalar, vectors, matrix, texture and buffer; the material's value is baked in.
        const GpuProgramPatchList& patches = list->GetPatches();
        EXPECT_EQ(patches.values[0].size(), 1u);
        EXPECT_EQ(patches.valueElementCounts[1], 4u);
        EXPECT_EQ(patches.values[2].size(), 1u);
        EXPECT_EQ(patches.textures.size(), 1u);
        EXPECT_EQ(patches.buffers.size(), 1u);
        fixture.TakeCalls();
        EXPECT_EQ(Head(fixture.real->lastValues[1], atRecording.size()), atRecording);

        // The globals given here are written over the patched places in the list's data. The
        // material is not passed again, because its value was fixed at recording.
        list->Call(client, &later);
        fixture.TakeCalls();
        EXPECT_EQ(Head(fixture.real->lastValues[1], atCall.size()), atCall);
        // Played again with the first globals: every patched place is rewritten.
        list->Call(client, &recorded);
        fixture.TakeCalls();
        EXPECT_EQ(Head(fixture.real->lastValues[1], atRecording.size()), atRecording);
        // The stages the list set stay the client's view after a play.
        EXPECT_TRUE(client.IsShaderActive(static_cast<ShaderType>(1)));
        list->Release();
    }
}

TEST(GfxDeviceClientShaders, PatchesFillWhatTheSheetLacks)
{
    // A vector array of 4 with 2 in the sheet, a missing matrix array of 2, a missing buffer.
    ClientFixture fixture(kDirectClient);
    GfxDeviceClient& client = *fixture.client;
    Pass pass({{1, 1}});
    GpuProgramParameters& parameters = pass.stageParameters[1];
    parameters.AddValueParam("_GlobV", 0, 4, 0, 4, -1, nullptr);
    parameters.AddMatrixParamDefault("_NoMatrix", 1, 2, 0, 4, 4, -1, nullptr);
    parameters.AddBufferParam("_GlobB", 0, nullptr);
    parameters.Finalize();
    ShaderPropertySheet full;
    const float four[4][4] = {{1, 1, 1, 1}, {2, 2, 2, 2}, {3, 3, 3, 3}, {4, 4, 4, 4}};
    full.SetArray(Id("_GlobV"), ShaderPropertySheet::kVector, four, 4);
    full.SetBuffer(Id("_GlobB"), 12);
    // Holds two of the four vectors and no buffer. Playing with it must fill the rest with
    // defaults, or the vectors of 3 and 4 and the buffer 12 from the recording would still be in
    // the list's data.
    ShaderPropertySheet shorter;
    const float two[2][4] = {{5, 5, 5, 5}, {6, 6, 6, 6}};
    shorter.SetArray(Id("_GlobV"), ShaderPropertySheet::kVector, two, 2);

    ASSERT_TRUE(client.BeginRecording());
    client.SetShaders(pass.programs, pass.parameters, nullptr, &full);
    ThreadedDisplayList* list = nullptr;
    ASSERT_TRUE(client.EndRecording(&list, &full));
    list->Call(client, &shorter);
    const GpuProgramPatchList& patches = list->GetPatches();
    ASSERT_EQ(patches.values[1].size(), 1u);
    ASSERT_EQ(patches.values[2].size(), 1u);
    ASSERT_EQ(patches.buffers.size(), 1u);
    const uint8_t* data = list->GetData();
    float vectors[16];
    std::memcpy(vectors, data + patches.values[1][0].streamOffset, sizeof(vectors));
    const float expectedVectors[16] = {5, 5, 5, 5, 6, 6, 6, 6, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(vectors, expectedVectors, sizeof(vectors)));
    float matrices[32];
    std::memcpy(matrices, data + patches.values[2][0].streamOffset, sizeof(matrices));
    // Two matrices of sixteen floats follow each other. Indices 0, 5, 10 and 15 are the diagonal,
    // so i % 5 == 0 describes the identity that stands in for an absent matrix.
    for (int m = 0; m < 2; ++m)
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(matrices[16 * m + i], i % 5 == 0 ? 1.0f : 0.0f) << m << "," << i;
    // Starts at 1 so that the 0 checked below must come from the list's data.
    uint32_t buffer = 1;
    std::memcpy(&buffer, data + patches.buffers[0].streamOffset, 4);
    EXPECT_EQ(buffer, 0u);
    list->Release();
}

TEST(GfxDeviceClientShaders, ATextureNoSheetHasMakesTheRecordingRunOnceOnly)
{
    for (uint32_t flags : {kDirectClient, kThreadedWithoutThread})
    {
        SCOPED_TRACE(testing::Message() << "flags " << flags);
        ClientFixture fixture(flags);
        GfxDeviceClient& client = *fixture.client;
        Pass pass({{1, 1}});
        pass.stageParameters[1].AddTextureParam("_Missing", 0, 0, 2, nullptr);
        pass.stageParameters[1].Finalize();
        ASSERT_TRUE(client.BeginRecording());
        client.SetShaders(pass.programs, pass.parameters, nullptr, nullptr);
        ThreadedDisplayList* list = nullptr;
        // With a texture that neither sheet can supply, no list is handed out that could be played
        // again. The recorded call is not lost, though: it reaches the device once.
        EXPECT_FALSE(client.EndRecording(&list));
        EXPECT_EQ(list, nullptr);
        EXPECT_EQ(fixture.TakeCalls().size(), 1u);
        // Outside a recording the same call is simply made.
        client.SetShaders(pass.programs, pass.parameters, nullptr, nullptr);
        EXPECT_EQ(fixture.TakeCalls().size(), 1u);
    }
}

TEST(GfxDeviceClientShaders, AListWithoutPatchesIsCalledWithItsPointerOnly)
{
    ClientFixture fixture(kThreadedWithoutThread);
    GfxDeviceClient& client = *fixture.client;
    ASSERT_TRUE(client.BeginRecording());
    client.SetViewport(RectInt{0, 0, 1, 1});
    ThreadedDisplayList* list = nullptr;
    ASSERT_TRUE(client.EndRecording(&list));
    ThreadedStreamBuffer& stream = client.GetCurrentStream();
    const int before = stream.GetWritePosition();
    list->Call(client);
    // A 4-byte id, up to 4 bytes of padding and an 8-byte pointer make 16 at most, so there is no
    // room for patch data.
    EXPECT_LE(stream.GetWritePosition() - before, 16);
    fixture.TakeCalls();
    list->Release();
}

TEST(GfxDeviceClientShaders, ACallPastTheNestingLimitStillReadsItsPatchValues)
{
    for (uint32_t flags : {kDirectClient, kThreadedWithoutThread})
    {
        SCOPED_TRACE(testing::Message() << "flags " << flags);
        ClientFixture fixture(flags);
        GfxDeviceClient& client = *fixture.client;
        ShaderPropertySheet global;
        FillGlobals(global, 1.0f);
        Pass pass({{1, 1}});
        AddPatchedParameters(pass.stageParameters[1]);
        // The innermost list has patches; each outer one calls the one below between two viewports.
        std::vector<ThreadedDisplayList*> lists;
        for (int level = 1; level <= GfxDeviceClient::kMaxDisplayListDepth + 1; ++level)
        {
            ASSERT_TRUE(client.BeginRecording());
            // The width marks the entry into a level and the height its end, so the log shows
            // which lists ran and whether they ran to their last command.
            client.SetViewport(RectInt{0, 0, level, 0});
            if (lists.empty())
                client.SetShaders(pass.programs, pass.parameters, nullptr, &global);
            else
                lists.back()->Call(client, &global);
            client.SetViewport(RectInt{0, 0, 0, level});
            ThreadedDisplayList* list = nullptr;
            ASSERT_TRUE(client.EndRecording(&list, &global));
            lists.push_back(list);
        }
        // Each recording was also played when it ended. Those calls are dropped here, and the log
        // capture starts afterwards, so only the final Call is counted.
        fixture.TakeCalls();
        LogCapture log;
        lists.back()->Call(client, &global);
        // Levels 5 to 2 run whole, level 1 is not entered; nothing after the refused call is lost.
        const std::vector<std::string> calls = fixture.TakeCalls();
        EXPECT_EQ(log.Count("Display lists nested deeper than 4 levels are not played"), 1);
        // Four lists with two viewports each make 8 calls. The first four go inward from level 5
        // to 2, so index 3 is the entry into level 2, and index 4 its end. The refused call's
        // patch values must still be taken from the stream, or the viewport after it would be read
        // from the wrong place.
        ASSERT_EQ(calls.size(), 8u);
        EXPECT_EQ(calls[3], "SetViewport(0,0,2,0)");
        EXPECT_EQ(calls[4], "SetViewport(0,0,0,2)");
        EXPECT_EQ(calls.back(), "SetViewport(0,0,0,5)");
        for (auto list = lists.rbegin(); list != lists.rend(); ++list)
            (*list)->Release();
    }
}

TEST(GfxDeviceClientShaders, CopiedAndSharedSheetsReachTheDevice)
{
    for (uint32_t flags : kModes)
    {
        SCOPED_TRACE(testing::Message() << "flags " << flags);
        ClientFixture fixture(flags);
        GfxDeviceClient& client = *fixture.client;
        fixture.TakeCalls();
        // An empty sheet causes no device call, copied or shared, so the four calls below leave
        // only two entries in the log.
        ShaderPropertySheet empty;
        client.SetShaderPropertiesCopied(empty);
        ShaderPropertySheet sheet;
        sheet.SetFloat(Id("_A"), 1.5f);
        sheet.SetFloat(Id("_B"), 2.0f);
        client.SetShaderPropertiesCopied(sheet);
        // Starts with one reference, which belongs to the test. Both the record and its sheet sit
        // on the stack, so the count must not reach zero through the client.
        SharedShaderProperties shared{kMemGfxDevice, {1}, &sheet};
        SharedShaderProperties emptyShared{kMemGfxDevice, {1}, &empty};
        client.SetShaderPropertiesShared(emptyShared);
        client.SetShaderPropertiesShared(shared);
        // Recorded, the sheet carries one more reference until the render thread has applied it.
        const int referencesWhileApplied = flags == kDirectClient ? 1 : 2;
        EXPECT_EQ(fixture.TakeCalls(),
                  (std::vector<std::string>{
                      "SetShaderPropertiesCopied(2," + std::to_string(sheet.GetFlatSize()) + ",1.5)",
                      "SetShaderPropertiesShared(" + std::to_string(referencesWhileApplied) + ")"}));
        // Once the work is done, the reference added for the recording has been given back and
        // only the test's own remains.
        EXPECT_EQ(shared.refCount.load(), 1);
    }
}
