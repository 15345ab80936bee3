/*
 * Bakes navigation data for surfaces described in a data file and adds the results to the file's
 * objects. For each pending bake the settings are read and checked, then enabled renderers or box
 * colliders in the described scene become build sources, with modifiers changing their area or
 * dropping them and modifier volumes added as boxes. The run-time builder works on those sources
 * and fetches their triangles through two hook functions, which find the meshes through a
 * file-level pointer set just for the build. The finished data is stored as a new object, and the
 * surface's reference field is pointed at its identifier.
 */
#include "Tools/DataWriter/Generators/NavigationBaker.h"

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Meshes/Mesh/MeshGeometry.h"
#include "Runtime/Navigation/Building/NavMeshBuildSources.h"
#include "Runtime/Navigation/Building/NavMeshSourceGeometry.h"
#include "Runtime/Navigation/Building/RuntimeNavMeshBuilder.h"
#include "Runtime/Navigation/Data/NavMeshData.h"
#include "Tools/DataWriter/BuiltObject.h"
#include "Tools/DataWriter/DescribedObject.h"
#include "Tools/DataWriter/Generators/GeneratorReader.h"
#include "Tools/DataWriter/Generators/SceneView.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>

namespace
{
using namespace SceneDescription;

// The fallback stands in for a field that is absent or not an array. An array that is present but
// empty comes back empty, which AppliesToAgent treats differently from the fallback {-1}.
std::vector<int32_t> IntegerList(const DescribedObject& object, const char* name, std::vector<int32_t> fallback)
{
    const DescribedField* field = FindMember(object.fields, name);
    if (field == nullptr || field->kind != DescribedField::kArray)
        return fallback;
    std::vector<int32_t> values;
    for (const DescribedField& item : field->children)
        values.push_back(int32_t(item.integer));
    return values;
}

// An empty list matches no agent. The wildcard -1 counts in first place: {-1} matches agent type
// 3, while {0, 2} does not.
bool AppliesToAgent(const std::vector<int32_t>& agentTypes, int32_t agentType)
{
    return !agentTypes.empty() &&
           (agentTypes[0] == -1 || std::find(agentTypes.begin(), agentTypes.end(), agentType) != agentTypes.end());
}

// The meshes of the bake, reached by the run-time builder through its geometry hooks while it runs.
std::vector<Mesh*>* s_BakeMeshes = nullptr;

bool AcquireBakeMesh(int32_t meshID, NavMeshSourceMesh& out)
{
    // Mesh IDs start at 1, because BakeOne uses 0 for "no ID yet"; ID 1 is the table's first
    // entry. With no bake running the pointer is null and the request is refused.
    if (s_BakeMeshes == nullptr || meshID < 1 || size_t(meshID) > s_BakeMeshes->size())
        return false;
    Mesh& mesh = *(*s_BakeMeshes)[size_t(meshID) - 1];
    out.readable = true;
    out.name = mesh.GetName();
    out.bounds = mesh.GetBounds();
    out.geometry = mesh.AcquireSharedMeshData();
    return true;
}

void ReadBakeTriangles(const ThreadSharedData& shared, dynamic_array<Vector3f>& positions,
                       dynamic_array<int32_t>& triangles)
{
    // The cast holds because the shared data handed out by AcquireBakeMesh comes from a Mesh made
    // by MakeBakeMesh.
    const MeshGeometry& geometry = static_cast<const MeshGeometry&>(shared);
    const StrideIterator it = geometry.vertexData.MakeStrideIterator(kVertexChannelPosition);
    const uint32_t count = geometry.vertexData.GetVertexCount();
    for (uint32_t v = 0; v < count; ++v)
    {
        // Positions are copied by stride, since a vertex may take more bytes than its three
        // floats.
        Vector3f p;
        std::memcpy(&p, it.pointer + size_t(it.stride) * v, sizeof(p));
        positions.push_back(p);
    }
    // Reads 16-bit indices, the width MakeBakeMesh writes, and widens them to the builder's 32
    // bits. The two functions must keep the same index width.
    const uint16_t* indices = geometry.GetIndices();
    for (uint32_t i = 0; i < geometry.GetIndexCount(); ++i)
        triangles.push_back(indices[i]);
}

// A mesh holding the described mesh's triangles, for the builder to read.
Mesh* MakeBakeMesh(const DescribedObject& described)
{
    Mesh* mesh = PLIMO_NEW(Mesh, kMemGeometry)(kMemGeometry, kCreateObjectFromNonMainThread);
    // The positions are a flat list of floats, three to a vertex, so 12 floats make 4 vertices. A
    // position channel is all the bake reads.
    const uint32_t vertexCount = uint32_t(described.meshPositions.size() / 3);
    mesh->ReshapeVerticesDefault(vertexCount, 1u << kVertexChannelPosition);
    StrideIterator it = mesh->GetWritableGeometry().vertexData.MakeStrideIterator(kVertexChannelPosition);
    for (uint32_t v = 0; v < vertexCount; ++v, it.pointer += it.stride)
        std::memcpy(it.pointer, described.meshPositions.data() + size_t(v) * 3, sizeof(float) * 3);
    MeshGeometry& geometry = mesh->GetWritableGeometry();
    std::vector<uint16_t> indices(described.meshTriangles.begin(), described.meshTriangles.end());
    // The index buffer is stored as bytes, so the range is given in bytes: 6 indices fill 12.
    geometry.indexBuffer.assign(reinterpret_cast<const uint8_t*>(indices.data()),
                                reinterpret_cast<const uint8_t*>(indices.data() + indices.size()));
    // One sub-mesh spans all indices and vertices, so the described mesh is baked whole.
    SubMesh subMesh;
    subMesh.indexCount = uint32_t(indices.size());
    subMesh.vertexCount = vertexCount;
    geometry.subMeshes.push_back(subMesh);
    // Must follow the vertex copy. BakeOne uses these bounds for the box test and for the extent
    // of the whole build, so stale bounds would drop or cut off geometry.
    mesh->RecalculateBounds();
    return mesh;
}

// The axis-aligned box of a box turned by the matrix, as the surface computes it.
void TransformBounds(const Matrix4x4f& m, const Vector3f& centre, const Vector3f& size, Vector3f& low, Vector3f& high,
                     bool& any)
{
    // The size is the full edge length, not the half extent. Each world half extent sums the
    // absolute matrix row times the size, then halves it: a box of size 2 turned 45 degrees about
    // Y gets a half width of (0.707 * 2 + 0.707 * 2) * 0.5 = 1.414 in X and keeps 1 in Y. When
    // "any" is false the result replaces low and high; otherwise it is merged into them, so one
    // pair can gather many boxes.
    const Vector3f c = m.MultiplyPoint3(centre);
    Vector3f half;
    for (int row = 0; row < 3; ++row)
        (&half.x)[row] = (std::fabs(m.Get(row, 0)) * size.x + std::fabs(m.Get(row, 1)) * size.y +
                          std::fabs(m.Get(row, 2)) * size.z) *
                         0.5f;
    const Vector3f lo = c - half, hi = c + half;
    low = any ? Vector3f(std::min(low.x, lo.x), std::min(low.y, lo.y), std::min(low.z, lo.z)) : lo;
    high = any ? Vector3f(std::max(high.x, hi.x), std::max(high.y, hi.y), std::max(high.z, hi.z)) : hi;
    any = true;
}

// A modifier that passed the surface's filters, reduced to what the source loop needs. The root is
// the identifier of the game object that carries it, and its effect reaches that object and those
// below it.
struct Modifier
{
    int64_t root;
    bool replaceArea, exclude;
    int32_t area;
};

// Runs one bake from reading its settings to filling "baked". It returns false with the error set
// at the first problem, and changes the surface's own field last, so a failed bake leaves that
// field as it was.
bool BakeOne(std::vector<DescribedObject>& objects, const PendingNavigationBake& pending, DescribedObject& baked,
             std::string& error)
{
    const DescribedObject& surface = objects[pending.surface];
    const std::string path = "bake";
    GeneratorReader reader(*pending.bake, path, error);
    int64_t identifier = 0;
    std::string name;
    NavMeshBuildSettings settings;
    double radius = 0, height = 0, climb = 0, slope = 0;
    bool prefab = false;
    if (!reader.Valid())
        return false;
    if (!reader.Has("localIdentifier"))
        return reader.Fail("localIdentifier", "is required: the baked NavMeshData's identifier in this file");
    if (!reader.Integer("localIdentifier", 0, 1, int64_t(1) << 62, identifier) || !reader.String("name", "", name) ||
        !reader.NumberAbove("agentRadius", settings.agentRadius, 0, 100, radius) ||
        !reader.NumberAbove("agentHeight", settings.agentHeight, 0, 100, height) ||
        !reader.Number("agentClimb", settings.agentClimb, 0, 100, climb) ||
        !reader.Number("agentSlope", settings.agentSlope, 0, 60, slope) || !reader.Bool("prefab", false, prefab) ||
        !reader.Finish())
        return false;
    // The baked object will be referenced by this identifier, so it must not collide with an
    // object already in the list.
    for (const DescribedObject& object : objects)
        if (object.localIdentifier == identifier)
            return reader.Fail("localIdentifier", "is the identifier of another object of the file");
    // A scene's own navigation settings hold their data in "m_NavMeshData" and gather the whole scene.
    const bool sceneSettings = surface.className == "NavMeshSettings";
    // Points into the object list and is written at the very end, so the list must not grow or
    // shrink while this function runs.
    DescribedField* bakedData = nullptr;
    for (DescribedField& field : objects[pending.surface].fields)
        if (sceneSettings ? field.name == "m_NavMeshData"
                          : field.name == "bakedData" || field.name == "m_BakedNavMeshData")
            bakedData = &field;
    // Checked before the costly gathering and building. The field has to be a reference already,
    // because the end of the bake fills in its file and path IDs and does not change its kind.
    if (bakedData == nullptr || bakedData->kind != DescribedField::kReference)
    {
        error = sceneSettings ? "\"bake\" sets the settings' \"m_NavMeshData\", which their \"fields\" must describe as "
                                "a PPtr<NavMeshData>"
                              : "\"bake\" sets the surface's \"bakedData\", which its \"fields\" must describe as a "
                                "PPtr<NavMeshData>";
        return false;
    }

    const SceneView scene(objects);
    const int64_t surfaceObject = LocalReference(surface, "m_GameObject");
    const int32_t agentType = int32_t(NumberField(surface, "agentType", 0));
    const int32_t scope = int32_t(NumberField(surface, "collectScope", 0));
    const Vector3f boxSize = VectorField(surface, "boxSize", Vector3f(10, 10, 10));
    const Vector3f boxCenter = VectorField(surface, "boxCenter", Vector3f(0, 2, 0));
    // The default -1 becomes a mask with all 32 bits set. The step through a signed integer
    // matters: converting a negative floating-point value straight to an unsigned type is
    // undefined.
    const uint32_t layers = uint32_t(int64_t(NumberField(surface, "includedLayers", -1)));
    const int32_t geometrySource = int32_t(NumberField(surface, "geometrySource", 0));
    const int32_t defaultArea = int32_t(NumberField(surface, "defaultAreaType", 0));
    const bool skipAgents = NumberField(surface, "skipAgents", 1) != 0;
    const bool skipObstacles = NumberField(surface, "skipObstacles", 1) != 0;
    if (scope < 0 || scope > 2)
    {
        error = "the surface's \"collectScope\" is 0 (everything), 1 (inside its box) or 2 (its children)";
        return false;
    }
    settings.agentTypeID = agentType;
    settings.agentRadius = float(radius);
    settings.agentHeight = float(height);
    settings.agentClimb = float(climb);
    settings.agentSlope = float(slope);
    // Tile and voxel size count when their custom switch is on. The manual flag and the value are
    // set together; otherwise the settings keep their defaults.
    if (NumberField(surface, "customTileSize", 0) != 0)
    {
        settings.manualTileSize = 1;
        settings.tileSize = int32_t(NumberField(surface, "tileSize", 256));
    }
    if (NumberField(surface, "customVoxelSize", 0) != 0)
    {
        settings.manualCellSize = 1;
        settings.cellSize = float(NumberField(surface, "voxelSize", 0));
    }

    Matrix4x4f surfaceMatrix;
    Vector3f surfacePosition;
    Quaternionf surfaceRotation;
    scene.WorldOf(surfaceObject, surfaceMatrix, surfacePosition, surfaceRotation);
    // Both matrices leave out the surface's scale. The build bounds are measured in this frame,
    // and the baked data later gets the same position and rotation, so the three must stay in
    // step.
    Matrix4x4f surfaceTR, worldToSurface;
    surfaceTR.SetTR(surfacePosition, surfaceRotation);
    worldToSurface.SetTRInverse(surfacePosition, surfaceRotation);
    Vector3f boxLow, boxHigh;
    bool boxAny = false;
    // This world box encloses the turned one and can be larger: a 10 by 10 by 10 box turned 45
    // degrees about Y reaches 7.07 from its centre in X instead of 5. It serves as a coarse
    // filter, while the builder receives the unturned box in the surface's space.
    TransformBounds(surfaceTR, boxCenter, boxSize, boxLow, boxHigh, boxAny);
    // The common filter for geometry, modifiers and volumes: active, on an included layer and, for
    // scope 2, under the surface. The remainder by 32 keeps the shift in range. With a mask of 1,
    // an object on layer 8 tests bit 256 and is left out.
    auto counts = [&](int64_t gameObject) {
        return scene.ActiveInHierarchy(gameObject, prefab ? surfaceObject : 0) &&
               (layers & (1u << (uint32_t(scene.LayerOf(gameObject)) % 32))) != 0 &&
               (scope != 2 || scene.IsUnder(gameObject, surfaceObject));
    };

    std::vector<Modifier> modifiers;
    // Modifiers pass the same filter as geometry, so one on an excluded layer has no effect even
    // on children whose layer is included. A missing "agentTypes" means all agents.
    for (const DescribedObject* modifier : scene.Behaviours("NavMeshModifier"))
    {
        const int64_t owner = LocalReference(*modifier, "m_GameObject");
        if (NumberField(*modifier, "m_Enabled", 1) == 0 || !counts(owner) ||
            !AppliesToAgent(IntegerList(*modifier, "agentTypes", {-1}), agentType))
            continue;
        modifiers.push_back({owner, NumberField(*modifier, "replaceArea", 0) != 0,
                             NumberField(*modifier, "excludeFromBuild", 0) != 0,
                             int32_t(NumberField(*modifier, "areaType", 0))});
    }

    std::vector<NavMeshBuildSource> sources;
    // The meshes are made with PLIMO_NEW and need the matching delete. Holding them in unique_ptr
    // frees them on the error returns as well.
    struct MeshDeleter
    {
        void operator()(Mesh* mesh) const { PLIMO_DELETE(mesh, kMemGeometry); }
    };
    std::vector<std::unique_ptr<Mesh, MeshDeleter>> meshes;
    // The table lists the meshes in ID order for the hooks, without owning them. The map below it
    // leads from a described mesh's identifier to its ID, so renderers that share a mesh share one
    // copy.
    std::vector<Mesh*> meshTable;
    std::map<int64_t, int32_t> meshIDs;
    for (const DescribedObject& component : objects)
    {
        // Source 0 takes mesh renderers and 1 takes box colliders; other values gather no
        // geometry.
        const bool renderer = geometrySource == 0 && component.className == "MeshRenderer";
        const bool collider = geometrySource == 1 && component.className == "BoxCollider";
        const int64_t owner = LocalReference(component, "m_GameObject");
        if ((!renderer && !collider) || NumberField(component, "m_Enabled", 1) == 0 || !counts(owner))
            continue;
        if ((skipAgents && scene.Has(owner, "NavMeshAgent")) || (skipObstacles && scene.Has(owner, "NavMeshObstacle")))
            continue;
        NavMeshBuildSource source{};
        Vector3f position;
        Quaternionf rotation;
        scene.WorldOf(owner, source.transform, position, rotation);
        source.area = defaultArea;
        if (renderer)
        {
            const DescribedObject* mesh = nullptr;
            for (const DescribedObject* filter : scene.ComponentsOf(owner))
                if (filter->className == "MeshFilter")
                    mesh = scene.Find(LocalReference(*filter, "m_Mesh"));
            // A renderer without a mesh that can be found is passed over, but one whose object is
            // no mesh or has no triangles stops the bake, since there is nothing to read from it.
            if (mesh == nullptr)
                continue;
            if (mesh->className != "Mesh" || mesh->meshTriangles.empty())
            {
                error = "the mesh " + std::to_string(mesh->localIdentifier) +
                        " a baked renderer shows is no mesh built in this file";
                return false;
            }
            // Looking up a new identifier inserts 0, which marks a mesh not built yet. The first
            // renderer of the first mesh builds it and gets ID 1; a second renderer of that mesh
            // finds 1 and reuses it.
            int32_t& id = meshIDs[mesh->localIdentifier];
            if (id == 0)
            {
                meshes.emplace_back(MakeBakeMesh(*mesh));
                meshTable.push_back(meshes.back().get());
                id = int32_t(meshTable.size());
            }
            source.shape = kBuildSourceMesh;
            source.sourceObjectID = id;
        }
        else
        {
            source.shape = kBuildSourceBox;
            source.size = VectorField(component, "m_Size", Vector3f(1, 1, 1));
            // Moves the collider's centre into the transform, so the later steps can treat the box
            // as centred on its own origin.
            source.transform.Translate(VectorField(component, "m_Center", Vector3f(0, 0, 0)));
        }
        // The deepest modifier above the source decides.
        const Modifier* applied = nullptr;
        // Starts at the largest value so that any match is nearer. The walk counts parents from
        // the source up to the modifier: with modifiers on the parent and grandparent the steps
        // are 1 and 2, and the parent's wins. On a tie the first one gathered stays. The limit of
        // 1024 ends the walk if the parents form a loop.
        size_t depth = ~size_t(0);
        for (const Modifier& modifier : modifiers)
        {
            size_t steps = 0;
            int64_t at = owner;
            while (at != 0 && at != modifier.root && steps < 1024)
            {
                at = scene.ParentOf(at);
                ++steps;
            }
            if (at == modifier.root && steps < depth)
            {
                depth = steps;
                applied = &modifier;
            }
        }
        // Just the nearest modifier is consulted. One that neither excludes nor replaces still
        // hides those above it, so its object stays in the build with the default area even under
        // an excluding parent.
        if (applied != nullptr && applied->exclude)
            continue;
        if (applied != nullptr && applied->replaceArea)
            source.area = applied->area;
        if (scope == 1)
        {
            Vector3f low, high;
            bool any = false;
            const Vector3f centre = renderer ? meshTable[size_t(source.sourceObjectID) - 1]->GetBounds().m_Center
                                             : Vector3f(0, 0, 0);
            const Vector3f size = renderer ? meshTable[size_t(source.sourceObjectID) - 1]->GetBounds().m_Extent * 2.0f
                                           : source.size;
            TransformBounds(source.transform, centre, size, low, high, any);
            // Drops a source when the boxes are apart on at least one axis. The comparisons are
            // strict, so boxes that merely touch count as overlapping.
            if (low.x > boxHigh.x || high.x < boxLow.x || low.y > boxHigh.y || high.y < boxLow.y || low.z > boxHigh.z ||
                high.z < boxLow.z)
                continue;
        }
        sources.push_back(source);
    }
    for (const DescribedObject* volume : scene.Behaviours("NavMeshModifierVolume"))
    {
        const int64_t owner = LocalReference(*volume, "m_GameObject");
        if (NumberField(*volume, "m_Enabled", 1) == 0 || !counts(owner) ||
            !AppliesToAgent(IntegerList(*volume, "agentTypes", {-1}), agentType))
            continue;
        Matrix4x4f matrix;
        Vector3f position;
        Quaternionf rotation;
        scene.WorldOf(owner, matrix, position, rotation);
        const Vector3f size = VectorField(*volume, "boxSize", Vector3f(4, 3, 4));
        // The lengths of the matrix columns give the object's world scale. The source's transform
        // carries position and rotation alone, so the scale has to go into the size: a 4 by 3 by 4
        // volume on an object scaled 2 in X becomes 8 by 3 by 4. The centre goes through the full
        // matrix and is scaled there.
        const Vector3f scale(std::sqrt(matrix.Get(0, 0) * matrix.Get(0, 0) + matrix.Get(1, 0) * matrix.Get(1, 0) +
                                       matrix.Get(2, 0) * matrix.Get(2, 0)),
                             std::sqrt(matrix.Get(0, 1) * matrix.Get(0, 1) + matrix.Get(1, 1) * matrix.Get(1, 1) +
                                       matrix.Get(2, 1) * matrix.Get(2, 1)),
                             std::sqrt(matrix.Get(0, 2) * matrix.Get(0, 2) + matrix.Get(1, 2) * matrix.Get(1, 2) +
                                       matrix.Get(2, 2) * matrix.Get(2, 2)));
        NavMeshBuildSource source{};
        source.transform.SetTR(matrix.MultiplyPoint3(VectorField(*volume, "boxCenter", Vector3f(0, 1, 0))), rotation);
        source.size = Vector3f(size.x * scale.x, size.y * scale.y, size.z * scale.z);
        source.shape = kBuildSourceModifierBox;
        source.area = int32_t(NumberField(*volume, "areaType", 0));
        sources.push_back(source);
    }
    // Checked on the finished sources, so an invalid area on a modifier that changes no source
    // does not stop the bake.
    for (const NavMeshBuildSource& source : sources)
        if (source.area < 0 || source.area > 31)
        {
            error = "\"bake\" finds an area type outside 0..31 (" + std::to_string(source.area) + ")";
            return false;
        }
    if (sources.empty())
    {
        error = "\"bake\" finds nothing to build on: no enabled " +
                std::string(geometrySource == 0 ? "mesh renderer" : "box collider") + " the surface gathers";
        return false;
    }

    // The bounds: the sources' in the surface's space, grown a little; the surface's box for scope 1.
    AABB bounds(boxCenter, Vector3f(std::fabs(boxSize.x), std::fabs(boxSize.y), std::fabs(boxSize.z)) * 0.5f);
    if (scope != 1)
    {
        // Starting from the origin as an existing point makes the boxes merge with it: sources
        // from 3 to 8 in X give bounds from 0 to 8.
        Vector3f low(0, 0, 0), high(0, 0, 0);
        bool any = true; // the surface's origin is always inside
        for (const NavMeshBuildSource& source : sources)
        {
            // Takes source space to world space and then to the surface's space; the order of the
            // product matters.
            Matrix4x4f local = worldToSurface;
            local *= source.transform;
            if (source.shape == kBuildSourceMesh)
            {
                const AABB& meshBounds = meshTable[size_t(source.sourceObjectID) - 1]->GetBounds();
                TransformBounds(local, meshBounds.m_Center, meshBounds.m_Extent * 2.0f, low, high, any);
            }
            else
                TransformBounds(local, Vector3f(0, 0, 0), source.size, low, high, any);
        }
        // The margin of 0.05 on each side gives flat geometry some thickness: a floor at height 0
        // gets bounds from -0.05 to 0.05.
        bounds = AABB((low + high) * 0.5f, (high - low) * 0.5f + Vector3f(0.05f, 0.05f, 0.05f));
    }

    NavMeshData data(kMemAI, kCreateObjectFromNonMainThread);
    // An unnamed bake takes the name of the surface's game object, or stays unnamed if that is not
    // found.
    if (name.empty())
    {
        const DescribedObject* owner = scene.Find(surfaceObject);
        const DescribedField* ownerName = owner != nullptr ? FindMember(owner->fields, "m_Name") : nullptr;
        name = ownerName != nullptr ? ownerName->text : std::string();
    }
    data.SetName(name.c_str());
    data.SetAgentTypeID(agentType);
    data.SetBuildSettings(settings);
    data.SetPosition(surfacePosition);
    data.SetRotation(surfaceRotation);
    // The builder reads the meshes through its geometry hooks: the writer's own for the bake's length.
    const NavMeshGeometryHooks previous = GetNavMeshGeometryHooks();
    NavMeshGeometryHooks hooks;
    hooks.acquireMesh = &AcquireBakeMesh;
    hooks.readTriangles = &ReadBakeTriangles;
    SetNavMeshGeometryHooks(hooks);
    // The pointer refers to a local table, so it is set just before the build and cleared right
    // after. It is shared by the whole file, so bakes must run one at a time, and no return may
    // come between here and restoring the hooks.
    s_BakeMeshes = &meshTable;
    const bool built = RunNavMeshBuild(&data, settings, sources.data(), sources.size(), bounds);
    s_BakeMeshes = nullptr;
    SetNavMeshGeometryHooks(previous);
    // A build that succeeds but leaves no tiles counts as a failure too, so no empty navigation
    // data is stored.
    if (!built || data.GetNavMeshTiles().empty())
    {
        error = "\"bake\" builds no navigation from the gathered sources";
        return false;
    }
    baked = DescribedObject();
    baked.localIdentifier = identifier;
    baked.classID = 238;
    baked.className = "NavMeshData";
    StoreBuiltObject(baked, data, "NavMeshData");
    // File ID 0 means the same file, where the caller adds the baked object under this identifier.
    bakedData->fileID = 0;
    bakedData->pathID = identifier;
    return true;
}
} // namespace

bool BakeNavigationSurfaces(std::vector<DescribedObject>& objects, const std::vector<PendingNavigationBake>& bakes,
                            std::string& error)
{
    // Results wait here until all bakes have succeeded, so a failure adds no object, and no bake
    // sees another's result among the scene's objects.
    std::vector<DescribedObject> baked(bakes.size());
    for (size_t i = 0; i < bakes.size(); ++i)
        if (!BakeOne(objects, bakes[i], baked[i], error))
        {
            // Puts the surface's identifier before the message, since BakeOne's own messages do
            // not say which surface failed.
            error = "object " + std::to_string(objects[bakes[i].surface].localIdentifier) + ": " + error;
            return false;
        }
    for (DescribedObject& object : baked)
        objects.push_back(std::move(object));
    return true;
}
