/*
 * Loads the example GI data into a runtime manager, extracts textures by system and type, and
 * checks their sizes, texels, names and hashes. UpdateSceneGIData brings in the folder's data and
 * Update then runs a frame, so the extraction tests call them in that order before asking for a
 * texture. The later tests drop the fixture's manager and create the player's runtime instead,
 * because the debug state exists with that runtime. They draw with explicit times, which makes the
 * caching and the cycling repeatable.
 */
#include "Runtime/GI/Debug/GIDebugTextureView.h"
#include "Runtime/GI/Debug/GITextureExtraction.h"
#include "Runtime/GI/Enlighten/GISystemTextures.h"
#include "Runtime/GI/Tests/GIRuntimeFixture.h"
#include "Runtime/SceneGraph/Managers/GameManager.h"

// GI textures cut out of what the runtime holds, and the debug view that shows them.

namespace
{
// Adds two things to the runtime fixture: a variant of the example data with more input points,
// and a list that owns the extracted textures until the test ends.
class GITextureExtractionTest : public EnlightenRuntimeTest
{
protected:
    // The second system gets ten input points, all in its one cluster.
    void UseTenPointSystem()
    {
        std::ifstream input(PLIMO_GI_DATA_EXAMPLE);
        std::stringstream text;
        text << input.rdbuf();
        std::string json = text.str();
        // Has to match the example file's text character for character, since it is searched for
        // as a plain string.
        const std::string onePoint =
            R"({"position": [0, 0, 5], "normal": [0, 0, -1], "cluster": 0, "uv": [0.5, 0.5]})";
        std::string tenPoints = onePoint;
        // Nine copies join the first, separated by commas, so the replaced text is still a valid
        // part of the JSON array.
        for (int i = 1; i < 10; ++i)
            tenPoints += ", " + onePoint;
        const size_t at = json.find(onePoint);
        ASSERT_NE(std::string::npos, at);
        json.replace(at, onePoint.size(), tenPoints);
        // The old files are dropped before the rebuild, and WriteFolder then puts the new set
        // where the tests load from. A test therefore calls this helper before UpdateSceneGIData.
        m_Files.clear();
        std::string error;
        ASSERT_TRUE(BuildGIDataFiles(json, m_Files, error)) << error;
        WriteFolder();
    }
    std::vector<Texture2D*> m_Made;
    void TearDown() override
    {
        // The textures go first, while the base fixture is still up.
        for (Texture2D* texture : m_Made)
            Object::DestroyAndFree(texture);
        EnlightenRuntimeTest::TearDown();
    }
    // Takes ownership of an extracted texture and hands it back, so the call can wrap the
    // extraction. Null passes through without being recorded, which leaves the null check to the
    // test.
    Texture2D* Keep(Texture2D* texture)
    {
        if (texture != nullptr)
            m_Made.push_back(texture);
        return texture;
    }
};

TEST_F(GITextureExtractionTest, TenInputPointsMakeA3x4TextureWhoseLastTwoTexelsAreZero)
{
    UseTenPointSystem();
    m_Manager->UpdateSceneGIData(kFolder);
    m_Manager->Update();
    int32_t w = 0, h = 0;
    ASSERT_TRUE(GetGITextureSize(*m_Manager, SecondSystem(), kGITextureInputWorkspace, w, h));
    EXPECT_EQ(3, w) << "the integer part of the square root of 10";
    EXPECT_EQ(4, h) << "10 / 3 + 1";
    Texture2D* texture = Keep(ExtractGITexture(*m_Manager, SecondSystem(), kGITextureInputWorkspace));
    ASSERT_NE(nullptr, texture);
    EXPECT_EQ(3, texture->GetDataWidth());
    EXPECT_EQ(4, texture->GetDataHeight());
    // Ten points fill indices 0 to 9, which is three full rows of three and the first texel of the
    // last row. Indices 10 and 11 have no point behind them and must come out as zero, not as
    // leftover memory.
    ColorRGBA8 texels[12];
    ASSERT_TRUE(texture->GetPixels32(0, texels, 12));
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(255, texels[i].a) << "point " << i << " is lit";
    for (int i = 10; i < 12; ++i)
        EXPECT_EQ(0u, uint32_t(texels[i].r) | texels[i].g | texels[i].b | texels[i].a) << i;
}
} // namespace

namespace
{
// Albedo is read from the system's own data, irradiance from the atlas, and the types that have no
// source here give null even though the system is loaded.
TEST_F(GITextureExtractionTest, EachTypeComesFromItsOwnSourceOrNotAtAll)
{
    m_Manager->UpdateSceneGIData(kFolder);
    m_Manager->Update();
    int32_t w = 0, h = 0;
    ASSERT_TRUE(GetGITextureSize(*m_Manager, FirstSystem(), kGITextureAlbedo, w, h));
    EXPECT_EQ(8, w);
    EXPECT_EQ(4, h);
    // The albedo texture data as the material step left it, with a mark to find again.
    RadiosityData* data = m_Manager->GetDataRegistry().FindSystemData(FirstSystem());
    ASSERT_NE(nullptr, data);
    ASSERT_NE(nullptr, data->albedoTextureData);
    // Four bytes a texel, so 4 * 9 + 1 is the green byte of texel 9, which is column 1 of row 1 in
    // a texture 8 wide. The same index is read from the extracted copy below, so a flipped or
    // shifted copy would fail.
    static_cast<uint8_t*>(data->albedoTextureData)[4 * 9 + 1] = 200;
    Texture2D* albedo = Keep(ExtractGITexture(*m_Manager, FirstSystem(), kGITextureAlbedo));
    ASSERT_NE(nullptr, albedo);
    EXPECT_EQ(std::string("Plimo GI (8x4) Albedo"), albedo->GetName());
    ColorRGBA8 texels[32];
    ASSERT_TRUE(albedo->GetPixels32(0, texels, 32));
    EXPECT_EQ(200, texels[9].g);

    Texture2D* irradiance = Keep(ExtractGITexture(*m_Manager, FirstSystem(), kGITextureIrradiance));
    ASSERT_NE(nullptr, irradiance) << "cut out of the atlas";
    EXPECT_EQ(8, irradiance->GetDataWidth());
    EXPECT_EQ(4, irradiance->GetDataHeight());

    EXPECT_EQ(nullptr, ExtractGITexture(*m_Manager, FirstSystem(), kGITextureCharting)) << "no content source";
    EXPECT_EQ(nullptr, ExtractGITexture(*m_Manager, FirstSystem(), kGITextureBaked));
    // The identifier belongs to no mapped system, so the size query itself fails.
    EXPECT_FALSE(GetGITextureSize(*m_Manager, Identifier(0x77, 0x77), kGITextureAlbedo, w, h)) << "not mapped";
}

TEST_F(GITextureExtractionTest, ASystemWithoutAtlasHasNoDirectionalityTexture)
{
    // An atlas index past the list: the system's data loads, but it never gets its place in an atlas.
    m_Settings->m_EnlightenSceneMapping.m_Systems[0].atlasIndex = 5;
    m_Manager->UpdateSceneGIData(kFolder);
    m_Manager->Update();
    int32_t w = 0, h = 0;
    // The size is still known without an atlas, so a successful size query does not promise a
    // texture.
    ASSERT_TRUE(GetGITextureSize(*m_Manager, FirstSystem(), kGITextureDirectionality, w, h));
    EXPECT_EQ(nullptr, ExtractGITexture(*m_Manager, FirstSystem(), kGITextureDirectionality));
    // The second system keeps its valid index, which shows that one bad atlas index does not spoil
    // the others.
    EXPECT_NE(nullptr, Keep(ExtractGITexture(*m_Manager, SecondSystem(), kGITextureDirectionality)));
}

TEST_F(GITextureExtractionTest, TheHashFollowsTheVersionOfWhatTheTypeShows)
{
    m_Manager->UpdateSceneGIData(kFolder);
    // Taken after the load but before the first Update, so that the frame in between is the one
    // change the later comparisons see.
    const Hash128 albedo = ComputeGITextureHash(*m_Manager, FirstSystem(), kGITextureAlbedo);
    const Hash128 irradiance = ComputeGITextureHash(*m_Manager, FirstSystem(), kGITextureIrradiance);
    const Hash128 charting = ComputeGITextureHash(*m_Manager, FirstSystem(), kGITextureCharting);
    EXPECT_FALSE(albedo == irradiance);
    EXPECT_FALSE(ComputeGITextureHash(*m_Manager, SecondSystem(), kGITextureAlbedo) == albedo) << "seeded by the system";
    // One frame solves the lighting but uploads no new albedo. The irradiance hash must move with
    // it, while the albedo and charting hashes stay.
    m_Manager->Update();
    EXPECT_FALSE(irradiance == ComputeGITextureHash(*m_Manager, FirstSystem(), kGITextureIrradiance)) << "a solve";
    EXPECT_TRUE(charting == ComputeGITextureHash(*m_Manager, FirstSystem(), kGITextureCharting)) << "the type only";
    EXPECT_TRUE(albedo == ComputeGITextureHash(*m_Manager, FirstSystem(), kGITextureAlbedo)) << "nothing uploaded";
}

// The view of the runtime the player makes: its state starts empty, draws nothing, and a selected
// renderer's texture is extracted once and kept while its hash stays.
TEST_F(GITextureExtractionTest, TheDebugViewStartsEmptyAndKeepsItsTextureWhileNothingChanges)
{
    // The fixture's manager has to go before the player's runtime makes its own, which the test
    // then fetches through GetEnlightenRuntimeManager.
    m_Manager.reset();
    CreateEnlightenRuntime();
    ASSERT_TRUE(HasGIDebugState());
    GIDebugState& state = *GetGIDebugState();
    EXPECT_EQ(0, state.renderer);
    EXPECT_EQ(3u, state.textureType);
    EXPECT_EQ(2.0f, state.cycleInterval);
    EXPECT_EQ(0, state.cycle);
    SetPlayModeActive(true);
    DrawRecordingDevice& device = static_cast<DrawRecordingDevice&>(CurrentGfxDevice());
    const size_t chunks = device.Vbo().ChunkCount();
    // No renderer is selected yet, so even in play mode the view must neither extract nor draw.
    DrawGIDebugView(state, 1024, 768, 10.0);
    EXPECT_EQ(nullptr, state.texture);
    EXPECT_EQ(chunks, device.Vbo().ChunkCount()) << "nothing drawn";
    EXPECT_TRUE(device.draws.empty());

    EnlightenRuntimeManager& runtime = *GetEnlightenRuntimeManager();
    runtime.UpdateSceneGIData(kFolder);
    runtime.Update();
    // The settings object serves as the renderer: the view is given an instance identifier of a
    // loaded object, and this one is at hand.
    state.renderer = m_Settings->GetInstanceID();
    state.system = FirstSystem();
    state.textureType = kGITextureAlbedo;
    DrawGIDebugView(state, 1024, 768, 10.0);
    Texture2D* shown = state.texture;
    ASSERT_NE(nullptr, shown);
    EXPECT_TRUE(state.shownHash == ComputeGITextureHash(runtime, FirstSystem(), kGITextureAlbedo));
    // Comparing the pointer proves the reuse, as a second extraction would have made another
    // object.
    DrawGIDebugView(state, 1024, 768, 11.0);
    EXPECT_EQ(shown, state.texture) << "the same hash keeps the texture";
    // A new type changes the hash, so the view extracts again. The name is compared because a new
    // texture could be given the old one's address.
    state.textureType = kGITextureIrradiance;
    DrawGIDebugView(state, 1024, 768, 12.0);
    EXPECT_NE(nullptr, state.texture);
    EXPECT_EQ(std::string("Plimo GI (8x4) Irradiance RGBM"), state.texture->GetName());
    SetPlayModeActive(false);
    // The debug state goes away with the runtime, so the reference taken above must not be used
    // after this call.
    DestroyEnlightenRuntime();
    EXPECT_FALSE(HasGIDebugState());
}
} // namespace

namespace
{
// The selection steps through the mapping's renderers and wraps both ways; a renderer that is not loaded
// moves the index but keeps the selection. Cycling steps once the interval is over.
TEST_F(GITextureExtractionTest, TheSelectionStepsThroughTheMappedRenderersAndCyclesOnItsInterval)
{
    EnlightenSceneMapping& mapping = m_Settings->m_EnlightenSceneMapping;
    const int32_t live = m_Settings->GetInstanceID();
    // Indices 0 and 2 name a loaded object and index 1 an identifier that is not loaded. Index 2
    // belongs to the second system, the other two to the first.
    for (int i = 0; i < 3; ++i)
    {
        EnlightenRendererInformation renderer;
        renderer.renderer = PPtr<Object>(i == 1 ? 424242 : live);
        renderer.systemId = i == 2 ? 1 : 0;
        mapping.m_Renderers.push_back(renderer);
    }
    GIDebugState state;
    StepGIDebugSelection(state, 2);
    EXPECT_EQ(2, state.currentIndex);
    EXPECT_EQ(live, state.renderer);
    EXPECT_TRUE(state.system == SecondSystem()) << "the renderer's own system";
    // With three renderers, 2 + 1 wraps to 0, and below 0 - 1 wraps to 2.
    StepGIDebugSelection(state, 1);
    EXPECT_EQ(0, state.currentIndex) << "wrapped forwards";
    EXPECT_TRUE(state.system == FirstSystem());
    StepGIDebugSelection(state, -1);
    EXPECT_EQ(2, state.currentIndex) << "wrapped backwards";
    // Cleared so that the next step shows whether it writes the selection; otherwise the old
    // renderer would hide the difference.
    state.system = Hash128();
    state.renderer = 0;
    StepGIDebugSelection(state, -1);
    EXPECT_EQ(1, state.currentIndex);
    EXPECT_EQ(0, state.renderer) << "a renderer that is not loaded is not taken";

    m_Manager.reset();
    CreateEnlightenRuntime();
    SetPlayModeActive(true);
    state.cycle = 1;
    // The time is passed into the draw, so 4.0 falls before the deadline and 6.0 after it. The
    // step at 6.0 sets the next deadline to 6.0 + 2.0 = 8.0.
    state.nextCycleTime = 5.0;
    DrawGIDebugView(state, 1024, 768, 4.0);
    EXPECT_EQ(1, state.currentIndex) << "not yet";
    DrawGIDebugView(state, 1024, 768, 6.0);
    EXPECT_EQ(2, state.currentIndex);
    EXPECT_EQ(8.0, state.nextCycleTime) << "now plus the interval";
    // At 9.0 the deadline of 8.0 is over, so the block alone holds the index.
    state.cycleBlocked = 1;
    DrawGIDebugView(state, 1024, 768, 9.0);
    EXPECT_EQ(2, state.currentIndex) << "blocked";
    // This state is a local of the test and not the runtime's, so a texture that a draw left in it
    // is freed here.
    if (state.texture != nullptr)
        Object::DestroyAndFree(state.texture);
    SetPlayModeActive(false);
    DestroyEnlightenRuntime();
}
} // namespace
