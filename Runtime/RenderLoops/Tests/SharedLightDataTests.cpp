/*
 * Checks a single light record by writing its raw fields, calling one of its update methods and
 * reading back what was derived. CheckConsistency repairs authored values, Precalc computes the
 * final colour, the ranges and the packed shader values, and UpdateCookie refreshes the texture
 * binding. The expectations are tied to those calls, so a test that changes a field must call the
 * matching method again before it checks the result. Later cases cover reference counting,
 * including the falloff table that copies share, and releases from two threads at once.
 */
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/RenderLoops/Lighting/LightColorSpace.h"
#include "Runtime/RenderLoops/Lighting/SharedLightData.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <thread>

// The light record's clamps, derived values, shader record and bake queries.
namespace
{
// Owns the one reference that Create returns and drops it at scope exit, also when an ASSERT
// leaves the test early. It must not be copied, as both copies would release that same reference.
struct LightRecord
{
    SharedLightData* data = SharedLightData::Create(kMemDefault);
    // Reset supplies the defaults the tests build on; a test that sets no type works with a point
    // light.
    LightRecord() { data->Reset(); }
    ~LightRecord() { data->Release(); }
    SharedLightData* operator->() { return data; }
};

// Reads one float of the packed record. As the tests below use it, 0 starts the position or
// direction, 12 is the reach, and 14 is the spot angle, or -1 for a light that is not a spot.
float ShaderValue(const SharedLightData& data, int index)
{
    return data.m_ShaderRecord.values[index];
}
} // namespace

TEST(SharedLightData, TheConsistencyCheckClampsAuthoredValues)
{
    struct Case
    {
        // Printed when an expectation fails, to tell which row it was.
        const char* what;
        int type;
        // The near plane rows fit a floor of one hundredth of the range, capped at 0.1. Range 5
        // lifts 0.01 to 0.05; for range 50 a hundredth would be 0.5, but 0.05 is lifted just to
        // 0.1.
        float range, spotAngle, nearPlane;
        int lightmapping;
        // Spot angles are held to 1 through 179 degrees: 0 becomes 1 and 200 becomes 179. The
        // other rows pass 30 and expect it back unchanged.
        float wantSpotAngle, wantNearPlane;
        int wantLightmapping;
    } cases[] = {
        {"spot angle 0", kLightSpot, 10, 0, 0.2f, 4, 1, 0.2f, 4},
        {"spot angle 200", kLightSpot, 10, 200, 0.2f, 4, 179, 0.2f, 4},
        {"near plane of a short light", kLightPoint, 5, 30, 0.01f, 4, 30, 0.05f, 4},
        {"near plane of a long light", kLightPoint, 50, 30, 0.05f, 4, 30, 0.1f, 4},
        {"unknown bake mode", kLightPoint, 10, 30, 0.2f, 3, 30, 0.2f, 4},
        {"area lights are baked", kLightArea, 10, 30, 0.2f, 1, 30, 0.2f, 2},
    };
    for (const Case& c : cases)
    {
        // A fresh record for each row, so no clamped value leaks into the next one.
        LightRecord light;
        light->m_Type = c.type;
        light->m_Range = c.range;
        light->m_SpotAngle = c.spotAngle;
        light->m_Shadows.m_NearPlane = c.nearPlane;
        light->m_Lightmapping = c.lightmapping;
        light->CheckConsistency();
        EXPECT_FLOAT_EQ(light->m_SpotAngle, c.wantSpotAngle) << c.what;
        EXPECT_FLOAT_EQ(light->m_Shadows.m_NearPlane, c.wantNearPlane) << c.what;
        EXPECT_EQ(light->m_Lightmapping, c.wantLightmapping) << c.what;
    }
    LightRecord negative;
    // A type past the known ones ends up as the area type, while the negative amounts below become
    // exactly 0 and a strength of 4 becomes 1.
    negative->m_Type = 9;
    negative->m_Range = -1;
    negative->m_Intensity = -2;
    negative->m_BounceIntensity = -3;
    negative->m_Shadows.m_Strength = 4;
    negative->CheckConsistency();
    EXPECT_EQ(negative->m_Type, kLightArea);
    EXPECT_EQ(negative->m_Range, 0.0f);
    EXPECT_EQ(negative->m_Intensity, 0.0f);
    EXPECT_EQ(negative->m_BounceIntensity, 0.0f);
    EXPECT_EQ(negative->m_Shadows.m_Strength, 1.0f);
}

TEST(SharedLightData, FinalColourFollowsTheLinearIntensitySwitch)
{
    LightRecord light;
    light->m_Intensity = 2;
    light->m_Color = ColorRGBA(0.5f, 0.5f, 0.5f, 1);
    // False selects the rule that multiplies first and converts afterwards: 0.5 * 2 = 1, and 1
    // stays 1 in linear space.
    light->Precalc(false);
    // The product is converted: ToLinear(1) = 1.
    EXPECT_FLOAT_EQ(light->m_FinalColor.r, 1.0f);
    EXPECT_FLOAT_EQ(light->m_FinalColor.b, 1.0f);
    // Alpha is scaled by the intensity, 1 * 2 = 2, but is not converted.
    EXPECT_FLOAT_EQ(light->m_FinalColor.a, 2.0f);
    // True converts the colour first and multiplies afterwards: 0.5 becomes about 0.214, times 2
    // is about 0.428. The two rules give clearly different results for this input, so mixing them
    // up would show.
    light->Precalc(true);
    EXPECT_FLOAT_EQ(light->m_FinalColor.g, GammaToLinearSpace(0.5f) * 2.0f);
    // A literal value as well, so that an error inside GammaToLinearSpace cannot cancel out on
    // both sides.
    EXPECT_NEAR(light->m_FinalColor.g, 0.428f, 0.001f);

    // The temperature tints only under the linear rule and only when the light's own switch is on.
    light->m_UseColorTemperature = 1;
    // 2000 kelvin is a warm light, so a tint must leave red above blue. The authored colour is
    // grey, which makes equal red and blue the sign that no tint was applied.
    light->m_ColorTemperature = 2000;
    light->Precalc(false);
    EXPECT_FLOAT_EQ(light->m_FinalColor.r, light->m_FinalColor.b);
    light->Precalc(true);
    EXPECT_GT(light->m_FinalColor.r, light->m_FinalColor.b);
}

TEST(SharedLightData, DerivedSpotAndAreaValues)
{
    LightRecord light;
    light->m_Type = kLightArea;
    light->m_Intensity = 1;
    light->m_AreaSize = Vector2f(2, 3);
    light->Precalc(false);
    // About 14.107 * 1.5 = 21.16.
    EXPECT_FLOAT_EQ(light->m_AreaLightRange, std::sqrt(199.0f) * 1.5f);
    // The reach of an area light is its area range, also in the shader record.
    EXPECT_FLOAT_EQ(ShaderValue(*light.data, 12), std::sqrt(199.0f) * 1.5f);
    // A dim area light reaches nowhere rather than a not-a-number distance.
    light->m_Intensity = 0.001f;
    // The same record is computed again, so both the field and the shader value must be
    // overwritten with 0 and not keep the earlier 21.16.
    light->Precalc(false);
    EXPECT_EQ(light->m_AreaLightRange, 0.0f);
    EXPECT_EQ(ShaderValue(*light.data, 12), 0.0f);

    LightRecord spot;
    spot->m_Type = kLightSpot;
    spot->m_SpotAngle = 90;
    spot->Precalc(false);
    // Half of 90 degrees is 45, whose cotangent is 1 and whose inverse cosine factor is about
    // 1.41421. The tolerances allow for rounding in the trigonometry.
    EXPECT_NEAR(spot->m_CotanHalfSpotAngle, 1.0f, 1e-6f);
    EXPECT_NEAR(spot->m_InvCosHalfSpotAngle, std::sqrt(2.0f), 1e-5f);
    // The shader record holds the full angle in degrees, not the half angle.
    EXPECT_FLOAT_EQ(ShaderValue(*spot.data, 14), 90.0f);
    EXPECT_FLOAT_EQ(ShaderValue(*spot.data, 13), 25.0f / 100.0f);
    EXPECT_EQ(spot->m_ShaderRecord.GetType(), kLightSpot);
}

TEST(SharedLightData, ShaderRecordOfEachType)
{
    LightRecord directional;
    directional->m_Type = kLightDirectional;
    directional->m_LocalToWorld.SetIdentity();
    directional->Precalc(false);
    // With an identity matrix these are the z axis (0, 0, 1) and the x axis (1, 0, 0), each
    // followed by 0. memcmp compares bytes, so a negative zero would fail although it equals 0.
    const float expected[8] = {0, 0, 1, 0, 1, 0, 0, 0};
    EXPECT_EQ(std::memcmp(directional->m_ShaderRecord.values, expected, sizeof(expected)), 0);
    EXPECT_EQ(ShaderValue(*directional.data, 13), 0.0f);
    EXPECT_EQ(ShaderValue(*directional.data, 14), -1.0f);

    LightRecord point;
    point->m_LocalToWorld.SetIdentity();
    // Element 12 is the x translation, the start of the fourth column, and has to arrive as the
    // first shader value.
    point->m_LocalToWorld[12] = 3;
    point->Precalc(false);
    EXPECT_EQ(ShaderValue(*point.data, 0), 3.0f);
    // The fourth value is 1 for a position, where the directional light above has 0 for a
    // direction.
    EXPECT_EQ(ShaderValue(*point.data, 3), 1.0f);
    EXPECT_EQ(ShaderValue(*point.data, 4), 1.0f);
    EXPECT_EQ(ShaderValue(*point.data, 14), -1.0f);

    // An unknown type keeps the position entries and is reported on every refill.
    LogCapture log;
    point->m_Type = 7;
    // Set before Precalc because the message carries it, which is how a log entry leads back to
    // its light.
    point->m_InstanceID = 42;
    point->Precalc(false);
    point->Precalc(false);
    EXPECT_EQ(log.Count("Unsupported light type"), 2);
    EXPECT_EQ(log.Entries().front().instanceID, 42);
    EXPECT_EQ(ShaderValue(*point.data, 0), 3.0f);
    // Precalc passes the type on as it is; limiting it is the work of CheckConsistency, which is
    // not called here.
    EXPECT_EQ(point->m_ShaderRecord.GetType(), 7);
}

TEST(SharedLightData, BakeCategoriesUsabilityAndTheMainLight)
{
    const struct
    {
        // Bit 2 gives category 2 and wins over bit 4, which gives 1: mask 6 has both and yields 2.
        // Mask 1 has neither and falls to 0, like an empty mask.
        int mask, category;
    } masks[] = {{0, 0}, {2, 2}, {4, 1}, {6, 2}, {1, 0}};
    for (const auto& m : masks)
    {
        LightRecord light;
        light->m_BakingOutput.lightmappingMask = m.mask;
        EXPECT_EQ(GetLightBakeCategory(*light.data), m.category) << m.mask;
    }
    LightRecord area;
    area->m_Type = kLightArea;
    // No mask is set here, so the category follows from the area type.
    EXPECT_EQ(GetLightBakeCategory(*area.data), 2);
    // 0x20002 is the value 2 in both the low and the high 16 bits.
    EXPECT_EQ(GetLightmappingMask(*area.data), 0x20002);

    LightRecord spot, point;
    spot->m_Type = kLightSpot;
    spot->m_Range = 0.0005f;
    point->m_Range = 0.0005f;
    // With every layer allowed, the tiny range rules out the spot light but not the point light of
    // the same range.
    EXPECT_FALSE(IsLightUsable(*spot.data, ~0u));
    EXPECT_TRUE(IsLightUsable(*point.data, ~0u));
    point->m_CullingMask = 1u << 3;
    // The light's layer 3 and the requested layer 4 share no bit. The point light was usable just
    // before, so the mask alone makes the difference.
    EXPECT_FALSE(IsLightUsable(*point.data, 1u << 4));
    EXPECT_FALSE(IsLightUsable(*area.data, ~0u));

    // Three records with equal defaults, so the selection has nothing but their order to go by
    // until a field changes.
    LightRecord a, b, c;
    const SharedLightData* lights[3] = {a.data, b.data, c.data};
    EXPECT_EQ(SelectMainLight(lights, 3), 0) << "ties go to the earlier light";
    // The shadow goes to the last light, so it has to beat the preference for earlier ones.
    c->m_Shadows.m_Type = 1;
    EXPECT_EQ(SelectMainLight(lights, 3), 2) << "shadows weigh sixteen times";
    // Render mode 2 takes a light out of the choice, even the one with shadows; -1 says that none
    // is left.
    a->m_RenderMode = b->m_RenderMode = c->m_RenderMode = 2;
    EXPECT_EQ(SelectMainLight(lights, 3), -1);
}

TEST(SharedLightData, ACopyIsPrivateAndSharesTheFalloffTable)
{
    LightRecord light;
    // The eleven samples not listed are zero.
    const float samples[13] = {1, 0.5f};
    LightFalloff::Table* table = LightFalloff::Table::Create(samples);
    // The record takes over the reference from Create without adding one. That is why the count
    // after cloning is 2, one for the light and one for the copy.
    light->m_Falloff.SetTable(table);
    light->m_Intensity = 3;
    SharedLightData* copy = light->Clone();
    // A clone starts with a count of its own, held by the caller, who must release it.
    EXPECT_EQ(copy->GetRefCount(), 1);
    EXPECT_EQ(copy->m_Falloff.GetTable(), table);
    EXPECT_EQ(table->GetRefCount(), 2);
    copy->m_Intensity = 5;
    EXPECT_EQ(light->m_Intensity, 3.0f);
    // This was the copy's last reference, so its hold on the table goes too. The light still holds
    // the table, which keeps the next read valid.
    copy->Release();
    EXPECT_EQ(table->GetRefCount(), 1);
}

TEST(SharedLightData, CookiesOfTheWrongKindOrShapeAreDropped)
{
    Texture2D* wide = Texture2D::CreateFromCode();
    ASSERT_TRUE(wide->InitTexture(4, 2, kTexFormatRGBA32, 0));
    Texture2D* square = Texture2D::CreateFromCode();
    ASSERT_TRUE(square->InitTexture(4, 4, kTexFormatRGBA32, 0));

    LogCapture log;
    LightRecord spot;
    spot->m_Type = kLightSpot;
    spot->m_InstanceID = 77;
    spot->m_Cookie = PPtr<Texture>(wide);
    spot->CheckConsistency();
    // Instance ID 0 is an empty reference, so the 4 by 2 cookie has been taken off the light.
    EXPECT_EQ(spot->m_Cookie.GetInstanceID(), 0);
    // An ASSERT, because back() on the next line needs at least one entry.
    ASSERT_TRUE(log.Contains("Spotlight cookies must be square (width and height must be equal)", kLogModeError));
    EXPECT_EQ(log.Entries().back().instanceID, 77);

    // The same light accepts a 4 by 4 texture, so it is the shape that was refused, not the kind.
    spot->m_Cookie = PPtr<Texture>(square);
    spot->CheckConsistency();
    EXPECT_EQ(spot->m_Cookie.GetInstanceID(), square->GetInstanceID());

    // A point light needs a cube map: the 2-D cookie goes without a message.
    log.Clear();
    LightRecord point;
    point->m_Cookie = PPtr<Texture>(square);
    point->CheckConsistency();
    EXPECT_EQ(point->m_Cookie.GetInstanceID(), 0);
    EXPECT_TRUE(log.Entries().empty());

    // The light records refer to the textures without owning them, so the test destroys them
    // itself.
    DestroyObjectImmediateChecked(wide, true);
    DestroyObjectImmediateChecked(square, true);
}

TEST(SharedLightData, TheCookieBindingComesFromTheTextureInOneStep)
{
    Texture2D* cookie = Texture2D::CreateFromCode();
    // Width and height differ, so swapping them would show in the checks.
    ASSERT_TRUE(cookie->InitTexture(8, 4, kTexFormatRGBA32, 0));
    TextureBindingInfo info;
    // True asks for the size on the GPU and false, further down, for the texture's own 8 by 4.
    // Width is in element 2 and height in element 3.
    FillTextureBindingInfo(info, cookie, true);
    EXPECT_EQ(info.textureID, cookie->GetTextureID());
    EXPECT_EQ(info.dimension, static_cast<uint32_t>(cookie->GetDimension()));
    EXPECT_EQ(info.texelSize[2], static_cast<float>(cookie->GetGPUWidth()));
    EXPECT_EQ(info.texelSize[3], static_cast<float>(cookie->GetGPUHeight()));
    FillTextureBindingInfo(info, cookie, false);
    EXPECT_EQ(info.texelSize[2], 8.0f);
    EXPECT_EQ(info.texelSize[3], 4.0f);

    // Without a texture only the identifier is cleared.
    info.textureID = 5;
    FillTextureBindingInfo(info, nullptr, true);
    EXPECT_EQ(info.textureID, 0u);
    // The 8 is left over from the earlier fill. The size fields mean something only while
    // textureID is not 0.
    EXPECT_EQ(info.texelSize[2], 8.0f);

    LightRecord light;
    light->m_Type = kLightDirectional;
    light->m_Cookie = PPtr<Texture>(cookie);
    light->UpdateCookie();
    EXPECT_EQ(light->m_CookieInfo.textureID, cookie->GetTextureID());
    EXPECT_EQ(light->m_CookieInfo.texelSize[2], static_cast<float>(cookie->GetGPUWidth()));
    // The light still refers to the destroyed texture. The next UpdateCookie finds nothing behind
    // the reference and clears the identifier.
    DestroyObjectImmediateChecked(cookie, true);
    light->UpdateCookie();
    EXPECT_EQ(light->m_CookieInfo.textureID, 0u);
}

// Culling and render work drop their references on their own threads; the last one frees the record
// exactly once, whichever thread it is.
TEST(SharedLightData, ThreadsReleasingTheirReferencesFreeTheRecordOnce)
{
    const float samples[13] = {1, 0.5f};
    // Repeated because the interleaving of the threads differs from run to run, and one round
    // could miss a bad one.
    for (int round = 0; round < 50; ++round)
    {
        SharedLightData* data = SharedLightData::Create(kMemDefault);
        LightFalloff::Table* table = LightFalloff::Table::Create(samples);
        // Hands the table's reference to the record, so its count is 1 before the threads start.
        data->m_Falloff.SetTable(table);
        constexpr int kHeld = 64;
        // The count is now 1 + 64 = 65: the creator's reference and 32 for each of the two
        // threads.
        for (int i = 0; i < kHeld; ++i)
            data->AddRef();
        // Each thread also makes and drops private copies, which share the falloff table.
        auto dropHalf = [data] {
            for (int i = 0; i < kHeld / 2; ++i)
            {
                // Cloning comes before the release, while this thread still holds a reference that
                // keeps the record alive. Each clone briefly adds a reference to the shared table,
                // so both counters are contended.
                data->Clone()->Release();
                data->Release();
            }
        };
        std::thread other(dropHalf);
        // The test's own thread does the same work at the same time as the other one.
        dropHalf();
        // The counts may be read only after the join, when no thread is still changing them.
        other.join();
        // Twice 32 releases leave 65 - 64 = 1, the creator's reference. An ASSERT, since with a
        // wrong count the final release would not be the last one.
        ASSERT_EQ(data->GetRefCount(), 1);
        ASSERT_EQ(table->GetRefCount(), 1);
        // Drops the last reference, which frees the record and with it the hold on the table;
        // neither may be used afterwards.
        data->Release();
    }
}
