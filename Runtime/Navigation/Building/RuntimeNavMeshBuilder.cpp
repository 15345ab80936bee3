/*
 * Rebuilds only the navigation tiles whose inputs changed, told apart by a hash of the settings,
 * the tile's place and the sources touching it. PrepareSources turns the caller's sources into
 * build sources, ScheduleTileBuilds moves them into the asset's space, hashes the tiles and starts
 * the builds, and ApplyBuildResults waits and swaps the tiles in. The stages must run in that
 * order, since each reads what the one before left in the shared RuntimeNavMeshBuilder. Tile jobs
 * read its settings, base and sources, and write just their own result slot and an atomic counter.
 * Geometry references held by the sources are given back when a source is dropped or the builder
 * is destroyed.
 */
#include "Runtime/Navigation/Building/RuntimeNavMeshBuilder.h"

#include "Runtime/Core/Hash/SpookyHash.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Jobs/WorkerJobQueue.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Threads/ThreadSharedData.h"
#include "Runtime/Navigation/Building/NavMeshSourceGeometry.h"
#include "Runtime/Navigation/Manager/NavMeshManager.h"
#include "Runtime/SceneGraph/Objects/Object.h"

#include <algorithm>
#include <cstring>
#include <cmath>
#include <limits>

namespace
{
// Flags and costs of areas have 32 slots.
const int kNavMeshAreaCount = 32;

// The boxes are closed, so sharing just a face counts. A source ending at x = 10 enters the hash
// of the tile that starts at x = 10 as well as that of the tile ending there.
bool Touches(const Vector3f& aMin, const Vector3f& aMax, const float bMin[3], const float bMax[3])
{
    return aMin.x <= bMax[0] && aMax.x >= bMin[0] && aMin.y <= bMax[1] && aMax.y >= bMin[1] && aMin.z <= bMax[2] &&
           aMax.z >= bMin[2];
}

// Bounds of a source in the asset's space; false for a shape the build does not know.
bool ComputeSourceBounds(RuntimeBuildSource& s)
{
    const Matrix4x4f& m = s.transform;
    if (s.shape == kBuildSourceMesh)
    {
        const Vector3f c = s.localBounds.m_Center, e = s.localBounds.m_Extent;
        // An inverted infinite box lets the first corner set both ends.
        const float inf = std::numeric_limits<float>::infinity();
        s.boundsMin = Vector3f(inf, inf, inf);
        s.boundsMax = Vector3f(-inf, -inf, -inf);
        // The bits of k pick the sign on each axis: k = 5 takes +x, -y, +z. All eight corners are
        // needed, because after a rotation any of them can be the extreme one.
        for (int k = 0; k < 8; ++k)
        {
            const Vector3f p = m.MultiplyPoint3(
                Vector3f(c.x + (k & 1 ? e.x : -e.x), c.y + (k & 2 ? e.y : -e.y), c.z + (k & 4 ? e.z : -e.z)));
            s.boundsMin = Vector3f(std::min(s.boundsMin.x, p.x), std::min(s.boundsMin.y, p.y),
                                   std::min(s.boundsMin.z, p.z));
            s.boundsMax = Vector3f(std::max(s.boundsMax.x, p.x), std::max(s.boundsMax.y, p.y),
                                   std::max(s.boundsMax.z, p.z));
        }
        return true;
    }
    if (s.shape < kBuildSourceBox || s.shape > kBuildSourceModifierBox)
        return false;
    // The other shapes are centred on the transform's position. Summing the absolute matrix terms
    // times the half size gives the box around the rotated box without visiting corners: size (2,
    // 4, 6) turned a quarter about y has half size (1, 2, 3) and extents (3, 2, 1).
    const Vector3f h(s.size.x * 0.5f, s.size.y * 0.5f, s.size.z * 0.5f);
    const Vector3f c = m.GetPosition();
    Vector3f e;
    for (int row = 0; row < 3; ++row)
        (&e.x)[row] = std::fabs(m.Get(row, 0) * h.x) + std::fabs(m.Get(row, 1) * h.y) + std::fabs(m.Get(row, 2) * h.z);
    s.boundsMin = Vector3f(c.x - e.x, c.y - e.y, c.z - e.z);
    s.boundsMax = Vector3f(c.x + e.x, c.y + e.y, c.z + e.z);
    return true;
}

// A mesh source's bounds and geometry; false, reported, when its mesh is missing or unreadable. Without
// the mesh hooks (programs without meshes) any object of the ID stands for a mesh without triangles.
bool AcquireSourceMesh(int32_t meshID, int index, RuntimeBuildSource& s)
{
    const NavMeshGeometryHooks& hooks = GetNavMeshGeometryHooks();
    NavMeshSourceMesh mesh;
    const bool found = hooks.acquireMesh != nullptr ? hooks.acquireMesh(meshID, mesh)
                                                    : Object::IDToPointer(meshID) != nullptr;
    if (!found)
    {
        LogReport(kLogModeError, 0, "RuntimeNavMeshBuilder. Source Mesh missing at index: %i", index);
        return false;
    }
    // The readable flag means something only when the hook filled the mesh in; without the hook it
    // is not consulted.
    if (hooks.acquireMesh != nullptr && !mesh.readable)
    {
        LogReport(kLogModeError, 0, "RuntimeNavMeshBuilder. Source Mesh does not allow read access: %s",
                  mesh.name);
        // The hook can hand over a geometry reference even for a mesh that is refused, and no
        // source will own it, so it is released here.
        if (mesh.geometry != nullptr)
            mesh.geometry->Release();
        return false;
    }
    // From here the source owns the geometry reference, which ReleaseGeometry gives back. Without
    // the hook the geometry stays null and HashGeometry adds nothing for it.
    s.localBounds = mesh.bounds;
    s.geometry = mesh.geometry;
    return true;
}

// The asset's local bounds as a world box: centre and extents of the transformed corners.
AABB WorldBoxOf(const AABB& localBounds, const Vector3f& assetPosition, const Quaternionf& assetRotation)
{
    Matrix4x4f toWorld;
    toWorld.SetTR(assetPosition, assetRotation);
    const Vector3f c = localBounds.m_Center, e = localBounds.m_Extent;
    const float inf = std::numeric_limits<float>::infinity();
    Vector3f lo(inf, inf, inf), hi(-inf, -inf, -inf);
    // The result encloses the turned box and so can be larger than it: a footprint with half size
    // 1 by 1, turned 45 degrees, gets half size 1.414 by 1.414.
    for (int k = 0; k < 8; ++k)
    {
        const Vector3f p = toWorld.MultiplyPoint3(
            Vector3f(c.x + (k & 1 ? e.x : -e.x), c.y + (k & 2 ? e.y : -e.y), c.z + (k & 4 ? e.z : -e.z)));
        lo = Vector3f(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
        hi = Vector3f(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
    }
    return AABB(Vector3f((lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f, (lo.z + hi.z) * 0.5f),
                Vector3f((hi.x - lo.x) * 0.5f, (hi.y - lo.y) * 0.5f, (hi.z - lo.z) * 0.5f));
}

// A terrain becomes one mesh source per patch inside the build's world box; without the terrain hooks or
// patches it adds nothing.
void AddTerrainPatches(RuntimeNavMeshBuilder& job, const NavMeshBuildSource& in, const AABB& localBounds)
{
    const NavMeshGeometryHooks& hooks = GetNavMeshGeometryHooks();
    if (hooks.collectTerrainPatches == nullptr)
        return;
    const Vector3f position = in.transform.GetPosition();
    dynamic_array<NavMeshTerrainPatch> patches(kMemTempAlloc);
    // The patches are asked for in world space, so the asset's position and rotation must already
    // be in the job.
    if (!hooks.collectTerrainPatches(in.sourceObjectID, position,
                                     WorldBoxOf(localBounds, job.assetPosition, job.assetRotation), patches))
        return;
    for (const NavMeshTerrainPatch& patch : patches)
    {
        if (patch.geometry == nullptr)
            continue;
        RuntimeBuildSource s{};
        s.geometry = patch.geometry;
        // Patch bounds arrive in world space, but ComputeSourceBounds multiplies local bounds by
        // the transform, so the position is taken off first. With a transform that only moves by
        // 100, a patch centred at 130 is stored at 30 and lands on 130 again.
        s.localBounds = AABB(patch.worldBounds.m_Center - position, patch.worldBounds.m_Extent);
        s.transform = in.transform;
        s.shape = kBuildSourceMesh;
        s.area = uint8_t(in.area);
        s.size = in.size;
        job.sources.push_back(s);
    }
}

// Gives back the source's one reference. Clearing the pointer keeps a second call on the same
// source from releasing it twice.
void ReleaseGeometry(RuntimeBuildSource& s)
{
    if (s.geometry != nullptr)
        s.geometry->Release();
    s.geometry = nullptr;
}

// Mixes in the vertex and index data itself, so a mesh edited in place changes the hash although
// its transform does not. With no geometry, no reading hook or empty arrays the running hash stays
// as it was.
void HashGeometry(const RuntimeBuildSource& s, uint64_t& h1, uint64_t& h2)
{
    const NavMeshGeometryHooks& hooks = GetNavMeshGeometryHooks();
    if (s.geometry == nullptr || hooks.readTriangles == nullptr)
        return;
    dynamic_array<Vector3f> positions(kMemTempAlloc);
    dynamic_array<int32_t> triangles(kMemTempAlloc);
    hooks.readTriangles(*s.geometry, positions, triangles);
    if (!positions.empty())
        SpookyHash::Hash128(positions.data(), positions.size() * sizeof(Vector3f), &h1, &h2);
    if (!triangles.empty())
        SpookyHash::Hash128(triangles.data(), triangles.size() * sizeof(int32_t), &h1, &h2);
}

// The two words go in as seeds and come out as the new hash, which chains the pieces. The order of
// calls is therefore part of the result: changing it makes the stored hashes of unchanged tiles
// stop matching.
void HashPiece(const void* data, size_t size, uint64_t& h1, uint64_t& h2)
{
    SpookyHash::Hash128(data, size, &h1, &h2);
}

// Runs body over count tiles on the job system, or in place where a program has none.
void ForEachTile(JobDoneFence& fence, JobForEachFunc body, void* job, size_t count)
{
    // In place, the work is finished on return and the fence is left as it came.
    if (GetJobQueue() == nullptr)
    {
        for (size_t i = 0; i < count; ++i)
            body(job, unsigned(i));
        return;
    }
    EnqueueJobForEach(&fence, body, job, unsigned(count), nullptr, 1);
}

// Each job writes just the hash of its own slot, so the slots need no lock. The results array must
// not be resized before the fence is through.
void HashTileJob(void* user, unsigned i)
{
    RuntimeNavMeshBuilder& job = *static_cast<RuntimeNavMeshBuilder*>(user);
    job.results[i].m_Hash = HashTileInputs(job, job.tileCoords[i * 2], job.tileCoords[i * 2 + 1]);
}

// Builds one tile into its own slot. A job that finds the build cancelled leaves its mesh data
// empty and does not count itself, so progress then stays below 1.
void BuildTileJob(void* user, unsigned i)
{
    RuntimeNavMeshBuilder& job = *static_cast<RuntimeNavMeshBuilder*>(user);
    if (job.cancelled.load(std::memory_order_relaxed))
        return;
    NavMeshTileBuildInput input;
    input.settings = job.settings;
    input.base = job.base;
    input.sources = job.sources.data();
    input.sourceCount = job.sources.size();
    BuildTile(input, job.tileCoords[i * 2], job.tileCoords[i * 2 + 1], job.results[i].m_MeshData);
    // Relaxed order is enough for a counter that only reports progress; readers of the mesh data
    // wait for the fence instead.
    job.builtTiles.fetch_add(1, std::memory_order_relaxed);
}
} // namespace

// Running jobs hold the address of this object and read its sources, so the wait must come before
// the geometry is released.
RuntimeNavMeshBuilder::~RuntimeNavMeshBuilder()
{
    WaitForJobFence(tileFence);
    for (RuntimeBuildSource& s : sources)
        ReleaseGeometry(s);
}

// Three tiles built out of eight give 0.375. The divisor is the scheduled count, because
// ScheduleTileBuilds shrinks the results to the changed tiles before it starts the builds.
float GetBuildProgress(const RuntimeNavMeshBuilder* job)
{
    if (job == nullptr || job->results.empty())
        return 0.0f;
    return float(job->builtTiles.load(std::memory_order_relaxed)) / float(job->results.size());
}

void PrepareSources(RuntimeNavMeshBuilder& job, const NavMeshBuildSource* sources, size_t count,
                    const Vector3f& assetPosition, const Quaternionf& assetRotation, const AABB& localBounds)
{
    // This is a starting capacity rather than a limit: one terrain can add many sources.
    job.sources.reserve(count);
    // The pose is stored before the loop because AddTerrainPatches reads it from the job.
    job.assetPosition = assetPosition;
    job.assetRotation = assetRotation;
    for (size_t i = 0; i < count; ++i)
    {
        const NavMeshBuildSource& in = sources[i];
        // Areas 0 to 31 pass; 32 is reported and skipped, and the remaining sources still go in.
        if (in.area < 0 || in.area >= kNavMeshAreaCount)
        {
            LogReport(kLogModeError, 0, "RuntimeNavMeshBuilder. Source area out of range at index: %i", int(i));
            continue;
        }
        if (in.shape == kBuildSourceTerrain)
        {
            AddTerrainPatches(job, in, localBounds);
            continue;
        }
        RuntimeBuildSource s{};
        if (in.shape == kBuildSourceMesh && !AcquireSourceMesh(in.sourceObjectID, int(i), s))
            continue;
        // The transform is still the caller's here; ScheduleTileBuilds brings it into the asset's
        // space.
        s.transform = in.transform;
        s.shape = uint8_t(in.shape);
        s.area = uint8_t(in.area);
        s.size = in.size;
        job.sources.push_back(s);
    }
}

Hash128 HashTileInputs(const RuntimeNavMeshBuilder& job, int32_t x, int32_t z)
{
    Hash128 result;
    NavMeshTileConfig cfg;
    // An all-zero result marks a tile not to be built. A cancelled job or a tile without a
    // configuration takes this way out too.
    if (job.cancelled.load(std::memory_order_relaxed) || !ComputeTileConfig(cfg, x, z, job.base))
        return result;
    uint64_t h1 = 0, h2 = 0;
    HashPiece(&job.settings, sizeof(job.settings), h1, h2);
    HashPiece(&x, sizeof(x), h1, h2);
    HashPiece(&z, sizeof(z), h1, h2);
    HashPiece(cfg.bmin, sizeof(cfg.bmin), h1, h2);
    HashPiece(cfg.bmax, sizeof(cfg.bmax), h1, h2);
    bool any = false;
    for (const RuntimeBuildSource& s : job.sources)
    {
        // Sources that miss the tile stay out of its hash, so moving something far away does not
        // rebuild it. The sources are hashed in list order, hence reordering them can change the
        // hash.
        if (!Touches(s.boundsMin, s.boundsMax, cfg.bmin, cfg.bmax))
            continue;
        any = true;
        HashPiece(&s.transform, sizeof(s.transform), h1, h2);
        HashPiece(&s.area, 1, h1, h2);
        HashPiece(&s.shape, 1, h1, h2);
        if (s.shape == kBuildSourceMesh)
            HashGeometry(s, h1, h2);
        else
            HashPiece(&s.size, sizeof(s.size), h1, h2);
    }
    if (any)
    {
        std::memcpy(result.bytes, &h1, 8);
        std::memcpy(result.bytes + 8, &h2, 8);
    }
    return result;
}

void ScheduleTileBuilds(const NavMeshData& data, RuntimeNavMeshBuilder& job, const NavMeshBuildSettings& validated,
                        const AABB& localBounds)
{
    Matrix4x4f toAsset;
    // The inverse of the asset's pose takes world positions into the asset's space, where the tile
    // grid and the local bounds lie.
    toAsset.SetTRInverse(job.assetPosition, job.assetRotation);
    const Vector3f buildMin = localBounds.GetMin(), buildMax = localBounds.GetMax();
    const float bMin[3] = {buildMin.x, buildMin.y, buildMin.z}, bMax[3] = {buildMax.x, buildMax.y, buildMax.z};

    const float inf = std::numeric_limits<float>::infinity();
    Vector3f srcMin(inf, inf, inf), srcMax(-inf, -inf, -inf);
    for (size_t i = 0; i < job.sources.size();)
    {
        RuntimeBuildSource& s = job.sources[i];
        // The source's transform is overwritten with the product, so this loop may run only once
        // per job.
        Matrix4x4f m = toAsset;
        m *= s.transform;
        s.transform = m;
        if (!ComputeSourceBounds(s))
        {
            LogReport(kLogModeError, 0, "RuntimeNavMeshBuilder. Unknown source type: %i\n", int(s.shape));
            s.boundsMin = s.boundsMax = Vector3f(0, 0, 0);
        }
        if (!Touches(s.boundsMin, s.boundsMax, bMin, bMax))
        {
            // A source outside the build box is replaced by the last one, and i stays put so that
            // the moved one is tested next. Its reference goes with the copy, so the popped entry
            // must not be released.
            ReleaseGeometry(s);
            s = job.sources[job.sources.size() - 1];
            job.sources.pop_back();
            continue;
        }
        srcMin = Vector3f(std::min(srcMin.x, s.boundsMin.x), std::min(srcMin.y, s.boundsMin.y),
                          std::min(srcMin.z, s.boundsMin.z));
        srcMax = Vector3f(std::max(srcMax.x, s.boundsMax.x), std::max(srcMax.y, s.boundsMax.y),
                          std::max(srcMax.z, s.boundsMax.z));
        ++i;
    }

    // The settings must be in place before the hash jobs start, since they are the first piece of
    // each hash.
    job.settings = validated;
    const dynamic_array<NavMeshTileData>& current = data.GetNavMeshTiles();
    // The tiled region is the overlap of what the sources cover and the build box: sources from 5
    // to 40 in a box from -10 to 20 give 5 to 20.
    const float effMin[3] = {std::max(srcMin.x, bMin[0]), std::max(srcMin.y, bMin[1]), std::max(srcMin.z, bMin[2])};
    const float effMax[3] = {std::min(srcMax.x, bMax[0]), std::min(srcMax.y, bMax[1]), std::min(srcMax.z, bMax[2])};
    if (job.sources.empty() || effMin[0] > effMax[0] || effMin[1] > effMax[1] || effMin[2] > effMax[2])
    {
        // With nothing left to build on, every tile of the asset goes, and the empty results make
        // ApplyBuildResults a pure removal.
        for (size_t i = 0; i < current.size(); ++i)
            job.removals.push_back(int32_t(i));
        return;
    }

    job.base = ComputeBaseTileConfig(validated, effMin, effMax);
    const float tileWidth = float(job.base.tileSize) * job.base.cs;
    // Rounding down keeps the grid fixed at the asset's origin, also for negative positions. With
    // 100 cells of 0.25 a tile is 25 wide, so -30 to 30 covers tiles -2 to 1.
    const int x0 = int(std::floor(job.base.bmin[0] / tileWidth)), x1 = int(std::floor(job.base.bmax[0] / tileWidth));
    const int z0 = int(std::floor(job.base.bmin[2] / tileWidth)), z1 = int(std::floor(job.base.bmax[2] / tileWidth));

    // Hash every tile; keep those whose hash the asset does not have yet, in their order.
    for (int z = z0; z <= z1; ++z)
        for (int x = x0; x <= x1; ++x)
        {
            job.tileCoords.push_back(x);
            job.tileCoords.push_back(z);
        }
    const size_t tileCount = job.tileCoords.size() / 2;
    if (!job.results.resize_initialized(tileCount))
    {
        // Out of memory: the asset keeps its tiles.
        job.tileCoords.clear();
        return;
    }
    JobDoneFence hashFence;
    ForEachTile(hashFence, HashTileJob, &job, tileCount);
    // The comparisons below read the hashes, so they all have to be there first.
    WaitForJobFence(hashFence);

    for (size_t i = 0; i < current.size(); ++i)
    {
        bool kept = false;
        for (const NavMeshTileData& tile : job.results)
            kept = kept || tile.m_Hash == current[i].m_Hash;
        if (!kept)
            job.removals.push_back(int32_t(i));
    }
    size_t scheduled = 0;
    for (size_t t = 0; t < tileCount; ++t)
    {
        const Hash128 hash = job.results[t].m_Hash;
        if (!hash.IsValid())
            continue;
        bool known = false;
        for (const NavMeshTileData& tile : current)
            known = known || tile.m_Hash == hash;
        if (known)
            continue;
        // The kept tiles are packed to the front. As scheduled never exceeds t, no entry is
        // overwritten before it has been read.
        job.results[scheduled].m_Hash = hash;
        job.tileCoords[scheduled * 2] = job.tileCoords[t * 2];
        job.tileCoords[scheduled * 2 + 1] = job.tileCoords[t * 2 + 1];
        ++scheduled;
    }
    // The arrays get their final size before the builds start, because the jobs write through them
    // from then on.
    job.results.resize_initialized(scheduled);
    job.tileCoords.resize_initialized(scheduled * 2);
    if (scheduled > 0)
        ForEachTile(job.tileFence, BuildTileJob, &job, scheduled);
}

void ApplyBuildResults(NavMeshData& data, RuntimeNavMeshBuilder& job, const AABB& localBounds)
{
    WaitForJobFence(job.tileFence);
    if (job.cancelled.load(std::memory_order_relaxed))
        return;
    if (!job.removals.empty() || !job.results.empty())
    {
        NavMeshManager& manager = GetNavMeshManager();
        dynamic_array<int32_t> surfaces(kMemTempAlloc);
        // Removals are indices into the asset's present tile list, so the loaded surfaces drop
        // their tiles before UpdateTiles applies the same list to the asset. The surfaces are
        // synchronised last, when the list of added tiles exists.
        manager.CollectSurfaces(&data, surfaces);
        for (int32_t surface : surfaces)
            manager.RemoveTiles(surface, job.removals);
        dynamic_array<int32_t> added(kMemTempAlloc);
        data.UpdateTiles(job.removals, job.results, added);
        data.SetSourceBounds(localBounds);
        data.SetBuildSettings(job.settings);
        for (int32_t surface : surfaces)
            manager.SyncNavMeshData(surface, job.settings, added);
    }
}

bool RunNavMeshBuild(NavMeshData* data, const NavMeshBuildSettings& settings, const NavMeshBuildSource* sources,
                     size_t count, const AABB& localBounds)
{
    if (data == nullptr)
        return false;
    InstallNavMeshBuildAllocator();
    // The validated settings are the ones hashed, built with and stored, so raw values never reach
    // a tile.
    const NavMeshBuildSettings validated = ValidateNavMeshBuildSettings(settings);
    // The job lives on this stack frame while workers use its address. ApplyBuildResults waits for
    // them, and the destructor waits again before anything is freed.
    RuntimeNavMeshBuilder job;
    PrepareSources(job, sources, count, data->GetPosition(), data->GetRotation(), localBounds);
    ScheduleTileBuilds(*data, job, validated, localBounds);
    ApplyBuildResults(*data, job, localBounds);
    return true;
}
