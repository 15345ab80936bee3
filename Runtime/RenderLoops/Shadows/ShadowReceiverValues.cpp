/*
 * Prepares what shaders need to receive shadows: the keywords that select a variant, the
 * per-cascade constants on the device, and the packed strength and fade values. Keywords go to the
 * pass context and constants straight to the device, so a cascade update touches both. The fade
 * inputs come from the culling data in one call, whose outputs fit the packing function.
 */
#include "Runtime/RenderLoops/Shadows/ShadowReceiverValues.h"

#include "Runtime/Cameras/Culling/ShadowCullInput.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/ShaderProperties/BuiltinShaderParamNames.h"
#include "Runtime/ShaderProperties/ShaderPassContext.h"

#include <cmath>
#include <limits>

namespace
{
// Indices of the cascade constants in the built-in block. They start at -1, and the code that sets
// values skips negative indices.
struct CascadeBuiltins
{
    int worldToShadow[4] = {-1, -1, -1, -1};
    int splitsNear = -1;
    int splitsFar = -1;
    int spheres[4] = {-1, -1, -1, -1};
    int sqRadii = -1;
    int cascadeScales = -1;

    CascadeBuiltins()
    {
        const char* const matrices[4] = {"plimo_WorldToShadow0", "plimo_WorldToShadow1",
                                         "plimo_WorldToShadow2", "plimo_WorldToShadow3"};
        const char* const sphereNames[4] = {"plimo_ShadowSplitSpheres0", "plimo_ShadowSplitSpheres1",
                                            "plimo_ShadowSplitSpheres2", "plimo_ShadowSplitSpheres3"};
        for (int i = 0; i < 4; ++i)
        {
            FindBuiltinMatrixParam(matrices[i], &worldToShadow[i]);
            FindBuiltinVectorParam(sphereNames[i], &spheres[i]);
        }
        FindBuiltinVectorParam("_LightSplitsNear", &splitsNear);
        FindBuiltinVectorParam("_LightSplitsFar", &splitsFar);
        FindBuiltinVectorParam("plimo_ShadowSplitSqRadii", &sqRadii);
        FindBuiltinVectorParam("plimo_ShadowCascadeScales", &cascadeScales);
    }
};

const CascadeBuiltins& GetCascadeBuiltins()
{
    // The names are looked up on the first call and kept for the life of the program;
    // initialisation of a local static is thread-safe.
    static const CascadeBuiltins builtins;
    return builtins;
}

void SetKeyword(ShaderPassContext& context, int keyword, bool on)
{
    if (on)
        context.keywords.Enable(keyword);
    else
        context.keywords.Disable(keyword);
}

void SetCascadeVector(GfxDevice& device, int index, float x, float y, float z, float w)
{
    if (index >= 0)
        device.SetBuiltinVector(index, BuiltinVector{x, y, z, w});
}

// Length of the transformed world x axis, a measure of the matrix's scale. The small addend keeps
// the ratios finite for a zeroed matrix, as an unused cascade may have.
float FirstColumnLength(const Matrix4x4f& m)
{
    const float x = m.Get(0, 0), y = m.Get(1, 0), z = m.Get(2, 0);
    return std::sqrt(x * x + y * y + z * z) + 1e-6f;
}
} // namespace

void SetShadowKeywords(ShaderPassContext& context, int32_t lightType, int32_t shadowType,
                       int32_t projectionMode, bool screenSpace, bool softAllowed)
{
    SetKeyword(context, kKeywordShadowsSoft, shadowType == 2 && softAllowed);
    SetKeyword(context, kKeywordShadowsSplitSpheres,
               projectionMode == 1 && shadowType != 0 && lightType == kShadowLightDirectional);
    // Screen-space shadows take precedence over the light type, so a point light gets the cube
    // variant only without them.
    const int chosen = screenSpace                      ? kKeywordShadowsScreen
                       : lightType == kShadowLightPoint ? kKeywordShadowsCube
                                                        : kKeywordShadowsDepth;
    // Enables the chosen keyword and disables the other two, so none lingers from the previous
    // light.
    for (int keyword : {kKeywordShadowsDepth, kKeywordShadowsScreen, kKeywordShadowsCube})
        SetKeyword(context, keyword, keyword == chosen);
}

void ClearShadowKeywords(ShaderPassContext& context)
{
    // Walks the enum as a number range, from 5 to 10. A new shadow keyword must lie inside that
    // range, or be cleared separately.
    for (int keyword = kKeywordShadowsDepth; keyword <= kKeywordShadowsSingleCascade; ++keyword)
        context.keywords.Disable(keyword);
}

void SetCascadeShadowValues(GfxDevice& device, const Matrix4x4f worldToShadow[4], int32_t cascadeCount,
                            const float splitDistances[5], const Vector4f splitSpheres[4],
                            ShaderPassContext& context)
{
    const CascadeBuiltins& names = GetCascadeBuiltins();
    for (int i = 1; i < 4; ++i)
        if (names.worldToShadow[i] >= 0)
            device.SetBuiltinMatrix(names.worldToShadow[i], worldToShadow[i]);
    // Five distances bound four cascades, so the near and far vectors overlap by three values: the
    // far end of one cascade is the near end of the next.
    SetCascadeVector(device, names.splitsNear, splitDistances[0], splitDistances[1], splitDistances[2],
                     splitDistances[3]);
    SetCascadeVector(device, names.splitsFar, splitDistances[1], splitDistances[2], splitDistances[3],
                     splitDistances[4]);
    for (int i = 0; i < 4; ++i)
        SetCascadeVector(device, names.spheres[i], splitSpheres[i].x, splitSpheres[i].y, splitSpheres[i].z,
                         splitSpheres[i].w);
    // Repeats the w of the four spheres in one vector.
    SetCascadeVector(device, names.sqRadii, splitSpheres[0].w, splitSpheres[1].w, splitSpheres[2].w,
                     splitSpheres[3].w);
    // Scales are relative to cascade 0: if its column length is 0.1 and the next one's is 0.05,
    // the second entry is about 2. The matrix of cascade 0 must therefore be valid here although
    // it is not set on the device.
    const float s0 = FirstColumnLength(worldToShadow[0]);
    SetCascadeVector(device, names.cascadeScales, 1.0f, s0 / FirstColumnLength(worldToShadow[1]),
                     s0 / FirstColumnLength(worldToShadow[2]), s0 / FirstColumnLength(worldToShadow[3]));
    SetKeyword(context, kKeywordShadowsSingleCascade, cascadeCount < 2);
}

Vector4f ComputeLightShadowData(float farClip, float strength, float shadowDistance, float fadeEnd)
{
    // A zero scale makes the fade term constant, and returning early avoids the divisions by the
    // shadow distance below, which must not be zero.
    if (fadeEnd <= 0.0f)
        return Vector4f(1.0f - strength, std::numeric_limits<float>::infinity(), 0.0f, 1.0f);
    // The last two values form a linear ramp, distance * scale + offset. With a shadow distance
    // and fade end of 100, the fade starts at 80, the scale is 0.05 and the offset -4, so the ramp
    // runs from 0 at 80 through 0.5 at 90 to 1 at 100.
    const float fadeStart = fadeEnd - 0.2f * shadowDistance;
    const float scale = 1.0f / (fadeEnd - fadeStart);
    return Vector4f(1.0f - strength, farClip / shadowDistance, scale, -fadeStart * scale);
}

Vector4f GetShadowFadeCenterAndType(const ShadowCullInput& input, float& shadowDistance, float& fadeEnd)
{
    shadowDistance = input.shadowDistance;
    // Both reference parameters are pure outputs. The sphere's radius replaces the shadow distance
    // as the fade end when the sphere is in use.
    fadeEnd = input.useFadeSphere ? input.fadeSphereRadius : input.shadowDistance;
    const Vector3f& c = input.fadeSphereCentre;
    // The centre is copied in either case, so w must be checked before relying on it.
    return Vector4f(c.x, c.y, c.z, input.useFadeSphere ? 1.0f : 0.0f);
}
