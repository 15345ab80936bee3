/*
 * Turns the scene's ambient settings into the light cube for GI, and into a hash that tells when
 * that cube would differ. Both sides branch alike on ResolveSkybox and then on the ambient mode: a
 * skybox material is drawn, trilight paints the faces from three colours, and what remains fills
 * the cube with the sky colour. A setting that begins to shape the cube in one branch therefore
 * has to be chained into the same branch of the hash. Skybox and trilight faces both pass through
 * StoreEnvironmentFace, which converts them to linear.
 */
#include "Runtime/GI/Inputs/GIEnvironmentInputs.h"

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/GI/Inputs/GIHashing.h"
#include "Runtime/GI/Inputs/GISkyboxCube.h"
#include "Runtime/Images/Image.h"
#include "Runtime/Lighting/Lights/Light.h"
#include "Runtime/Lighting/Settings/LightmapSettings.h"
#include "Runtime/Lighting/Settings/RenderSettings.h"
#include "Runtime/RenderLoops/Lighting/LightColorSpace.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/Shaders/Materials/Material.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr uint32_t kEnvironmentHashConstant = 0x0C02D526u;

// Alpha is carried over unconverted, since it holds no gamma-encoded colour.
ColorRGBA ToLinear(const ColorRGBA& c)
{
    return ColorRGBA(GammaToLinearSpace(c.r), GammaToLinearSpace(c.g), GammaToLinearSpace(c.b), c.a);
}

// The clamp keeps the cast within a byte, and the half rounds to nearest: 0.5 gives 127.5 + 0.5 =
// 128, and 1.7 is cut to 255.
uint8_t ToByte(float v)
{
    return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// Gives the direction towards the sun, against its local +Z axis. Without a sun, its object or a
// transform, the untransformed (0, 0, -1) is used, so rendering and hashing still agree on one
// direction.
Vector3f SunDirection(const RenderSettings& settings)
{
    const Light* sun = settings.GetSun();
    const GameObject* object = sun != nullptr ? sun->GetGameObjectPtr() : nullptr;
    const Component* component = object != nullptr ? object->GetTransformComponent() : nullptr;
    const Vector3f down(0.0f, 0.0f, -1.0f);
    return component != nullptr ? static_cast<const Transform*>(component)->TransformDirection(down) : down;
}

// Null also when skybox mode is set but no material is assigned. Callers then fall through to the
// flat sky colour, because the mode is not trilight either.
Material* ResolveSkybox(const RenderSettings& settings)
{
    return settings.m_AmbientMode == RenderSettings::kAmbientSkybox ? settings.GetSkyboxMaterial() : nullptr;
}

// One material property reduced to 16 bytes. Two whole words leave no padding, so an array of
// entries can be hashed as raw memory.
struct PropertyEntry
{
    uint64_t words[2];
};

// Hashes the property's text and not its integer name, so the result does not depend on which
// number the name was given.
PropertyEntry StartEntry(int32_t name)
{
    const char* text = FastPropertyName::GetName(name);
    Hash128 hash;
    ChainGIHash(hash, text, std::strlen(text));
    PropertyEntry entry;
    std::memcpy(entry.words, hash.bytes, 16);
    return entry;
}

// Continues the entry's own hash, so the order of calls matters: scale then offset differs from
// offset then scale.
template <class T>
void ChainEntry(PropertyEntry& entry, const T& value)
{
    Hash128 hash;
    std::memcpy(hash.bytes, entry.words, 16);
    ChainGIValue(hash, value);
    std::memcpy(entry.words, hash.bytes, 16);
}
} // namespace

void FillEnvironmentFlat(const ColorRGBA& colour, uint32_t resolution, float* buffer)
{
    const ColorRGBA linear = ToLinear(colour);
    // Widened before multiplying, so the product is not formed in 32 bits. A resolution of 0 gives
    // no texels and writes nothing.
    const size_t texels = size_t(resolution) * resolution * 6;
    for (size_t i = 0; i < texels; ++i)
    {
        buffer[i * 4 + 0] = linear.r;
        buffer[i * 4 + 1] = linear.g;
        buffer[i * 4 + 2] = linear.b;
        buffer[i * 4 + 3] = linear.a;
    }
}

// The buffer must hold the faces up to this one at the image's size. The multiplier acts before
// the curve is undone, so an encoded 0.5 with multiplier 2 becomes 1.0 and is stored as linear
// 1.0; linear input is encoded first to get the same treatment.
void StoreEnvironmentFace(float* buffer, float multiplier, const ImageReference& image, int32_t face,
                          bool gammaEncoded)
{
    if (image.format != kTexFormatARGB32 && image.format != kTexFormatARGBFloat)
        return;
    const bool bytes = image.format == kTexFormatARGB32;
    // Faces lie one after another: face 2 of a 64 x 64 cube starts at float 2 * 64 * 64 * 4 =
    // 32768.
    float* out = buffer + size_t(face) * size_t(image.width) * size_t(image.height) * 4;
    for (int32_t row = 0; row < image.height; ++row)
    {
        const uint8_t* texels = image.GetRowPtr(row);
        for (int32_t column = 0; column < image.width; ++column, out += 4)
        {
            // Alpha first, then red, green and blue.
            for (int c = 0; c < 3; ++c)
            {
                float v;
                if (bytes)
                    v = float(texels[column * 4 + 1 + c]) / 255.0f;
                else
                    std::memcpy(&v, texels + column * 16 + (1 + c) * 4, 4);
                out[c] = GammaToLinearSpace(multiplier * (gammaEncoded ? v : LinearToGammaSpace(v)));
            }
            out[3] = 1.0f;
        }
    }
}

bool RenderGIEnvironment(uint32_t resolution, float* buffer)
{
    const RenderSettings* settings = GetRenderSettings();
    if (buffer == nullptr || settings == nullptr)
        return false;
    // The ambient intensity reaches only this branch; the trilight and flat colours are used
    // unscaled.
    if (Material* skybox = ResolveSkybox(*settings))
        return RenderSkyboxIntoCube(*skybox, settings->m_AmbientIntensity, SunDirection(*settings), resolution, buffer);
    if (settings->m_AmbientMode == RenderSettings::kAmbientTrilight)
    {
        const ColorRGBA faces[6] = {settings->m_AmbientEquatorColor, settings->m_AmbientEquatorColor,
                                    settings->m_AmbientSkyColor,     settings->m_AmbientGroundColor,
                                    settings->m_AmbientEquatorColor, settings->m_AmbientEquatorColor};
        // The colours pass through a byte image, so they are clamped to 0..1 and rounded to 255ths
        // before becoming linear. One image serves each face in turn, as it is fully overwritten.
        Image image(int32_t(resolution), int32_t(resolution), kTexFormatARGB32);
        for (int32_t face = 0; face < 6; ++face)
        {
            const uint8_t texel[4] = {ToByte(faces[face].a), ToByte(faces[face].r), ToByte(faces[face].g),
                                      ToByte(faces[face].b)};
            for (int32_t row = 0; row < image.height; ++row)
                for (int32_t column = 0; column < image.width; ++column)
                    std::memcpy(image.GetRowPtr(row) + column * 4, texel, 4);
            StoreEnvironmentFace(buffer, 1.0f, image, face, true);
        }
        return true;
    }
    FillEnvironmentFlat(settings->m_AmbientSkyColor, resolution, buffer);
    return true;
}

Hash128 ComputeMaterialHashForGI(const Material* material)
{
    if (material == nullptr)
        return Hash128();
    const PlimoPropertySheet& saved = material->GetSavedProperties();
    dynamic_array<PropertyEntry> entries(kMemTempAlloc);
    // Only the scale and offset of a texture slot are chained, so swapping the texture alone
    // leaves the hash as it was.
    for (const auto& [name, texEnv] : saved.m_TexEnvs)
    {
        PropertyEntry entry = StartEntry(name);
        ChainEntry(entry, texEnv.m_Scale);
        ChainEntry(entry, texEnv.m_Offset);
        entries.push_back(entry);
    }
    for (const auto& [name, value] : saved.m_Floats)
    {
        PropertyEntry entry = StartEntry(name);
        ChainEntry(entry, value);
        entries.push_back(entry);
    }
    for (const auto& [name, value] : saved.m_Colors)
    {
        PropertyEntry entry = StartEntry(name);
        ChainEntry(entry, value);
        entries.push_back(entry);
    }
    // Sorting by hash makes the result independent of the order in which the property containers
    // are walked.
    std::sort(entries.begin(), entries.end(), [](const PropertyEntry& a, const PropertyEntry& b) {
        return a.words[0] != b.words[0] ? a.words[0] < b.words[0] : a.words[1] < b.words[1];
    });
    Hash128 hash;
    if (!entries.empty())
        ChainGIHash(hash, entries.data(), entries.size() * sizeof(PropertyEntry));
    ChainGIValue(hash, material->GetLightmapFlags());
    const core::string& keywords = material->GetShaderKeywords();
    ChainGIHash(hash, keywords.c_str(), keywords.size());
    ChainGIValue(hash, int32_t(GetActiveColorSpace()));
    const LightmapSettings* lightmaps = TryGetLightmapSettings();
    // Missing lightmap settings count as a boost of 1, and hash like settings that hold exactly 1.
    ChainGIValue(hash, lightmaps != nullptr ? lightmaps->m_GISettings.m_AlbedoBoost : 1.0f);
    return hash;
}

Hash128 ComputeEnvironmentHash()
{
    const RenderSettings* settings = GetRenderSettings();
    if (settings == nullptr)
        return Hash128();
    Hash128 hash;
    if (const Material* skybox = ResolveSkybox(*settings))
    {
        // This assignment replaces the running hash, so it has to come before the other values are
        // chained.
        hash = ComputeMaterialHashForGI(skybox);
        ChainGIValue(hash, HashQuantizedVector3(SunDirection(*settings)));
        ChainGIValue(hash, settings->m_AmbientIntensity);
    }
    else if (settings->m_AmbientMode == RenderSettings::kAmbientTrilight)
    {
        ChainGIValue(hash, ToLinear(settings->m_AmbientSkyColor));
        ChainGIValue(hash, ToLinear(settings->m_AmbientEquatorColor));
        ChainGIValue(hash, ToLinear(settings->m_AmbientGroundColor));
    }
    else
    {
        const ColorRGBA& sky = settings->m_AmbientSkyColor;
        // A black sky chains no colour, so its alpha has no influence on the hash.
        if (sky.r != 0.0f || sky.g != 0.0f || sky.b != 0.0f)
            ChainGIValue(hash, ToLinear(sky));
    }
    // The mode is chained in each branch, so equal colours under different modes still give
    // different input to the hash.
    ChainGIValue(hash, float(settings->m_AmbientMode));
    ChainGIValue(hash, kEnvironmentHashConstant);
    return hash;
}
