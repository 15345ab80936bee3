/*
 * Turns an engine mesh into collision data: positions and triangles are pulled out, checked,
 * welded and, when asked, transformed, then cooked by the kit into a stream. CookMeshToStream is
 * the common path; CookMesh reads the stream back into a kit object, while BakeMeshToBytes copies
 * it into an array. Both first change parameters on the cooking object they share, and a
 * CookingParamsScope puts the former ones back on return. Without a cooking object the calls fail
 * with no message.
 */
#include "Runtime/Physics/MeshCollision/MeshCooking.h"

#include "Platform/PhysicsKit/PxCooking.h"
#include "Platform/PhysicsKit/PxPhysics.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Meshes/Strips/TriangleStrips.h"
#include "Runtime/Physics/Kit/PhysicsKitObjects.h"
#include "Runtime/Physics/MeshCollision/MemoryStream.h"
#include "Runtime/Physics/MeshCollision/WeldVertices.h"
#include "Runtime/SceneGraph/GameObjects/GameObjectQueries.h"

#include <cmath>
#include <cstring>

namespace
{
const char* TopologyName(uint32_t topology)
{
    static const char* const kNames[] = {"Triangles", "TriangleStrip", "Quads", "Lines", "LineStrip", "Points"};
    return topology < 6 ? kNames[topology] : "Unknown type";
}

// True for infinities and NaN, whose exponent bits are all ones; +infinity, for one, is
// 0x7f800000. Testing the bits still works where the compiler is allowed to assume finite
// arithmetic.
bool NonFinite(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return (bits & 0x7f800000u) == 0x7f800000u;
}

void ReportMeshError(Mesh& mesh, const core::string& text)
{
    LogReport(kLogModeError, mesh.GetInstanceID(), "%s %s", text.c_str(), DescribeMeshForLog(mesh).c_str());
}

// Restores the cooking parameters when a cook ends.
class CookingParamsScope
{
public:
    explicit CookingParamsScope(physx::PxCooking& cooking) : m_Cooking(cooking), m_Kept(cooking.getParams()) {}
    // Running in the destructor, the restore also happens on the early returns of a failed cook.
    ~CookingParamsScope() { m_Cooking.setParams(m_Kept); }
    CookingParamsScope(const CookingParamsScope&) = delete;
    CookingParamsScope& operator=(const CookingParamsScope&) = delete;
    // Hands out a copy, so a caller can edit the result without altering what will be restored.
    physx::PxCookingParams Params() const { return m_Kept; }

private:
    physx::PxCooking& m_Cooking;
    physx::PxCookingParams m_Kept;
};
} // namespace

// The owner part stays empty when the mesh's owner ID leads to no object or the object's path is
// empty; the mesh name is printed either way.
core::string DescribeMeshForLog(Mesh& mesh)
{
    core::string owner;
    if (Object* instancer = Object::IDToPointer(mesh.GetOwnerFilterID()))
    {
        const core::string path = BuildHierarchyPath(instancer);
        if (!path.empty())
            owner = Format("Scene hierarchy path \"%s\"", path.c_str());
    }
    return Format("%s, Mesh asset path \"\" Mesh name \"%s\"", owner.c_str(), mesh.GetName());
}

// The steps run from cheap checks to the weld, and the first failure ends the call. On false the
// arrays may be partly filled, so callers must not use them.
bool ExtractCollisionMeshData(Mesh& mesh, dynamic_array<Vector3f>& vertices, dynamic_array<uint16_t>& indices,
                              dynamic_array<uint16_t>& remap)
{
    const uint32_t vertexCount = mesh.GetVertexCount();
    if (vertexCount == 0)
        return false;
    if (mesh.GetGeometry().vertexData.GetData() == nullptr)
    {
        ReportMeshError(mesh, "CollisionMeshData couldn't be created because the mesh has been marked as non-accessible.");
        return false;
    }
    vertices.resize_uninitialized(vertexCount);
    mesh.ExtractPositions(vertices.data());
    // Checked before welding and cooking, so that the message can name the vertex by its index in
    // the source mesh.
    for (uint32_t i = 0; i < vertexCount; ++i)
    {
        const Vector3f& v = vertices[i];
        if (NonFinite(v.x) || NonFinite(v.y) || NonFinite(v.z))
        {
            ReportMeshError(mesh, Format("Failed extracting collision mesh because vertex at index %i contains a "
                                         "non-finite value (%f, %f, %f).",
                                         int(i), v.x, v.y, v.z));
            return false;
        }
    }
    // The sub-meshes append to this list, so leftovers from the caller have to go first.
    indices.clear();
    for (int s = 0; s < mesh.GetSubMeshCount(); ++s)
    {
        const SubMesh& subMesh = mesh.GetSubMesh(s);
        const uint16_t* source = mesh.GetSubMeshIndexPointer(s);
        if (source == nullptr || subMesh.indexCount == 0)
        {
            ReportMeshError(mesh, Format("Failed getting triangles. Submesh %u has no indices.", unsigned(s)));
            return false;
        }
        // Triangle lists are copied as they stand and strips are unrolled by Destripify, so the
        // cook sees one list with three indices per triangle whatever the mix of sub-meshes.
        if (subMesh.topology == kPrimitiveTriangles)
            indices.insert(indices.end(), source, source + subMesh.indexCount);
        else if (subMesh.topology == kPrimitiveTriangleStrip)
            Destripify(source, subMesh.indexCount, indices);
        else
        {
            core::string text = Format("Failed to extract collision data: Submesh %u uses unsupported primitive "
                                       "type \"%s\". Please use either \"%s\" or \"%s\".",
                                       unsigned(s), TopologyName(subMesh.topology), "TriangleStrip", "Triangles");
            if (subMesh.topology == kPrimitiveQuads)
                text += " Please make sure you have unchecked \"Keep Quads\" on your model's Import Settings.";
            ReportMeshError(mesh, text);
            return false;
        }
    }
    // Indices the vertex count does not cover would make the cook refuse the mesh: say so here.
    for (uint16_t index : indices)
        if (index >= vertexCount)
        {
            ReportMeshError(mesh, "Failed getting triangles. Submesh index is out of bounds.");
            return false;
        }
    // Has to follow the bounds check: welding shrinks vertices and leaves an index beyond the old
    // count as it is. The result is ignored because the arrays are usable whether or not anything
    // was merged.
    WeldVertices(vertices, indices, remap);
    return true;
}

// Cooks with whatever parameters the cooking object holds at the time; callers that need others
// set them beforehand. The temporary arrays must outlive the cook call, since the descriptors
// point straight into them.
bool CookMeshToStream(Mesh& mesh, bool convex, bool inflate, const Matrix4x4f* matrix, int transformFlags,
                      physx::PxOutputStream& stream)
{
    physx::PxCooking* cooking = GetPhysicsCooking();
    if (cooking == nullptr)
        return false;
    dynamic_array<Vector3f> vertices(kMemTempAlloc);
    dynamic_array<uint16_t> indices(kMemTempAlloc);
    dynamic_array<uint16_t> remap(kMemTempAlloc);
    if (!ExtractCollisionMeshData(mesh, vertices, indices, remap))
        return false;
    // Needs both a flag and a matrix; the bake passes neither and so keeps the mesh's own space.
    // Welding has already happened, so equality was judged on the untransformed positions.
    if (transformFlags != 0 && matrix != nullptr)
        for (Vector3f& v : vertices)
            v = matrix->MultiplyPoint3(v);
    if (!convex)
    {
        physx::PxTriangleMeshDesc desc;
        desc.points = {uint32_t(vertices.size()), sizeof(Vector3f), vertices.data()};
        // One triangle is a step of three 16-bit indices, 6 bytes; a list of 36 indices gives 12
        // triangles.
        desc.triangles = {uint32_t(indices.size() / 3), 3 * sizeof(uint16_t), indices.data()};
        desc.flags = physx::PxMeshFlag::e16_BIT_INDICES;
        // A mirroring scale such as (-1, 1, 1) reverses the winding of the transformed triangles,
        // and the flag makes the kit turn them back. With two negative axes the mirroring cancels
        // out.
        if ((transformFlags & kCookOddNegativeScale) != 0)
            desc.flags |= physx::PxMeshFlag::eFLIPNORMALS;
        desc.convexEdgeThreshold = 0.001f;
        return cooking->cookTriangleMesh(desc, stream);
    }
    // The hull is computed from the points alone. The triangles are not passed on, yet a mesh with
    // bad sub-meshes has already failed in the extraction, convex or not.
    physx::PxConvexMeshDesc desc;
    desc.points = {uint32_t(vertices.size()), sizeof(Vector3f), vertices.data()};
    desc.flags = physx::PxConvexFlag::eCOMPUTE_CONVEX;
    if (inflate)
        desc.flags |= physx::PxConvexFlag::eINFLATE_CONVEX;
    desc.vertexLimit = 256;
    if (cooking->cookConvexMesh(desc, stream))
        return true;
    // Only the convex cook reports a refusal here; a triangle cook hands its result back without a
    // message.
    LogReport(kLogModeError, mesh.GetInstanceID(),
              "Failed to create Convex Mesh from source mesh \"%s\". Source mesh is likely have too many smooth "
              "surface regions. Please reduce the surface smoothness of the source mesh. Alternatively turn on "
              "Inflate Mesh and increase the Skin Width sufficiently for this mesh.",
              mesh.GetName());
    return false;
}

// The stream is written in full by the cook and then read from the front by the kit's create call.
// The returned object belongs to the caller, who gives it back through the module's release calls.
void* CookMesh(Mesh& mesh, bool convex, bool inflate, const Matrix4x4f& matrix, int transformFlags, float skinWidth)
{
    physx::PxCooking* cooking = GetPhysicsCooking();
    physx::PxPhysics* physics = GetPhysicsSDK();
    if (cooking == nullptr || physics == nullptr)
        return nullptr;
    MemoryStream stream(kMemTempAlloc);
    CookingParamsScope scope(*cooking);
    physx::PxCookingParams params = scope.Params();
    // The skin width is a setting of the cooking object, not of the mesh descriptor, so it has to
    // be in place before the cook starts.
    params.skinWidth = skinWidth;
    cooking->setParams(params);
    if (!CookMeshToStream(mesh, convex, inflate, &matrix, transformFlags, stream))
        return nullptr;
    // Must branch on the same flag the cook used, as the two create calls expect different data.
    if (convex)
        return physics->createConvexMesh(stream);
    return physics->createTriangleMesh(stream);
}

bool BakeMeshToBytes(Mesh& mesh, bool convex, bool inflate, bool bigEndian, dynamic_array<uint8_t>& bytes)
{
    physx::PxCooking* cooking = GetPhysicsCooking();
    // Cleared ahead of the first return so that a failure cannot leave a caller with old bytes.
    bytes.clear();
    if (cooking == nullptr)
        return false;
    CookingParamsScope scope(*cooking);
    physx::PxCookingParams params = scope.Params();
    // The byte order of the output follows from the target platform, which therefore has to be set
    // before the cook.
    params.targetPlatform = bigEndian ? physx::PxPlatform::ePLAYSTATION3 : physx::PxPlatform::ePC;
    cooking->setParams(params);
    MemoryStream stream(kMemTempAlloc);
    if (!CookMeshToStream(mesh, convex, inflate, nullptr, 0, stream))
        return false;
    bytes.assign(stream.GetData(), stream.GetData() + stream.GetSize());
    return true;
}
