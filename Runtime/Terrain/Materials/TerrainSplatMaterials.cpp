/*
 * Turns a terrain's layers into the property values of a set of hidden materials. Update drives it
 * all: when the shader names or the template's shader change it drops the old materials and
 * resolves the shaders, then works out which properties matter, and finally writes the pass
 * materials and the base-map material. The mask in m_PropertyFlags links these steps, since it is
 * computed once from shaders and template and then decides which properties each later write
 * touches. Materials persist between updates, so slots that lose their layer are reset. The class
 * owns its materials and destroys them in Clear.
 */
#include "Runtime/Terrain/Materials/TerrainSplatMaterials.h"

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Images/TextureFormat.h"
#include "Runtime/SceneGraph/Objects/Object.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderKeywords.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLab/RuntimeShader.h"
#include "Runtime/Terrain/Data/TerrainData.h"
#include "Runtime/Terrain/Terrain/Terrain.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"

#include <algorithm>
#include <cstdio>

namespace
{
const TerrainShaderNames kShaderNames[3] = {
    {"Nature/Terrain/Standard", "Hidden/TerrainEngine/Splatmap/Standard-AddPass", "Diffuse"},
    {"Nature/Terrain/Diffuse", "Hidden/TerrainEngine/Splatmap/Diffuse-AddPass", "Diffuse"},
    {"Nature/Terrain/Specular", "Hidden/TerrainEngine/Splatmap/Specular-AddPass",
     "Hidden/TerrainEngine/Splatmap/Specular-Base"},
};
constexpr uint32_t kHiddenMaterial = 61;
// Layer bits reach at most 4 * 3 + 4 = 16, so the flags from bit 20 up cannot collide with them.
constexpr uint32_t kMainTexBit = 1u << 20;
constexpr uint32_t kControlBit = 1u << 21;
// Specular colour and shininess have separate pass and base bits because the base-map shader is
// examined apart from the two pass shaders.
constexpr uint32_t kPassSpecColorBit = 1u << 22;
constexpr uint32_t kPassShininessBit = 1u << 23;
constexpr uint32_t kBaseSpecColorBit = 1u << 24;
constexpr uint32_t kBaseShininessBit = 1u << 25;
// Bits 3, 7, 11 and 15, which are 4j + 3 for the four slots, so one test tells whether some slot
// has a metallic property.
constexpr uint32_t kMetallicBits = 0x8888u;

// Property ids, made once.
struct SplatPropertyIDs
{
    int32_t splat[4], normal[4], specular[4], metallic[4], smoothness[4];
    int32_t mainTex, control, specColor, shininess, specularTex, metallicTex;
    SplatPropertyIDs()
    {
        // The longest name built here, "_Smoothness3", needs 13 bytes with its terminator, so 32
        // is ample.
        char name[32];
        for (int32_t j = 0; j < 4; ++j)
        {
            std::snprintf(name, sizeof(name), "_Splat%d", j);
            splat[j] = FastPropertyName::IDFromString(name);
            std::snprintf(name, sizeof(name), "_Normal%d", j);
            normal[j] = FastPropertyName::IDFromString(name);
            std::snprintf(name, sizeof(name), "_Specular%d", j);
            specular[j] = FastPropertyName::IDFromString(name);
            std::snprintf(name, sizeof(name), "_Metallic%d", j);
            metallic[j] = FastPropertyName::IDFromString(name);
            std::snprintf(name, sizeof(name), "_Smoothness%d", j);
            smoothness[j] = FastPropertyName::IDFromString(name);
        }
        mainTex = FastPropertyName::IDFromString("_MainTex");
        control = FastPropertyName::IDFromString("_Control");
        specColor = FastPropertyName::IDFromString("_SpecColor");
        shininess = FastPropertyName::IDFromString("_Shininess");
        specularTex = FastPropertyName::IDFromString("_SpecularTex");
        metallicTex = FastPropertyName::IDFromString("_MetallicTex");
    }
};
// The table is built on the first call, not during static initialisation, and later calls return
// the same object.
const SplatPropertyIDs& IDs()
{
    static const SplatPropertyIDs ids;
    return ids;
}

// Gives null both when no script mapper exists yet and when the mapper has no such shader, so
// callers have to handle null.
Shader* FindShader(const char* name)
{
    ScriptMapper* mapper = GetScriptMapperIfExists();
    return mapper != nullptr ? mapper->FindShader(core::string(name, kMemTempAlloc)) : nullptr;
}

bool SheetHas(const ShaderPropertySheet* sheet, int32_t name)
{
    return sheet != nullptr && sheet->HasProperty(name);
}

// Null passes through at either step, for a missing shader or one without a built ShaderLab
// shader. SheetHas then answers false for every property.
const ShaderPropertySheet* ShaderProperties(const Shader* shader)
{
    const ShaderLab::RuntimeShader* built = shader != nullptr ? shader->GetShaderLabShader() : nullptr;
    return built != nullptr ? built->GetDefaultProperties() : nullptr;
}

// The layer bits (slot j: 4j splat, +1 normal, +2 specular, +3 metallic, +4 smoothness) and the
// _MainTex and _Control bits of a property set.
template <class Has>
uint32_t LayerBits(Has&& has)
{
    const SplatPropertyIDs& ids = IDs();
    uint32_t bits = 0;
    for (int32_t j = 0; j < 4; ++j)
    {
        bits |= has(ids.splat[j]) ? 1u << (4 * j) : 0u;
        bits |= has(ids.normal[j]) ? 1u << (4 * j + 1) : 0u;
        bits |= has(ids.specular[j]) ? 1u << (4 * j + 2) : 0u;
        bits |= has(ids.metallic[j]) ? 1u << (4 * j + 3) : 0u;
        bits |= has(ids.smoothness[j]) ? 1u << (4 * j + 4) : 0u;
    }
    bits |= has(ids.mainTex) ? kMainTexBit : 0u;
    bits |= has(ids.control) ? kControlBit : 0u;
    return bits;
}

// A shader that is null or not built counts as queue 2000, to which UpdatePassMaterials still adds
// the pass index.
int32_t ShaderQueue(const Shader* shader)
{
    const ShaderLab::RuntimeShader* built = shader != nullptr ? shader->GetShaderLabShader() : nullptr;
    return built != nullptr ? built->GetQueue() : 2000;
}

// Takes the pointer by reference so the owner's slot becomes null with the object. Update,
// FillMaterialList and the creation code all read null as "no material here".
void DestroyMaterial(Material*& material)
{
    if (material != nullptr)
        Object::DestroyAndFree(material);
    material = nullptr;
}
} // namespace

// Update compares the returned pointer, not the strings. Types 1 and 3 share one entry, so
// switching between them does not by itself rebuild the materials.
const TerrainShaderNames* TerrainSplatMaterials::GetShaderNames(int32_t materialType)
{
    if (materialType < 0 || materialType > 3)
        return nullptr;
    // The custom type falls back to the diffuse names.
    return &kShaderNames[materialType == 3 ? 1 : materialType];
}

void TerrainSplatMaterials::Update(TerrainData* data, Material* materialTemplate,
                                   const TerrainShaderNames* names, const TerrainColor32& legacySpecular,
                                   float legacyShininess)
{
    // Without names nothing is touched, and materials from an earlier call stay as they are.
    if (names == nullptr)
        return;
    Shader* templateShader = materialTemplate != nullptr ? materialTemplate->GetShader() : nullptr;
    const int32_t templateShaderID = templateShader != nullptr ? templateShader->GetInstanceID() : 0;
    bool changed = false;
    if (names != m_ShaderNames || templateShaderID != m_TemplateShader)
    {
        // Clear has to run before the new key is stored, because it sets m_TemplateShader to 0. In
        // the other order a template's shader would look changed on every call and the materials
        // would be rebuilt each time.
        Clear();
        ResolveShaders(materialTemplate, *names);
        m_ShaderNames = names;
        m_TemplateShader = templateShaderID;
        changed = true;
    }
    // Materials keep no edit count of their own: a template counts as version 0.
    const int32_t version = 0;
    // True on the first update after construction or Clear, when the stored version is -1. After
    // that the stored 0 matches, and template properties are copied only into newly created
    // materials.
    const bool templateChanged = version != m_TemplateVersion;
    if (templateChanged || changed)
    {
        // Flags depend on the resolved shaders, so this follows ResolveShaders, and both material
        // updates below depend on the flags.
        ComputePropertyFlags(materialTemplate);
        m_TemplateVersion = version;
    }
    UpdatePassMaterials(data, materialTemplate, templateChanged);
    UpdateBaseMapMaterial(data, materialTemplate, templateChanged);
    // The legacy specular values apply only without a template. With one, writing them would
    // overwrite what was copied from the template.
    if (materialTemplate != nullptr)
        return;
    const SplatPropertyIDs& ids = IDs();
    // Bytes become fractions of one: 255 gives 1.0 and 51 gives 0.2.
    const ColorRGBA specular(float(legacySpecular.r) / 255.0f, float(legacySpecular.g) / 255.0f,
                             float(legacySpecular.b) / 255.0f, float(legacySpecular.a) / 255.0f);
    for (Material* material : m_PassMaterials)
    {
        // Pass materials fill the array from index 0 without gaps, so the first null ends the
        // list.
        if (material == nullptr)
            break;
        if ((m_PropertyFlags & kPassSpecColorBit) != 0)
            material->SetColor(ids.specColor, specular);
        if ((m_PropertyFlags & kPassShininessBit) != 0)
            material->SetFloat(ids.shininess, legacyShininess);
    }
    if (m_BaseMapMaterial != nullptr)
    {
        if ((m_PropertyFlags & kBaseSpecColorBit) != 0)
            m_BaseMapMaterial->SetColor(ids.specColor, specular);
        if ((m_PropertyFlags & kBaseShininessBit) != 0)
            m_BaseMapMaterial->SetFloat(ids.shininess, legacyShininess);
    }
}

// Each shader is looked for in order of preference. The template's shader wins for the first pass,
// the first pass's own dependencies win for the other two, then come the given names, and last
// "Diffuse".
void TerrainSplatMaterials::ResolveShaders(Material* materialTemplate, const TerrainShaderNames& names)
{
    Shader* templateShader = materialTemplate != nullptr ? materialTemplate->GetShader() : nullptr;
    m_FirstPassShader = templateShader != nullptr ? templateShader : FindShader(names.firstPass);
    m_AddPassShader = nullptr;
    m_BaseMapShader = nullptr;
    if (m_FirstPassShader != nullptr)
    {
        // Asking the first-pass shader for its companions lets a custom template shader bring its
        // own add pass and base map.
        m_AddPassShader = m_FirstPassShader->GetDependency(core::string("AddPassShader", kMemTempAlloc));
        m_BaseMapShader = m_FirstPassShader->GetDependency(core::string("BaseMapShader", kMemTempAlloc));
    }
    if (m_AddPassShader == nullptr)
        m_AddPassShader = FindShader(names.addPass);
    if (m_BaseMapShader == nullptr)
        m_BaseMapShader = FindShader(names.baseMap);
    bool fellBack = false;
    // The array holds the addresses of the members, so the replacement is written straight into
    // them. One error is logged per resolve, however many shaders were replaced, and a member
    // stays null if "Diffuse" is not found either.
    for (Shader** shader : {&m_FirstPassShader, &m_AddPassShader, &m_BaseMapShader})
    {
        if (*shader != nullptr)
            continue;
        *shader = FindShader("Diffuse");
        fellBack = true;
    }
    if (fellBack)
        LogReport(kLogModeError, 0,
                  "Unable to find shaders used for the terrain engine. Please include Nature/Terrain/Diffuse "
                  "shader in Graphics settings.");
}

// Builds one mask for all passes as the union of the first-pass shader, the add-pass shader and
// the template. A property found in just one of them is therefore written to each pass material.
void TerrainSplatMaterials::ComputePropertyFlags(Material* materialTemplate)
{
    const SplatPropertyIDs& ids = IDs();
    uint32_t flags = 0;
    for (const Shader* shader : {m_FirstPassShader, m_AddPassShader})
    {
        const ShaderPropertySheet* sheet = ShaderProperties(shader);
        flags |= LayerBits([&](int32_t name) { return SheetHas(sheet, name); });
        flags |= SheetHas(sheet, ids.specColor) ? kPassSpecColorBit : 0u;
        flags |= SheetHas(sheet, ids.shininess) ? kPassShininessBit : 0u;
    }
    const ShaderPropertySheet* base = ShaderProperties(m_BaseMapShader);
    flags |= SheetHas(base, ids.specColor) ? kBaseSpecColorBit : 0u;
    flags |= SheetHas(base, ids.shininess) ? kBaseShininessBit : 0u;
    if (materialTemplate != nullptr)
    {
        flags |= LayerBits([&](int32_t name) { return materialTemplate->HasProperty(name); });
        // The template is copied into both kinds of material, so a property it has counts for the
        // passes and for the base map.
        if (materialTemplate->HasProperty(ids.specColor))
            flags |= kPassSpecColorBit | kBaseSpecColorBit;
        if (materialTemplate->HasProperty(ids.shininess))
            flags |= kPassShininessBit | kBaseShininessBit;
    }
    m_PropertyFlags = flags;
}

// Brings the pass array to the needed length and rewrites each live pass. Pass i covers layers 4i
// to 4i + 3, so layer 9 lands in pass 2, slot 1.
void TerrainSplatMaterials::UpdatePassMaterials(TerrainData* data, Material* materialTemplate,
                                                bool templateChanged)
{
    const SplatPropertyIDs& ids = IDs();
    const int32_t alphamaps =
        data != nullptr ? int32_t(data->GetSplatDatabase().GetAlphaTextures().size()) : 1;
    // There is always at least one pass, and never more than kMaxPasses: 0 alpha textures give 1
    // pass, 3 give 3 and 10 give 8. Layers from index 32 on are not reached.
    const int32_t passes = std::min(std::max(alphamaps, 1), kMaxPasses);
    const int32_t normalKeyword = ShaderKeywords::GetOrCreate("_TERRAIN_NORMAL_MAP");
    for (int32_t i = 0; i < kMaxPasses; ++i)
    {
        Material*& material = m_PassMaterials[i];
        if (i >= passes)
        {
            // Passes left over from a time with more alpha textures are removed here, which also
            // keeps the array free of gaps.
            DestroyMaterial(material);
            continue;
        }
        bool created = false;
        if (material == nullptr)
        {
            Shader* shader = i == 0 ? m_FirstPassShader : m_AddPassShader;
            material = Material::CreateMaterial(shader, kHiddenMaterial);
            // Adding the index gives passes of equal shader queue a fixed order: with queue 2000,
            // pass 3 gets 2003.
            material->SetCustomRenderQueue(ShaderQueue(shader) + i);
            created = true;
        }
        if (materialTemplate != nullptr && (created || templateChanged))
        {
            // The queue is saved and put back around the copy, so the pass keeps its own place in
            // the order whatever the template carries. The copy comes before the layer writes
            // below so that those win.
            const int32_t queue = material->GetCustomRenderQueue();
            material->CopyPropertiesFrom(*materialTemplate);
            material->SetCustomRenderQueue(queue);
        }
        // Resets a slot without a layer. The material outlives the update, so a removed layer's
        // texture and values would otherwise stay in use.
        auto clearSlot = [&](int32_t j)
        {
            if ((m_PropertyFlags & (1u << (4 * j))) != 0)
                material->SetTexture(ids.splat[j], nullptr);
            if ((m_PropertyFlags & (1u << (4 * j + 1))) != 0)
                material->SetTexture(ids.normal[j], nullptr);
            if ((m_PropertyFlags & (1u << (4 * j + 2))) != 0)
                material->SetVectorOnSheet(ids.specular[j], Vector4f(0, 0, 0, 0));
            if ((m_PropertyFlags & (1u << (4 * j + 3))) != 0)
                material->SetFloat(ids.metallic[j], 0);
            if ((m_PropertyFlags & (1u << (4 * j + 4))) != 0)
                material->SetFloat(ids.smoothness[j], 1);
        };
        // Without terrain data only pass 0 exists. It is emptied, and the loop goes on to destroy
        // the others.
        if (data == nullptr)
        {
            if ((m_PropertyFlags & kMainTexBit) != 0)
                material->SetTexture(ids.mainTex, nullptr);
            if ((m_PropertyFlags & kControlBit) != 0)
                material->SetTexture(ids.control, nullptr);
            for (int32_t j = 0; j < 4; ++j)
                clearSlot(j);
            continue;
        }
        SplatDatabase& splats = data->GetSplatDatabase();
        if ((m_PropertyFlags & kMainTexBit) != 0)
            material->SetTexture(ids.mainTex, splats.GetBaseMap());
        if ((m_PropertyFlags & kControlBit) != 0)
        {
            // Pass 0 exists even when there are no alpha textures, so the index is checked and the
            // control map may be null.
            Texture2D* control = size_t(i) < splats.GetAlphaTextures().size()
                                     ? (Texture2D*)splats.GetAlphaTextures()[size_t(i)]
                                     : nullptr;
            material->SetTexture(ids.control, control);
        }
        ShaderKeywordSet keywords = material->GetShaderKeywordSet();
        // The keyword starts off and is enabled again by the first layer found with a normal map.
        // Removing the last normal map thus turns it off, while a single one turns it on for all
        // four slots.
        keywords.Disable(normalKeyword);
        const Heightmap& map = data->GetHeightmap();
        // The terrain's extent is the number of gaps between samples times their spacing: 513
        // samples at spacing 2 give 1024.
        const float sx = map.GetScale().x * float(map.GetWidth() - 1);
        const float sz = map.GetScale().z * float(map.GetHeight() - 1);
        for (int32_t j = 0; j < 4; ++j)
        {
            const size_t k = size_t(4 * i + j);
            if (k >= splats.GetSplats().size())
            {
                clearSlot(j);
                continue;
            }
            const SplatPrototype& layer = splats.GetSplats()[k];
            Texture2D* texture = layer.texture;
            if ((m_PropertyFlags & (1u << (4 * j))) != 0)
            {
                material->SetTexture(ids.splat[j], texture);
                // The scale is the number of repeats across the terrain, so an extent of 1024 with
                // tiles of 16 gives 64. The offset reduces to tileOffset / tileSize, so 4 on a
                // tile of 16 gives 0.25, and the zero tests avoid dividing by an empty extent.
                const Vector2f scale(sx / layer.tileSize.x, sz / layer.tileSize.y);
                const Vector2f offset(sx != 0 ? scale.x * layer.tileOffset.x / sx : 0,
                                      sz != 0 ? scale.y * layer.tileOffset.y / sz : 0);
                material->SetTextureScaleAndOffset(ids.splat[j], scale, offset);
            }
            if ((m_PropertyFlags & (1u << (4 * j + 1))) != 0)
            {
                Texture2D* normal = layer.normalMap;
                material->SetTexture(ids.normal[j], normal);
                if (normal != nullptr)
                    keywords.Enable(normalKeyword);
            }
            // One vector holds both settings: xyz is the specular colour, sent with w as 0, and w
            // is the metallic value sent on its own below.
            if ((m_PropertyFlags & (1u << (4 * j + 2))) != 0)
                material->SetVectorOnSheet(ids.specular[j],
                                           Vector4f(layer.specularMetallic.x, layer.specularMetallic.y,
                                                    layer.specularMetallic.z, 0));
            if ((m_PropertyFlags & (1u << (4 * j + 3))) != 0)
                material->SetFloat(ids.metallic[j], layer.specularMetallic.w);
            if ((m_PropertyFlags & (1u << (4 * j + 4))) != 0)
            {
                // A texture format with alpha fixes the value at 1. The layer's own smoothness
                // counts only when the texture is missing or has no alpha.
                const bool alpha = texture != nullptr && HasAlphaTextureFormat(texture->GetTextureFormat());
                material->SetFloat(ids.smoothness[j], alpha ? 1.0f : layer.smoothness);
            }
        }
        // The set was edited as a local copy, so the keyword change takes effect only with this
        // write.
        material->SetShaderKeywords(keywords);
    }
}

void TerrainSplatMaterials::UpdateBaseMapMaterial(TerrainData* data, Material* materialTemplate,
                                                  bool templateChanged)
{
    // The shader can still be null when even the "Diffuse" fallback was not found. No base-map
    // material is kept then, and GetBaseMapMaterial returns null.
    if (data == nullptr || m_BaseMapShader == nullptr)
    {
        DestroyMaterial(m_BaseMapMaterial);
        return;
    }
    const SplatPropertyIDs& ids = IDs();
    bool created = false;
    if (m_BaseMapMaterial == nullptr)
    {
        m_BaseMapMaterial = Material::CreateMaterial(m_BaseMapShader, kHiddenMaterial);
        created = true;
    }
    // One metallic slot is enough to choose _MetallicTex: flags of 0x0080, slot 1 alone, already
    // pass the test. Otherwise the same texture goes to _SpecularTex.
    const int32_t secondary = (m_PropertyFlags & kMetallicBits) != 0 ? ids.metallicTex : ids.specularTex;
    // The copy precedes the texture writes, so the terrain's own base map replaces whatever the
    // template had there.
    if (materialTemplate != nullptr && (created || templateChanged))
        m_BaseMapMaterial->CopyPropertiesFrom(*materialTemplate);
    SplatDatabase& splats = data->GetSplatDatabase();
    m_BaseMapMaterial->SetTexture(ids.mainTex, splats.GetBaseMap());
    Texture2D* metallic = splats.GetBaseMapMetallic();
    // A texture with instance ID 0 is treated like a missing one.
    m_BaseMapMaterial->SetTexture(secondary,
                                  metallic != nullptr && metallic->GetInstanceID() != 0 ? metallic : nullptr);
}

// Appends in pass order without emptying the list first, and leaves out the base-map material. The
// pointers remain owned here and dangle after Clear or once an update drops their pass.
void TerrainSplatMaterials::FillMaterialList(dynamic_array<Material*>& out) const
{
    for (Material* material : m_PassMaterials)
    {
        if (material == nullptr)
            break;
        out.push_back(material);
    }
}

void TerrainSplatMaterials::Clear()
{
    for (Material*& material : m_PassMaterials)
        DestroyMaterial(material);
    DestroyMaterial(m_BaseMapMaterial);
    // No template version equals -1, so the next Update recomputes the flags and copies the
    // template again. Shaders and names are kept, and with no template and the same names they are
    // reused without a new lookup.
    m_TemplateVersion = -1;
    m_TemplateShader = 0;
}
