/*
 * Exercises the base texture class through a minimal subclass and a device that keeps the sampler
 * states and names it receives. The fixture installs that device through a factory, hands out
 * textures it owns, and afterwards puts the global caps, limits and device selection back. Its
 * tests change a setting or a global limit and then look at what was added to the device's lists
 * or to the counters in the texture. The tests at the end need no device of their own and check
 * free functions on sizes, formats and console messages.
 */
#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"
#include "Runtime/SceneGraph/Types/BuiltinValueTypes.h"
#include "Runtime/SceneGraph/Types/TypeRegistry.h"
#include "Runtime/Textures/Base/DecompressionChecks.h"
#include "Runtime/Textures/Base/Texture.h"
#include "Runtime/Textures/Base/TextureIDRegistry.h"

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A concrete texture of a given size that counts its device reloads.
class SizedTestTexture : public Texture
{
    PLIMO_DECLARE_OBJECT_CLASS(SizedTestTexture, Texture)
public:
    SizedTestTexture(MemLabelIdentifier label, ObjectCreationMode mode) : Texture(label, mode) {}

    int32_t GetDataWidth() const override { return width; }
    int32_t GetDataHeight() const override { return height; }
    TextureDimension GetDimension() const override { return dimension; }
    bool IsReloadable() const override { return reloadable; }
    // Keeps the force flag of each call in order, so a test can check how often and in which way
    // the texture was unloaded.
    void UnloadFromDevice(bool force) override { unloads.push_back(force); }
    void ReloadToDevice() override { ++reloads; }
    // Changes the number alone; no pixel data is created to match it.
    void SetMipCount(int32_t count) { m_MipCount = count; }
    // A path here is what makes UploadStreamedData take the streamed route.
    void SetStreamPath(const char* path) { m_StreamData.path = path; }

    int32_t width = 64;
    int32_t height = 64;
    TextureDimension dimension = kTexDim2D;
    bool reloadable = true;
    std::vector<bool> unloads;
    int reloads = 0;
};
PLIMO_REGISTER_CLASS(SizedTestTexture, 900270);

namespace
{
// Keeps every sampler state and debug name the textures hand to the device.
class SamplerDevice : public RecordingGfxDevice
{
public:
    void SetTextureParams(TextureID texture, const GfxTextureParams& params) override
    {
        states.push_back({texture, params});
    }
    void SetTextureName(TextureID texture, const char* name) override { names.push_back({texture, name}); }

    struct State
    {
        TextureID texture;
        GfxTextureParams params;
    };
    std::vector<State> states;
    std::vector<std::pair<TextureID, std::string>> names;
};

// Borrowed, not owned. The factory sets it while CreateGfxDevice runs, and it may be used until
// TearDown destroys the device.
SamplerDevice* s_Device = nullptr;

// Gives each test a new device, full non-power-of-two support, mirror-once wrapping and
// anisotropic mode 1. Since caps and limits are global, a test may change them freely and leave
// the cleanup to TearDown.
class TextureTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Type registration lasts for the whole process, so the flag keeps it to one run even if
        // the suite is set up again, as happens with repeated test runs. The indices are assigned
        // after the types have been registered.
        static std::once_flag registered;
        std::call_once(registered,
                       []
                       {
                           RegisterBuiltinValueTypes(GetTypeRegistry());
                           RegisterStaticClasses();
                           GetTypeRegistry().AssignRuntimeTypeIndices();
                       });
    }

    void SetUp() override
    {
        Texture::InitializeClass();
        // Must be in place before CreateGfxDevice, which obtains the device through it. The lambda
        // also publishes the device in s_Device, the tests' way to its lists.
        SetGfxDeviceFactory(
            [](int) -> GfxDevice*
            {
                s_Device = PLIMO_NEW(SamplerDevice, kMemGfxDevice)();
                return s_Device;
            });
        SetSelectedRenderingAPI(3);
        ASSERT_NE(nullptr, CreateGfxDevice(0));
        // Saved after the device exists and before the test values go in, so TearDown restores the
        // caps as device creation left them.
        m_Caps = GetGraphicsCaps();
        GetGraphicsCaps().npotSupport = 2;
        GetGraphicsCaps().hasMirrorOnce = true;
        // Forced, because a call with the mode already in effect is otherwise skipped, and a test
        // may have moved the limits on their own.
        SetAnisotropicFilteringMode(1, true);
    }

    void TearDown() override
    {
        // Textures go first, while the device they belong to still exists. A test that destroys
        // one itself has to take it out of m_Textures, or it would be destroyed twice here.
        for (SizedTestTexture* texture : m_Textures)
            Object::DestroyAndFree(texture);
        SetAnisotropicFilteringMode(1, true);
        SetMasterTextureLimit(0, false);
        GetGraphicsCaps() = m_Caps;
        DestroyGfxDevice();
        s_Device = nullptr;
        SetGfxDeviceFactory(nullptr);
        SetSelectedRenderingAPI(0);
        Texture::CleanupClass();
    }

    // The fixture keeps ownership of the result. Size and mip count are written directly and no
    // settings are applied, so the device's list of states does not grow.
    SizedTestTexture* MakeTexture(int32_t width = 64, int32_t height = 64, int32_t mipCount = 1)
    {
        auto* texture = static_cast<SizedTestTexture*>(
            Object::CreateObjectOfType(SizedTestTexture::GetClassTypeRecord(), 0, kMemTexture));
        texture->width = width;
        texture->height = height;
        texture->SetMipCount(mipCount);
        m_Textures.push_back(texture);
        return texture;
    }

    GraphicsCaps m_Caps;
    std::vector<SizedTestTexture*> m_Textures;
};

// The first texture has a nonzero id and the next one gets that id plus one. With no separate
// unscaled copy, both id queries give the same answer.
TEST_F(TextureTest, HandlesComeFromTheRealDeviceInOrder)
{
    SizedTestTexture* a = MakeTexture();
    SizedTestTexture* b = MakeTexture();
    EXPECT_NE(0u, a->GetTextureID());
    EXPECT_EQ(a->GetTextureID() + 1, b->GetTextureID());
    EXPECT_EQ(a->GetTextureID(), a->GetUnscaledTextureID());
}

// Builds each state straight from a settings object, with no texture involved. What the device can
// do comes from the caps and the anisotropy range from the global mode, so a row sets both before
// it calls MakeSamplerState.
TEST_F(TextureTest, SamplerStateFollowsTheDeviceAndTheGlobalLimits)
{
    struct Case
    {
        const char* what;
        // Wraps are brought into 0 to 3: -1 becomes 0 and 7 becomes 3. Filter 2 needs mips and
        // drops to 1 without them.
        int32_t filter, aniso, wrapU, wrapV, wrapW;
        bool hasMips, npot;
        // With support 1, a 2D texture flagged npot gets wrap 1 on all three axes, so 0, 2, 3 turn
        // into 1, 1, 1. The same wraps pass unchanged for a 3D texture or with support 2.
        int32_t capsNPOT;
        // Without this cap, wrap 3 falls back to 2.
        bool mirrorOnce;
        // Mode 0 gives level 1 whatever the texture asks for. Mode 1 takes the texture's level up
        // to 16, so 40 becomes 16. Mode 2 also raises it to at least 9: 2 becomes 9, while 12
        // stays. A texture level of 0 or a point filter gives 1 even in mode 2.
        int32_t anisoMode;
        TextureDimension dimension;
        int32_t expectedFilter, expectedAniso, expectedU, expectedV, expectedW;
    } cases[] = {
        {"plain", 1, 1, 0, 1, 2, false, false, 2, true, 1, kTexDim2D, 1, 1, 0, 1, 2},
        {"trilinear without mips", 2, 1, 0, 0, 0, false, false, 2, true, 1, kTexDim2D, 1, 1, 0, 0, 0},
        {"trilinear with mips", 2, 1, 0, 0, 0, true, false, 2, true, 1, kTexDim2D, 2, 1, 0, 0, 0},
        {"restricted npot clamps", 1, 1, 0, 2, 3, false, true, 1, true, 1, kTexDim2D, 1, 1, 1, 1, 1},
        {"restricted npot 3D", 1, 1, 0, 2, 3, false, true, 1, true, 1, kTexDim3D, 1, 1, 0, 2, 3},
        {"full npot", 1, 1, 0, 2, 3, false, true, 2, true, 1, kTexDim2D, 1, 1, 0, 2, 3},
        {"no mirror once", 1, 1, 3, 3, 0, false, false, 2, false, 1, kTexDim2D, 1, 1, 2, 2, 0},
        {"out-of-range wraps", 1, 1, -1, 7, 3, false, false, 2, true, 1, kTexDim2D, 1, 1, 0, 3, 3},
        {"aniso 0", 1, 0, 0, 0, 0, false, false, 2, true, 2, kTexDim2D, 1, 1, 0, 0, 0},
        {"point filter", 0, 8, 0, 0, 0, false, false, 2, true, 2, kTexDim2D, 0, 1, 0, 0, 0},
        {"per texture", 1, 4, 0, 0, 0, false, false, 2, true, 1, kTexDim2D, 1, 4, 0, 0, 0},
        {"per texture above 16", 1, 40, 0, 0, 0, false, false, 2, true, 1, kTexDim2D, 1, 16, 0, 0, 0},
        {"forced", 1, 2, 0, 0, 0, false, false, 2, true, 2, kTexDim2D, 1, 9, 0, 0, 0},
        {"forced high", 2, 12, 0, 0, 0, true, false, 2, true, 2, kTexDim2D, 2, 12, 0, 0, 0},
        {"off", 1, 8, 0, 0, 0, false, false, 2, true, 0, kTexDim2D, 1, 1, 0, 0, 0},
        {"unknown mode reads as 1", 1, 8, 0, 0, 0, false, false, 2, true, 5, kTexDim2D, 1, 8, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        GetGraphicsCaps().npotSupport = c.capsNPOT;
        GetGraphicsCaps().hasMirrorOnce = c.mirrorOnce;
        SetAnisotropicFilteringMode(c.anisoMode, true);
        GLTextureSettings settings;
        settings.m_FilterMode = c.filter;
        settings.m_Aniso = c.aniso;
        settings.m_WrapU = c.wrapU;
        settings.m_WrapV = c.wrapV;
        settings.m_WrapW = c.wrapW;
        // One half is exact in binary, so the check below can compare with EXPECT_EQ.
        settings.m_MipBias = -0.5f;
        const GfxTextureParams state = settings.MakeSamplerState(c.dimension, c.hasMips, 1, 2, c.npot);
        EXPECT_EQ(c.expectedFilter, state.filterMode) << c.what;
        EXPECT_EQ(c.expectedAniso, state.anisoLevel) << c.what;
        EXPECT_EQ(c.expectedU, state.wrapU) << c.what;
        EXPECT_EQ(c.expectedV, state.wrapV) << c.what;
        EXPECT_EQ(c.expectedW, state.wrapW) << c.what;
        EXPECT_EQ(c.dimension, state.dimension) << c.what;
        EXPECT_EQ(-0.5f, state.mipBias) << c.what;
        EXPECT_EQ(c.hasMips, state.hasMipMaps) << c.what;
        EXPECT_EQ(1, state.colorSpace) << c.what;
        EXPECT_EQ(2, state.compareMode) << c.what;
    }
}

// No npot flag is passed here; ApplySettings works it out. The width 48 is not a power of two, so
// with support 1 the repeat wrap reaches the device as clamp, while 32 x 64 keeps it. Three mips
// set hasMipMaps, a single one does not.
TEST_F(TextureTest, ApplySettingsDecidesNonPowerOfTwoFromTheGPUSize)
{
    GetGraphicsCaps().npotSupport = 1;
    SizedTestTexture* npot = MakeTexture(48, 64, 3);
    npot->GetSettings().m_WrapU = kTexWrapRepeat;
    npot->ApplySettings();
    ASSERT_EQ(1u, s_Device->states.size());
    EXPECT_EQ(npot->GetTextureID(), s_Device->states[0].texture);
    EXPECT_EQ(kTexWrapClamp, s_Device->states[0].params.wrapU);
    EXPECT_TRUE(s_Device->states[0].params.hasMipMaps);
    // Without a linear colour space the stored colour space does not reach the device.
    EXPECT_EQ(0, s_Device->states[0].params.colorSpace);

    SizedTestTexture* pot = MakeTexture(32, 64);
    pot->ApplySettings();
    // No wrap was set on this texture, so this is also the default.
    EXPECT_EQ(kTexWrapRepeat, s_Device->states.back().params.wrapU);
    EXPECT_FALSE(s_Device->states.back().params.hasMipMaps);
}

TEST_F(TextureTest, SettersReapplyOnlyOnChange)
{
    SizedTestTexture* texture = MakeTexture();
    // The steps run in order on one texture, and each "same" step depends on the value the step
    // before it has set. Moving or removing a step changes the counts that follow.
    struct Step
    {
        const char* what;
        std::function<void()> change;
        // How many sampler states the step must add to the device's list.
        size_t applied;
    } steps[] = {
        {"filter", [&] { texture->SetFilterMode(2); }, 1},
        {"same filter", [&] { texture->SetFilterMode(2); }, 0},
        {"aniso", [&] { texture->SetAnisoLevel(4); }, 1},
        {"same aniso", [&] { texture->SetAnisoLevel(4); }, 0},
        {"bias", [&] { texture->SetMipMapBias(0.5f); }, 1},
        {"same bias", [&] { texture->SetMipMapBias(0.5f); }, 0},
        {"usage", [&] { texture->SetUsageMode(2); }, 1},
        {"same usage", [&] { texture->SetUsageMode(2); }, 0},
        {"wrap", [&] { texture->SetWrapMode(1); }, 1},
        {"same wrap", [&] { texture->SetWrapMode(1); }, 0},
        {"one wrap differs",
         [&]
         {
             // The direct write applies nothing; it only makes W differ from U and V.
             // SetWrapMode(1) must then notice W, although the other two axes already hold 1.
             texture->GetSettings().m_WrapW = 0;
             texture->SetWrapMode(1);
         },
         1},
        {"colour space without apply", [&] { texture->SetStoredColorSpaceNoApply(1); }, 0},
    };
    for (const Step& step : steps)
    {
        const size_t before = s_Device->states.size();
        step.change();
        EXPECT_EQ(step.applied, s_Device->states.size() - before) << step.what;
    }
    EXPECT_EQ(1, texture->GetStoredColorSpace());
    EXPECT_EQ(2, texture->GetUsageMode());
    EXPECT_EQ(kTexWrapClamp, texture->GetSettings().m_WrapW);
}

// One global call reaches both textures without either being touched. In mode 2 the level 2 is
// raised to 9, while level 0 keeps a texture out of anisotropic filtering and gives 1.
TEST_F(TextureTest, AnisotropicModeReappliesEveryLiveTexture)
{
    SizedTestTexture* a = MakeTexture();
    SizedTestTexture* b = MakeTexture();
    a->GetSettings().m_Aniso = 2;
    b->GetSettings().m_Aniso = 0;
    SetAnisotropicFilteringMode(2);
    ASSERT_EQ(2u, s_Device->states.size());
    // Finds the expected level by texture id, so the order in which the textures are visited does
    // not matter.
    for (const SamplerDevice::State& state : s_Device->states)
        EXPECT_EQ(state.texture == a->GetTextureID() ? 9 : 1, state.params.anisoLevel);
    EXPECT_EQ(9, GetUserMinAniso());
    EXPECT_EQ(16, GetUserMaxAniso());
    // The same mode again changes nothing unless forced.
    SetAnisotropicFilteringMode(2);
    EXPECT_EQ(2u, s_Device->states.size());
    SetAnisotropicFilteringMode(2, true);
    // Two states from the first change plus two from the forced call.
    EXPECT_EQ(4u, s_Device->states.size());
    SetAnisotropicFilteringMode(0);
    // Mode 0 closes the range to 1 through 1, which is how each level ends up as 1.
    EXPECT_EQ(1, GetUserMinAniso());
    EXPECT_EQ(1, GetUserMaxAniso());
}

// Limits out of range are reported as errors but still stored and used. Level 4 lies between 0 and
// 17, so it reaches the device unchanged.
TEST_F(TextureTest, WrongAnisotropyLimitsAreReportedAndKept)
{
    LogCapture log;
    MakeTexture()->GetSettings().m_Aniso = 4;
    SetGlobalAnisoLimits(0, 17);
    EXPECT_TRUE(log.Contains("gUserMinAniso < 1", kLogModeError));
    EXPECT_TRUE(log.Contains("gUserMaxAniso > 16", kLogModeError));
    EXPECT_EQ(0, GetUserMinAniso());
    EXPECT_EQ(17, GetUserMaxAniso());
    ASSERT_EQ(1u, s_Device->states.size());
    EXPECT_EQ(4, s_Device->states[0].params.anisoLevel);
    log.Clear();
    // 1 and 16 are the outermost values accepted without a message.
    SetGlobalAnisoLimits(1, 16);
    EXPECT_TRUE(log.Entries().empty());
}

// The flag decides whether live textures are reloaded. A new limit with the flag set unloads
// without force and reloads once; the same limit again does nothing; a new limit without the flag
// changes only the stored number.
TEST_F(TextureTest, MasterTextureLimitReloadsReloadableTextures)
{
    SizedTestTexture* reloadable = MakeTexture();
    SizedTestTexture* fixed = MakeTexture();
    fixed->reloadable = false;
    SetMasterTextureLimit(1, true);
    EXPECT_EQ(1, GetMasterTextureLimit());
    EXPECT_EQ(std::vector<bool>{false}, reloadable->unloads);
    EXPECT_EQ(1, reloadable->reloads);
    EXPECT_TRUE(fixed->unloads.empty());
    EXPECT_EQ(0, fixed->reloads);

    SetMasterTextureLimit(1, true);
    EXPECT_EQ(1, reloadable->reloads);
    SetMasterTextureLimit(2, false);
    EXPECT_EQ(2, GetMasterTextureLimit());
    EXPECT_EQ(1, reloadable->reloads);
}

// The arguments are unload, reload and force. The three calls together leave two unloads, the
// second one forced, and two reloads. Unlike SetMasterTextureLimit, this does not skip b for being
// non-reloadable.
TEST_F(TextureTest, ReloadAllTexturesUnloadsAndReloadsAsAsked)
{
    SizedTestTexture* a = MakeTexture();
    SizedTestTexture* b = MakeTexture();
    b->reloadable = false;
    ReloadAllTextures(true, true, false);
    ReloadAllTextures(true, false, true);
    ReloadAllTextures(false, true, false);
    for (SizedTestTexture* texture : {a, b})
    {
        EXPECT_EQ((std::vector<bool>{false, true}), texture->unloads);
        EXPECT_EQ(2, texture->reloads);
    }
}

// Pixels in memory or a readable texture are the caller's to upload; otherwise the texture is reloaded
// (only persistent ones are read again) and its sampler settings are applied as they stand.
TEST_F(TextureTest, ReloadFromDiskLeavesPixelsInMemoryToTheCallerAndReappliesTheSettings)
{
    SizedTestTexture* texture = MakeTexture();
    texture->SetFilterMode(0);
    const uint8_t pixels[4] = {};
    // Counted after SetFilterMode, since a changed filter applies a state of its own.
    const size_t applied = s_Device->states.size();
    EXPECT_FALSE(texture->ReloadFromDisk(pixels, false));
    EXPECT_FALSE(texture->ReloadFromDisk(nullptr, true));
    EXPECT_EQ(applied, s_Device->states.size());
    EXPECT_TRUE(texture->ReloadFromDisk(nullptr, false));
    ASSERT_EQ(applied + 1, s_Device->states.size());
    // The filter chosen above, which shows that the reload applied the current settings.
    EXPECT_EQ(0, s_Device->states.back().params.filterMode);
}

// Only a texture whose pixels lie in a resource file takes the streamed upload; one without a queued
// request is reported and keeps its handle registered.
TEST_F(TextureTest, OnlyStreamedTexturesTakeTheStreamedUploadAndAMissingRequestIsReported)
{
    SizedTestTexture* texture = MakeTexture();
    LogCapture log;
    EXPECT_FALSE(texture->UploadStreamedData());
    // Being turned away leaves the id unregistered, in contrast to the call below.
    EXPECT_EQ(nullptr, FindTextureByID(texture->GetTextureID()));
    texture->SetStreamPath("archive:/CAB-sample/CAB-sample.resS");
    // True means that the streamed route was taken, not that pixels arrived: the same call logs
    // the error checked next.
    EXPECT_TRUE(texture->UploadStreamedData());
    EXPECT_TRUE(
        log.Contains("No texture data available. Please mark the texture readable or don't instantiate it.",
                     kLogModeError));
    EXPECT_EQ(texture, FindTextureByID(texture->GetTextureID()));
}

// Making a texture does not register it, so the first lookup finds nothing. Adding a second
// texture under a taken id leaves the first in place.
TEST_F(TextureTest, RegistryKeepsTheFirstTextureAndForgetsDestroyedOnes)
{
    SizedTestTexture* a = MakeTexture();
    SizedTestTexture* b = MakeTexture();
    EXPECT_EQ(nullptr, FindTextureByID(a->GetTextureID()));
    TextureIDRegistry::Add(a->GetTextureID(), a);
    TextureIDRegistry::Add(a->GetTextureID(), b);
    EXPECT_EQ(a, FindTextureByID(a->GetTextureID()));

    // Read now, because the texture is gone by the time the id is looked up.
    const TextureID id = a->GetTextureID();
    // The texture made first sits at the front. It leaves the list so that TearDown does not
    // destroy it a second time.
    m_Textures.erase(m_Textures.begin());
    Object::DestroyAndFree(a);
    EXPECT_EQ(nullptr, FindTextureByID(id));
    EXPECT_EQ(nullptr, FindTextureByID(0));
}

TEST_F(TextureTest, RenamingGivesTheDeviceTheNewName)
{
    SizedTestTexture* texture = MakeTexture();
    texture->SetName("Bricks");
    texture->SetName("Bricks");
    texture->SetName("Stones");
    // Three calls but two entries, since setting the same name again is not passed on.
    ASSERT_EQ(2u, s_Device->names.size());
    EXPECT_EQ(texture->GetTextureID(), s_Device->names[0].first);
    EXPECT_EQ("Bricks", s_Device->names[0].second);
    EXPECT_EQ("Stones", s_Device->names[1].second);
    EXPECT_STREQ("Stones", texture->GetName());
    // A loading thread reads names too; the device, which a threaded client records for from the main
    // thread alone, hears of it only from there.
    std::thread loading([&] { texture->SetName("Gravel"); });
    // Joined before the checks, so the new name can be read here without a race.
    loading.join();
    EXPECT_EQ(2u, s_Device->names.size());
    EXPECT_STREQ("Gravel", texture->GetName());
    texture->SetName("Sand");
    // The third entry is "Sand": the name set on the other thread is not sent later either.
    ASSERT_EQ(3u, s_Device->names.size());
    EXPECT_EQ("Sand", s_Device->names[2].second);
}

// Each value goes to the nearest end of its range: filter 9 to 2, wrap -2 to 0 and wrap 5 to 3. A
// wrap of 2 is within range and stays.
TEST_F(TextureTest, ConsistencyCheckClampsAndResetClearsTheEncoding)
{
    SizedTestTexture* texture = MakeTexture();
    // A reference, so the later checks on s see what the calls did to the texture itself.
    GLTextureSettings& s = texture->GetSettings();
    s.m_FilterMode = 9;
    s.m_WrapU = -2;
    s.m_WrapV = 5;
    s.m_WrapW = 2;
    texture->CheckConsistency();
    EXPECT_EQ(2, s.m_FilterMode);
    EXPECT_EQ(0, s.m_WrapU);
    EXPECT_EQ(3, s.m_WrapV);
    EXPECT_EQ(2, s.m_WrapW);

    texture->SetUsageMode(4);
    texture->SetStoredColorSpaceNoApply(1);
    texture->ResetDefaults();
    EXPECT_EQ(0, texture->GetUsageMode());
    EXPECT_EQ(0, texture->GetStoredColorSpace());
    // ResetDefaults clears usage mode and colour space but leaves the sampler settings, so the
    // clamped filter is still there.
    EXPECT_EQ(2, s.m_FilterMode);

    // A single level does not count as having mipmaps; the second one does.
    EXPECT_FALSE(texture->HasMipMap());
    texture->SetMipCount(2);
    EXPECT_TRUE(texture->HasMipMap());
    float x = 0, y = 0;
    texture->GetTexelSize(&x, &y);
    // The base class answers 1 here although the width is 64.
    EXPECT_EQ(1.0f, x);
    EXPECT_EQ(2, texture->GetShadowSamplingMode());
    EXPECT_EQ(1, texture->GetSliceCount());
    EXPECT_TRUE(texture->IsSharedResource());

    // Made at run time, a texture is nowhere on disk; marked persistent, no loaded file holds it.
    EXPECT_FALSE(texture->IsAvailableOnDisk());
    texture->SetIsPersistent(true);
    EXPECT_FALSE(texture->IsAvailableOnDisk());
    texture->SetIsPersistent(false);
}

// Support 0 refuses these sizes, 1 allows them without mips only, and 2 allows them either way.
TEST_F(TextureTest, NonPowerOfTwoPermission)
{
    struct Case
    {
        int32_t support;
        bool withMips, withoutMips;
    } cases[] = {{0, false, false}, {1, false, true}, {2, true, true}};
    for (const Case& c : cases)
    {
        GetGraphicsCaps().npotSupport = c.support;
        EXPECT_EQ(c.withMips, IsNPOTTextureAllowed(true)) << c.support;
        EXPECT_EQ(c.withoutMips, IsNPOTTextureAllowed(false)) << c.support;
    }
}

// Counts the full halvings from the first size to the second and takes the larger count of the two
// sides. From 64 x 256 to 64 x 32 the width needs none and the height three (128, 64, 32), so the
// answer is 3. A part of a halving does not count: 255 to 128 is less than a factor of two and
// gives 0. A larger target also gives 0.
TEST(Texture, MipLevelsToDrop)
{
    struct Case
    {
        int32_t w1, h1, w2, h2, levels;
    } cases[] = {
        {256, 256, 64, 64, 2},   {256, 64, 64, 64, 2},    {64, 256, 64, 32, 3}, {64, 64, 256, 256, 0},
        {300, 200, 150, 100, 1}, {255, 255, 128, 128, 0}, {1, 1, 1, 1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.levels, GetMipLevelsToDrop(c.w1, c.h1, c.w2, c.h2))
            << c.w1 << "x" << c.h1 << " -> " << c.w2 << "x" << c.h2;
}

TEST(DecompressionChecks, WarningLinesByFamily)
{
    struct Case
    {
        int32_t format;
        const char* family;
    } cases[] = {
        {10, "DXT"},     {12, "DXT"},     {30, "PVRTC"},  {33, "PVRTC"},    {34, "ETC"},
        {35, "ATC"},     {36, "ATC"},     {41, "EAC"},    {44, "EAC"},      {45, "ETC2"},
        {47, "ETC2"},    {48, "ASTC"},    {59, "ASTC"},   {24, "BC6H/BC7"}, {25, "BC6H/BC7"},
        {26, "BC4/BC5"}, {27, "BC4/BC5"}, {28, "Crunch"}, {29, "Crunch"},
    };
    ConsoleCapture console;
    for (const Case& c : cases)
    {
        // Get is compared as a whole, so text from the row before must be gone.
        console.Clear();
        WarnSoftwareDecompression(static_cast<TextureFormat>(c.format));
        EXPECT_EQ(std::string("WARNING: ") + c.family +
                      " texture format is not supported, decompressing texture\n",
                  console.Get())
            << c.format;
    }
    // Numbers outside the families above get the general line, with the number in the text. 60
    // comes right after 59, which still counts as ASTC.
    for (int32_t format : {60, 38, 4, 63})
    {
        console.Clear();
        WarnSoftwareDecompression(static_cast<TextureFormat>(format));
        EXPECT_EQ("WARNING: Compressed texture format (" + std::to_string(format) +
                      ") is not supported, decompressing texture\n",
                  console.Get());
    }
    console.Clear();
    ReportASTCDecoderError("astc.cpp", 42);
    EXPECT_EQ("ASTCenc: Internal error: File=astc.cpp Line=42\n", console.Get());
}

TEST(DecompressionChecks, SoftwareDecompressionWhenTheDeviceCannotSample)
{
    // No fixture restores the caps here, so the last line does. A failed EXPECT goes on to reach
    // it; an ASSERT in between would leave the changed caps to later tests.
    const GraphicsCaps saved = GetGraphicsCaps();
    GraphicsCaps& caps = GetGraphicsCaps();
    // Each entry holds one bit per usage. Only the sample bit is set here, and that is enough to
    // keep DXT1 compressed.
    caps.formatCaps[90] = 1u << kUsageSample; // DXT1 UNorm
    caps.formatCaps[94] = 0;                  // DXT5 UNorm
    caps.formatCaps[8] = 0;
    EXPECT_FALSE(NeedsSoftwareDecompression(kTexFormatDXT1));
    EXPECT_TRUE(NeedsSoftwareDecompression(kTexFormatDXT5));
    // The crunched format gets the same answer as plain DXT5, with no caps entry of its own set
    // here.
    EXPECT_TRUE(NeedsSoftwareDecompression(kTexFormatDXT5Crunched));
    // Plain pixels leave nothing to decompress.
    EXPECT_FALSE(NeedsSoftwareDecompression(kTexFormatRGBA32));
    EXPECT_FALSE(NeedsSoftwareDecompression(kTexFormatETC_RGB4_Alt));
    GetGraphicsCaps() = saved;
}

TEST(DecompressionChecks, FormatValidityAndSpareBytes)
{
    // Runs past both ends, so negative numbers, 0 and the gaps at 28, 29 and 37 to 40 are covered
    // too. Crunch formats 28 and 29 have a warning line of their own but do not count as valid
    // here.
    for (int32_t format = -2; format <= 1003; ++format)
    {
        const bool valid =
            (format >= 1 && format <= 27) || (format >= 30 && format <= 36) || (format >= 41 && format <= 63);
        EXPECT_EQ(valid, IsValidTextureFormat(static_cast<TextureFormat>(format))) << format;
    }
    EXPECT_EQ(4, GetUncompressedBytesPerPixel(kTexFormatRGBA32));
    // Block formats have no whole number of bytes per pixel, as DXT1 takes half a byte, so the
    // answer is 0. RGBAFloat has four channels of four bytes, which makes 16.
    EXPECT_EQ(0, GetUncompressedBytesPerPixel(kTexFormatDXT1));
    EXPECT_EQ(16, GetUncompressedBytesPerPixel(kTexFormatRGBAFloat));
    EXPECT_EQ(0, GetUncompressedBytesPerPixel(kTexFormatASTC_RGBA_8x8));
    EXPECT_EQ(16, GetImageAllocationMargin());
}
} // namespace
