/*
 * Runs the sampler and texture-state functions on a GL context and checks them from two sides: the
 * calls collected by the fixture's recorder and the values GL reports afterwards. The first three
 * tests set texture parameters, swizzles and sampler objects directly. The others go through
 * SetTextureState, whose records in DeviceStateGLES decide which calls are left out. Where an
 * exact list or count of calls matters, the recorder has to be empty beforehand, so earlier calls
 * are cleared first.
 */
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Testing/CallLayerFixture.h"
#include "Runtime/GfxDevice/opengles/DeviceStateGLES.h"
#include "Runtime/GfxDevice/opengles/SamplersGLES.h"
#include "Runtime/GfxDevice/opengles/TexturesGLES.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
typedef std::vector<std::string> Calls;
typedef std::vector<double> Args;

const GraphicsFormat kSampledFormat = 8;

class SamplersOnMesa : public CallLayerFixture
{
protected:
    // The last value each parameter was given through the slot, by parameter name.
    std::map<double, double> Parameters(const char* slot) const
    {
        // Both glTexParameteri and glSamplerParameteri take the target or object first, then the
        // parameter name and its value, so args[1] is the key and args[2] the value for either
        // slot. A parameter sent twice keeps the later value.
        std::map<double, double> values;
        for (const Args& args : recorder->Arguments(slot))
            values[args[1]] = args[2];
        return values;
    }

    GLint TexParameter(GLenum name)
    {
        // The query reads the texture bound to the active unit, so bind the texture first. The -1
        // matches none of the enums the tests expect.
        GLint value = -1;
        layer->GL().glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
        return value;
    }
};

// The device state on an OpenGL ES 3.1 context, where sampler objects go with compute.
class TextureStateOnMesa : public SamplersOnMesa
{
protected:
    void SetUp() override
    {
        SamplersOnMesa::SetUp();
        // A fatal assertion in the base set-up only leaves that function, so it has to be tested
        // here before the layer is used.
        if (HasFatalFailure())
            return;
        ASSERT_NE(GetGraphicsCaps().shaderCapsFlags & kShaderCapsCompute, 0u);
        state = std::make_unique<DeviceStateGLES>();
        ResetDeviceState(*defaults, *state, *layer);
        texture = CreateTexture(*layer, GL_TEXTURE_2D, kSampledFormat, 1, 4, 4, 1);
        other = CreateTexture(*layer, GL_TEXTURE_2D, kSampledFormat, 1, 4, 4, 1);
        // Drops the calls made by the reset and the texture creation, because the tests compare
        // whole call lists.
        recorder->Clear();
    }
    void TearDown() override
    {
        if (state != nullptr)
        {
            // The sampler names are kept in the state, so they are released before it is reset,
            // and the GL deletions come before the base class tears down.
            ReleaseSamplerObjectsGLES(*state, *layer);
            DeleteGLTexture(*layer, texture);
            DeleteGLTexture(*layer, other);
        }
        state.reset();
        SamplersOnMesa::TearDown();
    }

    std::unique_ptr<DeviceStateGLES> state;
    uint32_t texture = 0;
    uint32_t other = 0;
};
INSTANTIATE_TEST_SUITE_P(Level3, TextureStateOnMesa, testing::Values(kContextLevelES31));
} // namespace

// Wrap, filter, anisotropy, bias, comparison and decode reach the bound texture; mirror-once falls back
// to mirrored repeat where the driver lacks it, and the anisotropy is capped.
TEST_F(SamplersOnMesa, SamplerParametersReachTheBoundTexture)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.hasMirrorOnce = false;
    caps.has3DTextures = true;
    caps.hasAnisoFilter = true;
    caps.maxAnisoLevel = 4;
    caps.hasMipLevelBias = false;
    caps.hasShadowSamplers = true;
    caps.gles.hasSRGBDecode = true;
    uint32_t name = CreateTexture(*layer, GL_TEXTURE_2D, kSampledFormat, 3, 8, 8, 1);
    layer->BindTexture(0, name, GL_TEXTURE_2D);

    GfxTextureParams params;
    params.filterMode = 2;
    // Wrap 3 asks for mirror-once and becomes GL_MIRRORED_REPEAT here, 1 clamps, 2 is mirrored
    // repeat itself, and the anisotropy of 16 is cut to the maximum of 4.
    params.wrapU = 3;
    params.wrapV = 1;
    params.wrapW = 2;
    params.anisoLevel = 16;
    params.hasMipMaps = true;
    // 0 turns the comparison on, with GL_LEQUAL; the second half passes 1, which turns it off.
    params.compareMode = 0;
    recorder->Clear();
    // The last argument picks the decode: 0 gives GL_SKIP_DECODE_EXT and 1, used further down,
    // gives GL_DECODE_EXT.
    ApplySamplerParameters(*layer, GL_TEXTURE_2D, params, 0);
    std::map<double, double> set = Parameters("glTexParameteri");
    EXPECT_EQ(set[GL_TEXTURE_WRAP_S], GL_MIRRORED_REPEAT);
    EXPECT_EQ(set[GL_TEXTURE_WRAP_T], GL_CLAMP_TO_EDGE);
    EXPECT_EQ(set[GL_TEXTURE_WRAP_R], GL_MIRRORED_REPEAT);
    EXPECT_EQ(set[GL_TEXTURE_MAG_FILTER], GL_LINEAR);
    EXPECT_EQ(set[GL_TEXTURE_MIN_FILTER], GL_LINEAR_MIPMAP_LINEAR);
    EXPECT_EQ(set[GL_TEXTURE_MAX_ANISOTROPY_EXT], 4);
    EXPECT_EQ(set[GL_TEXTURE_COMPARE_MODE], GL_COMPARE_REF_TO_TEXTURE);
    EXPECT_EQ(set[GL_TEXTURE_COMPARE_FUNC], GL_LEQUAL);
    EXPECT_EQ(set[GL_TEXTURE_SRGB_DECODE_EXT], GL_SKIP_DECODE_EXT);
    EXPECT_EQ(recorder->Count("glTexParameterf"), 0);
    DrainGLErrors();

    // GL holds what it was given.
    EXPECT_EQ(TexParameter(GL_TEXTURE_WRAP_S), GL_MIRRORED_REPEAT);
    EXPECT_EQ(TexParameter(GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_LINEAR);
    EXPECT_EQ(TexParameter(GL_TEXTURE_COMPARE_MODE), GL_COMPARE_REF_TO_TEXTURE);

    // Point sampling without mips, no comparison, mirror-once where it exists, no anisotropy asked for.
    caps.hasMirrorOnce = true;
    // Starts from defaults again, so hasMipMaps from the first half cannot select a mipmap filter.
    params = GfxTextureParams();
    params.filterMode = 0;
    params.wrapU = 3;
    params.anisoLevel = 0;
    params.compareMode = 1;
    recorder->Clear();
    ApplySamplerParameters(*layer, GL_TEXTURE_2D, params, 1);
    set = Parameters("glTexParameteri");
    EXPECT_EQ(set[GL_TEXTURE_WRAP_S], GL_MIRROR_CLAMP_TO_EDGE_EXT);
    EXPECT_EQ(set[GL_TEXTURE_MIN_FILTER], GL_NEAREST);
    EXPECT_EQ(set[GL_TEXTURE_COMPARE_MODE], GL_NONE);
    // count() asks whether the parameter was sent at all, while operator[] would insert a missing
    // key.
    EXPECT_EQ(set.count(GL_TEXTURE_COMPARE_FUNC), 0u);
    EXPECT_EQ(set.count(GL_TEXTURE_MAX_ANISOTROPY_EXT), 0u);
    EXPECT_EQ(set[GL_TEXTURE_SRGB_DECODE_EXT], GL_DECODE_EXT);
    DrainGLErrors();
    DeleteGLTexture(*layer, name);
}

TEST_F(SamplersOnMesa, SwizzleTranslatesEachChannel)
{
    uint32_t name = CreateTexture(*layer, GL_TEXTURE_2D, kSampledFormat, 1, 4, 4, 1);
    layer->BindTexture(0, name, GL_TEXTURE_2D);
    // Codes 3, 4, 5 and 0 become alpha, zero, one and red, so the call covers both constants as
    // well as two real channels.
    SetTextureSwizzle(*layer, GL_TEXTURE_2D, 3, 4, 5, 0);
    EXPECT_EQ(TexParameter(GL_TEXTURE_SWIZZLE_R), GL_ALPHA);
    EXPECT_EQ(TexParameter(GL_TEXTURE_SWIZZLE_G), GL_ZERO);
    EXPECT_EQ(TexParameter(GL_TEXTURE_SWIZZLE_B), GL_ONE);
    EXPECT_EQ(TexParameter(GL_TEXTURE_SWIZZLE_A), GL_RED);
    EXPECT_EQ(layer->GL().glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    DeleteGLTexture(*layer, name);
}

TEST_F(SamplersOnMesa, SamplerObjectsTakeTheFilterWithoutMipmaps)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.hasMirrorOnce = false;
    caps.has3DTextures = true;
    caps.hasAnisoFilter = true;
    caps.maxAnisoLevel = 8;
    recorder->Clear();
    // Filter 2 with wraps 0, 3 and 1 and an anisotropy of 16. Wrap 3 falls back to mirrored
    // repeat, and 16 is cut to 8.
    uint32_t sampler = CreateSampler(*layer, 2, 0, 3, 1, 16);
    EXPECT_NE(sampler, 0u);
    const std::map<double, double> set = Parameters("glSamplerParameteri");
    EXPECT_EQ(set.at(GL_TEXTURE_WRAP_S), GL_REPEAT);
    EXPECT_EQ(set.at(GL_TEXTURE_WRAP_T), GL_MIRRORED_REPEAT);
    EXPECT_EQ(set.at(GL_TEXTURE_WRAP_R), GL_CLAMP_TO_EDGE);
    EXPECT_EQ(set.at(GL_TEXTURE_MAG_FILTER), GL_LINEAR);
    // Filter 2 gave GL_LINEAR_MIPMAP_LINEAR on a texture with mipmaps; the sampler object gets
    // plain GL_LINEAR.
    EXPECT_EQ(set.at(GL_TEXTURE_MIN_FILTER), GL_LINEAR);
    EXPECT_EQ(set.at(GL_TEXTURE_MAX_ANISOTROPY_EXT), 8);
    DrainGLErrors();

    recorder->Clear();
    DeleteSampler(*layer, sampler);
    EXPECT_EQ(sampler, kInvalidNameGLES);
    uint32_t none = 0;
    // The first delete put kInvalidNameGLES in the variable, so this one and the one for name 0
    // reach no GL call: three deletes, one glDeleteSamplers.
    DeleteSampler(*layer, sampler);
    DeleteSampler(*layer, none);
    EXPECT_EQ(recorder->Count("glDeleteSamplers"), 1);
    EXPECT_EQ(none, kInvalidNameGLES);
}

// The key's sampler object is made once and shared by every unit; a key of 512 or more binds none. A
// unit is bound again only when its texture changes.
TEST_P(TextureStateOnMesa, TextureStateIssuesOnlyWhatDiffersFromTheUnitsRecord)
{
    const uint32_t key = MakeSamplerKey(1, 1, 0, 2);
    SetTextureState(*state, *layer, texture, GL_TEXTURE_2D, 2, key);
    // The unit is activated before the texture is bound because glBindTexture acts on the active
    // unit, while glBindSampler takes the unit number itself.
    EXPECT_EQ(recorder->Calls(), (Calls{"glActiveTexture", "glGenSamplers", "glSamplerParameteri",
                                        "glSamplerParameteri", "glSamplerParameteri", "glSamplerParameteri",
                                        "glSamplerParameteri", "glBindSampler", "glBindTexture"}));
    const uint32_t shared = state->samplerObjects[key];
    EXPECT_NE(shared, 0u);
    EXPECT_EQ(recorder->Arguments("glBindSampler"), (std::vector<Args>{{2, static_cast<double>(shared)}}));
    EXPECT_EQ(recorder->Arguments("glBindTexture"),
              (std::vector<Args>{{GL_TEXTURE_2D, static_cast<double>(texture)}}));
    // The count is the highest unit used plus one: unit 2 gives 3, and later work on unit 1 leaves
    // it at 3.
    EXPECT_EQ(state->textureUnitsInUse, 3);

    recorder->Clear();
    SetTextureState(*state, *layer, texture, GL_TEXTURE_2D, 2, key);
    EXPECT_EQ(recorder->Calls(), Calls());

    // Another unit shares the object; a unit below the count in use with its texture is not bound again.
    SetTextureState(*state, *layer, other, GL_TEXTURE_2D, 1, key);
    EXPECT_EQ(recorder->Calls(), (Calls{"glActiveTexture", "glBindSampler", "glBindTexture"}));
    recorder->Clear();
    SetTextureState(*state, *layer, other, GL_TEXTURE_2D, 1, key);
    EXPECT_EQ(recorder->Calls(), Calls());

    // Swaps the texture on unit 1 and passes a key that has no sampler object, so sampler 0 is
    // bound in its place.
    SetTextureState(*state, *layer, texture, GL_TEXTURE_2D, 1, kInvalidNameGLES);
    EXPECT_EQ(recorder->Arguments("glBindSampler"), (std::vector<Args>{{1, 0}}));
    EXPECT_EQ(recorder->Count("glBindTexture"), 1);
    EXPECT_EQ(state->textureUnitsInUse, 3);

    GLint bound = 0;
    // GL_SAMPLER_BINDING answers for the active unit, which is still 1 here; unit 2 has to be
    // activated before its sampler can be read.
    layer->GL().glGetIntegerv(GL_SAMPLER_BINDING, &bound);
    EXPECT_EQ(bound, 0);
    layer->ActiveTexture(2);
    layer->GL().glGetIntegerv(GL_SAMPLER_BINDING, &bound);
    EXPECT_EQ(static_cast<uint32_t>(bound), shared);
    EXPECT_EQ(layer->GL().glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Without compute, sampling stays on the texture: no sampler objects are made or bound.
TEST_P(TextureStateOnMesa, WithoutComputeNoSamplerObjectIsUsed)
{
    // Cleared only after SetUp, which requires the flag; SetTextureState goes by its value at the
    // time of the call.
    GetGraphicsCaps().shaderCapsFlags &= ~kShaderCapsCompute;
    SetTextureState(*state, *layer, texture, GL_TEXTURE_2D, 0, MakeSamplerKey(2, 0, 0, 0));
    EXPECT_EQ(recorder->Count("glGenSamplers"), 0);
    EXPECT_EQ(recorder->Count("glBindSampler"), 0);
    EXPECT_EQ(recorder->Count("glBindTexture"), 1);
}

// After an invalidation every unit is bound again, whatever GL held.
TEST_P(TextureStateOnMesa, InvalidationForgetsTheUnitRecords)
{
    SetTextureState(*state, *layer, texture, GL_TEXTURE_2D, 0, 0);
    InvalidateDeviceState(*defaults, *state, *layer);
    // Calls made by the invalidation itself must not count. Without the invalidation, repeating
    // the same arguments would issue nothing.
    recorder->Clear();
    SetTextureState(*state, *layer, texture, GL_TEXTURE_2D, 0, 0);
    EXPECT_EQ(recorder->Count("glBindSampler"), 1);
    EXPECT_EQ(recorder->Count("glBindTexture"), 1);
}
