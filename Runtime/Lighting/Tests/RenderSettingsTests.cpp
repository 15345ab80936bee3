/*
 * These tests write fields straight into a RenderSettings object, call the method that derives or
 * uploads state, and then read the result back from the object, the current device or the default
 * pass context's keywords. A recording device stands in for a real one, so uploaded shader vectors
 * can be compared as plain numbers. The serialization tests go through bytes instead, once from a
 * small struct with the older layout and once from the settings themselves. Device, pass context
 * and reflection probe manager are reached through globals, so the fixture's order of creation and
 * destruction matters.
 */
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Testing/DrawRecordingDevice.h"
#include "Runtime/Lighting/LightSets/ObjectLightSet.h"
#include "Runtime/Lighting/ReflectionProbes/ReflectionProbeManager.h"
#include "Runtime/Lighting/Settings/RenderSettings.h"
#include "Runtime/RenderLoops/Lighting/LightColorSpace.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
#include "Runtime/SceneGraph/Tests/TransferTestSupport.h"
#include "Runtime/ShaderProperties/BuiltinShaderParamNames.h"
#include "Runtime/ShaderProperties/ShaderPassContext.h"
#include "Runtime/Textures/Builtin/BuiltinTextures.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"
#include "Runtime/Transfer/Transfer/CoreValueTransfers.h"
#include "Runtime/Transfer/Transfer/TransferMacros.h"
#include "Runtime/Transfer/TypeTree/TypeTree.h"

#include <gtest/gtest.h>

#include <cstring>

// A scene's render settings: fog and ambient values on the device, the ambient probe of each mode, the
// clamps, older files and the references that may not resolve.
namespace
{
// Gives each test a new settings object on a new recording device. The pass context may outlive a
// test, so a test must set the keywords it depends on.
class RenderSettingsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The factory has to be installed before CreateGfxDevice runs. It ignores its argument and
        // returns a recording device whichever API is selected.
        SetGfxDeviceFactory([](int) -> GfxDevice* { return PLIMO_NEW(DrawRecordingDevice, kMemGfxDevice)(); });
        SetSelectedRenderingAPI(3);
        CreateGfxDevice(0);
        // An existing context is reused, and the flag records whether this fixture made it, so
        // that TearDown destroys only its own.
        if (GetDefaultPassContext() == nullptr)
        {
            ShaderPassContext::Create();
            m_OwnsPassContext = true;
        }
        m_Settings = static_cast<RenderSettings*>(
            Object::CreateObjectOfType(RenderSettings::GetClassTypeRecord(), 0, kMemBaseObject));
    }
    void TearDown() override
    {
        // Teardown runs in reverse: the settings go while the device and context still exist, and
        // the device goes last.
        DestroyObjectImmediateChecked(m_Settings, true);
        if (m_OwnsPassContext)
            ShaderPassContext::Destroy();
        DestroyGfxDevice();
    }
    // Looks a builtin shader vector up by name and returns what the current device holds for it.
    // An unknown name fails the test and is printed.
    static BuiltinVector Value(const char* name)
    {
        int index = -1;
        EXPECT_TRUE(FindBuiltinVectorParam(name, &index)) << name;
        return CurrentGfxDevice().GetBuiltinVector(index);
    }
    static bool Keyword(int bit) { return GetDefaultPassContext()->keywords.IsEnabled(bit); }

    RenderSettings* m_Settings = nullptr;
    bool m_OwnsPassContext = false;
};

// What a version-1 file stored of the ambient light, under its oldest name.
struct OldRenderSettings
{
    DECLARE_SERIALIZE_TYPE("RenderSettings")
    ColorRGBA ambient = ColorRGBA(0.4f, 0.2f, 0.1f, 1.0f);
    float intensity = 0.5f;

    // Version 1 and these field names are what the reader has to recognise as the older layout.
    // The names must stay as they are, or the upgrade is no longer exercised.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(ambient, "m_Ambient");
        transfer.Transfer(intensity, "m_AmbientIntensity");
    }
};
} // namespace

TEST_F(RenderSettingsTest, FogUploadsItsDistancesParametersAndKeyword)
{
    // One fog setup and everything it should upload. Disabled fog and mode 0 share the same far
    // distances, 10000 and 20000, with zero density, while mode 4 uploads its values but selects
    // no keyword.
    struct Case
    {
        const char* what;
        bool fog;
        int32_t mode;
        float start, end;
        float expectedStart, expectedEnd, expectedDensity;
        // x and y are the density divided by the square root of ln 2 and by ln 2. z and w are
        // -1/(end - start) and end/(end - start), filled in only for linear fog. With 10 and 50,
        // distance * z + w gives 1 at the start and 0 at the end. Equal distances must give zeros,
        // not a division by zero.
        float params[4];
        int keyword; // -1 none
    } cases[] = {
        {"disabled", false, 1, 2, 50, 10000, 20000, 0, {0, 0, 0, 0}, -1},
        {"linear", true, 1, 10, 50, 10, 50, 0.5f, {0.5f * 1.2011224f, 0.5f * 1.442695f, -1.0f / 40, 50.0f / 40}, 16},
        {"linear, start at end", true, 1, 5, 5, 5, 5, 0.5f, {0.5f * 1.2011224f, 0.5f * 1.442695f, 0, 0}, 16},
        {"exponential", true, 2, 1, 9, 1, 9, 0.5f, {0.5f * 1.2011224f, 0.5f * 1.442695f, 0, 0}, 17},
        {"exponential squared", true, 3, 1, 9, 1, 9, 0.5f, {0.5f * 1.2011224f, 0.5f * 1.442695f, 0, 0}, 18},
        {"mode 0", true, 0, 1, 9, 10000, 20000, 0, {0, 0, 0, 0}, -1},
        {"mode 4", true, 4, 1, 9, 1, 9, 0.5f, {0.5f * 1.2011224f, 0.5f * 1.442695f, 0, 0}, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // All three fog keywords start enabled, so a case passes only if the upload also switches
        // off the ones it does not want.
        for (int bit : {16, 17, 18})
            GetDefaultPassContext()->keywords.Enable(bit);
        m_Settings->m_FogMode = c.mode;
        m_Settings->m_LinearFogStart = c.start;
        m_Settings->m_LinearFogEnd = c.end;
        m_Settings->m_FogDensity = 0.5f;
        m_Settings->SetFogEnabled(c.fog);
        // Each scalar is read from a different component, so a value written to x alone would not
        // pass.
        EXPECT_EQ(Value("plimo_FogStart").w, c.expectedStart);
        EXPECT_EQ(Value("plimo_FogEnd").x, c.expectedEnd);
        EXPECT_EQ(Value("plimo_FogDensity").y, c.expectedDensity);
        const BuiltinVector params = Value("plimo_FogParams");
        EXPECT_FLOAT_EQ(params.x, c.params[0]);
        EXPECT_FLOAT_EQ(params.y, c.params[1]);
        EXPECT_FLOAT_EQ(params.z, c.params[2]);
        EXPECT_FLOAT_EQ(params.w, c.params[3]);
        for (int bit : {16, 17, 18})
            EXPECT_EQ(Keyword(bit), bit == c.keyword) << bit;
    }
    // Distance times density is 1 here, so the squared exponent is also 1 and the fog amount is 1
    // - 1/e, about 0.632.
    EXPECT_NEAR(ComputeExp2FogAmount(10.0f, 0.1f), 1.0f - std::exp(-1.0f), 1e-6f);
}

TEST_F(RenderSettingsTest, EachAmbientModeBuildsItsProbe)
{
    m_Settings->m_AmbientSkyColor = ColorRGBA(1, 0, 0, 1);
    m_Settings->m_AmbientEquatorColor = ColorRGBA(0, 1, 0, 1);
    m_Settings->m_AmbientGroundColor = ColorRGBA(0, 0, 1, 1);
    // The flat result below stays at 1 rather than 3, so the intensity must not scale the probe.
    m_Settings->m_AmbientIntensity = 3.0f;
    // Flat and skybox without a skybox material: the sky colour's constant term alone.
    for (int32_t mode : {3, 0})
    {
        m_Settings->m_AmbientMode = mode;
        m_Settings->ComputeAmbientProbe();
        // The 27 floats are nine coefficients per colour channel, red first. A pure red sky
        // therefore touches index 0 only.
        for (int i = 0; i < 27; ++i)
            EXPECT_EQ(m_Settings->m_AmbientProbeInUse.sh[i], i == 0 ? 1.0f : 0.0f) << "mode " << mode << " " << i;
    }
    // Mode 2 is the three-colour mode.
    m_Settings->m_AmbientMode = 1;
    m_Settings->ComputeAmbientProbe();
    const SphericalHarmonicsL2 trilight = m_Settings->m_AmbientProbeInUse;
    // Index 9 is green's constant term, which only the equator colour can supply. A nonzero index
    // 1 shows that red varies with direction, as it comes from the sky alone.
    EXPECT_GT(trilight.sh[9], 0.0f);
    EXPECT_NE(trilight.sh[1], 0.0f);
    m_Settings->m_AmbientMode = 2;
    m_Settings->ComputeAmbientProbe();
    for (int i = 0; i < 27; ++i)
        EXPECT_EQ(m_Settings->m_AmbientProbeInUse.sh[i], trilight.sh[i]) << i;
    // A custom probe is taken as stored.
    m_Settings->m_AmbientMode = 4;
    // The sky colour is still red, so the zero expected at index 0 shows that nothing is added to
    // the stored probe.
    m_Settings->m_AmbientProbe.Clear();
    m_Settings->m_AmbientProbe.sh[5] = 0.25f;
    m_Settings->ComputeAmbientProbe();
    EXPECT_EQ(m_Settings->m_AmbientProbeInUse.sh[5], 0.25f);
    EXPECT_EQ(m_Settings->m_AmbientProbeInUse.sh[0], 0.0f);
}

TEST_F(RenderSettingsTest, ConsistencyClampsTheRangedValues)
{
    // Every value starts outside its range. Together with the second pass below, this pins
    // reflection bounces to 1 through 5.
    m_Settings->m_ReflectionBounces = 0;
    m_Settings->m_DefaultReflectionResolution = 1;
    m_Settings->m_LinearFogStart = 5.0f;
    m_Settings->m_LinearFogEnd = 4.0f;
    m_Settings->m_FogDensity = 2.0f;
    m_Settings->m_HaloStrength = -1.0f;
    m_Settings->CheckConsistency();
    EXPECT_EQ(m_Settings->m_ReflectionBounces, 1);
    EXPECT_EQ(m_Settings->m_DefaultReflectionResolution, 2);
    // An end below the start is moved to 0.01 past it, so the linear range never has zero or
    // negative length.
    EXPECT_FLOAT_EQ(m_Settings->m_LinearFogEnd, 5.01f);
    EXPECT_EQ(m_Settings->m_FogDensity, 1.0f);
    EXPECT_EQ(m_Settings->m_HaloStrength, 0.0f);
    m_Settings->m_ReflectionBounces = 9;
    m_Settings->CheckConsistency();
    EXPECT_EQ(m_Settings->m_ReflectionBounces, 5);
}

// An end equal to the start is raised too; one past it stays.
TEST_F(RenderSettingsTest, ConsistencyRaisesALinearFogEndAtItsStart)
{
    struct Case
    {
        float start, end, expected;
    };
    for (const Case& c : {Case{5.0f, 5.0f, 5.01f}, Case{0.0f, 0.0f, 0.01f}, Case{5.0f, 5.5f, 5.5f}})
    {
        m_Settings->m_LinearFogStart = c.start;
        m_Settings->m_LinearFogEnd = c.end;
        m_Settings->CheckConsistency();
        EXPECT_FLOAT_EQ(m_Settings->m_LinearFogEnd, c.expected) << c.start << " " << c.end;
    }
}

TEST_F(RenderSettingsTest, AVersionOneFileLoadsAsFlatAmbientScaledByItsIntensity)
{
    OldRenderSettings old;
    TypeTree tree;
    // Fills the tree along with the bytes, and the read then matches fields through that tree
    // instead of the current layout.
    dynamic_array<uint8_t> bytes = WriteOldLayout(old, tree);
    ReadObjectByTypeTree(*m_Settings, tree, bytes);
    EXPECT_EQ(m_Settings->m_AmbientMode, 3);
    for (const ColorRGBA* c : {&m_Settings->m_AmbientSkyColor, &m_Settings->m_AmbientEquatorColor,
                               &m_Settings->m_AmbientGroundColor})
    {
        // The single old colour goes to all three ambient colours, multiplied by the intensity:
        // 0.4 * 0.5 = 0.2, 0.2 * 0.5 = 0.1 and 0.1 * 0.5 = 0.05.
        EXPECT_FLOAT_EQ(c->r, 0.2f);
        EXPECT_FLOAT_EQ(c->g, 0.1f);
        EXPECT_FLOAT_EQ(c->b, 0.05f);
    }
}

TEST_F(RenderSettingsTest, StoredSettingsRoundTripAndMissingReferencesFallBack)
{
    m_Settings->m_Fog = true;
    m_Settings->m_FogMode = 1;
    m_Settings->m_AmbientMode = 3;
    m_Settings->m_AmbientSkyColor = ColorRGBA(0.3f, 0.3f, 0.3f, 1.0f);
    m_Settings->m_ReflectionIntensity = 0.75f;
    // Flat mode does not use the custom probe, yet it must still survive the round trip.
    m_Settings->m_AmbientProbe.sh[4] = 2.0f;
    // References to nothing that exists.
    m_Settings->m_SkyboxMaterial = PPtr<Material>(987654);
    m_Settings->m_SpotCookie = PPtr<Texture2D>(987655);
    m_Settings->m_CustomReflection = PPtr<Cubemap>(987656);
    m_Settings->m_DefaultReflectionMode = 1;
    dynamic_array<uint8_t> bytes = WriteObject(*m_Settings);
    RenderSettings* loaded = static_cast<RenderSettings*>(
        Object::CreateObjectOfType(RenderSettings::GetClassTypeRecord(), 0, kMemBaseObject));
    ReadObject(*loaded, bytes);
    EXPECT_TRUE(loaded->m_Fog);
    EXPECT_EQ(loaded->m_FogMode, 1);
    EXPECT_EQ(loaded->m_AmbientProbe.sh[4], 2.0f);
    EXPECT_EQ(loaded->m_ReflectionIntensity, 0.75f);

    // Set to the opposite of the expected black with alpha 1, so the checks below can only pass if
    // UploadGlobals rewrites it.
    loaded->m_IndirectSpecularColor = ColorRGBA(1, 1, 1, 0);
    loaded->UploadGlobals();
    // No skybox material: the colour path and no indirect specular colour; no cookie resolves either.
    EXPECT_EQ(loaded->m_AmbientProbeInUse.sh[0], GammaToLinearSpace(0.3f));
    EXPECT_EQ(loaded->m_IndirectSpecularColor.r, 0.0f);
    EXPECT_EQ(loaded->m_IndirectSpecularColor.a, 1.0f);
    EXPECT_EQ(loaded->GetSpotCookie(), nullptr);
    EXPECT_TRUE(Keyword(16));
    ASSERT_NE(GetReflectionProbeManager(), nullptr);
    // The manager keeps the cubemap's stored ID even though no such object exists, and the
    // reflection intensity becomes the first decode value.
    EXPECT_EQ(GetReflectionProbeManager()->GetDefaultReflectionTexture(), 987656);
    EXPECT_EQ(GetReflectionProbeManager()->GetDefaultDecodeValues()[0], 0.75f);
    loaded->UploadAmbientColors();
    // The light model ambient is half the sky colour, 0.3 / 2 = 0.15. Both vectors use the colour
    // as stored, whereas the probe above holds it converted to linear.
    EXPECT_FLOAT_EQ(Value("glstate_lightmodel_ambient").x, 0.15f);
    EXPECT_FLOAT_EQ(Value("plimo_AmbientSky").x, 0.3f);
    DestroyObjectImmediateChecked(loaded, true);
}

TEST_F(RenderSettingsTest, TheBuiltinAttenuationTableSamplesTheLightsCurve)
{
    // Builds the table explicitly. The matching cleanup at the end runs before TearDown destroys
    // the device.
    RenderSettings::PostInitializeClass();
    const Texture2D* table = GetAttenuationTexture();
    ASSERT_NE(table, nullptr);
    const bool sixteenBit = table->GetTextureFormat() == kTexFormatAlpha16;
    const uint8_t* bytes = table->GetTextureData()->GetData();
    // Reads one texel as an integer in either format. The 16-bit value is copied out because the
    // byte pointer should not be read through as a wider type.
    auto texel = [&](int x) {
        if (!sixteenBit)
            return int(bytes[x]);
        uint16_t value = 0;
        std::memcpy(&value, bytes + 2 * x, sizeof(value));
        return int(value);
    };
    const float scale = sixteenBit ? 65535.0f : 255.0f;
    // Either side of the fade's start at 0.64 and inside the fade, where a curve without it would differ.
    for (int x : {0, 300, 655, 656, 840, 1000, 1022})
        EXPECT_EQ(texel(x), int(LightAttenuationForTexture(float(x) / 1024.0f) * scale + 0.5f)) << x;
    // The last texel must be exactly zero, so a lookup clamped to the table's edge gives no light.
    EXPECT_EQ(texel(1023), 0);
    CleanupBuiltinTextures();
}
