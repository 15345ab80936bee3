/*
 * Runs procedural materials through linking, generation, caching and upload, and checks them
 * against the recorded kit calls and device uploads. Loading a material or asking for regeneration
 * raises its pending count on the main thread; the processing thread does the kit work, and its
 * reports are taken back by the main thread in Update or WaitForAll, which bring the count down
 * again. Results are therefore read after a wait. Generation also needs the ready message first,
 * since without it requests end with no results. The kit record accumulates, so it is cleared
 * before a part whose calls are counted on their own.
 */
#include "Platform/Sandbox/Sandbox.h"
#include "Runtime/FileSystem/Cache/LocalCache.h"
#include "Runtime/FileSystem/FileSystem.h"
#include "Runtime/FileSystem/Tests/FileSystemTestSupport.h"
#include "Runtime/Images/Image.h"
#include "Runtime/Textures/Procedural/ProceduralObjects.h"
#include "Runtime/Textures/Procedural/SubstanceCache.h"
#include "Runtime/Textures/Procedural/SubstanceLinkedHandle.h"
#include "Runtime/Textures/Procedural/SubstanceLinking.h"
#include "Runtime/Textures/Procedural/SubstanceOutputMemory.h"
#include "Runtime/Textures/Tests/ProceduralFixture.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace
{
// The clock handed to the system. It moves only by assignment, which lets a test also turn time
// back.
double s_Time = 0.0;
double CurrentTestTime()
{
    return s_Time;
}

// Whether the recorded calls hold these names in this order (others may come between).
::testing::AssertionResult CallsInOrder(const std::vector<std::string>& expected)
{
    // One pass over the record, moving to the next expected name at each match. A name expected
    // twice needs two separate calls: {A, B, B} is met by A, X, B, B but not by A, B. On failure
    // the name reported is the first one not found after its predecessors, so it may still appear
    // earlier in the printed list.
    const std::vector<std::string> calls = GetSubstanceKitCallNames();
    size_t at = 0;
    for (const std::string& name : calls)
        if (at < expected.size() && name == expected[at])
            ++at;
    if (at == expected.size())
        return ::testing::AssertionSuccess();
    std::string all;
    for (const std::string& name : calls)
        all += name + " ";
    return ::testing::AssertionFailure() << "missing " << expected[at] << " in: " << all;
}

size_t CountCalls(const char* name)
{
    // Counts over the whole record, including calls made while loading, unless the test cleared it
    // beforehand.
    const std::vector<std::string> calls = GetSubstanceKitCallNames();
    return static_cast<size_t>(std::count(calls.begin(), calls.end(), std::string(name)));
}

// A system with its processing thread; ready unless a case says otherwise. The cache lives in a folder of
// its own.
class SubstanceSystemTest : public ProceduralFixture
{
protected:
    void SetUp() override
    {
        ProceduralFixture::SetUp();
        // The sandbox root is redirected before the file system is created and before the system
        // starts its thread, so that the cache files of a test end up under its temporary folder.
        SetSandboxDataRootOverride((m_Folder / "sandbox").c_str());
        CreateFileSystem();
        s_Time = 0.0;
        m_System = SubstanceSystem::Create(&CurrentTestTime);
        ASSERT_NE(m_System, nullptr);
        m_System->SetProcessorCount(4);
        ASSERT_TRUE(m_System->StartProcessingThread());
    }
    void TearDown() override
    {
        // The base is torn down first, while the file system and the cache manager still exist;
        // the sandbox override is dropped last, after both are gone.
        ProceduralFixture::TearDown();
        DestroyLocalCacheManager();
        DestroyFileSystem();
        SetSandboxDataRootOverride(nullptr);
    }
    void MakeReady()
    {
        SubstanceMessage ready;
        ready.kind = kSubstanceMessageReady;
        // The message goes to the front of the queue, ahead of work already posted, and the wait
        // makes sure it has been handled before the caller loads anything.
        m_System->PostFront(ready);
        m_System->WaitForAll();
    }
    // The material's textures loaded, then the material.
    void Load(ProceduralMaterial& material)
    {
        for (PPtr<ProceduralTexture>& texture : material.GetTextures())
            static_cast<ProceduralTexture*>(texture)->PostLoad(kPostLoadFromFile);
        material.PostLoad(kPostLoadFromFile);
    }
    // The device bytes of the last upload into a texture.
    std::vector<uint8_t> LastUpload(ProceduralTexture& texture)
    {
        // Searches from the newest upload backwards, so a texture uploaded again yields its latest
        // bytes. The result is empty when the device received nothing for this texture.
        for (auto upload = s_Device->uploads.rbegin(); upload != s_Device->uploads.rend(); ++upload)
            if (upload->texture == texture.GetTextureID())
                return upload->bytes;
        return {};
    }
    std::string CacheFolder(const ProceduralMaterial& material)
    {
        return GetCacheFolder(material.GetData()).c_str();
    }

    fstest::TemporaryFolder m_Folder;
    // Must stay declared after m_Folder, whose path its initializer uses. Members are destroyed in
    // reverse order, so the environment variable is scoped to end before the folder goes.
    fstest::ScopedEnvironment m_DataHome{"XDG_DATA_HOME", (m_Folder / "xdg").c_str()};
    SubstanceSystem* m_System = nullptr;
};
} // namespace

TEST_F(SubstanceSystemTest, AMaterialGeneratedAtLoadIsLinkedGeneratedAndUploaded)
{
    MakeReady();
    ClearSubstanceKitCalls();
    ProceduralMaterial* material = MakeMaterial(kProceduralGenerateAtLoad, MakeArchive(), 1.0f, 0.5f, 0.0f, 1.0f);
    Load(*material);
    // The count is per request, not per output: this material has two outputs and still holds one.
    EXPECT_EQ(material->GetPendingCount(), 1);
    EXPECT_TRUE(m_System->IsProcessing());
    m_System->WaitForAll();

    // The linker must be finished and released before the runtime handle is set up from its
    // result. The two shuffled outputs belong to identifiers 20 and 21, and the three selections
    // are the deselection followed by one selection for each of them.
    EXPECT_TRUE(CallsInOrder({"substanceLinkerContextInit", "substanceLinkerContextSetCallback", "substanceLinkerHandleInit",
                              "substanceLinkerHandlePushAssemblyMemory", "substanceLinkerHandleCreateShuffledOutput",
                              "substanceLinkerHandleCreateShuffledOutput", "substanceLinkerHandleSelectOutputs",
                              "substanceLinkerHandleSelectOutputs", "substanceLinkerHandleSelectOutputs",
                              "substanceLinkerHandleLink", "substanceLinkerHandleRelease", "substanceLinkerContextRelease",
                              "substanceHandleInit", "substanceHandleGetInputDesc", "substanceHandleSetHardResources",
                              "substanceHandleStart", "substanceHandlePushInput", "substanceHandlePushOutputs",
                              "substanceHandleStart", "substanceHandleFlush"}));
    // Deselect all, then each output by its identifier before shuffling.
    std::vector<std::vector<uint32_t>> selects;
    for (const SubstanceKitCall& call : GetSubstanceKitCalls())
        if (call.name == "substanceLinkerHandleSelectOutputs")
            selects.push_back(call.values);
    ASSERT_EQ(selects.size(), 3u);
    EXPECT_EQ(selects[0], (std::vector<uint32_t>{2, 0}));
    EXPECT_EQ(selects[1], (std::vector<uint32_t>{1, 20}));
    EXPECT_EQ(selects[2], (std::vector<uint32_t>{1, 21}));

    EXPECT_EQ(material->GetPendingCount(), 0);
    EXPECT_FALSE(material->HasFlag(kProceduralFirstResultsPending));
    ASSERT_NE(material->GetData().linkedHandle, nullptr);
    // No material may remain counted as waiting on the shared handle once its results are in.
    EXPECT_EQ(material->GetData().linkedHandle->usersPending.load(), 0);
    ProceduralTexture* colour = OutputOf(*material, 0);
    EXPECT_EQ(colour->GetOutputInfo().uploadState, kProceduralUploadGenerated);
    EXPECT_EQ(colour->GetTextureParameters(), (TextureParameters{2, 2, 1, kTexFormatRGBA32}));
    const std::vector<uint8_t> pixels = LastUpload(*colour);
    // 2 x 2 pixels of 4 bytes each give 16 bytes.
    ASSERT_EQ(pixels.size(), 16u);
    // Red, green and blue from the colour; alpha from its red (grey alpha source).
    EXPECT_EQ(pixels[0], 255);
    EXPECT_EQ(pixels[2], 0);
    EXPECT_EQ(pixels[3], 255);
    // All three must be back to rest: an output still awaiting upload, an unanswered fence or a
    // processing system would mean that the wait returned too early.
    EXPECT_EQ(m_System->GetOutputsAwaitingUpload(), 0);
    EXPECT_EQ(m_System->GetFencesAwaiting(), 0);
    EXPECT_FALSE(m_System->IsProcessing());
}

TEST_F(SubstanceSystemTest, BeforeTheSystemIsReadyRequestsEndWithoutResults)
{
    ProceduralMaterial* material = MakeMaterial(kProceduralGenerateAtLoad, MakeArchive());
    Load(*material);
    // The wait has to end although nothing can be generated. The request is answered, so the
    // pending count returns to 0, while the output keeps its placeholder.
    m_System->WaitForAll();
    EXPECT_EQ(material->GetPendingCount(), 0);
    EXPECT_EQ(OutputOf(*material, 0)->GetOutputInfo().uploadState, kProceduralUploadPlaceholder);
    EXPECT_EQ(CountCalls("substanceHandlePushOutputs"), 0u);

    MakeReady();
    // The earlier request has already been answered, so generation is asked for again now that the
    // system is ready.
    material->RequestRegeneration();
    m_System->WaitForAll();
    EXPECT_EQ(OutputOf(*material, 0)->GetOutputInfo().uploadState, kProceduralUploadGenerated);
    EXPECT_EQ(material->GetPendingCount(), 0);
}

TEST_F(SubstanceSystemTest, RequestsMergeWhileTheFirstStillWaits)
{
    MakeReady();
    ProceduralMaterial* material = MakeMaterial(kProceduralGenerateAtLoad, MakeArchive());
    Load(*material);
    m_System->WaitForAll();
    ClearSubstanceKitCalls();
    material->RequestRegeneration();
    material->RequestRegeneration();
    // No step runs between the two requests, so the second joins the first instead of raising the
    // count to 2.
    EXPECT_EQ(material->GetPendingCount(), 1);
    m_System->WaitForAll();
    EXPECT_EQ(material->GetPendingCount(), 0);
    // Nothing changed, every output is there: no computation, no results.
    EXPECT_EQ(CountCalls("substanceHandlePushOutputs"), 0u);

    // Changing an input makes the next request compute again. The material's colour turns to pure
    // blue, so the first pixel must go to red 0 and blue 255.
    const float blue[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    material->SetInputValue("colour", blue, 0);
    material->RequestRegeneration();
    m_System->WaitForAll();
    const std::vector<uint8_t> pixels = LastUpload(*OutputOf(*material, 0));
    ASSERT_EQ(pixels.size(), 16u);
    EXPECT_EQ(pixels[0], 0);
    EXPECT_EQ(pixels[2], 255);
}

TEST_F(SubstanceSystemTest, TwoMaterialsOfOneGraphTakeTheReplacementIdentifiers)
{
    MakeReady();
    SubstanceArchive* archive = MakeArchive();
    ProceduralMaterial* first = MakeMaterial(kProceduralGenerateAtLoad, archive, 1.0f, 0.0f, 0.0f, 1.0f);
    ProceduralMaterial* second = MakeMaterial(kProceduralGenerateAtLoad, archive, 0.0f, 1.0f, 0.0f, 1.0f);
    // Both are loaded before the wait, so that one link can take them together and give them a
    // common handle.
    Load(*first);
    Load(*second);
    m_System->WaitForAll();
    EXPECT_EQ(CountCalls("substanceLinkerHandlePushAssemblyMemory"), 2u);
    EXPECT_EQ(first->GetData().linkedHandle, second->GetData().linkedHandle);
    // Within one handle the two copies of the graph need distinct identifiers, for outputs as well
    // as inputs. The stable identifier stays equal, so it names the same output of the graph in
    // either material.
    const SubstanceOutputInfo& a = first->GetData().outputs[0];
    const SubstanceOutputInfo& b = second->GetData().outputs[0];
    EXPECT_EQ(a.GetStableIdentifier(), b.GetStableIdentifier());
    EXPECT_NE(a.preShuffleIdentifier, b.preShuffleIdentifier);
    EXPECT_NE(first->GetData().inputs[0].linkedIdentifier, second->GetData().inputs[0].linkedIdentifier);
    // Red in the first and green in the second show that each material's colour reached its own
    // copy of the graph; mixed-up identifiers would swap the results or make them equal.
    EXPECT_EQ(LastUpload(*OutputOf(*first, 0))[0], 255);
    EXPECT_EQ(LastUpload(*OutputOf(*first, 0))[1], 0);
    EXPECT_EQ(LastUpload(*OutputOf(*second, 0))[0], 0);
    EXPECT_EQ(LastUpload(*OutputOf(*second, 0))[1], 255);
}

TEST_F(SubstanceSystemTest, AFailedLinkStillReleasesTheLinkerAndResetsThePackage)
{
    MakeReady();
    SubstanceArchive* archive = MakeArchive();
    ProceduralMaterial* material = MakeMaterial(kProceduralGenerateAtLoad, archive);
    // The failure comes after the linker's context and handle exist and the archive has been
    // pushed, so the error path has all of these to undo. The code 9 has to reappear in the logged
    // message.
    FailSubstanceKitCall("substanceLinkerHandleCreateShuffledOutput", 9);
    LogCapture log;
    Load(*material);
    m_System->WaitForAll();
    EXPECT_TRUE(log.Contains("Failed to pack substance (ShuffleOutputs, 9)"));
    EXPECT_TRUE(material->HasFlag(kProceduralBroken));
    EXPECT_EQ(CountCalls("substanceLinkerHandleRelease"), 1u);
    EXPECT_EQ(CountCalls("substanceLinkerContextRelease"), 1u);
    // The package is shared by the materials of the archive. Left marked as pushed, it would claim
    // to be part of a linker that has been released.
    EXPECT_FALSE(archive->GetPackageData()->pushed);
    EXPECT_TRUE(archive->GetPackageData()->pushedNames.empty());
}

TEST_F(SubstanceSystemTest, KitFailuresDuringGenerationAreLoggedWithTheMaterial)
{
    MakeReady();
    ProceduralMaterial* material = MakeMaterial(kProceduralGenerateAtLoad, MakeArchive());
    // Here linking succeeds and the failure hits the computation, so the message carries the
    // material's name and the kit's code instead of the packing step.
    FailSubstanceKitCall("substanceHandlePushOutputs", 6);
    LogCapture log;
    Load(*material);
    m_System->WaitForAll();
    EXPECT_TRUE(log.Contains("Failed to apply substance texture outputs Material(Rock) Error Code (6)"));
    // A computation without results still answers the request.
    EXPECT_EQ(material->GetPendingCount(), 0);
}

TEST_F(SubstanceSystemTest, CachedOutputsAreReadBackWithoutTheKitAndDamagedFilesAreGeneratedAgain)
{
    MakeReady();
    SubstanceArchive* archive = MakeArchive();
    ProceduralMaterial* first = MakeMaterial(kProceduralCacheAtLoad, archive, 0.0f, 0.0f, 1.0f, 1.0f);
    Load(*first);
    m_System->WaitForAll();
    const std::string folder = CacheFolder(*first);
    EXPECT_EQ(std::string(GetCacheFolderName(first->GetData().hash).c_str()), "7" + std::string(14, '0') + "200");
    // There is one file per output, named by the output's identifier, in a folder derived from the
    // material's hash.
    const std::string file = folder + "/20.cache";
    ASSERT_TRUE(fstest::PathExists(file));
    ASSERT_TRUE(fstest::PathExists(folder + "/21.cache"));
    EXPECT_NE(fstest::ReadFile(folder + "/__info").find(file), std::string::npos);
    EXPECT_TRUE(first->HasFlag(kProceduralCacheWritten));
    // Passes when the file is already excluded from backups, or when excluding it now fails, as on
    // a system that cannot mark files. It fails only if marking works and had not been done.
    EXPECT_TRUE(IsExcludedFromBackup(file.c_str()) || !SetExcludedFromBackup(file.c_str(), true));
    // Kept unchanged as the reference: the damaged variants below are built from copies, and the
    // rewritten file is compared with it.
    const std::string bytes = fstest::ReadFile(file);
    ASSERT_GT(bytes.size(), kSubstanceCacheHeaderSize);
    EXPECT_EQ(static_cast<uint8_t>(bytes[11]), 0);

    // The same content elsewhere: every output from the files, no computation.
    ClearSubstanceKitCalls();
    ProceduralMaterial* second = MakeMaterial(kProceduralCacheAtLoad, archive, 0.0f, 0.0f, 1.0f, 1.0f);
    Load(*second);
    m_System->WaitForAll();
    EXPECT_EQ(CountCalls("substanceHandlePushOutputs"), 0u);
    EXPECT_EQ(LastUpload(*OutputOf(*second, 0)), LastUpload(*OutputOf(*first, 0)));

    // Each variant breaks a different check of the reader: the length, the described pixel size,
    // and the leading magic. The last two keep the file's length, so a size comparison alone would
    // accept them.
    struct Damage
    {
        const char* what;
        std::string bytes;
    } damages[] = {
        {"one byte short", bytes.substr(0, bytes.size() - 1)},
        {"pixel size not the described one",
         [&]
         {
             std::string wrong = bytes;
             wrong[16] = static_cast<char>(wrong[16] + 4);
             return wrong;
         }()},
        {"wrong magic", "XXXX" + bytes.substr(4)},
    };
    for (const Damage& damage : damages)
    {
        SCOPED_TRACE(damage.what);
        // Only the file of output 20 is damaged while that of 21 stays intact, yet one bad file is
        // enough to send the material back to the kit.
        fstest::WriteFile(file, damage.bytes);
        ClearSubstanceKitCalls();
        ProceduralMaterial* third = MakeMaterial(kProceduralCacheAtLoad, archive, 0.0f, 0.0f, 1.0f, 1.0f);
        Load(*third);
        m_System->WaitForAll();
        EXPECT_EQ(CountCalls("substanceHandlePushOutputs"), 2u) << "the value and the hint pass";
        EXPECT_EQ(LastUpload(*OutputOf(*third, 0)), LastUpload(*OutputOf(*first, 0)));
        // Generation is repeatable here, so the file replacing the damaged one matches the first
        // byte for byte.
        EXPECT_EQ(fstest::ReadFile(file), bytes) << "written again";
    }
}

TEST_F(SubstanceSystemTest, MemoryBudgetsFollowTheProcessorUseAndTheActiveHandle)
{
    SubstanceLinkedHandle handle;
    // Usage 2 takes half of the processors but at least one: 6 give 3, and 1 gives 1 instead of 0.
    // Usage 1 takes a single processor however many there are, and usages 3 and 0 leave all 32
    // table entries usable.
    struct Case
    {
        int32_t usage;
        int32_t processors;
        int usable;
    } cases[] = {{2, 1, 1}, {2, 6, 3}, {1, 6, 1}, {3, 6, 32}, {0, 2, 32}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.usage * 100 + c.processors);
        m_System->SetProcessorUsage(c.usage);
        m_System->SetProcessorCount(c.processors);
        ClearSubstanceKitCalls();
        m_System->SetMemoryBudget(&handle, true);
        const std::vector<SubstanceKitCall> calls = GetSubstanceKitCalls();
        ASSERT_GE(calls.size(), 1u);
        ASSERT_EQ(calls[0].name, "substanceHandleSetHardResources");
        // The record's words follow the flags: processor table at bytes 4..35, budget at 72..79.
        const std::vector<uint32_t>& words = calls[0].values;
        // One word of flags and 28 words of record, 112 bytes, so the reads up to byte 79 stay
        // inside the vector.
        ASSERT_GE(words.size(), 1u + 28);
        const uint8_t* record = reinterpret_cast<const uint8_t*>(words.data() + 1);
        int usable = 0;
        for (int i = 0; i < 32; ++i)
        {
            EXPECT_TRUE(record[4 + i] == 9 || record[4 + i] == 1);
            // In this table 9 marks a usable processor and 1 an unusable one.
            usable += record[4 + i] == 9 ? 1 : 0;
        }
        EXPECT_EQ(usable, c.usable);
        EXPECT_EQ(record[4], 9);
        uint64_t budget;
        // Copied instead of read through a pointer: the budget starts 4 + 72 = 76 bytes into the
        // word array, which is not a multiple of 8.
        std::memcpy(&budget, record + 72, sizeof budget);
        EXPECT_EQ(budget, 64ull << 20);
    }
    ClearSubstanceKitCalls();
    m_System->SetMemoryBudget(&handle, false);
    uint64_t idle;
    std::memcpy(&idle, reinterpret_cast<const uint8_t*>(GetSubstanceKitCalls()[0].values.data() + 1) + 72, 8);
    // An inactive handle gets a budget of 1 byte, not 0.
    EXPECT_EQ(idle, 1u);

    // Activating the active handle again sets its active budget without idling it first.
    m_System->ActivateHandle(&handle);
    ClearSubstanceKitCalls();
    m_System->ActivateHandle(&handle);
    EXPECT_EQ(CountCalls("substanceHandleSetHardResources"), 1u);
    EXPECT_EQ(m_System->GetActiveHandle(), &handle);
    // The handle is a local of this test, so the system must drop its pointer before the handle
    // goes out of scope.
    m_System->ForgetHandle(&handle);
    EXPECT_EQ(m_System->GetActiveHandle(), nullptr);
}

TEST_F(SubstanceSystemTest, AnimatedMaterialsRegenerateAtTheirRateAndAtOnceWhenTimeGoesBack)
{
    MakeReady();
    ProceduralMaterial* material = MakeMaterial(kProceduralGenerateAtLoad, MakeArchive());
    material->GetData().inputs.push_back(Input("$time", kSubstanceInputTypeFloat, 3, 13, {}));
    material->SetFlag(kProceduralAnimated, true);
    Load(*material);
    m_System->WaitForAll();
    ASSERT_EQ(m_System->GetAnimated().size(), 1u);
    // Looked up after the push_back above, because growing the vector can move its elements and
    // leave an earlier pointer dangling.
    SubstanceInput* time = material->FindInput("$time");
    // The steps run in order, each measured from the last regeneration. After the one at 0.05,
    // time 0.07 is only 0.02 s later and too early, while 0.093 is 0.043 s later and due. Time
    // 0.01 lies before the last regeneration, so it regenerates at once instead of waiting for the
    // clock to catch up.
    struct Step
    {
        double time;
        bool regenerates;
    } steps[] = {{0.02, false}, {0.05, true}, {0.07, false}, {0.093, true}, {0.01, true}};
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.time);
        s_Time = step.time;
        // Cleared by hand, so that a set flag after Update can only come from this step.
        time->flags &= ~kSubstanceInputChanged;
        m_System->Update(false);
        EXPECT_EQ((time->flags & kSubstanceInputChanged) != 0, step.regenerates);
        EXPECT_EQ(time->value.scalar[0], step.regenerates ? static_cast<float>(step.time) : time->value.scalar[0]);
        // Finishes the regeneration just started, so that the next step does not meet a request
        // still pending.
        m_System->WaitForAll();
    }
    // Waiting for everything does not move animations.
    s_Time = 5.0;
    time->flags &= ~kSubstanceInputChanged;
    m_System->WaitForAll();
    EXPECT_EQ(time->flags & kSubstanceInputChanged, 0u);
}

TEST_F(SubstanceSystemTest, AtMostFortyMaterialsAreUploadedPerStep)
{
    // Results reported by hand while the processing thread is stopped.
    m_System->StopProcessingThread();
    SubstanceArchive* archive = MakeArchive();
    std::vector<ProceduralMaterial*> materials;
    for (int i = 0; i < 41; ++i)
    {
        ProceduralMaterial* material = MakeMaterial(kProceduralGenerateOnDemand, archive);
        Load(*material);
        // These results bypass the request path, so the count that the upload takes down is raised
        // by hand.
        material->AddPending(1);
        materials.push_back(material);
        GeneratedOutput output;
        output.desc = {2, 2, kSubstancePixelRGBA, 0, 1, 0};
        // The pixels come from the system's own allocation callback, because the system takes over
        // the buffer with the report.
        output.pixels = static_cast<uint8_t*>(SubstanceSystem::OnMalloc(16, 16));
        std::memset(output.pixels, i, 16);
        SubstanceMessage result;
        result.kind = kSubstanceMessageResult;
        result.ids.id = material->GetInstanceID();
        // A result is addressed by two instance IDs: the material whose count it answers and the
        // texture that receives the pixels.
        result.ids.value = OutputOf(*material, 0)->GetInstanceID();
        result.output = output;
        m_System->Report(result);
    }
    // A result for a texture that is gone still counts.
    GeneratedOutput orphan;
    orphan.desc = {2, 2, kSubstancePixelRGBA, 0, 1, 0};
    orphan.pixels = static_cast<uint8_t*>(SubstanceSystem::OnMalloc(16, 16));
    SubstanceMessage lost;
    lost.kind = kSubstanceMessageResult;
    lost.ids.id = materials.back()->GetInstanceID();
    lost.ids.value = 123456;
    lost.output = orphan;
    m_System->Report(lost);

    // 42 results are waiting: 41 for textures and one orphan. This step uploads 40 materials and
    // also uses up the orphan, which belongs to the last material made, leaving 42 - 41 = 1.
    m_System->Update(false);
    int uploaded = 0;
    for (ProceduralMaterial* material : materials)
        uploaded += material->GetPendingCount() == 0 ? 1 : 0;
    EXPECT_EQ(uploaded, 40);
    // Lowest instance IDs first: instance IDs count down, so the first material made waits.
    EXPECT_EQ(materials[0]->GetPendingCount(), 1);
    EXPECT_EQ(m_System->GetOutputsAwaitingUpload(), 1);
    EXPECT_EQ(m_System->GetFencesAwaiting(), 0) << "no fence while an output still waits";
    m_System->Update(false);
    EXPECT_EQ(materials[0]->GetPendingCount(), 0);
    EXPECT_EQ(m_System->GetOutputsAwaitingUpload(), 0);
    // The fence follows the last upload and is answered by the processing thread. With that thread
    // stopped it stays outstanding, until the restart below lets the wait complete.
    EXPECT_EQ(m_System->GetFencesAwaiting(), 1);
    ASSERT_TRUE(m_System->StartProcessingThread());
    m_System->WaitForAll();
    EXPECT_EQ(m_System->GetFencesAwaiting(), 0);
}

TEST_F(SubstanceSystemTest, ErrorsNameTheMaterialOrInvalidWhenItIsGone)
{
    LogCapture log;
    ProceduralMaterial* material = MakeMaterial(kProceduralGenerateOnDemand, MakeArchive());
    m_System->ReportError(material->GetInstanceID(), 3, "Failed to start substance computation");
    // No object has this ID, so the name lookup fails when the report is taken; the error must
    // still be logged, with its code.
    m_System->ReportError(987654, 4, "Failed to apply substance input");
    m_System->Update(false);
    EXPECT_TRUE(log.Contains("Failed to start substance computation Material(Rock) Error Code (3)"));
    EXPECT_TRUE(log.Contains("Failed to apply substance input Material(INVALID) Error Code (4)"));
}

// No system: loading does nothing procedural, as in the player.
TEST_F(ProceduralFixture, WithoutASystemLoadsQueueNothing)
{
    // This case uses the base fixture directly, which creates no system. It is checked first
    // because everything below depends on it.
    ASSERT_EQ(GetSubstanceSystem(), nullptr);
    ProceduralMaterial* material = MakeMaterial(kProceduralGenerateAtLoad, MakeArchive());
    for (PPtr<ProceduralTexture>& texture : material->GetTextures())
        static_cast<ProceduralTexture*>(texture)->PostLoad(kPostLoadFromFile);
    material->PostLoad(kPostLoadFromFile);
    EXPECT_EQ(material->GetPendingCount(), 0);
    EXPECT_EQ(material->GetLoadGeneration(), 0);
    material->RequestRegeneration();
    EXPECT_EQ(material->GetPendingCount(), 0);
    // A placeholder is not generated content: it stays.
    ReloadAllProceduralMaterials(true, true);
    EXPECT_EQ(OutputOf(*material, 0)->GetOutputInfo().uploadState, kProceduralUploadPlaceholder);
}

TEST(SubstanceOutputMemory, LargeBlocksAreKeptForTheNextOutputOfTheirSize)
{
    // Starts with nothing kept, so that blocks left by earlier tests cannot satisfy the
    // allocations below.
    ReleaseRecycledOutputPixels();
    const size_t large = 256 * 1024;
    void* first = AllocateOutputPixels(large, 16);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(first) % 16, 0u);
    FreeOutputPixels(first);
    // Asked for while the first block is being kept. Four bytes more is a different size, so the
    // kept block must be left for the next request, which matches it exactly.
    void* other = AllocateOutputPixels(large + 4, 16);
    void* again = AllocateOutputPixels(large, 16);
    EXPECT_EQ(again, first);
    EXPECT_NE(other, first);
    // More than the kept limit: the surplus goes back at once.
    std::vector<void*> many;
    for (int i = 0; i < 80; ++i)
        many.push_back(AllocateOutputPixels(large, 16));
    for (void* block : many)
        FreeOutputPixels(block);
    FreeOutputPixels(other);
    FreeOutputPixels(again);
    // The size is small and harmless, so it is the alignment of 64 alone that makes this return
    // null.
    EXPECT_EQ(AllocateOutputPixels(16, 64), nullptr) << "alignment beyond the header";
    ReleaseRecycledOutputPixels();
}

// The kit asks for texture inputs on the processing thread; the main thread decodes them in its step.
TEST_F(SubstanceSystemTest, TextureInputsAreDecodedOnTheMainThreadFlippedAndUnpacked)
{
    Texture2D* plain = MakeFilled(2, 2, kTexFormatRGBA32);
    Texture2D* normal = MakeFilled(2, 2, kTexFormatRGBA32);
    normal->SetUsageMode(kProceduralUsageNormalXInAlpha);
    struct Case
    {
        int32_t texture;
        const char* what;
    } cases[] = {{plain->GetInstanceID(), "plain"}, {normal->GetInstanceID(), "normal map"}, {0, "missing"}};
    std::vector<std::vector<uint8_t>> decoded;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Image image;
        LogCapture log;
        // The request blocks its caller until the main thread has decoded the texture. Joining
        // before the loop below would therefore deadlock, and the image must outlive the thread
        // that fills it.
        std::thread kit([&] { m_System->RequestTextureInput(0, c.texture, &image); });
        // The main thread's steps serve the request; the waiting thread returns once it is served.
        while (image.data == nullptr || image.width == 0)
            m_System->DecodeTextureInput();
        kit.join();
        EXPECT_TRUE(log.Entries().empty());
        decoded.emplace_back(image.data, image.data + static_cast<size_t>(image.width) * image.height * 4);
    }
    // Rows are flipped: the first row of the decoded image is the texture's last.
    ASSERT_EQ(decoded[0].size(), 16u);
    // The fill numbers the bytes from 0. A row is 2 x 4 = 8 bytes, so after the flip the image
    // starts with byte 8 and its second row with byte 0.
    EXPECT_EQ(decoded[0][0], 8);
    EXPECT_EQ(decoded[0][8], 0);
    // The normal map is unpacked: red takes the stored alpha, alpha becomes opaque.
    ASSERT_EQ(decoded[1].size(), 16u);
    // The first pixel after the flip holds bytes 8 to 11. Its alpha, 11, moves into red, and alpha
    // itself is replaced by 255.
    EXPECT_EQ(decoded[1][0], 11);
    EXPECT_EQ(decoded[1][3], 255);
    // A missing texture arrives as opaque red, without a message.
    EXPECT_EQ(decoded[2], (std::vector<uint8_t>{255, 0, 0, 255}));
}

// A texture input that exists but cannot be read is reported under the texture with the reason, and the
// kit gets opaque red all the same.
TEST_F(SubstanceSystemTest, UnreadableTextureInputsAreReportedAndArriveAsOpaqueRed)
{
    // Needed for its name only: the messages begin with the material, while the log entry is
    // attached to the texture.
    ProceduralMaterial* material = MakeMaterial(kProceduralGenerateOnDemand, MakeArchive());
    Texture2D* notInMemory = Make();
    Texture2D* compressed = MakeFilled(4, 4, kTexFormatPVRTC_RGB4);
    struct Case
    {
        Texture2D* texture;
        const char* message;
    } cases[] = {
        {notInMemory, "ProceduralMaterial(Rock): Unexpected error (Texture input is not in RAM), try a reimport"},
        {compressed, "ProceduralMaterial(Rock): Texture input is compressed in undecompressable format, you should "
                     "switch it to RAW, then reimport the material"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        Image image;
        LogCapture log;
        std::thread kit([&] { m_System->RequestTextureInput(material->GetInstanceID(), c.texture->GetInstanceID(), &image); });
        while (image.data == nullptr || image.width == 0)
            m_System->DecodeTextureInput();
        kit.join();
        bool reported = false;
        for (const LogCapture::Entry& entry : log.Entries())
            reported = reported || (entry.message == c.message && entry.instanceID == c.texture->GetInstanceID());
        EXPECT_TRUE(reported);
        const size_t bytes = static_cast<size_t>(image.width) * image.height * 4;
        // The size of the replacement image is left open, so the test asks for at least one pixel
        // and then checks each of them.
        ASSERT_GE(bytes, 4u);
        for (size_t i = 0; i < bytes; i += 4)
            ASSERT_EQ(std::vector<uint8_t>(image.data + i, image.data + i + 4), (std::vector<uint8_t>{255, 0, 0, 255}))
                << "pixel " << i / 4;
    }
}

// The processing thread never changes the handle-users map that the main thread reads: a handle released
// there leaves the map when the main thread takes the report; released on the main thread, at once.
TEST_F(SubstanceSystemTest, AHandleReleasedOnTheProcessingThreadLeavesItsUsersOnTheMainThread)
{
    SubstanceLinkedHandle* released = CreateLinkedHandle();
    SubstanceLinkedHandle* kept = CreateLinkedHandle();
    ASSERT_NE(released, nullptr);
    ASSERT_NE(kept, nullptr);
    // The user IDs 5 and 6 are plain numbers with no materials behind them; the map only stores
    // them.
    m_System->AddHandleUser(released, 5);
    m_System->AddHandleUser(kept, 6);
    std::thread processing([&] { ReleaseLinkedHandle(released); });
    processing.join();
    // The handle is already released and its pointer serves merely as a lookup key. The entry is
    // still complete, because the report has not been taken yet.
    const SubstanceSystem::IDSet* users = m_System->GetHandleUsers(released);
    ASSERT_NE(users, nullptr);
    EXPECT_EQ(users->count(5), 1u);
    // An untaken report counts as work, so a wait for all work cannot end before the map is up to
    // date.
    EXPECT_TRUE(m_System->IsProcessing());

    m_System->Update(false);
    EXPECT_EQ(m_System->GetHandleUsers(released), nullptr);
    ASSERT_NE(m_System->GetHandleUsers(kept), nullptr);
    EXPECT_FALSE(m_System->IsProcessing());

    ReleaseLinkedHandle(kept);
    // No Update is needed here, since this release happened on the thread that owns the map.
    EXPECT_EQ(m_System->GetHandleUsers(kept), nullptr);
}

// Data stored without input identifiers learns them from its graph linked alone. When that linker cannot
// be set up the material is left out of the link with the error, everything made for it is released,
// and its next link learns the identifiers and generates; waiting for all work waits for that link too.
TEST_F(SubstanceSystemTest, ALinkerForDataWithoutIdentifiersThatFailsLeavesTheMaterialOutOnce)
{
    MakeReady();
    // Each case names the call to fail and how many calls of that name succeed first. The refused
    // columns correct the balance below: a context whose init fails is recorded as an init with no
    // release, so with one refused, inits equal releases + 1.
    struct Case
    {
        const char* call;
        uint32_t skip;
        // A refused context or handle is not released.
        size_t contextsRefused;
        size_t handlesRefused;
    } cases[] = {
        // The link's own linker is made first; the learning linker is the second.
        {"substanceLinkerContextInit", 1, 1, 0},
        {"substanceLinkerHandleInit", 1, 0, 1},
        {"substanceLinkerHandlePushAssemblyMemory", 0, 0, 0},
        {"substanceLinkerHandleLink", 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.call);
        ProceduralMaterial* material = MakeMaterial(kProceduralGenerateAtLoad, MakeArchive());
        for (SubstanceInput& input : material->GetData().inputs)
            input.internalIdentifier = 0;
        ClearSubstanceKitCalls();
        FailSubstanceKitCall(c.call, 5, c.skip);
        LogCapture log;
        Load(*material);
        // Covers two links: the one that leaves the material out and the next one, which learns
        // the identifiers and generates.
        m_System->WaitForAll();
        EXPECT_EQ(log.Count("Failed to initialize substance linker"), 1);
        // A broken material would not get its next link, so this failure must not set the flag.
        EXPECT_FALSE(material->HasFlag(kProceduralBroken));
        EXPECT_EQ(CountCalls("substanceLinkerContextInit"), CountCalls("substanceLinkerContextRelease") + c.contextsRefused);
        EXPECT_EQ(CountCalls("substanceLinkerHandleInit"), CountCalls("substanceLinkerHandleRelease") + c.handlesRefused);
        std::vector<uint32_t> identifiers;
        for (const SubstanceInput& input : material->GetData().inputs)
            identifiers.push_back(input.internalIdentifier);
        // The same identifiers that were erased above, now read back from the graph itself.
        EXPECT_EQ(identifiers, (std::vector<uint32_t>{10, 11, 12}));
        EXPECT_EQ(OutputOf(*material, 0)->GetOutputInfo().uploadState, kProceduralUploadGenerated);
        // Code 0 clears the failure, so nothing of it carries over into the next case.
        FailSubstanceKitCall(c.call, 0);
    }
}
