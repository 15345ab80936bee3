/*
 * Turns light data into the device's built-in shader values, light-type keywords and the light
 * texture. InstallDeviceLightServices puts the Service functions into the lighting services table;
 * they supply the current device and default textures, then call the Setup functions. Forward base
 * writes up to four vertex lights plus one main light, forward add writes a single light, and the
 * vertex-lit path packs up to eight shader records for SetVertexLights. These paths share the same
 * device slots and keywords, so each setup overwrites or clears what an earlier one left, and
 * values it does not touch carry over.
 */
#include "Runtime/Lighting/LightSets/DeviceLightValues.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/RenderLoops/Lighting/CulledLight.h"
#include "Runtime/RenderLoops/Lighting/ForwardLights.h"
#include "Runtime/RenderLoops/Lighting/LightingServices.h"
#include "Runtime/RenderLoops/Lighting/SharedLightData.h"
#include "Runtime/ShaderProperties/BuiltinShaderParamNames.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderPassContext.h"
#include "Runtime/Textures/Builtin/BuiltinTextures.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"

#include <cmath>

namespace
{
constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;

// Built-in value indices, looked up once.
struct LightValueIndices
{
    // These four are the index of element 0 of a per-light array. Light i is written at index + i,
    // up to i = 7, so the elements must have consecutive indices.
    int vertexColor, vertexPosition, spotDirection, vertexAtten, vertexParams;
    // Position is split by component here: one vector holds the x of four lights, the next their
    // y, then z, with one attenuation per component in the last.
    int fourPosX, fourPosY, fourPosZ, fourAtten;
    int lightPos, lightColor, worldToLight;
    int32_t lightTexture;

    LightValueIndices()
    {
        FindBuiltinVectorParam("plimo_LightColor0", &vertexColor);
        FindBuiltinVectorParam("plimo_LightPosition0", &vertexPosition);
        FindBuiltinVectorParam("plimo_SpotDirection0", &spotDirection);
        FindBuiltinVectorParam("plimo_LightAtten0", &vertexAtten);
        FindBuiltinVectorParam("plimo_VertexLightParams", &vertexParams);
        FindBuiltinVectorParam("plimo_4LightPosX0", &fourPosX);
        FindBuiltinVectorParam("plimo_4LightPosY0", &fourPosY);
        FindBuiltinVectorParam("plimo_4LightPosZ0", &fourPosZ);
        FindBuiltinVectorParam("plimo_4LightAtten0", &fourAtten);
        FindBuiltinVectorParam("_WorldSpaceLightPos0", &lightPos);
        FindBuiltinVectorParam("_LightColor0", &lightColor);
        FindBuiltinMatrixParam("plimo_WorldToLight", &worldToLight);
        lightTexture = FastPropertyName::IDFromString("_LightTexture0");
    }
};

const LightValueIndices& Indices()
{
    // A function-local static puts the name lookups off until the first call, instead of running
    // them during program start-up.
    static const LightValueIndices s_Indices;
    return s_Indices;
}

void SetVector(GfxDevice& device, int index, float x, float y, float z, float w)
{
    device.SetBuiltinVector(index, BuiltinVector{x, y, z, w});
}

// Covers the five type keywords but not kKeywordVertexLightOn, which the forward base setup and
// ClearForwardLights switch themselves.
void ClearLightTypeKeywords(ShaderPassContext& context)
{
    for (int bit : {kKeywordSpot, kKeywordDirectional, kKeywordDirectionalCookie, kKeywordPoint, kKeywordPointCookie})
        context.keywords.Disable(bit);
}

void BindLightTexture(ShaderPassContext& context, const TextureBindingInfo& binding)
{
    context.properties.SetTextureByID(Indices().lightTexture, int32_t(binding.textureID), int32_t(binding.dimension),
                                      int32_t(binding.auxiliary));
}

// Values 8 to 10 of a record are its red, green and blue. Only these are scaled; the fourth colour
// value is dropped.
Vector3f ShaderColor(const LightShaderRecord& record, float weight)
{
    return Vector3f(record.values[8] * weight, record.values[9] * weight, record.values[10] * weight);
}

TextureBindingInfo AttenuationBinding()
{
    TextureBindingInfo info;
    FillTextureBindingInfo(info, GetAttenuationTexture(), true);
    return info;
}

// Asks the services table for the cookie at each call, so a callback installed later is picked up.
// Without a callback the binding is filled from a null texture.
TextureBindingInfo SpotDefaultBinding()
{
    TextureBindingInfo info;
    const LightingServices& services = GetLightingServices();
    FillTextureBindingInfo(info, services.spotCookie != nullptr ? services.spotCookie() : nullptr, true);
    return info;
}

void ServiceClearLights(ShaderPassContext& context)
{
    ClearForwardLights(CurrentGfxDevice(), context);
}

void ServiceForwardBase(const ForwardObjectLights& set, ShaderPassContext& context)
{
    SetupForwardBaseLights(CurrentGfxDevice(), set, context, SpotDefaultBinding(), AttenuationBinding());
}

// An entry without light data returns before anything is written, so the previous light's values
// and keywords stay on the device.
void ServiceForwardAdd(const CulledLight& light, float intensity, ShaderPassContext& context)
{
    if (light.light == nullptr)
        return;
    SetupForwardAddLight(CurrentGfxDevice(), *light.light, context, light.cookie, SpotDefaultBinding(),
                         AttenuationBinding(), intensity);
}

void ServiceVertexLights(const ForwardObjectLights& set, ShaderPassContext& context)
{
    SetupVertexLitLights(CurrentGfxDevice(), set, context);
}

void ServiceLightKeywords(const CulledLight& light, ShaderPassContext& context)
{
    if (light.light != nullptr)
        SetLightKeywords(*light.light, context);
}
} // namespace

// Builds the matrix that takes a world position into the light's texture space. For a directional
// light without a cookie, or an unlisted type, `out` is left as it came in, so callers must pass
// an initialised matrix. The effective range is a divisor for point and spot lights and must not
// be zero.
void CalculateWorldToLightMatrix(const SharedLightData& light, Matrix4x4f& out)
{
    const Matrix4x4f& w = light.m_WorldToLocal;
    switch (light.m_Type)
    {
    case kLightPoint:
    {
        // Scales the light's local space so the range becomes length 1: with range 5, a point 5
        // units away ends up at distance 1.
        const float s = 1.0f / light.GetEffectiveRange();
        out.SetScale(Vector3f(s, s, s));
        out *= w;
        break;
    }
    case kLightDirectional:
        if (light.m_HasCookie)
        {
            // Maps the cookie's square to 0..1 and flattens depth: with cookie size 10, local x
            // from -5 to 5 becomes x / 10 + 0.5, that is 0 to 1.
            out.SetTranslate(Vector3f(0.5f, 0.5f, 0.0f));
            out.Scale(Vector3f(1.0f / light.m_CookieSize, 1.0f / light.m_CookieSize, 0.0f));
            out *= w;
        }
        break;
    case kLightSpot:
    {
        Matrix4x4f projection;
        projection.SetIdentity();
        // Makes w grow with depth so that dividing by it projects the cone. With
        // m_CotanHalfSpotAngle at 1, w is twice the scaled z, so a point whose local x equals its
        // z divides to 0.5, giving -0.5..0.5 across the cone.
        projection.Get(3, 2) = 2.0f / light.m_CotanHalfSpotAngle;
        projection.Get(3, 3) = 0.0f;
        const float s = 1.0f / light.GetEffectiveRange();
        out = projection;
        out.Scale(Vector3f(s, s, s));
        out *= w;
        break;
    }
    default:
        break;
    }
}

void SetLightKeywords(const SharedLightData& light, ShaderPassContext& context)
{
    // Clearing first leaves at most one type keyword on, whichever light was set up before.
    ClearLightTypeKeywords(context);
    switch (light.m_Type)
    {
    case kLightSpot:
        // Spot has no separate cookie keyword because SetLightColorAndTexture binds a texture for
        // it in either case, the light's cookie or the spot default.
        context.keywords.Enable(kKeywordSpot);
        break;
    case kLightDirectional:
        context.keywords.Enable(light.m_HasCookie ? kKeywordDirectionalCookie : kKeywordDirectional);
        break;
    case kLightPoint:
        context.keywords.Enable(light.m_HasCookie ? kKeywordPointCookie : kKeywordPoint);
        break;
    default:
        break;
    }
}

void SetLightColorAndTexture(GfxDevice& device, const SharedLightData& light, ShaderPassContext& context,
                             const TextureBindingInfo& cookie, const TextureBindingInfo& spotDefault,
                             const TextureBindingInfo& attenuation, float weight)
{
    // The weight scales all four colour values here, alpha included, unlike ShaderColor, which
    // handles three.
    const float* c = light.m_ShaderRecord.values + 8;
    SetVector(device, Indices().lightColor, c[0] * weight, c[1] * weight, c[2] * weight, c[3] * weight);
    const bool hasCookie = light.m_HasCookie != 0;
    switch (light.m_Type)
    {
    case kLightPoint:
        BindLightTexture(context, hasCookie ? cookie : attenuation);
        break;
    case kLightDirectional:
        // A directional light without a cookie binds nothing, so the light texture keeps its
        // previous binding; its keyword is the one without a cookie.
        if (hasCookie)
            BindLightTexture(context, cookie);
        break;
    case kLightSpot:
        BindLightTexture(context, hasCookie ? cookie : spotDefault);
        break;
    default:
        break;
    }
}

void SetupForwardBaseLights(GfxDevice& device, const ForwardObjectLights& set, ShaderPassContext& context,
                            const TextureBindingInfo& spotDefault, const TextureBindingInfo& attenuation)
{
    const LightValueIndices& ids = Indices();
    const int32_t vertexCount = set.vertexLightCount;
    if (vertexCount == 0)
    {
        context.keywords.Disable(kKeywordVertexLightOn);
    }
    else
    {
        // Slots without a light keep these defaults: black, at the origin, with attenuation 1. All
        // four slots are written below, so nothing remains from an object that had more lights.
        float x[4] = {0, 0, 0, 0}, y[4] = {0, 0, 0, 0}, z[4] = {0, 0, 0, 0}, atten[4] = {1, 1, 1, 1};
        Vector3f colors[4] = {Vector3f(0, 0, 0), Vector3f(0, 0, 0), Vector3f(0, 0, 0), Vector3f(0, 0, 0)};
        // Vertex lights follow the pixel lights in the same array, and the occlusion values run
        // parallel to it, so both pointers skip the pixel lights.
        const CulledLight* const* lights = set.Lights() + set.pixelLightCount;
        const float* fades = set.Occlusion() + set.pixelLightCount;
        for (int32_t i = 0; i < vertexCount && i < 4; ++i)
        {
            // The last vertex light takes the set's fade, but a last pixel light fade other than 1
            // decides the first one's weight instead. With three lights, vertexLightFade 0.4 and
            // lastPixelLightFade 0.7, the weights are 0.3, 1 and 0.4 before occlusion. With a
            // single light, 0.3 replaces 0.4.
            float weight = i == vertexCount - 1 ? set.vertexLightFade : 1.0f;
            if (set.lastPixelLightFade != 1.0f && i == 0)
                weight = 1.0f - set.lastPixelLightFade;
            weight *= fades[i];
            const SharedLightData* light = lights[i]->light;
            if (light == nullptr)
                continue;
            const Vector3f position = light->GetPosition();
            const float range = light->GetEffectiveRange();
            x[i] = position.x;
            y[i] = position.y;
            z[i] = position.z;
            // Attenuation falls with the square of the range: range 10 gives 0.25, range 5 gives
            // 1.
            atten[i] = 25.0f / (range * range);
            colors[i] = ShaderColor(light->m_ShaderRecord, weight);
        }
        SetVector(device, ids.fourPosX, x[0], x[1], x[2], x[3]);
        SetVector(device, ids.fourPosY, y[0], y[1], y[2], y[3]);
        SetVector(device, ids.fourPosZ, z[0], z[1], z[2], z[3]);
        SetVector(device, ids.fourAtten, atten[0], atten[1], atten[2], atten[3]);
        for (int i = 0; i < 4; ++i)
            SetVector(device, ids.vertexColor + i, colors[i].x, colors[i].y, colors[i].z, 0.0f);
        context.keywords.Enable(kKeywordVertexLightOn);
    }
    if (set.mainLight != nullptr && set.mainLight->light != nullptr)
    {
        const SharedLightData& light = *set.mainLight->light;
        const Vector3f forward = light.GetForward();
        // The main light is written as a direction whatever its type: w is 0 and the vector points
        // back towards the light.
        SetVector(device, ids.lightPos, -forward.x, -forward.y, -forward.z, 0.0f);
        // Starts from the device's current matrix because CalculateWorldToLightMatrix may leave it
        // unchanged, in which case the same value is written back.
        Matrix4x4f worldToLight = device.GetBuiltinMatrix(ids.worldToLight);
        CalculateWorldToLightMatrix(light, worldToLight);
        device.SetBuiltinMatrix(ids.worldToLight, worldToLight);
        SetLightKeywords(light, context);
        SetLightColorAndTexture(device, light, context, set.mainLight->cookie, spotDefault, attenuation,
                                set.mainLightOcclusion);
    }
    else
    {
        // Without a main light, colour and position are zeroed so the previous object's light does
        // not carry over. Type keywords, matrix and texture are left as they are.
        SetVector(device, ids.lightColor, 0, 0, 0, 0);
        SetVector(device, ids.lightPos, 0, 0, 0, 0);
    }
}

void SetupForwardAddLight(GfxDevice& device, const SharedLightData& light, ShaderPassContext& context,
                          const TextureBindingInfo& cookie, const TextureBindingInfo& spotDefault,
                          const TextureBindingInfo& attenuation, float weight)
{
    const LightValueIndices& ids = Indices();
    if (light.m_Type == kLightDirectional)
    {
        const Vector3f forward = light.GetForward();
        SetVector(device, ids.lightPos, -forward.x, -forward.y, -forward.z, 0.0f);
    }
    else
    {
        const Vector3f position = light.GetPosition();
        // w tells the two forms apart: 1 marks a position, 0 a direction.
        SetVector(device, ids.lightPos, position.x, position.y, position.z, 1.0f);
    }
    Matrix4x4f worldToLight = device.GetBuiltinMatrix(ids.worldToLight);
    CalculateWorldToLightMatrix(light, worldToLight);
    device.SetBuiltinMatrix(ids.worldToLight, worldToLight);
    SetLightKeywords(light, context);
    SetLightColorAndTexture(device, light, context, cookie, spotDefault, attenuation, weight);
}

// Writes records in view space, so the device's view matrix must be set before the call. Record
// values 0 to 2 hold position or direction, 4 to 6 the spot direction, 8 to 11 the colour, 12 the
// range and 14 the spot angle in degrees. Count should not exceed 8, since it is also passed on to
// the shader unclamped.
void SetVertexLights(GfxDevice& device, int count, const LightShaderRecord* lights, ShaderPassContext& context)
{
    const LightValueIndices& ids = Indices();
    const Matrix4x4f& view = device.GetViewMatrix();
    bool anySpot = false, anyLocal = false;
    for (int i = 0; i < count && i < 8; ++i)
    {
        const float* v = lights[i].values;
        const int32_t type = lights[i].GetType();
        SetVector(device, ids.vertexColor + i, v[8], v[9], v[10], v[11]);
        if (type == kLightDirectional)
        {
            // Directions go through MultiplyVector3, which leaves out the view's translation;
            // positions below need it and use MultiplyPoint3.
            const Vector3f d = view.MultiplyVector3(Vector3f(v[0], v[1], v[2]));
            SetVector(device, ids.vertexPosition + i, -d.x, -d.y, -d.z, 0.0f);
        }
        else
        {
            const Vector3f p = view.MultiplyPoint3(Vector3f(v[0], v[1], v[2]));
            SetVector(device, ids.vertexPosition + i, p.x, p.y, p.z, 1.0f);
            anyLocal = true;
        }
        const float range = v[12];
        // A zero range yields 0 instead of a division by zero.
        const float inverseRange = range != 0.0f ? 25.0f / (range * range) : 0.0f;
        // The spot terms depend on the angle being positive, not on the record's type.
        if (v[14] > 0.0f)
        {
            anySpot = true;
            const Vector3f d = view.MultiplyVector3(Vector3f(v[4], v[5], v[6]));
            SetVector(device, ids.spotDirection + i, -d.x, -d.y, -d.z, 0.0f);
            const float a = v[14] * kDegToRad;
            // The cone fades between the cosines of the half and quarter angle. For 60 degrees
            // these are cos 30 = 0.866 and cos 15 = 0.966, and the reciprocal of their difference
            // is about 10. For tiny angles both can round to the same value, and then 1 is used to
            // avoid dividing by zero.
            const float c2 = std::cos(a * 0.5f);
            const float c4 = std::cos(a * 0.25f);
            const float inverse = c4 != c2 ? 1.0f / (c4 - c2) : 1.0f;
            SetVector(device, ids.vertexAtten + i, c2, inverse, inverseRange, range * range);
        }
        else
        {
            // Neutral values replace whatever an earlier spot light left in this slot.
            SetVector(device, ids.spotDirection + i, 0, 0, 1, 0);
            SetVector(device, ids.vertexAtten + i, -1, 1, inverseRange, range * range);
        }
    }
    // Unused slots are made black. Their attenuation and spot direction are not rewritten.
    for (int i = count; i < 8; ++i)
    {
        SetVector(device, ids.vertexPosition + i, 0, 0, 1, 0);
        SetVector(device, ids.vertexColor + i, 0, 0, 0, 0);
    }
    SetVector(device, ids.vertexParams, float(count), 0, 1, 0);
    ClearLightTypeKeywords(context);
    // One spot light is enough to select the spot keyword for the whole set, and point comes next.
    // With directional lights alone neither is enabled.
    if (anySpot)
        context.keywords.Enable(kKeywordSpot);
    else if (anyLocal)
        context.keywords.Enable(kKeywordPoint);
}

void SetupVertexLitLights(GfxDevice& device, const ForwardObjectLights& set, ShaderPassContext& context)
{
    LightShaderRecord values[8];
    const int count = std::min(set.vertexLightCount, 8);
    for (int i = 0; i < count; ++i)
    {
        const CulledLight& entry = *set.Lights()[i];
        if (entry.light == nullptr)
        {
            // An empty record keeps the slot occupied, so later lights stay at their own index and
            // the count still matches.
            values[i] = LightShaderRecord();
            continue;
        }
        // Works on a copy, because the weighting below must not change the record shared by other
        // objects.
        values[i] = entry.light->m_ShaderRecord;
        // Fade and occlusion multiply: 0.5 and 0.8 scale the colour by 0.4. Alpha is not weighted
        // but set to 1.
        const float weight = entry.fade * set.Occlusion()[i];
        for (int k = 8; k < 11; ++k)
            values[i].values[k] *= weight;
        values[i].values[11] = 1.0f;
    }
    SetVertexLights(device, count, values, context);
}

// The vertex light positions and colours stay on the device; disabling kKeywordVertexLightOn is
// what marks them as not in use.
void ClearForwardLights(GfxDevice& device, ShaderPassContext& context)
{
    const LightValueIndices& ids = Indices();
    SetVector(device, ids.lightColor, 0, 0, 0, 0);
    SetVector(device, ids.lightPos, 0, 0, 0, 0);
    ClearLightTypeKeywords(context);
    context.keywords.Disable(kKeywordVertexLightOn);
}

void InstallDeviceLightServices()
{
    // Starts from a copy of the installed table so that entries not set here, such as spotCookie,
    // survive when the table is written back.
    LightingServices services = GetLightingServices();
    services.clearLights = &ServiceClearLights;
    services.setupForwardBaseLight = &ServiceForwardBase;
    services.setupForwardAddLight = &ServiceForwardAdd;
    services.setupVertexLights = &ServiceVertexLights;
    services.setLightKeywords = &ServiceLightKeywords;
    SetLightingServices(services);
}
