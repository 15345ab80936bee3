/*
 * Draws a terrain's detail patches for a camera, building patch meshes on first need and keeping
 * them in one cache per render mode. Render refreshes the prototypes, works out the window of
 * patches near the camera, fetches and tests the entries, and then creates an intermediate
 * renderer for visible ones, with a material and property sheet shared by the mode. Each cache is
 * sorted by patch number because FetchEntry searches it by halving, so code that removes entries
 * must keep their order. The caches own their meshes, which are freed through DestroyEntry.
 */
#include "Runtime/Terrain/Details/DetailPatchRenderer.h"

#include "Runtime/Cameras/Camera/Camera.h"
#include "Runtime/Cameras/Culling/CullingGeometry.h"
#include "Runtime/Cameras/Renderers/IntermediateRenderer.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Terrain/Data/TerrainData.h"
#include "Runtime/Terrain/Details/DetailPatchMeshes.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"

#include <algorithm>
#include <cmath>

namespace
{
const uint32_t kDetailHideFlags = 61;
// Indexed by render mode, the same number that is passed to BuildPatchMesh.
const char* const kDetailShaders[DetailPatchRenderer::kModeCount] = {
    "Hidden/TerrainEngine/Details/BillboardWavingDoublePass",
    "Hidden/TerrainEngine/Details/Vertexlit",
    "Hidden/TerrainEngine/Details/WavingDoublePass",
};

Shader* FindDetailShader(const char* name)
{
    ScriptMapper* mapper = GetScriptMapper();
    return mapper != nullptr ? mapper->FindShader(core::string(name, kMemTempAlloc)) : nullptr;
}

struct DetailPropertyIDs
{
    int32_t maxDistanceSqr, cameraPosition, waveAndDistance, wavingTint, cameraRight, cameraUp, mainTex,
        cutoff;
};
// The names are looked up once, on first use. The initialisers must stay in the order of the
// struct's fields, since they are matched by position alone.
const DetailPropertyIDs& DetailIDs()
{
    static const DetailPropertyIDs ids = {
        FastPropertyName::IDFromString("_maxDistanceSqr"),  FastPropertyName::IDFromString("_CameraPosition"),
        FastPropertyName::IDFromString("_WaveAndDistance"), FastPropertyName::IDFromString("_WavingTint"),
        FastPropertyName::IDFromString("_CameraRight"),     FastPropertyName::IDFromString("_CameraUp"),
        FastPropertyName::IDFromString("_MainTex"),         FastPropertyName::IDFromString("_Cutoff"),
    };
    return ids;
}

// Vectors too short to have a usable direction become zero instead of being divided by a length
// near zero.
Vector3f NormalizedOrZero(const Vector3f& v)
{
    const float length = std::sqrt(SqrMagnitude(v));
    return length > 1e-5f ? v / length : Vector3f(0, 0, 0);
}

// An axis on which the point lies within the box adds nothing, so a point inside gives 0. For a
// box from 0 to 10 on each axis, (13, 5, -4) gives 9 + 0 + 16 = 25. Staying squared avoids a root,
// as the caller compares with a squared distance.
float DetailSqrDistanceToBox(const Vector3f& p, const AABB& box)
{
    float sum = 0;
    const Vector3f low = box.GetMin();
    const Vector3f high = box.GetMax();
    for (int k = 0; k < 3; ++k)
    {
        const float d = p[k] < low[k] ? low[k] - p[k] : (p[k] > high[k] ? p[k] - high[k] : 0.0f);
        sum += d * d;
    }
    return sum;
}

int32_t PatchUnderCamera(int32_t patchCount, float position, float size)
{
    // Rounds to the nearest patch border: with 16 patches over 1000 units, position 500 gives 8.5
    // and then 8, while 540 gives 9.14 and then 9.
    float value = size != 0 ? float(patchCount) * position / size + 0.5f : 0.0f;
    if (value < 0)
        value -= 0.99999994f;
    if (!std::isfinite(value))
        return 0;
    // The bounds are the largest float values that still fit in 32 bits; a cast from beyond them
    // would be undefined.
    return int32_t(std::clamp(value, -2147483520.0f, 2147483520.0f));
}

int32_t WindowRadius(int32_t patchCount, float distance, float size)
{
    // Patches reached by the distance, rounded up, plus one spare because the centre index is
    // rounded: 16 patches over 1000 units at distance 80 give 1.28, then 2, then 3. A result that
    // is not finite widens the window to the full patch count.
    const float value = size != 0 ? std::ceil(float(patchCount) * distance / size) + 1 : 1.0f;
    return std::isfinite(value) ? int32_t(std::clamp(value, 0.0f, 1073741824.0f)) : patchCount;
}

// Takes 64 bits so that index plus or minus radius cannot overflow first. patchCount must be at
// least 1, which Render checks before calling.
int32_t ClampIndex(int64_t value, int32_t patchCount)
{
    return int32_t(std::clamp<int64_t>(value, 0, patchCount - 1));
}
} // namespace

DetailPatchRenderer::DetailPatchRenderer(int32_t terrainDataID, const Vector3f& terrainPosition)
    : m_TerrainDataID(terrainDataID), m_TerrainPosition(terrainPosition)
{
    // Shared by all instances, so the missing shaders are reported once and not for each mode or
    // terrain.
    static bool s_Reported = false;
    for (int mode = 0; mode < kModeCount; ++mode)
    {
        m_Cache[mode].set_memory_label(kMemTerrain);
        Shader* shader = FindDetailShader(kDetailShaders[mode]);
        if (shader == nullptr)
        {
            shader = FindDetailShader("Diffuse");
            if (!s_Reported)
            {
                s_Reported = true;
                LogReport(kLogModeError, 0,
                          "Unable to find shaders used for the terrain engine. Please include "
                          "Nature/Terrain/Diffuse "
                          "shader in Graphics settings.");
            }
        }
        m_Materials[mode] = Material::CreateMaterial(shader, kDetailHideFlags);
        if (m_Materials[mode] != nullptr)
            m_Materials[mode]->SetFloat(DetailIDs().cutoff, 0.375f);
        // Created even when the material is null, because Render and the destructor use the sheets
        // without a null check.
        m_Sheets[mode] = PLIMO_NEW(ShaderPropertySheet, kMemTerrain)(kMemTerrain);
    }
}

DetailPatchRenderer::~DetailPatchRenderer()
{
    ClearCache();
    for (int mode = 0; mode < kModeCount; ++mode)
    {
        if (m_Materials[mode] != nullptr)
            Object::DestroyAndFree(m_Materials[mode]);
        m_Sheets[mode]->Release();
    }
}

void DetailPatchRenderer::SetLightmap(int which, uint16_t index, const Vector4f& scaleOffset)
{
    // The mask keeps any which inside the two-element arrays.
    m_LightmapIndex[which & 1] = index;
    m_LightmapScaleOffset[which & 1] = scaleOffset;
}

// Frees the mesh but leaves the entry in place; removing it from the cache is up to the caller.
void DetailPatchRenderer::DestroyEntry(CacheEntry& entry)
{
    if (entry.mesh != nullptr)
        Object::DestroyAndFree(entry.mesh);
    entry.mesh = nullptr;
}

void DetailPatchRenderer::ClearCache()
{
    for (dynamic_array<CacheEntry>& cache : m_Cache)
    {
        for (CacheEntry& entry : cache)
            DestroyEntry(entry);
        cache.clear();
    }
}

void DetailPatchRenderer::DropDirtyPatches()
{
    const TerrainData* data = ObjectCast<TerrainData>(Object::IDToPointer(m_TerrainDataID));
    if (data == nullptr)
        return;
    const dynamic_array<DetailPatch>& patches = data->GetDetailDatabase().GetPatches();
    for (dynamic_array<CacheEntry>& cache : m_Cache)
    {
        size_t kept = 0;
        for (size_t i = 0; i < cache.size(); ++i)
        {
            const size_t patch = size_t(cache[i].patch);
            // A patch number past the end of the list cannot be checked for changes, so its entry
            // is kept.
            if (patch < patches.size() && patches[patch].dirty)
                DestroyEntry(cache[i]);
            else
                cache[kept++] = cache[i];
        }
        // The tail holds only destroyed entries or copies of entries already moved down, so it is
        // cut off without freeing any mesh again.
        cache.resize_uninitialized(kept);
    }
}

// Finds the entry for a patch or inserts it in sorted position, and builds its mesh the first
// time. Density matters only for that first build; a different value later does not change a
// cached mesh. The returned reference holds only until the next insertion into the same cache.
DetailPatchRenderer::CacheEntry& DetailPatchRenderer::FetchEntry(int mode, int32_t x, int32_t z,
                                                                 int32_t patchCount, float density)
{
    dynamic_array<CacheEntry>& cache = m_Cache[mode];
    // The same numbering that BuildPatchMesh uses to find the patch.
    const int32_t patch = x + z * patchCount;
    CacheEntry* at =
        std::lower_bound(cache.begin(), cache.end(), patch,
                         [](const CacheEntry& entry, int32_t index) { return entry.patch < index; });
    if (at == cache.end() || at->patch != patch)
    {
        CacheEntry entry;
        entry.patch = patch;
        entry.x = x;
        entry.z = z;
        at = cache.insert(at, entry);
    }
    if (!at->initialised)
    {
        at->initialised = true;
        const TerrainData* data = ObjectCast<TerrainData>(Object::IDToPointer(m_TerrainDataID));
        at->mesh = data != nullptr
                       ? BuildPatchMesh(data->GetDetailDatabase(), x, z, m_TerrainSize, mode, density)
                       : nullptr;
        // A patch with nothing in this mode stays cached as empty, so it is not counted and built
        // again on each call.
        at->empty = at->mesh == nullptr;
    }
    return *at;
}

void DetailPatchRenderer::Render(Camera& camera, int32_t layer, bool releaseStale, float distance,
                                 float density, const DetailFrameTime& time)
{
    TerrainData* data = ObjectCast<TerrainData>(Object::IDToPointer(m_TerrainDataID));
    if (data == nullptr)
        return;
    DetailDatabase& details = data->GetDetailDatabase();
    if (time.playing)
        m_WavePhase += time.deltaTime * details.GetWavingGrassStrength() * 0.05f;
    // Counts calls, not displayed frames. Entries stamped with this number were reached by this
    // call.
    ++m_Frame;
    const Heightmap& heightmap = data->GetHeightmap();
    // A heightmap of 513 samples spans 512 steps, hence the minus one. This must be set before
    // FetchEntry, which hands it to BuildPatchMesh.
    m_TerrainSize = Vector3f(heightmap.GetScale().x * float(heightmap.GetWidth() - 1), heightmap.GetScale().y,
                             heightmap.GetScale().z * float(heightmap.GetHeight() - 1));
    density = std::clamp(density, 0.0f, 1.0f);

    const int32_t N = details.GetPatchCount();
    if (N <= 0)
        return;
    // Must come before any mesh is built, since building copies the UVs that the refresh moves
    // into the atlas.
    if (details.IsDirty())
        details.RefreshPrototypes();
    const DetailPropertyIDs& ids = DetailIDs();
    for (Material* material : m_Materials)
        if (material != nullptr && material->HasProperty(ids.mainTex))
            material->SetTexture(ids.mainTex, details.GetAtlas());

    // Camera position relative to the terrain, the space the patch meshes and their bounds are in.
    const Vector3f c = camera.GetPosition() - m_TerrainPosition;
    const int32_t ix = PatchUnderCamera(N, c.x, m_TerrainSize.x);
    const int32_t iz = PatchUnderCamera(N, c.z, m_TerrainSize.z);
    const int32_t rx = WindowRadius(N, distance, m_TerrainSize.x);
    const int32_t rz = WindowRadius(N, distance, m_TerrainSize.z);
    // With 16 patches, a centre of 8 and a radius of 3 give patches 5 to 11; near an edge the
    // window is cut to the grid.
    const int32_t x0 = ClampIndex(int64_t(ix) - rx, N), x1 = ClampIndex(int64_t(ix) + rx, N);
    const int32_t z0 = ClampIndex(int64_t(iz) - rz, N), z1 = ClampIndex(int64_t(iz) + rz, N);

    Vector4f planes[6];
    FrustumPlanesFromMatrix(camera.GetCullingMatrix(), planes);
    const Shader* billboardShader = m_Materials[0] != nullptr ? m_Materials[0]->GetShader() : nullptr;
    const bool billboards = billboardShader != nullptr && billboardShader->GetShaderLabShader() != nullptr;
    const float distance2 = distance * distance;

    const dynamic_array<DetailPatch>& patches = details.GetPatches();
    // With releaseStale only the window is walked, so the cache stays small. Without it the whole
    // grid is walked, which builds and keeps a mesh entry for every patch that has layers.
    const int32_t fromX = releaseStale ? x0 : 0, toX = releaseStale ? x1 : N - 1;
    const int32_t fromZ = releaseStale ? z0 : 0, toZ = releaseStale ? z1 : N - 1;
    for (int32_t z = fromZ; z <= toZ; ++z)
        for (int32_t x = fromX; x <= toX; ++x)
        {
            const size_t patch = size_t(x) + size_t(z) * size_t(N);
            if (patch >= patches.size() || patches[patch].layerIndices.empty())
                continue;
            // Mode 0 is left out when its shader has nothing to run.
            for (int mode = billboards ? 0 : 1; mode < kModeCount; ++mode)
            {
                CacheEntry& entry = FetchEntry(mode, x, z, N, density);
                entry.lastUsedFrame = m_Frame;
                entry.visible = false;
                if (entry.empty || entry.mesh == nullptr || x > x1 || z > z1)
                    continue;
                const AABB& bounds = entry.mesh->GetBounds();
                if (DetailSqrDistanceToBox(c, bounds) > distance2)
                    continue;
                // The frustum planes are in world space, so the terrain-relative bounds are
                // shifted before the test.
                entry.visible = IntersectAABBFrustumFull(
                    AABB(bounds.m_Center + m_TerrainPosition, bounds.m_Extent), planes);
            }
        }

    const Matrix4x4f& worldToCamera = camera.GetWorldToCameraMatrix();
    const Matrix4x4f cameraToWorld = camera.GetCameraToWorldMatrix();
    // Projects the world's up direction onto the view plane by dropping its depth part in camera
    // space. When the camera looks straight up or down nothing is left, and both up and right
    // become zero.
    Vector3f upInCamera = worldToCamera.MultiplyVector3(Vector3f(0, 1, 0));
    upInCamera.z = 0;
    const Vector3f up = NormalizedOrZero(cameraToWorld.MultiplyVector3(upInCamera));
    const Vector3f backward = cameraToWorld.MultiplyVector3(Vector3f(0, 0, -1));
    const Vector3f right = NormalizedOrZero(Cross(backward, up));
    ColorRGBA tint = details.GetWavingGrassTint();
    // Alpha is not a colour and stays unconverted.
    if (GetActiveColorSpace() == 1)
        tint = ColorRGBA(GammaToLinear(tint.r), GammaToLinear(tint.g), GammaToLinear(tint.b), tint.a);

    Matrix4x4f translation;
    translation.SetTranslate(m_TerrainPosition);
    for (int mode = 0; mode < kModeCount; ++mode)
    {
        ShaderPropertySheet& sheet = *m_Sheets[mode];
        sheet.SetFloat(ids.maxDistanceSqr, distance2);
        // The fourth component is the inverse of the squared distance, 1/6400 at distance 80, and
        // 0 when the distance is 0 so that nothing is divided by zero.
        sheet.SetVector(ids.cameraPosition, Vector4f(c.x, c.y, c.z, distance2 > 0 ? 1.0f / distance2 : 0.0f));
        sheet.SetVector(ids.waveAndDistance,
                        Vector4f(m_WavePhase, details.GetWavingGrassSpeed() * 0.4f,
                                 mode == 1 ? 0.0f : details.GetWavingGrassAmount() * 6.0f, distance2));
        sheet.SetVector(ids.wavingTint, Vector4f(tint.r, tint.g, tint.b, tint.a));
        sheet.SetVector(ids.cameraRight, Vector4f(right.x, right.y, right.z, 0));
        sheet.SetVector(ids.cameraUp, Vector4f(up.x, up.y, up.z, 0));
        // Comes after the last value is set, so the hash matches the finished contents.
        sheet.ComputeHash();
        if (m_Materials[mode] == nullptr)
            continue;
        for (CacheEntry& entry : m_Cache[mode])
        {
            if (!entry.visible)
                continue;
            MeshIntermediateRenderer* renderer = MeshIntermediateRenderer::Create(
                translation, entry.mesh, m_Materials[mode]->GetInstanceID(), layer, 0, true, 0, &camera);
            if (renderer == nullptr)
                continue;
            renderer->SetCustomProperties(&sheet);
            for (int which = 0; which < 2; ++which)
            {
                renderer->SetLightmapIndex(
                    m_LightmapIndex[which] == 0xFFFF ? -1 : int(m_LightmapIndex[which]), which);
                renderer->SetLightmapST(m_LightmapScaleOffset[which], which);
            }
        }
    }

    if (releaseStale)
        for (dynamic_array<CacheEntry>& cache : m_Cache)
        {
            size_t kept = 0;
            for (size_t i = 0; i < cache.size(); ++i)
            {
                // Drops entries this call did not reach and closes the gaps in order, which keeps
                // the cache sorted for FetchEntry.
                if (cache[i].lastUsedFrame != m_Frame)
                    DestroyEntry(cache[i]);
                else
                    cache[kept++] = cache[i];
            }
            cache.resize_uninitialized(kept);
        }
}
