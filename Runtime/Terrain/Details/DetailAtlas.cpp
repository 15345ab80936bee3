/*
 * Reduces each detail prototype to plain geometry plus one texture, packs those textures into a
 * shared atlas, and moves the geometry's UVs into the atlas rectangles. The work can begin on a
 * loading thread, where PrepareAtlasThreaded packs the preloaded textures without uploading them
 * and leaves the rectangles in m_AtlasRects. RefreshPrototypes finishes on the main thread: it
 * extracts the geometry, then adopts the threaded atlas if the rectangle count fits, or else packs
 * and uploads one itself. An atlas whose instance ID is still 0 marks the threaded half as waiting
 * to be adopted.
 */
#include "Runtime/Cameras/Renderers/MeshFilter.h"
#include "Runtime/Cameras/Renderers/Renderer.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Meshes/VertexData/VertexChannels.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Terrain/Data/DetailDatabase.h"
#include "Runtime/Textures/Atlas/TextureAtlas.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"

#include <algorithm>

namespace
{
const uint32_t kAtlasHideFlags = 61;
const int32_t kMaximumDetailAtlasSize = 2048;

// The unit billboard a texture prototype stands as; its base is darker and carries no bending weight.
void FillQuad(DetailGeometry& geometry)
{
    // The corners run bottom left, top left, top right, bottom right. BuildPatchMesh lists its
    // billboard corners in the same order, so a change here alone would put UVs and colours on the
    // wrong corners there.
    const Vector3f positions[4] = {Vector3f(-0.5f, 0, 0), Vector3f(-0.5f, 1, 0), Vector3f(0.5f, 1, 0),
                                   Vector3f(0.5f, 0, 0)};
    const Vector2f uvs[4] = {Vector2f(0, 0), Vector2f(0, 1), Vector2f(1, 1), Vector2f(1, 0)};
    const ColorRGBA8 colors[4] = {ColorRGBA8(160, 160, 160, 0), ColorRGBA8(255, 255, 255, 255),
                                  ColorRGBA8(255, 255, 255, 255), ColorRGBA8(160, 160, 160, 0)};
    const uint16_t triangles[6] = {0, 1, 2, 2, 3, 0};
    geometry.vertices.assign(positions, positions + 4);
    geometry.uvs.assign(uvs, uvs + 4);
    geometry.colors.assign(colors, colors + 4);
    geometry.triangles.assign(triangles, triangles + 6);
}

// A mesh prototype's geometry and its material's main texture; false when it cannot be used.
bool ExtractMesh(const GameObject& gameObject, DetailGeometry& geometry, Texture2D*& texture)
{
    const auto* renderer =
        static_cast<const Renderer*>(gameObject.FindComponentOfType(Renderer::GetClassTypeRecord()));
    // A prototype gets a single atlas rectangle, so a renderer must have exactly one material to
    // name the one texture that fills it.
    if (renderer == nullptr || renderer->GetMaterialCount() != 1)
        return false;
    const Material* material = ObjectCast<Material>(Object::IDToPointer(renderer->GetMaterial(0)));
    const auto* filter =
        static_cast<const MeshFilter*>(gameObject.FindComponentOfType(MeshFilter::GetClassTypeRecord()));
    if (material == nullptr || filter == nullptr)
        return false;
    const Mesh* mesh = ObjectCast<Mesh>(Object::IDToPointer(filter->GetSharedMesh()));
    if (mesh == nullptr)
        return false;
    const uint32_t count = mesh->GetVertexCount();
    const uint32_t channels = mesh->GetChannelMask();
    // A mesh without a first UV set has nothing to remap into the atlas and is refused, while
    // missing colours and normals are merely replaced by white and straight up below.
    if (count == 0 || (channels & (1u << kVertexChannelTexCoord0)) == 0)
        return false;
    dynamic_array<uint32_t> indices(kMemTempAlloc);
    mesh->GetAllIndices(indices);
    if (indices.empty())
        return false;
    geometry.vertices.resize_uninitialized(count);
    mesh->ExtractPositions(geometry.vertices.data());
    geometry.colors.resize_uninitialized(count);
    if ((channels & (1u << kVertexChannelColor)) != 0)
        mesh->ExtractColorsBytes(reinterpret_cast<uint32_t*>(geometry.colors.data()));
    else
        std::fill(geometry.colors.begin(), geometry.colors.end(), ColorRGBA8(255, 255, 255, 255));
    geometry.normals.resize_uninitialized(count);
    if ((channels & (1u << kVertexChannelNormal)) != 0)
        mesh->ExtractChannelFloats(kVertexChannelNormal, 3, &geometry.normals[0].x);
    else
        std::fill(geometry.normals.begin(), geometry.normals.end(), Vector3f(0, 1, 0));
    geometry.uvs.resize_uninitialized(count);
    mesh->ExtractChannelFloats(kVertexChannelTexCoord0, 2, &geometry.uvs[0].x);
    geometry.triangles.resize_uninitialized(indices.size());
    for (size_t i = 0; i < indices.size(); ++i)
    {
        // Triangles are stored in 16 bits, so index 65536 is refused even when the mesh has that
        // many vertices. The geometry is partly filled by now; the caller clears it when this
        // returns false.
        if (indices[i] >= count || indices[i] > 0xFFFF)
            return false;
        geometry.triangles[i] = uint16_t(indices[i]);
    }
    static const int32_t mainTex = FastPropertyName::IDFromString("_MainTex");
    // This can come out null while the result is still true; the prototype then keeps its
    // geometry.
    texture = ObjectCast<Texture2D>(material->GetTexture(mainTex));
    return true;
}

Texture2D* NewAtlas(bool threaded)
{
    Texture2D* atlas = nullptr;
    if (threaded)
    {
        // Given its instance ID on the main thread.
        atlas = static_cast<Texture2D*>(
            Texture2D::GetClassTypeRecord()->factory(kMemTerrain, kCreateObjectFromNonMainThread));
        if (atlas != nullptr)
            atlas->ResetDefaults();
    }
    else
        atlas = Texture2D::CreateFromCode(kMemTerrain);
    if (atlas == nullptr)
        return nullptr;
    atlas->SetHideFlags(kAtlasHideFlags);
    // With no textures to pack, the atlas stays at this 2 by 2 size.
    atlas->InitTexture(2, 2, kTexFormatARGB32, kTextureOptionMipMaps);
    return atlas;
}

// Stops sampling at the atlas border from wrapping round to the opposite edge. For a threaded
// atlas this waits until RefreshPrototypes adopts it.
void SetAtlasClamp(Texture2D& atlas)
{
    GLTextureSettings& settings = atlas.GetSettings();
    settings.m_WrapU = kTexWrapClamp;
    settings.m_WrapV = kTexWrapClamp;
    settings.m_WrapW = kTexWrapClamp;
}
} // namespace

// Fills textures with one entry a prototype, null where the prototype cannot be used, so that
// indices keep matching m_DetailPrototypes. It also rewrites the UVs to their unpacked 0 to 1 or
// mesh values, which RemapCoordinates depends on.
void DetailDatabase::ExtractPrototypeGeometry(dynamic_array<Texture2D*>& textures)
{
    textures.resize_initialized(m_DetailPrototypes.size(), nullptr);
    for (size_t i = 0; i < m_DetailPrototypes.size(); ++i)
    {
        DetailPrototype& prototype = m_DetailPrototypes[i];
        textures[i] = nullptr;
        bool good = false;
        const GameObject* gameObject =
            ObjectCast<GameObject>(Object::IDToPointer(prototype.prototype.GetInstanceID()));
        Texture2D* texture =
            ObjectCast<Texture2D>(Object::IDToPointer(prototype.prototypeTexture.GetInstanceID()));
        if (prototype.usePrototypeMesh != 0 && gameObject != nullptr)
            good = ExtractMesh(*gameObject, prototype.geometry, textures[i]);
        else if (prototype.usePrototypeMesh == 0 && texture != nullptr)
        {
            FillQuad(prototype.geometry);
            textures[i] = texture;
            good = true;
        }
        // Clears whatever ExtractMesh wrote before it gave up. Empty vertices are what
        // LayerPrototype later tests to skip the prototype.
        if (!good)
        {
            prototype.geometry.Clear();
            textures[i] = nullptr;
        }
    }
}

// Scales and shifts each UV into its prototype's rectangle: with x 0.5 and width 0.25, a u of 1
// becomes 0.75. The change is made in place, so it must run once after each extraction; a second
// run would shrink the UVs again.
void DetailDatabase::RemapCoordinates(const AtlasRect* rects)
{
    for (size_t i = 0; i < m_DetailPrototypes.size(); ++i)
        for (Vector2f& uv : m_DetailPrototypes[i].geometry.uvs)
            uv = Vector2f(rects[i].x + rects[i].width * uv.x, rects[i].y + rects[i].height * uv.y);
}

bool DetailDatabase::PackAtlas(Texture2D* const* textures, size_t count, AtlasRect* rects, bool upload)
{
    // The atlas has one colour space for all its contents, so a single source texture stored as 1
    // switches the whole atlas to 1. It is set before packing.
    bool srgb = false;
    for (size_t i = 0; i < count; ++i)
        srgb = srgb || (textures[i] != nullptr && textures[i]->GetStoredColorSpace() == 1);
    m_Atlas->SetStoredColorSpaceNoApply(srgb ? 1 : 0);
    if (count == 0)
    {
        if (upload)
            ApplyAtlasTexture(m_Atlas);
        return true;
    }
    return PackAtlasTextures(m_Atlas, kMaximumDetailAtlasSize, int32_t(count), textures, rects, upload);
}

void DetailDatabase::PrepareAtlasThreaded()
{
    if (m_Atlas != nullptr)
        return;
    dynamic_array<Texture2D*> textures(kMemTempAlloc);
    for (const PPtr<Texture2D>& reference : m_PreloadTextureAtlasData)
    {
        // The loading thread never loads: a texture not in memory leaves the atlas to the main thread.
        Texture2D* texture =
            ObjectCast<Texture2D>(Object::FindInstanceIDInMapThreadSafe(reference.GetInstanceID()));
        // Returning before m_Atlas is created leaves it null, which makes RefreshPrototypes take
        // its own packing path.
        if (texture == nullptr)
            return;
        textures.push_back(texture);
    }
    m_Atlas = NewAtlas(true);
    if (m_Atlas == nullptr)
        return;
    m_AtlasRects.resize_initialized(textures.size(), AtlasRect{0, 0, 0, 0});
    // Only the pixels are packed here; the upload is left to ApplyAtlasTexture in
    // RefreshPrototypes.
    PackAtlas(textures.data(), textures.size(), m_AtlasRects.data(), false);
}

void DetailDatabase::RefreshPrototypes()
{
    dynamic_array<Texture2D*> textures(kMemTempAlloc);
    ExtractPrototypeGeometry(textures);
    // An ID of 0 means the atlas came from PrepareAtlasThreaded. Registering it here also keeps
    // later refreshes out of this branch, so they pack again into the same atlas.
    if (m_Atlas != nullptr && m_Atlas->GetInstanceID() == 0)
    {
        Object::AllocateAndRegisterInstanceID(m_Atlas);
        m_Atlas->SetHideFlags(kAtlasHideFlags);
        SetAtlasClamp(*m_Atlas);
        // The rectangles follow the preload list; a list that is not one texture a prototype would
        // remap the wrong prototypes, so the atlas is packed again below instead.
        const bool matches = m_AtlasRects.size() == m_DetailPrototypes.size();
        if (matches)
        {
            RemapCoordinates(m_AtlasRects.data());
            m_AtlasRects.clear_dealloc();
            ApplyAtlasTexture(m_Atlas);
            m_Dirty = false;
            return;
        }
        m_AtlasRects.clear_dealloc();
    }
    if (m_Atlas == nullptr)
    {
        m_Atlas = NewAtlas(false);
        // m_Dirty is left as it was, so a failed creation does not count as a finished refresh.
        if (m_Atlas == nullptr)
            return;
        SetAtlasClamp(*m_Atlas);
    }
    dynamic_array<AtlasRect> rects(textures.size(), AtlasRect{0, 0, 0, 0}, kMemTempAlloc);
    PackAtlas(textures.data(), textures.size(), rects.data(), true);
    RemapCoordinates(rects.data());
    m_Dirty = false;
}
