/*
 * Checks how an object's lights are split into a main light, per-pixel lights, per-vertex lights
 * and spherical harmonics, and what the passes then hand to the device. A test fills m_List
 * through AddLight, and Build turns importances into a light set stored in m_Buffer. The set is
 * either inspected directly or passed to the setup functions, whose results are read back from a
 * DrawRecordingDevice and the keywords of a ShaderPassContext. Each Build call clears the buffer,
 * so a set must not be read once the next one is built.
 */
#include "Runtime/Cameras/Renderers/BaseRenderer.h"
#include "Runtime/Core/Math/SphericalHarmonicsL2.h"
#include "Runtime/GfxDevice/Testing/DrawRecordingDevice.h"
#include "Runtime/Lighting/LightSets/DeviceLightValues.h"
#include "Runtime/Lighting/LightSets/ObjectLightSet.h"
#include "Runtime/RenderLoops/Lighting/CulledLight.h"
#include "Runtime/RenderLoops/Lighting/ForwardLightsPerObject.h"
#include "Runtime/RenderLoops/Lighting/LightProbeData.h"
#include "Runtime/RenderLoops/Lighting/SharedLightData.h"
#include "Runtime/RenderLoops/RenderNodes/RenderNodeQueue.h"
#include "Runtime/ShaderProperties/BuiltinShaderParamNames.h"
#include "Runtime/ShaderProperties/ShaderPassContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

// The per-object light sets (main, per-pixel, per-vertex and SH lights with their cross-fades) and the
// light values, keywords and vertex lights the passes receive.
namespace
{
class ObjectLightSets : public testing::Test
{
protected:
    void TearDown() override
    {
        // The list goes first, then the reference each record has had since Create is released.
        m_List.Clear();
        for (SharedLightData* record : m_Records)
            record->Release();
    }

    // A light record at the position (pointing down +z) with its derived values, entered in the list.
    int32_t AddLight(LightType type, const Vector3f& position, float range = 10.0f, int32_t renderMode = 0,
                     bool cookie = false)
    {
        SharedLightData* record = SharedLightData::Create(kMemTempJobAlloc);
        record->m_Type = type;
        record->m_Range = range;
        record->m_RenderMode = renderMode;
        record->m_HasCookie = cookie;
        record->m_LocalToWorld.SetTranslate(position);
        // The inverse of a pure translation is the opposite translation, so the two matrices agree
        // without a general inversion.
        record->m_WorldToLocal.SetTranslate(-position);
        // Precalc derives values from the fields above, so it has to follow them.
        record->Precalc(true);
        m_Records.push_back(record);
        CulledLight& entry = m_List.Append();
        // The list entry gets a reference of its own, beside the one m_Records keeps until
        // TearDown.
        record->AddRef();
        entry.light = record;
        entry.type = type;
        entry.renderMode = renderMode;
        entry.hasCookie = cookie;
        entry.position = position;
        entry.range = range;
        // This index also fits m_Records only as long as the list has not been cleared, because
        // clearing the list leaves the records in place.
        return int32_t(m_List.size() - 1);
    }
    // Light i gets importances[i]. The entries are passed on unsorted, so callers list the
    // importances from highest to lowest. The result points into m_Buffer and lasts until the next
    // call.
    const ForwardObjectLights& Build(const std::vector<float>& importances, int32_t pixelLimit, uint8_t flags = 0)
    {
        m_Order.clear();
        for (size_t i = 0; i < importances.size(); ++i)
            m_Order.push_back(LightImportance{int32_t(i), importances[i]});
        ForwardLightRequest request;
        request.pixelLightCount = pixelLimit;
        request.objectFlags = flags;
        request.sceneLighting.probes = m_Probes;
        m_Buffer.clear();
        const uint32_t offset = BuildObjectLightSet(m_Buffer, m_Order.data(), uint32_t(m_Order.size()), m_List,
                                                    m_Node, false, request, m_ShadowFade);
        return *reinterpret_cast<const ForwardObjectLights*>(m_Buffer.data() + offset);
    }
    std::vector<int32_t> Indices(const ForwardObjectLights& set, int32_t first, int32_t count) const
    {
        std::vector<int32_t> out;
        // A set stores pointers to list entries, and subtracting the start of the list turns them
        // back into the indices AddLight returned. Per-pixel lights come first in the set and
        // vertex lights start at pixelLightCount.
        for (int32_t i = first; i < first + count; ++i)
            out.push_back(int32_t(set.Lights()[i] - m_List.entries.data()));
        return out;
    }
    // Array parameters are found by the name of their first element, and element counts on from
    // there: "plimo_LightPosition0" with 7 is the eighth light's position.
    static BuiltinVector Vector(GfxDevice& device, const char* name, int element = 0)
    {
        int index = -1;
        EXPECT_TRUE(FindBuiltinVectorParam(name, &index)) << name;
        return device.GetBuiltinVector(index + element);
    }

    CulledLightList m_List;
    std::vector<SharedLightData*> m_Records;
    std::vector<LightImportance> m_Order;
    ForwardLightSetBuffer m_Buffer{kMemTempAlloc};
    RenderNode m_Node;
    // Not owned; a test that sets it keeps the probe data alive for its Build calls. Null builds
    // the set without probes.
    const LightProbeData* m_Probes = nullptr;
    float m_ShadowFade = 1.0f;
};
} // namespace

TEST(LightAttenuation, TheLookupCurveFadesOutOverTheLastFifthOfTheRange)
{
    // The expected values follow 1 / (1 + 25x), multiplied from x = 0.64 on by a factor falling to
    // 0 at x = 1. At 0.82 the curve gives 1 / 21.5 and the factor is (1 - 0.82) / (1 - 0.64) =
    // 0.5. As x is a squared relative distance, 0.64 lies at 0.8 of the range.
    const struct
    {
        float x, expected;
    } cases[] = {{0.0f, 1.0f}, {0.64f, 1.0f / 17.0f}, {0.82f, 0.5f / 21.5f}, {1.0f, 0.0f}, {1.5f, 0.0f}};
    for (const auto& c : cases)
        EXPECT_NEAR(LightAttenuationForTexture(c.x), c.expected, 1e-6f) << c.x;
    // The four-wide version uses the same curve on distance / range without the fade to zero: 4 /
    // 25 gives 1 / (1 + 4) = 0.2, and 16 / 4, well past the range, still gives 1 / 101.
    const float distances[4] = {0, 4, 16, 100}, ranges[4] = {25, 25, 4, 100};
    float out[4];
    LightAttenuation4(distances, ranges, out);
    EXPECT_FLOAT_EQ(out[0], 1.0f);
    EXPECT_FLOAT_EQ(out[1], 0.2f);
    EXPECT_FLOAT_EQ(out[2], 1.0f / 101.0f);
    EXPECT_FLOAT_EQ(out[3], 1.0f / 26.0f);
    EXPECT_EQ(GetRenderModeImportanceBias(0), 0.0f);
    EXPECT_EQ(GetRenderModeImportanceBias(1), 1000.0f);
    EXPECT_EQ(GetRenderModeImportanceBias(2), -1000.0f);
}

TEST_F(ObjectLightSets, ThePixelLimitCutsTheListAndTheEdgeLightsCrossFade)
{
    // Neighbouring importances lie 1 apart here, which is close enough to cross-fade. In the
    // second case light 1 appears in both lists, so four lights take five entries.
    struct Case
    {
        int32_t limit;
        std::vector<float> importances;
        std::vector<int32_t> pixel, vertex;
        float lastPixelFade, lastVertexFade;
    } cases[] = {
        // The cut index is the first entry and the last vertex light the last entry: no fades.
        {1, {3, 2, 1}, {0}, {1, 2}, 1.0f, 1.0f},
        // Light 1 is per pixel at 1 / 2.001 and its remainder the first vertex light.
        {2, {4, 3, 2, 1}, {0, 1}, {1, 2, 3}, 1.0f / 2.001f, 1.0f},
        // Four vertex lights; the last of them fades against its neighbours.
        {0, {5, 4, 3, 2, 1}, {}, {0, 1, 2, 3}, 1.0f, 1.0f / 2.001f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "limit " << c.limit << ", " << c.importances.size() << " lights");
        // Indices start at 0 again for each case, while the records of earlier cases wait in
        // m_Records for TearDown.
        m_List.Clear();
        for (size_t i = 0; i < c.importances.size(); ++i)
            AddLight(kLightPoint, Vector3f(float(i), 3, 0));
        const ForwardObjectLights& set = Build(c.importances, c.limit);
        EXPECT_EQ(set.mainLight, nullptr);
        EXPECT_EQ(Indices(set, 0, set.pixelLightCount), c.pixel);
        EXPECT_EQ(Indices(set, set.pixelLightCount, set.vertexLightCount), c.vertex);
        EXPECT_NEAR(set.lastPixelLightFade, c.lastPixelFade, 1e-6f);
        EXPECT_NEAR(set.vertexLightFade, c.lastVertexFade, 1e-6f);
        // Occlusion values run parallel to the lights; without probe data each of them is 1.
        for (int32_t i = 0; i < set.LightCount(); ++i)
            EXPECT_EQ(set.Occlusion()[i], 1.0f);
    }
}

TEST_F(ObjectLightSets, AFifthVertexLightGoesToTheSHAndLightmappedObjectsDropIt)
{
    for (int i = 0; i < 5; ++i)
        AddLight(kLightPoint, Vector3f(float(i), 3, 0));
    // Far apart importances: no fades.
    const ForwardObjectLights& set = Build({5000, 4000, 3000, 2000, 1000}, 0);
    // Lights 0 to 3 fill the four vertex places, so only light 4 can have raised the coefficients.
    EXPECT_EQ(set.vertexLightCount, 4);
    EXPECT_GT(set.coefficients[0], 0.0f);
    EXPECT_EQ(set.vertexLightFade, 1.0f);

    // With the lightmapped flag the one per-pixel light stays, and the other four reach neither
    // the vertex lights nor the coefficients.
    const ForwardObjectLights& lightmapped = Build({5000, 4000, 3000, 2000, 1000}, 1, ForwardLightRequest::kLightmapped);
    EXPECT_EQ(lightmapped.pixelLightCount, 1);
    EXPECT_EQ(lightmapped.vertexLightCount, 0);
    EXPECT_EQ(lightmapped.coefficients[0], 0.0f);
}

TEST_F(ObjectLightSets, ProbeLitObjectsTakeOcclusionAndSHFromTheirProbeOrTheirSample)
{
    // Probe 0 lights with 1 and probe 1 with 3; both name baked lights 5 and 7. The one cell holds
    // probe 1 first, so a node naming probe 0 but read as a cell would see probe 1.
    LightProbeData probes;
    // A probe has 27 coefficients. The second resize fills only the 27 it adds, which leaves probe
    // 0 at 1 and sets probe 1 to 3.
    probes.bakedCoefficients.resize_initialized(27, 1.0f);
    probes.bakedCoefficients.resize_initialized(54, 3.0f);
    probes.occlusion.push_back(LightProbeOcclusion{{5, 7, -1, -1}, {0.1f, 0.2f, 1, 1}, {0, 1, -1, -1}});
    probes.occlusion.push_back(LightProbeOcclusion{{5, 7, -1, -1}, {0.25f, 0.5f, 1, 1}, {0, 1, -1, -1}});
    probes.tetrahedra.push_back(LightProbeTetrahedron{{1, 0, 1, -1}});
    m_Probes = &probes;

    const int32_t sun = AddLight(kLightDirectional, Vector3f(0, 0, 0));
    const int32_t occluded = AddLight(kLightPoint, Vector3f(1, 3, 0));
    AddLight(kLightPoint, Vector3f(2, 3, 0));
    // These indices tie the lights to the baked lights 5 and 7 in the probes' occlusion. The third
    // light keeps its default and matches neither.
    m_List.entries[size_t(sun)].probeOcclusionLightIndex = 5;
    m_List.entries[size_t(occluded)].probeOcclusionLightIndex = 7;

    // The cell lists probe 1 before probe 0. Half way, the main light gets 0.5 * 0.25 + 0.5 * 0.1
    // = 0.175, the occluded light 0.35 and the coefficients 0.5 * 3 + 0.5 * 1 = 2. A shadow fade
    // of 0.7 raises the first two to 0.875 and 1.05, and the latter is clamped to 1.
    struct Case
    {
        const char* name;
        bool singleProbe;
        int32_t index;
        float weights[4];
        float shadowFade;
        float main, fade, sh;
    } cases[] = {
        // A single probe's values stand as stored: no shadow fade, no clamp.
        {"probe 1", true, 1, {0, 0, 0, 0}, 1.0f, 0.25f, 0.5f, 3.0f},
        {"probe 0", true, 0, {0, 0, 0, 0}, 1.0f, 0.1f, 0.2f, 1.0f},
        // A sample blends the cell's probes, then adds the shadow fade and clamps.
        {"half way", false, 0, {0.5f, 0.5f, 0, 0}, 0.0f, 0.175f, 0.35f, 2.0f},
        {"half way, fading", false, 0, {0.5f, 0.5f, 0, 0}, 0.7f, 0.875f, 1.0f, 2.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // With this bit set, tetrahedronIndex names a probe instead of a cell and the weights play
        // no part.
        m_Node.rendererFlags = c.singleProbe ? uint32_t(BaseRenderer::kFixedLightProbeBit) : 0u;
        m_Node.probeInterpolation = RenderNodeProbeInterpolation();
        m_Node.probeInterpolation.tetrahedronIndex = c.index;
        std::copy(c.weights, c.weights + 4, m_Node.probeInterpolation.weights);
        m_ShadowFade = c.shadowFade;
        // The sun becomes the main light and takes no per-pixel place, so a limit of 2 leaves room
        // for both point lights.
        const ForwardObjectLights& set = Build({3000, 2000, 1000}, 2, ForwardLightRequest::kLightProbes);
        ASSERT_EQ(set.mainLight, &m_List.entries[size_t(sun)]);
        ASSERT_EQ(set.pixelLightCount, 2);
        EXPECT_FLOAT_EQ(set.mainLightOcclusion, c.main);
        EXPECT_FLOAT_EQ(set.Occlusion()[0], c.fade);
        // A light no probe names is not occluded.
        EXPECT_EQ(set.Occlusion()[1], 1.0f);
        EXPECT_FLOAT_EQ(set.coefficients[0], c.sh);
        EXPECT_FLOAT_EQ(set.coefficients[26], c.sh);
    }
}

TEST_F(ObjectLightSets, DirectionalLightsWithCookiesAreNeverTheMainLight)
{
    const int32_t cookie = AddLight(kLightDirectional, Vector3f(0, 0, 0), 10.0f, 0, true);
    const int32_t plain = AddLight(kLightDirectional, Vector3f(0, 0, 0));
    // AddLight does not keep these totals, so they are set by hand.
    m_List.hasMainLight = 1;
    m_List.directionalCount = 2;
    // The cookie light has the higher importance and still only gets the per-pixel place; the main
    // light is the one without a cookie.
    const ForwardObjectLights& set = Build({2, 1}, 1);
    EXPECT_EQ(set.mainLight, &m_List.entries[size_t(plain)]);
    EXPECT_EQ(Indices(set, 0, set.pixelLightCount), std::vector<int32_t>{cookie});

    // A light that is not important never is per pixel, nor the main light.
    m_List.entries[size_t(plain)].renderMode = 2;
    // A limit of 4 would have room for both lights, so it is the render mode that sends the plain
    // one to the coefficients.
    const ForwardObjectLights& unimportant = Build({2, 1}, 4);
    EXPECT_EQ(unimportant.mainLight, nullptr);
    EXPECT_EQ(unimportant.pixelLightCount, 1);
    EXPECT_EQ(unimportant.vertexLightCount, 0);
    EXPECT_GT(unimportant.coefficients[0], 0.0f);
}

TEST_F(ObjectLightSets, VertexLitObjectsTakeTheFirstEightLightsAndTheirPassGetsThemInViewSpace)
{
    for (int i = 0; i < 10; ++i)
        AddLight(i == 3 ? kLightSpot : kLightPoint, Vector3f(float(i), 0, 0));
    // The pixel limit of 4 has no effect with this flag. Lights 8 and 9 are dropped altogether, as
    // the zero coefficients show.
    const ForwardObjectLights& set = Build({10, 9, 8, 7, 6, 5, 4, 3, 2, 1}, 4, ForwardLightRequest::kVertexLitSubShader);
    EXPECT_EQ(set.pixelLightCount, 0);
    EXPECT_EQ(set.vertexLightCount, 8);
    EXPECT_EQ(Indices(set, 0, 8), (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7}));
    for (float value : set.coefficients)
        EXPECT_EQ(value, 0.0f);

    DrawRecordingDevice device;
    Matrix4x4f view;
    view.SetTranslate(Vector3f(0, 0, -5));
    // The view matrix has to be set before the lights, whose positions are transformed as they are
    // written: z = 0 becomes -5.
    device.SetViewMatrix(view);
    ShaderPassContext context;
    SetupVertexLitLights(device, set, context);
    EXPECT_EQ(Vector(device, "plimo_VertexLightParams").x, 8.0f);
    EXPECT_EQ(Vector(device, "plimo_LightPosition0", 7).x, 7.0f);
    EXPECT_EQ(Vector(device, "plimo_LightPosition0", 7).z, -5.0f);
    EXPECT_EQ(Vector(device, "plimo_LightPosition0", 7).w, 1.0f);
    // The spot light sets SPOT over POINT; its attenuation carries the cone.
    EXPECT_TRUE(context.keywords.IsEnabled(kKeywordSpot));
    EXPECT_FALSE(context.keywords.IsEnabled(kKeywordPoint));
    // The spot's first attenuation value is the cosine of 15 degrees, from the record's default
    // cone, as AddLight sets no angle. A point light gets -1, which no cosine falls below.
    EXPECT_NEAR(Vector(device, "plimo_LightAtten0", 3).x, std::cos(15.0f * 3.14159265f / 180.0f), 1e-5f);
    EXPECT_EQ(Vector(device, "plimo_LightAtten0", 0).x, -1.0f);

    // Zero lights must not leave the previous ones behind: the count, the first position and both
    // keywords are reset.
    SetVertexLights(device, 0, nullptr, context);
    EXPECT_EQ(Vector(device, "plimo_VertexLightParams").x, 0.0f);
    const BuiltinVector cleared = Vector(device, "plimo_LightPosition0", 0);
    EXPECT_EQ(cleared.z, 1.0f);
    EXPECT_EQ(cleared.w, 0.0f);
    EXPECT_FALSE(context.keywords.IsEnabled(kKeywordSpot));
    EXPECT_FALSE(context.keywords.IsEnabled(kKeywordPoint));
}

TEST_F(ObjectLightSets, TheBasePassWeighsTheCrossFadedVertexLightAndClearsVertexLightsWithoutAny)
{
    for (int i = 0; i < 4; ++i)
        AddLight(kLightPoint, Vector3f(float(i), 3, 0));
    // This is the split in which light 1 is both the last per-pixel and the first vertex light, so
    // the vertex lights are 1, 2 and 3.
    const ForwardObjectLights& set = Build({4, 3, 2, 1}, 2);
    DrawRecordingDevice device;
    ShaderPassContext context;
    const TextureBindingInfo none;
    SetupForwardBaseLights(device, set, context, none, none);
    EXPECT_TRUE(context.keywords.IsEnabled(kKeywordVertexLightOn));
    // AddLight sets no colour, so all lights share one and this red also serves for light 2 below.
    const float red = m_Records[1]->m_ShaderRecord.values[8];
    // The vertex part gets what the per-pixel fade leaves over, about 0.50025 beside 0.49975, so
    // the light's two parts add up to its full colour.
    EXPECT_NEAR(Vector(device, "plimo_LightColor0", 0).x, red * (1.0f - 1.0f / 2.001f), 1e-6f);
    EXPECT_NEAR(Vector(device, "plimo_LightColor0", 1).x, red, 1e-6f);
    EXPECT_EQ(Vector(device, "plimo_LightColor0", 3).x, 0.0f);
    const BuiltinVector x = Vector(device, "plimo_4LightPosX0");
    EXPECT_EQ(x.x, 1.0f);
    EXPECT_EQ(x.y, 2.0f);
    EXPECT_EQ(x.z, 3.0f);
    EXPECT_EQ(x.w, 0.0f);
    // The value is 25 over the squared range, here 10 * 10. The fourth place has no light and
    // holds 1, with a black colour.
    EXPECT_EQ(Vector(device, "plimo_4LightAtten0").x, 25.0f / 100.0f);
    EXPECT_EQ(Vector(device, "plimo_4LightAtten0").w, 1.0f);
    // No main light: no colour and no direction.
    EXPECT_EQ(Vector(device, "_LightColor0").x, 0.0f);

    // Every light per pixel: the four-light values stay as they were.
    const ForwardObjectLights& pixelOnly = Build({4, 3, 2, 1}, 4);
    SetupForwardBaseLights(device, pixelOnly, context, none, none);
    EXPECT_FALSE(context.keywords.IsEnabled(kKeywordVertexLightOn));
    EXPECT_EQ(Vector(device, "plimo_4LightPosX0").z, 3.0f);
}

TEST_F(ObjectLightSets, EachLightTypeSetsItsKeywordMatrixAndPosition)
{
    // The checks after the loop pick records by their place in this table, 3 for the plain point
    // light and 1 for the plain directional one, so reordering the rows means changing them too.
    struct Case
    {
        LightType type;
        bool cookie;
        int keyword;
    } cases[] = {
        {kLightSpot, false, kKeywordSpot},          {kLightDirectional, false, kKeywordDirectional},
        {kLightDirectional, true, kKeywordDirectionalCookie}, {kLightPoint, false, kKeywordPoint},
        {kLightPoint, true, kKeywordPointCookie},   {kLightArea, false, -1},
    };
    DrawRecordingDevice device;
    ShaderPassContext context;
    const TextureBindingInfo none;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " cookie " << c.cookie);
        const int32_t index = AddLight(c.type, Vector3f(1, 2, 3), 4.0f, 0, c.cookie);
        // All five keywords start enabled, so the setup has to switch off the ones that do not
        // belong to the light. The area light's -1 matches no bit and expects all of them off.
        for (int bit = 0; bit < 5; ++bit)
            context.keywords.Enable(bit);
        SetupForwardAddLight(device, *m_Records[size_t(index)], context, none, none, none, 0.5f);
        for (int bit = 0; bit < 5; ++bit)
            EXPECT_EQ(context.keywords.IsEnabled(bit), bit == c.keyword) << bit;
        const BuiltinVector position = Vector(device, "_WorldSpaceLightPos0");
        // A directional light stores a direction with w = 0 instead of its position, and as it
        // points along z, its x is 0.
        EXPECT_EQ(position.w, c.type == kLightDirectional ? 0.0f : 1.0f);
        EXPECT_EQ(position.x, c.type == kLightDirectional ? 0.0f : 1.0f);
        // The last argument of the setup, 0.5, scales the colour.
        EXPECT_FLOAT_EQ(Vector(device, "_LightColor0").x, m_Records[size_t(index)]->m_ShaderRecord.values[8] * 0.5f);
    }
    // A point light's matrix maps its range to the unit sphere around it.
    Matrix4x4f matrix;
    CalculateWorldToLightMatrix(*m_Records[3], matrix);
    // The light stands at (1, 2, 3) with a range of 4, so this point lies exactly on its range
    // along x and maps to (1, 0, 0).
    const Vector3f edge = matrix.MultiplyPoint3(Vector3f(5, 2, 3));
    EXPECT_FLOAT_EQ(edge.x, 1.0f);
    EXPECT_FLOAT_EQ(edge.y, 0.0f);
    // A directional light without a cookie leaves the matrix as it was.
    Matrix4x4f untouched;
    // A scale of 7 is easy to recognise afterwards, so any write to the matrix's first element
    // would show.
    untouched.SetScale(Vector3f(7, 7, 7));
    CalculateWorldToLightMatrix(*m_Records[1], untouched);
    EXPECT_EQ(untouched.Get(0, 0), 7.0f);
}
