/*
 * Writes Light objects and reads them back as streams in both byte orders and through a type tree,
 * then checks older layouts, shared records and the reference remap. AuthoredLight supplies the
 * source, NewLight a target at its defaults, and ExpectSameStoredFields compares them. For older
 * layouts, ReadOld turns an OldLight into bytes and a tree and reads both into a Light. Falloff
 * handles are not stored, so they are checked by pointer against the registry's table for the same
 * values.
 */
#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/Lighting/Lights/Light.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
#include "Runtime/SceneGraph/Tests/TransferTestSupport.h"
#include "Runtime/Transfer/Tests/TransferTestSupport.h"
#include "Runtime/Transfer/Transfer/TransferFlags.h"
#include "Runtime/Transfer/Transfer/ReferenceRemapTransfer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

// The light's stored form through every back end, and the conversions of older layouts.
namespace
{
class StoredLight : public testing::Test
{
protected:
    void TearDown() override
    {
        for (Light* light : m_Lights)
            DestroyObjectImmediateChecked(light, true);
        // Some tests install a query of their own; clearing it keeps their colour space from
        // reaching the next test.
        SetActiveColorSpaceQuery(nullptr);
    }
    Light* NewLight()
    {
        Light* light =
            static_cast<Light*>(Object::CreateObjectOfType(Light::GetClassTypeRecord(), 0, kMemBaseObject));
        // Tests count on the defaults, for example on the point type and on a falloff handle that
        // is still null.
        light->ResetDefaults();
        m_Lights.push_back(light);
        return light;
    }
    // Every stored field away from its default.
    Light* AuthoredLight()
    {
        Light* light = NewLight();
        SharedLightData& d = light->GetWritableLightData();
        d.m_Type = kLightSpot;
        d.m_Color = ColorRGBA(0.1f, 0.2f, 0.3f, 0.4f);
        d.m_Intensity = 1.5f;
        d.m_Range = 12;
        d.m_SpotAngle = 40;
        d.m_CookieSize = 7;
        d.m_Shadows = ShadowSettings{2, 3, 512, 0.7f, 0.1f, 0.2f, 0.3f};
        // The tests treat this ID and the flare's 4321 as plain numbers; the remap test expects to
        // meet them in this order.
        d.m_Cookie = PPtr<Texture>(1234);
        d.m_DrawHalo = 1;
        d.m_BakingOutput = LightBakingOutput{2, 1, 4};
        d.m_RenderMode = 1;
        d.m_CullingMask = 0x00F0F0F0u;
        d.m_Lightmapping = 1;
        d.m_AreaSize = Vector2f(2, 5);
        d.m_BounceIntensity = 0.6f;
        // Falls evenly from 1.0 to 0.4 over the 13 entries, so no two are equal and a misplaced
        // one shows.
        for (int i = 0; i < 13; ++i)
            d.m_Falloff.m_Table[i] = 1.0f - i * 0.05f;
        d.m_ColorTemperature = 4000;
        d.m_UseColorTemperature = 1;
        light->SetFlare(4321);
        return light;
    }
    // The falloff is compared by its values and not by its handle, which the tests check
    // separately through TableFor.
    static void ExpectSameStoredFields(const Light& a, const Light& b)
    {
        const SharedLightData& x = a.GetLightData();
        const SharedLightData& y = b.GetLightData();
        EXPECT_EQ(x.m_Type, y.m_Type);
        EXPECT_EQ(x.m_Color, y.m_Color);
        EXPECT_EQ(x.m_Intensity, y.m_Intensity);
        EXPECT_EQ(x.m_Range, y.m_Range);
        EXPECT_EQ(x.m_SpotAngle, y.m_SpotAngle);
        EXPECT_EQ(x.m_CookieSize, y.m_CookieSize);
        // Compared as raw bytes, so the floats in it must match bit for bit.
        EXPECT_EQ(std::memcmp(&x.m_Shadows, &y.m_Shadows, sizeof(ShadowSettings)), 0);
        EXPECT_EQ(x.m_Cookie.GetInstanceID(), y.m_Cookie.GetInstanceID());
        EXPECT_EQ(x.m_DrawHalo, y.m_DrawHalo);
        EXPECT_EQ(std::memcmp(&x.m_BakingOutput, &y.m_BakingOutput, sizeof(LightBakingOutput)), 0);
        EXPECT_EQ(a.GetFlare(), b.GetFlare());
        EXPECT_EQ(x.m_RenderMode, y.m_RenderMode);
        EXPECT_EQ(x.m_CullingMask, y.m_CullingMask);
        EXPECT_EQ(x.m_Lightmapping, y.m_Lightmapping);
        EXPECT_EQ(x.m_AreaSize, y.m_AreaSize);
        EXPECT_EQ(x.m_BounceIntensity, y.m_BounceIntensity);
        EXPECT_EQ(std::memcmp(x.m_Falloff.m_Table, y.m_Falloff.m_Table, sizeof(x.m_Falloff.m_Table)), 0);
        EXPECT_EQ(x.m_ColorTemperature, y.m_ColorTemperature);
        EXPECT_EQ(x.m_UseColorTemperature, y.m_UseColorTemperature);
    }
    // Asks the registry for the table that belongs to the light's falloff values. Equal values are
    // expected to yield the same table, so the pointer can be compared with the handle of another
    // light.
    static LightFalloff::Table* TableFor(const Light& light)
    {
        return GetLightRegistry()->GetFalloffTable(light.GetLightData().m_Falloff.m_Table);
    }

    std::vector<Light*> m_Lights;
};

// What older versions stored, as far as the conversions look at it.
struct OldLight
{
    DECLARE_SERIALIZE_TYPE("Light")
    int version = 8;
    float intensity = 0.5f;
    float spotAngle = 30;
    // Differs from 60, twice the spot angle, so a derived cookie size can be told from the stored
    // one.
    float cookieSize = 99;
    // -1 absent, else the stored flag.
    int actuallyLightmapped = -1;
    bool bounceUnderOldName = false;
    float bounce = 0.25f;
    float temperature = 3000;
    bool useTemperature = true;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The version ends up on the tree's root node, from which the reading light can tell which
        // conversions apply.
        transfer.SetVersion(version);
        transfer.Transfer(intensity, "m_Intensity");
        transfer.Transfer(spotAngle, "m_SpotAngle");
        transfer.Transfer(cookieSize, "m_CookieSize");
        if (actuallyLightmapped >= 0)
        {
            // The flag takes one byte; aligning after it puts the bounce value back on its
            // boundary. When the flag is absent, the padding is left out with it.
            bool flag = actuallyLightmapped != 0;
            transfer.Transfer(flag, "m_ActuallyLightmapped");
            transfer.Align();
        }
        transfer.Transfer(bounce, bounceUnderOldName ? "m_IndirectIntensity" : "m_BounceIntensity");
        transfer.Transfer(temperature, "m_ColorTemperature");
        transfer.Transfer(useTemperature, "m_UseColorTemperature");
        transfer.Align();
    }
};

// Reads the record through the tree that describes it. A block reader would take the bytes for the
// present layout, so it cannot serve for old ones.
void ReadOld(OldLight old, Light& light)
{
    TypeTree tree;
    dynamic_array<uint8_t> bytes = WriteOldLayout(old, tree);
    ReadObjectByTypeTree(light, tree, bytes);
}
} // namespace

TEST_F(StoredLight, StreamedBackEndsReproduceEveryFieldInBothByteOrders)
{
    Light* source = AuthoredLight();
    TypeTree tree;
    BuildTypeTree(*source, tree);
    for (bool swapped : {false, true})
    {
        const uint32_t flags = swapped ? kSwapEndianess : 0;
        // The light's 188 bytes in the size check below are: type to cookie size 36, shadows 28,
        // cookie 12, halo flag with padding 4, baking output 12, flare 12, render mode, culling
        // mask and lightmapping 12, area size 8, bounce 4, falloff 13 * 4 = 52, temperature 4 and
        // its flag with padding 4.
        dynamic_array<uint8_t> bytes = WriteObject(*source);
        // A file of the other byte order.
        if (swapped)
            ASSERT_EQ(SwapDataByTypeTree(tree.Root(), bytes.data(), 0, bytes.size()), bytes.size());
        // 12 + 1 + padding of the behaviour part, then the light's own 188 bytes.
        EXPECT_EQ(bytes.size(), 16u + 188u);
        Light* copy = NewLight();
        if (swapped)
            ReadObject<BlockReadTransferSwapped>(*copy, bytes, flags);
        else
            ReadObject(*copy, bytes);
        ExpectSameStoredFields(*source, *copy);
        EXPECT_EQ(copy->GetLightData().m_Falloff.GetTable(), TableFor(*source)) << swapped;
        // Without this, the comparison above would also hold if both pointers were null.
        EXPECT_NE(copy->GetLightData().m_Falloff.GetTable(), nullptr);
    }
}

TEST_F(StoredLight, TheTypeTreeDescribesTheFieldsAndReadsThemBack)
{
    Light* source = AuthoredLight();
    TypeTree tree;
    BuildTypeTree(*source, tree);
    TypeTreeIterator root = tree.Root();
    EXPECT_EQ(root.GetNode().m_Version, 8);
    // The order is that of the stored bytes. The first two fields belong to the behaviour part,
    // the other 19 to the light itself.
    const char* const names[] = {"m_GameObject",     "m_Enabled",      "m_Type",          "m_Color",
                                 "m_Intensity",      "m_Range",        "m_SpotAngle",     "m_CookieSize",
                                 "m_Shadows",        "m_Cookie",       "m_DrawHalo",      "m_BakingOutput",
                                 "m_Flare",          "m_RenderMode",   "m_CullingMask",   "m_Lightmapping",
                                 "m_AreaSize",       "m_BounceIntensity", "m_FalloffTable", "m_ColorTemperature",
                                 "m_UseColorTemperature"};
    int index = 0;
    for (TypeTreeIterator child = root.Children(); !child.IsNull(); child = child.Next(), ++index)
    {
        // Stops before names is overrun if the tree has more children than expected; the check
        // after the loop catches fewer.
        ASSERT_LT(index, 21);
        EXPECT_STREQ(child.Name(), names[index]);
    }
    EXPECT_EQ(index, 21);
    EXPECT_STREQ(root.FindPath("m_Flare").Type(), "PPtr<Flare>");
    EXPECT_STREQ(root.FindPath("m_FalloffTable").Children().Name(), "m_Table[0]");
    // The halo flag is one byte padded to four, and the tree has to say so, or a reader going by
    // it would start the baking output three bytes early.
    EXPECT_NE(root.FindPath("m_DrawHalo").GetNode().m_MetaFlag & kMetaAlignAfter, 0u);
    EXPECT_NE(root.FindPath("m_AreaSize").GetNode().m_MetaFlag & kMetaCompactValue, 0u);
    // The light's own mask node is hidden as well as a bit mask; the core bit field is only the latter.
    const TypeTreeIterator mask = root.FindPath("m_CullingMask");
    EXPECT_STREQ(mask.Type(), "BitField");
    EXPECT_EQ(mask.GetNode().m_Version, 2);
    ASSERT_FALSE(mask.Children().IsNull());
    EXPECT_STREQ(mask.Children().Name(), "m_Bits");
    EXPECT_EQ(mask.Children().GetNode().m_MetaFlag, 0x400001u);

    dynamic_array<uint8_t> bytes = WriteObject(*source);
    Light* copy = NewLight();
    ReadObjectByTypeTree(*copy, tree, bytes);
    ExpectSameStoredFields(*source, *copy);
    EXPECT_EQ(copy->GetLightData().m_Falloff.GetTable(), TableFor(*source));
}

TEST_F(StoredLight, OlderVersionsAreConverted)
{
    // In colour space 0 old intensities are merely doubled: version 2 turns 0.5 into 1, while the
    // rows from version 6 on keep 0.5.
    SetActiveColorSpaceQuery([] { return 0; });
    struct Case
    {
        const char* what;
        OldLight old;
        // The light's mask before the read.
        int priorMask;
        float cookieSize, intensity, temperature;
        bool useTemperature;
        LightBakingOutput baking;
    } cases[] = {
        {"version 2 derives the cookie size", {.version = 2}, 0, 60, 1, 6570, false, {-1, -1, 0}},
        {"version 6 lightmapped", {.version = 6, .actuallyLightmapped = 1}, 0, 99, 0.5f, 6570, false,
         {-1, -1, 0x20002}},
        {"version 6 not lightmapped", {.version = 6, .actuallyLightmapped = 0}, 4, 99, 0.5f, 6570, false,
         {-1, -1, 0}},
        {"version 6 without the flag", {.version = 6}, 0, 99, 0.5f, 6570, false, {-1, -1, 0}},
        {"version 6 without the flag, a light with a mask", {.version = 6}, 4, 99, 0.5f, 6570, false,
         {-1, -1, 0x20002}},
        {"version 7 drops the temperature", {.version = 7}, 0, 99, 0.5f, 6570, false, {-1, -1, 0}},
        {"version 8 keeps everything", {.version = 8}, 0, 99, 0.5f, 3000, true, {-1, -1, 0}},
    };
    for (const Case& c : cases)
    {
        Light* light = NewLight();
        // The prior mask decides when a version 6 record lacks the flag: 0 stays 0, and 4 becomes
        // 0x20002. A stored flag overrides it, so a stored 0 clears the prior 4.
        light->GetWritableLightData().m_BakingOutput.lightmappingMask = c.priorMask;
        ReadOld(c.old, *light);
        const SharedLightData& d = light->GetLightData();
        EXPECT_EQ(d.m_CookieSize, c.cookieSize) << c.what;
        EXPECT_FLOAT_EQ(d.m_Intensity, c.intensity) << c.what;
        // Below version 8 the stored 3000 and its flag give way to 6570 and false.
        EXPECT_EQ(d.m_ColorTemperature, c.temperature) << c.what;
        EXPECT_EQ(d.m_UseColorTemperature != 0, c.useTemperature) << c.what;
        EXPECT_EQ(d.m_BakingOutput.probeOcclusionLightIndex, c.baking.probeOcclusionLightIndex) << c.what;
        EXPECT_EQ(d.m_BakingOutput.lightmappingMask, c.baking.lightmappingMask) << c.what;
        EXPECT_EQ(d.m_BounceIntensity, 0.25f) << c.what;
    }

    Light* renamed = NewLight();
    ReadOld(OldLight{.bounceUnderOldName = true, .bounce = 0.75f}, *renamed);
    EXPECT_EQ(renamed->GetLightData().m_BounceIntensity, 0.75f);
}

// The stored value is doubled first. In colour space 1 the result is then encoded, by one curve up
// to 1 and by a plain power above it: 0.25 gives 0.5 and then about 0.7354, and 2.0 gives 4 and
// then about 1.878. In colour space 0 the doubling is all, so 0.25 reads as 0.5.
TEST_F(StoredLight, VersionFiveIntensityDoublesAndIsEncodedInLinearSpace)
{
    const struct
    {
        int colorSpace;
        float stored, read;
    } cases[] = {
        {1, 0.5f, 1.0f},
        {1, 0.25f, 1.055f * std::pow(0.5f, 0.4166667f) - 0.055f},
        {0, 0.5f, 1.0f},
        {0, 0.25f, 0.5f},
        {1, 0.0f, 0.0f},
        {1, 2.0f, std::pow(4.0f, 0.45454547f)},
    };
    for (const auto& c : cases)
    {
        // The lambda captures nothing, so the value it returns has to live in static storage; it
        // is set anew for each case before the read.
        static int s_Space;
        s_Space = c.colorSpace;
        SetActiveColorSpaceQuery([] { return s_Space; });
        Light* light = NewLight();
        ReadOld(OldLight{.version = 5, .intensity = c.stored}, *light);
        EXPECT_NEAR(light->GetLightData().m_Intensity, c.read, 1e-5f) << c.colorSpace << " " << c.stored;
    }
    // Holds the formula used in the table against a plain number, so the table does not rest on
    // the formula alone.
    EXPECT_NEAR(1.055f * std::pow(0.5f, 0.4166667f) - 0.055f, 0.7354f, 1e-4f);
}

TEST_F(StoredLight, ReadingGivesALightItsOwnRecordAndAFreshFalloffHandle)
{
    Light* source = AuthoredLight();
    dynamic_array<uint8_t> bytes = WriteObject(*source);
    Light* light = NewLight();
    SharedLightData* clone = light->GetSharedLightData();
    // A second reference makes the record shared. The read must then move the light to a record of
    // its own instead of writing into this one, which keeps its point type and null falloff
    // handle.
    clone->AddRef();
    ReadObject(*light, bytes);
    EXPECT_NE(light->GetSharedLightData(), clone);
    EXPECT_EQ(clone->m_Type, kLightPoint) << "the other holder keeps the old values";
    EXPECT_EQ(clone->m_Falloff.GetTable(), nullptr);
    // Gives back the reference taken above. The record may be gone afterwards, so the checks on it
    // come first.
    clone->Release();

    // The handle follows the description even when someone changed it behind the transfer's back.
    light->GetWritableLightData().m_Falloff.SetTable(nullptr);
    dynamic_array<uint8_t> again = WriteObject(*light);
    EXPECT_EQ(light->GetLightData().m_Falloff.GetTable(), TableFor(*source)) << "the writer refreshes it too";
    // Cleared once more, or the table set during the write would satisfy the next check by itself.
    light->GetWritableLightData().m_Falloff.SetTable(nullptr);
    TypeTree tree;
    BuildTypeTree(*light, tree);
    EXPECT_EQ(light->GetLightData().m_Falloff.GetTable(), TableFor(*source)) << "so does the type-tree builder";
}

TEST_F(StoredLight, TheRemapVisitsTheThreeReferences)
{
    Light* light = AuthoredLight();
    // Notes the IDs in the order visited and answers each with the ID plus 1, so 1235 in place of
    // 1234 shows that the answer was written back.
    struct Recorder : GenerateIDFunctor
    {
        std::vector<int32_t> seen;
        int32_t GenerateInstanceID(int32_t oldID, uint32_t) override
        {
            seen.push_back(oldID);
            return oldID + 1;
        }
    } recorder;
    // The remap visits no falloff values, so it leaves the handle as it is.
    light->GetWritableLightData().m_Falloff.SetTable(nullptr);
    ReferenceRemapTransfer remap(0, &recorder, true);
    light->VirtualRedirectTransfer(remap);
    // The leading 0 is the game object reference of a light that was never added to one: an empty
    // reference is handed to the functor too.
    EXPECT_EQ(recorder.seen, (std::vector<int32_t>{0, 1234, 4321}));
    EXPECT_EQ(light->GetLightData().m_Falloff.GetTable(), nullptr);
    EXPECT_EQ(light->GetLightData().m_Cookie.GetInstanceID(), 1235);
    EXPECT_EQ(light->GetFlare(), 4322);
}
