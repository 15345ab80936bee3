/*
 * Fills the cells of each requested map by casting one ray per cell towards a light.
 * BakeShadowMaps takes the requests in order and stops at the first failure. For each one BakeOne
 * checks the request, gathers the occluders of the whole file, then samples the grid. Boxes are
 * kept as inverse matrices and triangles as world corners, so HitsBox and HitsTriangle can both
 * take the same world ray. The cells are replaced only after the last check, so a map whose bake
 * fails keeps what it had.
 */
#include "Tools/DataWriter/Generators/ShadowMapBaker.h"

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Tools/DataWriter/DescribedObject.h"
#include "Tools/DataWriter/Generators/GeneratorReader.h"
#include "Tools/DataWriter/Generators/SceneView.h"

#include <algorithm>
#include <cmath>

namespace
{
using namespace SceneDescription;

// BakeOne's refusal message spells this layer out as 11, so the two must change together.
constexpr int32_t kOccluderLayer = 11;
// This is a distance in world units only because BakeOne normalises the direction it casts along.
constexpr float kRayLength = 10.0f;

struct OccluderBox
{
    Matrix4x4f toLocal; // world to the box's own space, its centre at the origin
    // Half the collider's own size, without the transform's scale, which toLocal already takes
    // out.
    Vector3f half;
};

struct Triangle
{
    // World-space corners in the mesh's index order; swapping two would turn the face round for
    // HitsTriangle.
    Vector3f a, b, c;
};

// The slab test in the box's space; the ray's parameter stays the world's, its direction unnormalised there.
bool HitsBox(const OccluderBox& box, const Vector3f& origin, const Vector3f& direction, float length)
{
    // With a box scaled by 2, a world direction of length 1 becomes 0.5 long here, so a parameter
    // of 10 still means 10 world units and can be compared with length.
    const Vector3f o = box.toLocal.MultiplyPoint3(origin), d = box.toLocal.MultiplyVector3(direction);
    const float* po = &o.x;
    const float* pd = &d.x;
    const float* ph = &box.half.x;
    bool inside = true;
    float enter = 0.0f, leave = length;
    for (int axis = 0; axis < 3; ++axis)
    {
        // Stays true only if the origin lies within all three slabs, faces included; such a ray
        // counts as a miss at the end.
        inside = inside && std::fabs(po[axis]) <= ph[axis];
        // A ray parallel to this slab never crosses its planes, so it misses if it starts outside
        // them and is otherwise left to the other axes. This also keeps the divisions below away
        // from zero.
        if (std::fabs(pd[axis]) < 1e-9f)
        {
            if (std::fabs(po[axis]) > ph[axis])
                return false;
            continue;
        }
        float t0 = (-ph[axis] - po[axis]) / pd[axis], t1 = (ph[axis] - po[axis]) / pd[axis];
        if (t0 > t1)
            std::swap(t0, t1);
        // The ray is within the box where all the slabs' intervals overlap. Starting from 0 and
        // length also drops boxes behind the origin or beyond the ray's end.
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
        if (enter > leave)
            return false;
    }
    return !inside;
}

// Front faces only: a face's normal is Cross(b - a, c - a), and the ray must come against it.
bool HitsTriangle(const Triangle& t, const Vector3f& origin, const Vector3f& direction, float length)
{
    const Vector3f e1 = t.b - t.a, e2 = t.c - t.a;
    const Vector3f p = Cross(direction, e2);
    // The determinant equals minus the dot product of the direction and the face's normal, so it
    // is positive only when the ray meets the front. The threshold below also drops edge-on and
    // zero-area triangles.
    const float det = Dot(e1, p);
    if (det < 1e-9f)
        return false;
    const float inv = 1.0f / det;
    const Vector3f s = origin - t.a;
    // u and v are the hit's weights along e1 and e2; the point is in the triangle when neither is
    // negative and their sum is at most 1.
    const float u = Dot(s, p) * inv;
    if (u < 0.0f || u > 1.0f)
        return false;
    const Vector3f q = Cross(s, e1);
    const float v = Dot(direction, q) * inv;
    if (v < 0.0f || u + v > 1.0f)
        return false;
    const float distance = Dot(e2, q) * inv;
    return distance >= 0.0f && distance <= length;
}

bool BakeOne(std::vector<DescribedObject>& objects, const PendingShadowBake& pending, std::string& error)
{
    GeneratorReader reader(*pending.bake, "bakeShadows", error);
    if (!reader.Valid() || !reader.Finish())
        return false;
    // The view keeps a reference to objects, and map and cells point into it too, so the vector
    // must not grow or shrink during the bake.
    const SceneView scene(objects);
    DescribedObject& map = objects[pending.map];
    const std::vector<const DescribedObject*> lights = scene.Behaviours("ShadowLight");
    if (lights.empty())
        return reader.FailHere("needs a ShadowLight in the file to bake against");
    DescribedField* cells = nullptr;
    for (DescribedField& field : map.fields)
        if (field.name == "cells" && field.kind == DescribedField::kArray && field.element)
            cells = &field;
    if (cells == nullptr)
        return reader.FailHere("needs the map's \"cells\" field, an int vector, to fill");
    const int64_t width = int64_t(NumberField(map, "width", 10)), height = int64_t(NumberField(map, "height", 10));
    const float cellSize = float(NumberField(map, "cellSize", 0.5)), sampleHeight = float(NumberField(map, "sampleHeight", 0));
    if (width <= 0 || height <= 0 || width * height > (int64_t(1) << 24))
        return reader.FailHere("has a grid of " + std::to_string(width) + " x " + std::to_string(height) +
                               " cells, where it needs at least one and at most 2^24");

    Matrix4x4f lightMatrix, mapMatrix, toMap;
    Vector3f lightPosition, mapPosition;
    Quaternionf rotation;
    scene.WorldOf(LocalReference(*lights.front(), "m_GameObject"), lightMatrix, lightPosition, rotation);
    // Normalised so that kRayLength is measured in world units; the minus sign turns the light's
    // forward axis back towards its source.
    const Vector3f towardsLight = -Normalize(lightMatrix.MultiplyVector3(Vector3f(0, 0, 1)));
    scene.WorldOf(LocalReference(map, "m_GameObject"), mapMatrix, mapPosition, rotation);
    if (!InvertMatrix4x4Full(mapMatrix, toMap))
        return reader.FailHere("lies under a transform of no size, where no cell can be found");

    std::vector<OccluderBox> boxes;
    std::vector<Triangle> triangles;
    for (const DescribedObject& component : objects)
    {
        const bool box = component.className == "BoxCollider", mesh = component.className == "MeshCollider";
        // Other collider kinds are picked up by name so that they can be refused below instead of
        // silently casting no shadow. Anything that is not a collider gets owner 0 and is skipped.
        const bool collider = box || mesh || component.className.find("Collider") != std::string::npos;
        const int64_t owner = collider ? LocalReference(component, "m_GameObject") : 0;
        // These filters come before the refusal, so a disabled or inactive collider of another
        // kind does not stop the bake. A missing m_Enabled counts as enabled.
        if (owner == 0 || scene.LayerOf(owner) != kOccluderLayer || NumberField(component, "m_Enabled", 1) == 0 ||
            !scene.ActiveInHierarchy(owner))
            continue;
        if (!box && !mesh)
            return reader.FailHere("meets the " + component.className + " " + std::to_string(component.localIdentifier) +
                                   " on layer 11, where it casts only against box and mesh colliders");
        Matrix4x4f world;
        Vector3f position;
        scene.WorldOf(owner, world, position, rotation);
        if (box)
        {
            // Moving the matrix to the collider's centre before inverting it lets HitsBox test a
            // box symmetric about the origin.
            Matrix4x4f centred = world, inverse;
            centred.Translate(VectorField(component, "m_Center", Vector3f(0, 0, 0)));
            // A box flattened by a zero scale has no inverse and is left out, without failing the
            // bake.
            if (!InvertMatrix4x4Full(centred, inverse))
                continue;
            boxes.push_back({inverse, VectorField(component, "m_Size", Vector3f(1, 1, 1)) * 0.5f});
            continue;
        }
        const DescribedObject* source = scene.Find(LocalReference(component, "m_Mesh"));
        if (source == nullptr || source->meshPositions.empty())
            return reader.FailHere("meets the MeshCollider " + std::to_string(component.localIdentifier) +
                                   ", whose mesh is not built in this file");
        const std::vector<float>& p = source->meshPositions;
        const std::vector<uint32_t>& index = source->meshTriangles;
        for (size_t i = 0; i + 2 < index.size(); i += 3)
        {
            Vector3f corner[3];
            for (int k = 0; k < 3; ++k)
            {
                const size_t v = size_t(index[i + size_t(k)]) * 3;
                // v is the offset of the vertex's x among packed floats: vertex 4 starts at 12 and
                // needs 14 to exist.
                if (v + 2 >= p.size())
                    return reader.FailHere("meets a mesh whose triangles name vertices it lacks");
                corner[k] = world.MultiplyPoint3(Vector3f(p[v], p[v + 1], p[v + 2]));
            }
            triangles.push_back({corner[0], corner[1], corner[2]});
        }
    }

    std::vector<int32_t> baked(size_t(width * height), 0);
    for (int64_t x = 0; x < width; ++x)
        for (int64_t z = 0; z < height; ++z)
        {
            // The steps run along the world's axes, whatever the map's rotation or scale.
            const Vector3f centre = mapPosition + Vector3f(float(x) * cellSize, sampleHeight, float(z) * cellSize);
            bool hit = false;
            for (size_t b = 0; b < boxes.size() && !hit; ++b)
                hit = HitsBox(boxes[b], centre, towardsLight, kRayLength);
            for (size_t t = 0; t < triangles.size() && !hit; ++t)
                hit = HitsTriangle(triangles[t], centre, towardsLight, kRayLength);
            // The cell the game's SetCell finds for the centre: through the map's own space, unclamped.
            const Vector3f local = toMap.MultiplyPoint3(centre);
            // Adding 0.5 picks the nearest cell: 1.5 at a cell size of 0.5 gives 3.5, so cell 3.
            // Under a map scaled by 2, samples 1 and 2 both land in cell 1 and the later one wins;
            // a cell no sample reaches stays 0.
            const int64_t cx = int64_t(local.x / cellSize + 0.5f), cz = int64_t(local.z / cellSize + 0.5f);
            if (cx >= 0 && cx < width && cz >= 0 && cz < height)
                baked[size_t(cx + width * cz)] = hit ? 1 : 0;
        }
    cells->children.clear();
    cells->children.reserve(baked.size());
    for (int32_t value : baked)
    {
        // Copying the array's element description gives each child the declared type, with only
        // its value to set.
        DescribedField cell = *cells->element;
        cell.integer = value;
        cells->children.push_back(std::move(cell));
    }
    return true;
}
} // namespace

bool BakeShadowMaps(std::vector<DescribedObject>& objects, const std::vector<PendingShadowBake>& bakes, std::string& error)
{
    for (const PendingShadowBake& bake : bakes)
        if (!BakeOne(objects, bake, error))
        {
            error = "object " + std::to_string(objects[bake.map].localIdentifier) + ": " + error;
            return false;
        }
    return true;
}
