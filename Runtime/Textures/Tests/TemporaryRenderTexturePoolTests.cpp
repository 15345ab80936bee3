/*
 * Checks how the temporary render texture pool hands out, takes back, reuses and destroys
 * textures. A request comes either as a description through GetTemporary or as packed numbers
 * through GetTempBuffer, and a texture then moves between the taken and the free textures, whose
 * counts the tests read together with the number created. Expire is called by hand to stand for
 * passing frames. The tests share the one global pool, the global graphics capabilities and the
 * fixture's recording device, whose log shows what a request made the device do. Instance ids are
 * used to ask whether a texture still exists.
 */
#include "Runtime/Textures/Tests/RenderTextureFixture.h"

#include <string>

namespace
{
class TemporaryRenderTexturePoolTest : public RenderTextureFixture
{
protected:
    // Dereferences the global pool without a check, so the pool must exist before a test body
    // runs.
    TemporaryRenderTexturePool& Pool() { return *GetTemporaryRenderTexturePool(); }

    // Sets the size alone and leaves the other fields at their defaults. Zero and negative sizes
    // are passed on unchanged, because the pool reads them as relative to the camera.
    static RenderTextureDesc Desc(int width, int height)
    {
        RenderTextureDesc desc;
        desc.width = width;
        desc.height = height;
        return desc;
    }

    static bool CameraOf1024x768(int* width, int* height)
    {
        *width = 1024;
        *height = 768;
        return true;
    }
};

TEST_F(TemporaryRenderTexturePoolTest, SizesFromTheCurrentCamera)
{
    // Without a current camera a relative size cannot be served.
    EXPECT_EQ(nullptr, Pool().GetTemporary(Desc(-2, -2)));
    // Once the hook answers 1024x768, the request refused above succeeds: -2 divides the camera's
    // size by two, giving 512x384.
    RenderTextureCameraHooks hooks;
    hooks.getCurrentCameraPixelSize = &CameraOf1024x768;
    SetRenderTextureCameraHooks(hooks);
    RenderTexture* half = Pool().GetTemporary(Desc(-2, -2));
    ASSERT_NE(nullptr, half);
    EXPECT_EQ(512, half->GetDataWidth());
    EXPECT_EQ(384, half->GetDataHeight());
    // The name is built from the resolved size, not from the requested -2.
    EXPECT_STREQ("TempBuffer 1 512x384", half->GetName());
    EXPECT_EQ(61u, half->GetHideFlags());
    EXPECT_TRUE(half->IsCreated());
    // Each axis is resolved on its own: 0 takes the camera's full width of 1024, while 100 is used
    // as it stands.
    RenderTexture* full = Pool().GetTemporary(Desc(0, 100));
    ASSERT_NE(nullptr, full);
    EXPECT_EQ(1024, full->GetDataWidth());
    EXPECT_EQ(100, full->GetDataHeight());

    // Cubes never take the camera's size, must be square powers of two, and samples start at 1.
    RenderTextureDesc cube = Desc(0, 0);
    // The camera hook is still installed here, so the refusal comes from the dimension and not
    // from a missing camera.
    cube.dimension = kTexDimCUBE;
    EXPECT_EQ(nullptr, Pool().GetTemporary(cube));
    cube.width = 64;
    cube.height = 32;
    EXPECT_EQ(nullptr, Pool().GetTemporary(cube));
    cube.height = 64;
    EXPECT_NE(nullptr, Pool().GetTemporary(cube));
    RenderTextureDesc noSamples = Desc(16, 16);
    noSamples.antiAliasing = 0;
    EXPECT_EQ(nullptr, Pool().GetTemporary(noSamples));
}

TEST_F(TemporaryRenderTexturePoolTest, ReuseIgnoresShadowModeAndMipGenerationAndResetsSampling)
{
    RenderTexture* first = Pool().GetTempBuffer(64, 64, 2, 0, 0, 1, 1);
    ASSERT_NE(nullptr, first);
    // These four settings are moved away from what the pool hands out, so that the checks after
    // reuse can tell a reset from values that were never touched.
    first->GetSettings().m_FilterMode = kTexFilterNearest;
    first->GetSettings().m_WrapU = kTexWrapRepeat;
    first->GetSettings().m_Aniso = 4;
    first->SetTexelSizeFlip(true);
    Pool().ReleaseTempBuffer(first);
    EXPECT_EQ(1, Pool().GetFreeCount());

    // Reading the released texture is allowed because release only makes it free; it is destroyed
    // later, by expiry or clearing.
    RenderTextureDesc other = first->GetDesc();
    other.shadowSamplingMode = 0;
    other.flags &= ~kRTFlagGenerateMips;
    RenderTexture* again = Pool().GetTemporary(other);
    EXPECT_EQ(first, again);
    EXPECT_EQ(0, Pool().GetFreeCount());
    // The count of created textures settles that this is reuse, which an equal address alone would
    // not prove.
    EXPECT_EQ(1, Pool().GetCreatedCount());
    EXPECT_EQ(kTexFilterBilinear, again->GetSettings().m_FilterMode);
    EXPECT_EQ(kTexWrapClamp, again->GetSettings().m_WrapU);
    EXPECT_EQ(0, again->GetSettings().m_Aniso);
    float x = 0, y = 0;
    // The flip set before release must be gone as well, which shows in a positive y texel size.
    again->GetStoredTexelSize(&x, &y);
    EXPECT_GT(y, 0.0f);

    // A difference in size, format or the compared flag bits makes a new texture.
    Pool().ReleaseTempBuffer(again);
    RenderTexture* randomWrite = Pool().GetTempBuffer(64, 64, 2, 0, 0x10, 1, 1);
    EXPECT_NE(first, randomWrite);
    RenderTexture* depthless = Pool().GetTempBuffer(64, 64, 0, 0, 0, 1, 1);
    EXPECT_NE(first, depthless);
    // The three are the first texture, which stays free because neither request matches it, and
    // the two new ones.
    EXPECT_EQ(3, Pool().GetCreatedCount());
}

TEST_F(TemporaryRenderTexturePoolTest, DoNotCreateRequestsDiscardReusedContents)
{
    RenderTexture* texture = Pool().GetTempBuffer(32, 32, 2, 0, 0, 1, 1);
    ASSERT_TRUE(texture->IsCreated());
    Pool().ReleaseTempBuffer(texture);
    // Empties the log of the creation commands, so that what is read below comes from the second
    // request alone.
    s_Device->TakeLog();
    // Option bit 1 becomes the do-not-create flag.
    RenderTexture* again = Pool().GetTempBuffer(32, 32, 2, 0, 0x2, 1, 1);
    EXPECT_EQ(texture, again);
    EXPECT_NE(0u, again->GetDesc().flags & kRTFlagCreatedFromPool);
    const std::vector<std::string> log = s_Device->TakeLog();
    // Reuse issues two commands. The first discards the colour surface, named by the texture's id;
    // the second is only counted.
    ASSERT_EQ(2u, log.size());
    EXPECT_EQ("discard:c" + std::to_string(texture->GetTextureID()), log[0]);
    // A new texture asked not to be created has no surfaces.
    RenderTexture* lazy = Pool().GetTempBuffer(16, 16, 2, 0, 0x2, 1, 1);
    EXPECT_FALSE(lazy->IsCreated());
}

TEST_F(TemporaryRenderTexturePoolTest, FreeTexturesExpireAfterFifteenUnusedFrames)
{
    RenderTexture* texture = Pool().GetTempBuffer(64, 64, 2, 0, 0, 1, 1);
    // The id is read while the texture is alive, since the pointer must not be followed once
    // expiry has destroyed it.
    const int32_t id = texture->GetInstanceID();
    Pool().ReleaseTempBuffer(texture);
    // Fifteen calls with a limit of 15 still keep the texture; the sixteenth, below, goes past the
    // limit and destroys it.
    for (int frame = 1; frame <= 15; ++frame)
        Pool().Expire(15);
    EXPECT_EQ(texture, Object::FindInstanceIDInMap(id));
    EXPECT_EQ(1, Pool().GetFreeCount());
    Pool().Expire(15);
    EXPECT_EQ(nullptr, Object::FindInstanceIDInMap(id));
    EXPECT_EQ(0, Pool().GetFreeCount());

    // Expiring with 0 destroys every free texture at once; taken ones stay.
    RenderTexture* free = Pool().GetTempBuffer(8, 8, 0, 0, 0, 1, 1);
    // The first 8x8 texture is still taken at this point, so an equal request has to make a second
    // one.
    RenderTexture* taken = Pool().GetTempBuffer(8, 8, 0, 0, 0, 1, 1);
    const int32_t freeID = free->GetInstanceID();
    Pool().ReleaseTempBuffer(free);
    Pool().Expire(0);
    EXPECT_EQ(nullptr, Object::FindInstanceIDInMap(freeID));
    EXPECT_EQ(taken, Object::FindInstanceIDInMap(taken->GetInstanceID()));

    // A free texture destroyed elsewhere never matches again.
    RenderTexture* gone = Pool().GetTempBuffer(4, 4, 0, 0, 0, 1, 1);
    Pool().ReleaseTempBuffer(gone);
    Object::DestroyAndFree(gone);
    RenderTexture* fresh = Pool().GetTempBuffer(4, 4, 0, 0, 0, 1, 1);
    ASSERT_NE(nullptr, fresh);
    // The addresses are not compared, because a new texture may be placed where the destroyed one
    // was. Having surfaces is what shows that it is usable.
    EXPECT_TRUE(fresh->IsCreated());
}

TEST_F(TemporaryRenderTexturePoolTest, ReleasingWhatWasNotTakenIsAnError)
{
    RenderTexture* texture = Pool().GetTempBuffer(16, 16, 0, 0, 0, 1, 1);
    Pool().ReleaseTempBuffer(nullptr);
    // The capture starts after the null release, so the empty log below speaks for the first real
    // release only.
    LogCapture log;
    Pool().ReleaseTempBuffer(texture);
    EXPECT_TRUE(log.Entries().empty());
    Pool().ReleaseTempBuffer(texture);
    EXPECT_EQ(1, log.Count("Attempting to release RenderTexture that were not gotten as a temp buffer"));
    // The refused second release must not list the texture twice, or two later requests could be
    // given the same one.
    EXPECT_EQ(1, Pool().GetFreeCount());
    RenderTexture* foreign = MakeRT(16, 16);
    Pool().ReleaseTempBuffer(foreign);
    // The capture still holds the error from the double release, so the total is two.
    EXPECT_EQ(2, log.Count("Attempting to release RenderTexture that were not gotten as a temp buffer"));
}

TEST_F(TemporaryRenderTexturePoolTest, TempBufferOptionsBuildTheDescription)
{
    GetGraphicsCaps().hasCubeRenderTextures = true;
    RenderTexture* cube = Pool().GetTempBuffer(32, 32, 1, 0, 0x1, 1, 1);
    ASSERT_NE(nullptr, cube);
    EXPECT_EQ(kTexDimCUBE, cube->GetDimension());
    RenderTexture* array = Pool().GetTempBuffer(32, 32, 1, 0, 0x20 | 0x4, 1, 1);
    ASSERT_NE(nullptr, array);
    EXPECT_EQ(kTexDim2DArray, array->GetDimension());
    EXPECT_NE(0u, array->GetDesc().flags & kRTFlagDepthOption);
    // Memoryless in the high half, samples in the low half.
    RenderTexture* packed = Pool().GetTempBuffer(32, 32, 1, 0, 0, 1, (uint64_t(2) << 32) | 1);
    ASSERT_NE(nullptr, packed);
    EXPECT_EQ(2, packed->GetDesc().memorylessMode);
    EXPECT_EQ(1, packed->GetDesc().antiAliasing);
    // sRGB only in the linear colour space.
    EXPECT_EQ(0u, Pool().GetTempBuffer(32, 32, 1, 0, 0, 0, 1)->GetDesc().flags & kRTFlagSRGB);
}

TEST_F(TemporaryRenderTexturePoolTest, StereoPairsTakeOneTextureOrOnePerEye)
{
    RenderTextureDesc desc = Desc(32, 32);
    StereoRenderTexture shared;
    shared.Allocate(desc);
    EXPECT_FALSE(shared.IsEmpty());
    // With the default stereo usage both eyes show the same texture, so the pair costs the pool
    // one texture.
    EXPECT_EQ(shared.GetEye(0), shared.GetEye(1));
    LogCapture log;
    shared.Allocate(desc);
    EXPECT_TRUE(log.Contains("StereoRenderTexture already allocated.", kLogModeError));

    desc.stereoUsage = 1;
    {
        // The inner scope ends this pair's lifetime before the free count is read, so the
        // destructor does the releasing.
        StereoRenderTexture perEye;
        perEye.Allocate(desc);
        EXPECT_NE(perEye.GetEye(0), perEye.GetEye(1));
        // Three are taken here, one by the shared pair and two by this one, and 3 - 2 = 1. The
        // refused second Allocate therefore took nothing.
        EXPECT_EQ(1, Pool().GetTakenCount() - 2);
        // Destroying an allocated pair gives both back.
    }
    EXPECT_EQ(2, Pool().GetFreeCount());
    shared.Release();
    EXPECT_TRUE(shared.IsEmpty());
    // The shared texture is given back once although both eyes refer to it: 2 + 1 = 3.
    EXPECT_EQ(3, Pool().GetFreeCount());
    shared.Release();
    EXPECT_TRUE(log.Contains("Can't release a temp StereoRenderTexture that is not allocated.", kLogModeError));
}

TEST_F(TemporaryRenderTexturePoolTest, ClearDestroysTakenAndFreeTextures)
{
    RenderTexture* taken = Pool().GetTempBuffer(16, 16, 0, 0, 0, 1, 1);
    RenderTexture* free = Pool().GetTempBuffer(16, 16, 0, 0, 0, 1, 1);
    const int32_t takenID = taken->GetInstanceID();
    const int32_t freeID = free->GetInstanceID();
    Pool().ReleaseTempBuffer(free);
    // Clear destroys taken textures too, so pointers still held by callers are dangling
    // afterwards.
    Pool().Clear();
    EXPECT_EQ(nullptr, Object::FindInstanceIDInMap(takenID));
    EXPECT_EQ(nullptr, Object::FindInstanceIDInMap(freeID));
    EXPECT_EQ(0, Pool().GetTakenCount());
    EXPECT_EQ(0, Pool().GetFreeCount());
}
TEST_F(TemporaryRenderTexturePoolTest, TexturesDestroyedElsewhereLeaveThePool)
{
    RenderTexture* taken = Pool().GetTempBuffer(16, 16, 0, 0, 0, 1, 1);
    RenderTexture* free = Pool().GetTempBuffer(16, 16, 0, 0, 0, 1, 1);
    Pool().ReleaseTempBuffer(free);
    Object::DestroyAndFree(taken);
    Object::DestroyAndFree(free);
    // Both counts drop without a call to Expire or Clear, so destruction itself takes a texture
    // out of the pool.
    EXPECT_EQ(0, Pool().GetTakenCount());
    EXPECT_EQ(0, Pool().GetFreeCount());
    // The next matching request gets a new texture, and expiry and clearing meet nothing destroyed twice.
    const int created = Pool().GetCreatedCount();
    RenderTexture* fresh = Pool().GetTempBuffer(16, 16, 0, 0, 0, 1, 1);
    ASSERT_NE(nullptr, fresh);
    EXPECT_EQ(created + 1, Pool().GetCreatedCount());
    Pool().ReleaseTempBuffer(fresh);
    // With a limit of 15 the sixteenth call destroys the released texture, so 17 calls also cover
    // one on an empty pool.
    for (int frame = 0; frame < 17; ++frame)
        Pool().Expire(15);
    EXPECT_EQ(0, Pool().GetFreeCount());
    Pool().Clear();
}
} // namespace
