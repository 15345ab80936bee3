/*
 * Tests the runtime GI manager from loading a scene's systems to the texels in the atlas. Most
 * tests follow one pattern: UpdateSceneGIData loads and registers, Update advances one frame, and
 * the checks read queues, version counters, atlas users and logged messages. The first group
 * covers registration, settings changes and teardown. The second adds two renderers to the mapping
 * and follows an emission colour from its renderer through the upload queue and the kit into the
 * atlas. No test renders materials, since the fixture's device draws nothing.
 */
#include "Platform/Enlighten/EnlightenMaterials.h"
#include "Runtime/GI/Tests/GIRuntimeFixture.h"
#include "Runtime/Images/ImageReference.h"
#include "Runtime/Images/TextureFormat.h"
#include "Runtime/RenderLoops/Lighting/LightColorSpace.h"

#include <cstring>

namespace
{
constexpr const char* kNoDeviceForAlbedo = "Error: Global Illumination requires a graphics device to render albedo.";

// Follows two systems through loading, a first frame and a second load of the same scene. Each
// system adds two users to the atlas, which is why the count is 4 both before and after the
// reload.
TEST_F(EnlightenRuntimeTest, TwoSystemsShareOneAtlasWhoseTexturesReachTheLightmapSettings)
{
    m_Manager->UpdateSceneGIData(kFolder);
    EXPECT_EQ(2u, m_Manager->GetRegisteredSystems().size());
    ASSERT_EQ(1u, m_Manager->GetAtlasTextureSetCount());
    GIAtlasTextureSet* atlas = Atlas();
    EXPECT_EQ(4, atlas->userCount.load()) << "two users per system";
    for (int kind = 0; kind < 3; ++kind)
        EXPECT_NE(nullptr, m_Manager->GetAtlasOutputTexture(SecondSystem(), kind)) << kind;
    // One texture for both systems shows that they really share the atlas and do not just have one
    // each of the same kind.
    EXPECT_EQ(m_Manager->GetAtlasOutputTexture(FirstSystem(), 0), m_Manager->GetAtlasOutputTexture(SecondSystem(), 0));
    const SharedLightmapSettingsData& shared = m_Settings->GetSharedData();
    ASSERT_EQ(1u, shared.realtimeLightmaps.size());
    // Output kind 0 is published as the colour lightmap and kind 1 as the directional one.
    EXPECT_EQ(m_Manager->GetAtlasOutputTexture(FirstSystem(), 0)->GetTextureID(), shared.realtimeLightmaps[0].color);
    EXPECT_EQ(m_Manager->GetAtlasOutputTexture(FirstSystem(), 1)->GetTextureID(),
              shared.realtimeLightmaps[0].directional);
    // The probe set is named, but the scene has no light probes to give it a slice: skipped silently.
    EXPECT_EQ(0u, m_Manager->GetRegisteredProbeSets().size());
    EXPECT_EQ(0, Mentions("Error"));
    EXPECT_FALSE(m_Manager->AreGIOutputTexturesReady()) << "nothing solved yet";
    // Registering a system queues its materials, so both wait here until the first Update empties
    // the queue.
    EXPECT_EQ(2u, m_Manager->GetMaterialUpdateQueue().Keys().size());

    m_Manager->Update();
    // The recording device is a null device: neither system's albedo can be rendered, so none is tried
    // (a headless run is no fault and says nothing of it) and nothing is uploaded.
    EXPECT_EQ(0, Mentions(kNoDeviceForAlbedo));
    // The two counters tell the frames apart: the material version stays at 0 because no material
    // data went to the kit, while the output version shows that a solve ran.
    EXPECT_EQ(0u, m_Manager->GetMaterialVersion());
    EXPECT_EQ(1u, m_Manager->GetOutputVersion());
    EXPECT_TRUE(m_Manager->AreGIOutputTexturesReady());
    EXPECT_TRUE(m_Manager->GetMaterialUpdateQueue().Keys().empty());
    EXPECT_EQ(0, Mentions("Failed to issue albedo update."));

    // The same scene again: nothing loaded, added or removed.
    const RadiosityData* data = m_Manager->GetDataRegistry().FindSystemData(FirstSystem());
    // These addresses are kept to show that the second load reuses everything: a reloaded core or
    // a recreated kit would normally show up as another pointer.
    const Enlighten::RadSystemCore* core = data->radSystemCore;
    HLRTManager* kit = m_Manager->GetUpdateManager();
    m_Manager->UpdateSceneGIData(kFolder);
    // The system data is looked up afresh, so the check does not depend on the earlier registry
    // entry staying where it was.
    EXPECT_EQ(core, m_Manager->GetDataRegistry().FindSystemData(FirstSystem())->radSystemCore) << "read again";
    EXPECT_EQ(kit, m_Manager->GetUpdateManager());
    EXPECT_EQ(4, atlas->userCount.load());
    EXPECT_EQ(atlas, Atlas());
    m_Manager->Update();
    EXPECT_TRUE(m_Manager->AreGIOutputTexturesReady());
    EXPECT_EQ(0, Mentions("Error"));
}

// Unloading takes two steps. The second UpdateSceneGIData empties the registered systems and the
// data at once, while the atlas count is checked only after a further Update.
TEST_F(EnlightenRuntimeTest, AnEmptyFolderAfterRemovalUnloadsAndFreesTheAtlas)
{
    m_Manager->UpdateSceneGIData(kFolder);
    m_Manager->Update();
    // The mapping is emptied along with the folder, so neither source still names a system.
    m_Settings->m_EnlightenSceneMapping = EnlightenSceneMapping();
    m_Manager->UpdateSceneGIData(core::string());
    EXPECT_EQ(0u, m_Manager->GetRegisteredSystems().size());
    EXPECT_EQ(0u, m_Manager->GetDataRegistry().GetLoadedSystems().size());
    EXPECT_EQ(0u, m_Manager->GetDataRegistry().GetSystemData().size());
    // The kit drops the systems on its next run; the atlas goes once nobody uses it.
    m_Manager->Update();
    EXPECT_EQ(0u, m_Manager->GetAtlasTextureSetCount());
    EXPECT_EQ(0, Mentions("Error"));
}

TEST_F(EnlightenRuntimeTest, WithRealtimeLightmapsOffSystemsRegisterButNothingRuns)
{
    // Switched off before the first load, so the manager never sees the scene with realtime
    // lightmaps on.
    m_Settings->m_GISettings.m_EnableRealtimeLightmaps = false;
    m_Manager->UpdateSceneGIData(kFolder);
    EXPECT_EQ(2u, m_Manager->GetRegisteredSystems().size());
    EXPECT_EQ(Hash128(), m_Manager->GetEnvironmentHash());
    // The systems' own additions queue their materials; no request for all of them is made.
    const size_t queued = m_Manager->GetMaterialUpdateQueue().Keys().size();
    m_Manager->Update();
    EXPECT_EQ(0u, m_Manager->GetOutputVersion());
    EXPECT_EQ(0u, m_Manager->GetMaterialVersion());
    EXPECT_EQ(queued, m_Manager->GetMaterialUpdateQueue().Keys().size()) << "the queue waits";
}

// A new lightmaps mode needs a new kit, and this test checks that nothing is lost on the way: both
// systems are registered again and the atlas users are back at 4, neither doubled nor dropped.
TEST_F(EnlightenRuntimeTest, ALightmapsModeChangeRecreatesTheKitAndSendsEverythingAgain)
{
    m_Manager->UpdateSceneGIData(kFolder);
    EXPECT_NE(Hash128(), m_Manager->GetEnvironmentHash()) << "marked to be sent";
    HLRTManager* first = m_Manager->GetUpdateManager();
    ASSERT_NE(nullptr, first);
    m_Settings->SetLightmapsMode(0);
    m_Manager->Update();
    EXPECT_NE(nullptr, m_Manager->GetUpdateManager());
    // The solve type follows the mode just set, which shows that the present kit was made with the
    // new setting.
    EXPECT_EQ(0u, m_Manager->GetUpdateManager()->GetProperties().m_SolveType);
    // Before the change this hash was set. The zero hash means that the environment counts as not
    // yet sent to the new kit.
    EXPECT_EQ(Hash128(), m_Manager->GetEnvironmentHash());
    EXPECT_EQ(2u, m_Manager->GetRegisteredSystems().size()) << "the loaded systems are added again";
    EXPECT_EQ(4, Atlas()->userCount.load());
    // Without directionality only irradiance and RGBX take part in readiness.
    EXPECT_TRUE(m_Manager->AreGIOutputTexturesReady());
}

TEST_F(EnlightenRuntimeTest, ATierShareThatChangesTheThreadCountRecreatesTheKit)
{
    // With one processor both shares come to one thread, so there would be no change to see.
    if (GetProcessorCount() < 2)
        GTEST_SKIP() << "one processor always gets one worker thread";
    InstallGraphicsSettings(0);
    m_Manager->UpdateSceneGIData(kFolder);
    EXPECT_EQ(1, m_Manager->GetWorkerThreadCount());
    m_Manager->Update();
    // The frame between the two shares proves that Update alone does not alter the thread count;
    // only the new share does.
    EXPECT_EQ(1, m_Manager->GetWorkerThreadCount()) << "unchanged: no recreation";
    SetGIShare(100);
    m_Manager->Update();
    // A share of 100 takes all processors, so a machine with 8 goes from 1 worker thread to 8. The
    // kit's own thread group must agree with the manager's number.
    EXPECT_EQ(GetProcessorCount(), m_Manager->GetWorkerThreadCount());
    EXPECT_EQ(GetProcessorCount(), m_Manager->GetUpdateManager()->GetProperties().m_ThreadGroup->GetNumThreads());
    EXPECT_EQ(Hash128(), m_Manager->GetEnvironmentHash()) << "the environment is sent again";
    EXPECT_EQ(2u, m_Manager->GetRegisteredSystems().size());
}

// Checks the properties as the worker holds them, first with settings present and then without.
// The two scales differ from each other and from 1, so swapped or ignored values would fail.
TEST_F(EnlightenRuntimeTest, WorkerPropertiesTakeTheScalesOrOneWithoutLightmapSettings)
{
    m_Settings->m_GISettings.m_BounceScale = 2.0f;
    m_Settings->m_GISettings.m_IndirectOutputScale = 3.0f;
    m_Manager->UpdateSceneGIData(kFolder);
    // The properties reach the worker through a queue, so it has to be drained before they are
    // read.
    m_Manager->GetUpdateManager()->FlushAndWait();
    const Enlighten::UpdateManagerWorkerProperties& sent = m_Manager->GetUpdateManager()->GetWorker().m_Properties;
    EXPECT_EQ(2u, sent.m_Mode);
    EXPECT_EQ(2.0f, sent.m_BounceScale);
    EXPECT_EQ(3.0f, sent.m_IndirectOutputScale);
    EXPECT_FLOAT_EQ(0.2f, sent.m_FourthValue);

    EnlightenRuntimeManager bare;
    // Taken away before the second manager loads, because that load is where the fallback values
    // are chosen.
    SetGameManager(kLightmapSettings, nullptr);
    bare.UpdateSceneGIData(core::string());
    ASSERT_NE(nullptr, bare.GetUpdateManager());
    bare.GetUpdateManager()->FlushAndWait();
    const Enlighten::UpdateManagerWorkerProperties& ones = bare.GetUpdateManager()->GetWorker().m_Properties;
    EXPECT_EQ(1.0f, ones.m_BounceScale);
    EXPECT_EQ(1.0f, ones.m_IndirectOutputScale);
    EXPECT_EQ(1.0f, ones.m_TemporalCoherenceThreshold);
    // Puts the fixture's settings back, so that whatever runs afterwards, the end of this test
    // included, finds them again.
    SetGameManager(kLightmapSettings, m_Settings);
}

// One of the two systems is made unusable in each case. It must be reported exactly once, and the
// first system must register and solve as if it were alone.
TEST_F(EnlightenRuntimeTest, SystemsThatCannotBeAddedAreReportedOnceAndTheOthersRun)
{
    struct Case
    {
        const char* name;
        int32_t secondX;     // where the second system lies in the 16-texel atlas
        const char* damaged; // a file of the second system replaced by nothing
        const char* message;
    };
    // At x = 15 a single column of the 16-texel atlas is left, too little for the second system.
    // In the other case the position is fine, but its core data cannot be read.
    const Case cases[] = {
        {"past the atlas edge", 15, nullptr, "Error adding Enlighten system ff0102030405060708090a0b0c0d0e80: Failed to allocate system."},
        {"no core", 8, "rsc", "Error adding Enlighten system data: ff0102030405060708090a0b0c0d0e80. RadiosityData is missing."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The log and the manager both start afresh, so neither messages nor registered systems of
        // the case before can count here.
        m_Log.Clear();
        m_Manager.reset(new EnlightenRuntimeManager());
        WriteFolder();
        if (c.damaged != nullptr)
            for (const auto& [file, bytes] : m_Files)
                if (file.find("ff010203") != std::string::npos &&
                    file.find(std::string(".") + c.damaged) != std::string::npos)
                    Replace(file, {0x01});
        MapBothSystems(0, c.secondX);
        m_Manager->UpdateSceneGIData(kFolder);
        EXPECT_EQ(1, Mentions(c.message));
        EXPECT_EQ(1u, m_Manager->GetRegisteredSystems().size());
        EXPECT_TRUE(m_Manager->GetRegisteredSystems().Contains(FirstSystem()));
        // Two users for each system that went in, so 2 here where the tests with both systems
        // expect 4.
        EXPECT_EQ(2, Atlas()->userCount.load()) << "only the system that went in counts";
        m_Manager->Update();
        EXPECT_TRUE(m_Manager->AreGIOutputTexturesReady());
    }
}

// The manager is destroyed while its systems are still in the kit. Freeing the atlas first would
// log the message below; the log belongs to the fixture and can still be read after the reset.
TEST_F(EnlightenRuntimeTest, TeardownReleasesTheKitsSystemsBeforeTheirAtlas)
{
    m_Manager->UpdateSceneGIData(kFolder);
    m_Manager->Update();
    m_Manager.reset();
    EXPECT_EQ(0, Mentions("Attempting to release atlas texture that is in use."));
}

TEST_F(EnlightenRuntimeTest, MaterialRequestsOfRenderersOutsideTheMappingQueueNothing)
{
    m_Manager->UpdateSceneGIData(kFolder);
    // Empties the queue that loading filled; otherwise the check for an empty queue after the
    // refused request would prove nothing.
    m_Manager->Update();
    EXPECT_FALSE(m_Manager->RequestMaterialUpdate(12345));
    EXPECT_TRUE(m_Manager->GetMaterialUpdateQueue().Keys().empty());
    // Shows that the queue does accept requests, so the empty queue above comes from the unknown
    // renderer and not from a queue that is switched off.
    m_Manager->RequestAllMaterialUpdates();
    EXPECT_EQ(2u, m_Manager->GetMaterialUpdateQueue().Keys().size());
}
} // namespace

namespace
{
// Renderer 501 draws the first system's emissive cluster (its instance in the example's data); renderer
// 502 is in the same system but owns no cluster.
class GIMaterialInputsTest : public EnlightenRuntimeTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because it provides the settings whose mapping is extended
        // here.
        EnlightenRuntimeTest::SetUp();
        EnlightenSceneMapping& mapping = m_Settings->m_EnlightenSceneMapping;
        for (int i = 0; i < 2; ++i)
        {
            EnlightenRendererInformation renderer;
            renderer.systemId = 0;
            // Renderer 501 gets the hash bytes c0 to cf and renderer 502 gets d0 to df. Only the
            // first matches an instance in the example data, so only 501 has a cluster to light.
            for (int b = 0; b < 16; ++b)
                renderer.instanceHash.bytes[b] = uint8_t((i == 0 ? 0xc0 : 0xd0) + b);
            mapping.m_Renderers.push_back(renderer);
            // The lookup pairs an instance ID with an index into m_Renderers: 501 with 0 and 502
            // with 1. That is correct only as long as the base fixture adds no renderers of its
            // own.
            mapping.m_RendererLookup.push_back({501 + i, i});
        }
    }
    // Looks up the data on every call and needs the first system to be loaded, since the lookup
    // result is not checked for null.
    const Enlighten::EmissiveBuffer* Emission()
    {
        return static_cast<const Enlighten::EmissiveBuffer*>(
            m_Manager->GetDataRegistry().FindSystemData(FirstSystem())->emissionBuffer);
    }
};

// Follows one colour through its stages. SetRendererEmission writes it into the system's emissive
// buffer and queues an upload; the next Update hands that buffer to the kit.
TEST_F(GIMaterialInputsTest, ARenderersEmissionReachesItsClustersAndTheKitAtTheNextFrame)
{
    m_Manager->UpdateSceneGIData(kFolder);
    m_Manager->Update();
    const Enlighten::BaseSystem* kitSystem =
        m_Manager->GetUpdateManager()->GetWorker().FindSystem(Geo::GeoGuid::FromBytes(FirstSystem().bytes));
    ASSERT_NE(nullptr, kitSystem);
    EXPECT_EQ(nullptr, kitSystem->GetAlbedoData().emissionBuffer) << "no device rendered the materials";
    ASSERT_NE(nullptr, Emission()) << "the buffers are made all the same";

    // Two ways to be refused: a mapped renderer without clusters and an unknown one. Neither may
    // leave an upload in the queue.
    EXPECT_FALSE(m_Manager->SetRendererEmission(502, ColorRGBA(1, 1, 1, 1))) << "owns no cluster";
    EXPECT_FALSE(m_Manager->SetRendererEmission(999, ColorRGBA(1, 1, 1, 1))) << "not in the mapping";
    EXPECT_TRUE(m_Manager->GetAlbedoUploadQueue().Keys().empty());

    // The green of 0.5 is the telling value. 0 and 1 are the same in gamma and linear space, so
    // red and blue can be compared exactly but could not show that a conversion took place.
    ASSERT_TRUE(m_Manager->SetRendererEmission(501, ColorRGBA(1.0f, 0.5f, 0.0f, 1.0f)));
    ASSERT_EQ(1u, m_Manager->GetAlbedoUploadQueue().Keys().size());
    EXPECT_EQ(FirstSystem(), m_Manager->GetAlbedoUploadQueue().Keys()[0]);
    const Enlighten::EmissiveBuffer* emission = Emission();
    EXPECT_EQ(1.0f, emission->values[1].rgb[0]);
    EXPECT_NEAR(GammaToLinearSpace(0.5f), emission->values[1].rgb[1], 1e-6f) << "linear";
    EXPECT_EQ(0.0f, emission->values[1].rgb[2]);
    EXPECT_EQ(0.0f, emission->values[0].rgb[0]) << "the other cluster takes the (unrendered) emission texture";

    // Read before the frame so that the test asks for one step, whatever the counter stood at.
    const uint32_t version = m_Manager->GetMaterialVersion();
    m_Manager->Update();
    EXPECT_EQ(version + 1, m_Manager->GetMaterialVersion());
    EXPECT_TRUE(m_Manager->GetAlbedoUploadQueue().Keys().empty());
    // The same address means that the kit reads the system's own buffer, which must therefore
    // outlive its use there.
    EXPECT_EQ(emission, kitSystem->GetAlbedoData().emissionBuffer);
    EXPECT_EQ(1u, kitSystem->GetAlbedoData().version);
    const Enlighten::AlbedoBuffer* albedo = kitSystem->GetAlbedoData().albedoBuffer;
    ASSERT_NE(nullptr, albedo);
    EXPECT_FLOAT_EQ(0.8f, albedo->values[0].rgb[0]) << "the precomputed albedo until it is rendered";
    EXPECT_NEAR(GammaToLinearSpace(0.5f), emission->values[1].rgb[1], 1e-6f) << "an upload keeps the colour";
    EXPECT_EQ(0, Mentions("Failed to issue albedo update."));
}

// The example's first system: its floor (texels x 0-3) under its emissive cluster (x 4-7) facing down. No
// device renders the materials here, so the emitter is lit through its renderer's emission colour.
TEST_F(GIMaterialInputsTest, TheKitsBouncesReachTheAtlasTexelsFrameByFrame)
{
    m_Manager->UpdateSceneGIData(kFolder);
    Texture2D* irradiance = m_Manager->GetAtlasOutputTexture(FirstSystem(), 0);
    ASSERT_NE(nullptr, irradiance);
    // The colour bits of the texel: all but the shared exponent, or the three bytes beside the multiplier.
    const uint32_t colourBits = irradiance->GetTextureFormat() == kTexFormatRGB9e5Float ? 0x07FFFFFFu : 0x00FFFFFFu;
    // Fetches the image anew on each call, so it sees what the latest frame wrote. Both formats
    // take four bytes a texel, hence x * 4, and memcpy reads them without assuming any alignment.
    const auto texel = [irradiance, colourBits](int32_t x, int32_t y)
    {
        ImageReference image;
        EXPECT_TRUE(irradiance->GetWriteImageReference(&image, 0, 0));
        uint32_t packed = 0;
        std::memcpy(&packed, image.GetRowPtr(y) + x * 4, 4);
        return packed & colourBits;
    };
    // From here each Update stands for one more step of the light, and the order of the checks
    // matters: first darkness, then the floor, and one frame later the emitter lit by the floor.
    m_Manager->Update();
    EXPECT_EQ(0u, texel(0, 0)) << "nothing emits yet";
    ASSERT_TRUE(m_Manager->SetRendererEmission(501, ColorRGBA(1, 1, 1, 1)));
    m_Manager->Update();
    EXPECT_NE(0u, texel(0, 0)) << "the floor gathers the emission above it";
    EXPECT_NE(0u, texel(3, 3));
    // If this texel were already lit, the bounce would have arrived a frame early and the check
    // after the next Update would show nothing.
    EXPECT_EQ(0u, texel(5, 0)) << "nothing has bounced off the floor yet";
    m_Manager->Update();
    EXPECT_NE(0u, texel(5, 0)) << "the floor's bounce reaches the emitter";
    EXPECT_EQ(0u, texel(12, 0)) << "past both systems nobody writes";
}

TEST_F(GIMaterialInputsTest, AnUploadWhoseSystemLeftTheSceneIsReportedOnceAndDropped)
{
    m_Manager->UpdateSceneGIData(kFolder);
    m_Manager->Update();
    // Leaves an upload waiting on purpose; no Update may run before the scene is removed, or the
    // queue would be empty again.
    ASSERT_TRUE(m_Manager->SetRendererEmission(501, ColorRGBA(1, 1, 1, 1)));
    // The scene leaves before the next frame: its data goes, the queued upload stays.
    m_Settings->m_EnlightenSceneMapping = EnlightenSceneMapping();
    m_Manager->UpdateSceneGIData(core::string());
    EXPECT_EQ(nullptr, m_Manager->GetDataRegistry().FindSystemData(FirstSystem()));
    const uint32_t version = m_Manager->GetMaterialVersion();
    m_Manager->Update();
    EXPECT_EQ(1, Mentions("Failed to issue albedo update."));
    // The version rises although the upload failed: the attempt counts, and the entry is dropped
    // and not kept for another try.
    EXPECT_EQ(version + 1, m_Manager->GetMaterialVersion());
    EXPECT_TRUE(m_Manager->GetAlbedoUploadQueue().Keys().empty());
    // The log is not cleared in between, so a count that is still 1 means this frame added no
    // second report.
    m_Manager->Update();
    EXPECT_EQ(1, Mentions("Failed to issue albedo update.")) << "the identifier left the queue";
}
} // namespace
