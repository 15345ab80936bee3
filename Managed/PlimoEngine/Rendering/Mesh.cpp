/*
 * Wraps the engine's mesh and mesh filter calls and adds access checks around writing vertex
 * channels and triangles. Constructing a Mesh creates its engine side through Internal_Create.
 * SetSizedArrayForChannel and set_triangles ask get_canAccess first and, when refused, have the
 * engine print an error and write nothing; the Impl methods they lead to make no such check.
 * MeshFilter's accessors go straight to the engine.
 */
#include "Managed/PlimoEngine/Rendering/Mesh.h"

#include "Managed/PlimoEngine/Core/NativeLayout.h"
#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Platform/Brenic/ClassLibrary/Exceptions.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Exceptions.h"
#include "Platform/Brenic/InternalCalls.h"
#include "Runtime/Core/Math/AABB.h"

using brenic::Ref;
using PlimoEngine::Bounds;
using PlimoEngine::Mesh;
using PlimoEngine::MeshFilter;

namespace
{
using Channel = Mesh::InternalShaderChannel;
using Format = Mesh::InternalVertexChannelType;

#define MESH_ICALL(Signature, Type) PLIMO_ICALL("PlimoEngine.Mesh::" Signature, Type)
// Managed signatures separate a nested type from its outer class with a slash. Both names are
// macros so that they can be joined into longer signature literals.
#define MESH_CHANNEL_TYPE "PlimoEngine.Mesh/InternalShaderChannel"
#define MESH_FORMAT_TYPE "PlimoEngine.Mesh/InternalVertexChannelType"
} // namespace

void Mesh::Ctor()
{
    // Internal_Create is static and takes the mesh as a parameter, hence the reference made from
    // this.
    Internal_Create(Ref<Mesh>(this));
}

// The runtime runs the parameterless constructor.
Ref<Mesh> Mesh::New()
{
    return brenic::New<Mesh>();
}

void Mesh::Internal_Create(Ref<Mesh> mono)
{
    MESH_ICALL("Internal_Create(PlimoEngine.Mesh)", void (*)(System::Object*))(mono.Get());
}

void Mesh::Clear(bool keepVertexLayout)
{
    MESH_ICALL("Clear(System.Boolean)", void (*)(System::Object*, bool))(this, keepVertexLayout);
}

bool Mesh::get_canAccess()
{
    return MESH_ICALL("get_canAccess()", bool (*)(System::Object*))(this);
}

int32_t Mesh::get_vertexCount()
{
    return MESH_ICALL("get_vertexCount()", int32_t(*)(System::Object*))(this);
}

Bounds Mesh::get_bounds()
{
    Bounds result;
    // The engine fills result through the pointer, which views result's own storage, so Bounds and
    // AABB must keep the same layout.
    MESH_ICALL("INTERNAL_get_bounds(PlimoEngine.Bounds&)", void (*)(System::Object*, AABB*))
    (this, AsNative<AABB>(result));
    return result;
}

void Mesh::RecalculateBounds()
{
    MESH_ICALL("RecalculateBounds()", void (*)(System::Object*))(this);
}

void Mesh::RecalculateNormals()
{
    MESH_ICALL("RecalculateNormals()", void (*)(System::Object*))(this);
}

void Mesh::set_triangles(Ref<brenic::Array<int32_t>> value)
{
    if (!get_canAccess())
    {
        // Indices have an error call of their own because PrintErrorCantAccessMesh needs a
        // channel, and triangles belong to none.
        PrintErrorCantAccessMeshForIndices();
        return;
    }
    // The final true is calculateBounds: this setter asks the engine to work out the bounds along
    // with the new triangles.
    SetTrianglesImpl(-1, value, SafeLength(value), true);
}

// Gives the number of components per vertex for a channel. Ten vertices thus take 30 numbers for
// positions or normals, 40 for colours or tangents and 20 for one set of texture coordinates.
int32_t Mesh::DefaultDimensionForChannel(InternalShaderChannel channel)
{
    // There is no default case: each listed channel returns, so only a value outside them, such as
    // 8 cast to the enum, gets past the switch to the exception.
    switch (channel)
    {
    case Channel::Vertex:
    case Channel::Normal:
        return 3;
    case Channel::Color:
    case Channel::Tangent:
        return 4;
    case Channel::TexCoord0:
    case Channel::TexCoord1:
    case Channel::TexCoord2:
    case Channel::TexCoord3:
        return 2;
    }
    System::ArgumentException* error = static_cast<System::ArgumentException*>(brenic::CreateException(
        brenic::ClassOf<System::ArgumentException>(), "Mesh channel must be a vertex channel (0 to 7)."));
    // CreateException is given only the class and the message, so the parameter name is filled in
    // before raising.
    error->_paramName = brenic::Strings::FromUtf8("channel");
    // Raise must not return, since no return value follows it in this non-void function.
    brenic::Raise(error);
}

// The checked way to write a channel. valuesCount is passed on as given, separately from the
// array's own length, so the caller decides how many elements count.
void Mesh::SetSizedArrayForChannel(InternalShaderChannel channel, InternalVertexChannelType format,
                                   int32_t dim, Ref<System::Array> values, int32_t valuesCount)
{
    if (get_canAccess())
        SetArrayForChannelImpl(channel, format, dim, values, valuesCount);
    else
        PrintErrorCantAccessMesh(channel);
}

void Mesh::SetArrayForChannelImpl(InternalShaderChannel channel, InternalVertexChannelType format,
                                  int32_t dim, Ref<System::Array> values, int32_t arraySize)
{
    // Channel, format and dim all become plain int32_t here, so the compiler would not notice if
    // two were swapped; their order must follow the signature.
    MESH_ICALL("SetArrayForChannelImpl(" MESH_CHANNEL_TYPE "," MESH_FORMAT_TYPE
               ",System.Int32,System.Array,System.Int32)",
               void (*)(System::Object*, int32_t, int32_t, int32_t, System::Array*, int32_t))
    (this, int32_t(channel), int32_t(format), dim, values.Get(), arraySize);
}

Ref<System::Array> Mesh::GetAllocArrayFromChannelImpl(InternalShaderChannel channel,
                                                      InternalVertexChannelType format, int32_t dim)
{
    // The result is typed only as System::Array, so the caller must convert it to the element type
    // that suits the format and dim it asked for.
    return Ref<System::Array>::FromObject(
        MESH_ICALL("GetAllocArrayFromChannelImpl(" MESH_CHANNEL_TYPE "," MESH_FORMAT_TYPE ",System.Int32)",
                   System::Array * (*)(System::Object*, int32_t, int32_t, int32_t))(this, int32_t(channel),
                                                                                    int32_t(format), dim));
}

bool Mesh::HasChannel(InternalShaderChannel channel)
{
    return MESH_ICALL("HasChannel(" MESH_CHANNEL_TYPE ")",
                      bool (*)(System::Object*, int32_t))(this, int32_t(channel));
}

void Mesh::PrintErrorCantAccessMesh(InternalShaderChannel channel)
{
    MESH_ICALL("PrintErrorCantAccessMesh(" MESH_CHANNEL_TYPE ")", void (*)(System::Object*, int32_t))
    (this, int32_t(channel));
}

void Mesh::PrintErrorCantAccessMeshForIndices()
{
    MESH_ICALL("PrintErrorCantAccessMeshForIndices()", void (*)(System::Object*))(this);
}

// Does not test get_canAccess itself; set_triangles does so before calling, and another caller
// would have to do the same.
void Mesh::SetTrianglesImpl(int32_t submesh, Ref<System::Array> triangles, int32_t arraySize,
                            bool calculateBounds)
{
    MESH_ICALL("SetTrianglesImpl(System.Int32,System.Array,System.Int32,System.Boolean)",
               bool (*)(System::Object*, int32_t, System::Array*, int32_t, bool))
    (this, submesh, triangles.Get(), arraySize, calculateBounds);
}

#define FILTER_ICALL(Signature, Type) PLIMO_ICALL("PlimoEngine.MeshFilter::" Signature, Type)

// The mesh and sharedMesh accessors differ here only in the signature they look up; any difference
// in behaviour is decided by the engine.
Ref<Mesh> MeshFilter::get_mesh()
{
    return Ref<Mesh>::FromObject(FILTER_ICALL("get_mesh()", System::Object * (*)(System::Object*))(this));
}

void MeshFilter::set_mesh(Ref<Mesh> value)
{
    FILTER_ICALL("set_mesh(PlimoEngine.Mesh)", void (*)(System::Object*, System::Object*))(this, value.Get());
}

Ref<Mesh> MeshFilter::get_sharedMesh()
{
    return Ref<Mesh>::FromObject(
        FILTER_ICALL("get_sharedMesh()", System::Object * (*)(System::Object*))(this));
}

void MeshFilter::set_sharedMesh(Ref<Mesh> value)
{
    FILTER_ICALL("set_sharedMesh(PlimoEngine.Mesh)", void (*)(System::Object*, System::Object*))
    (this, value.Get());
}

PLIMO_DESCRIBE_ENUM(Mesh::InternalShaderChannel, kPlimoEngineImage, "PlimoEngine", "InternalShaderChannel")
{
    // Nesting matches the Mesh/ prefix that the signature macros spell out for this enum.
    d.NestedIn<Mesh>();
}

PLIMO_DESCRIBE_ENUM(Mesh::InternalVertexChannelType, kPlimoEngineImage, "PlimoEngine",
                    "InternalVertexChannelType")
{
    d.NestedIn<Mesh>();
}

PLIMO_DESCRIBE(Mesh, kPlimoEngineImage, "PlimoEngine", "Mesh")
{
    d.Method(".ctor", &Mesh::Ctor);
    d.Method("Internal_Create", &Mesh::Internal_Create);
    // The cast names the overload that takes a bool, so the address stays unambiguous beside other
    // overloads.
    d.Method("Clear", static_cast<void (Mesh::*)(bool)>(&Mesh::Clear));
    d.Method("get_canAccess", &Mesh::get_canAccess);
    d.Method("get_vertexCount", &Mesh::get_vertexCount);
    d.Method("get_bounds", &Mesh::get_bounds);
    d.Method("RecalculateBounds", &Mesh::RecalculateBounds);
    d.Method("RecalculateNormals", &Mesh::RecalculateNormals);
    d.Method("get_vertices", &Mesh::get_vertices);
    d.Method("set_vertices", &Mesh::set_vertices);
    d.Method("get_uv", &Mesh::get_uv);
    d.Method("set_uv", &Mesh::set_uv);
    d.Method("set_uv2", &Mesh::set_uv2);
    d.Method("get_colors", &Mesh::get_colors);
    d.Method("set_colors", &Mesh::set_colors);
    d.Method("set_triangles", &Mesh::set_triangles);
}

PLIMO_DESCRIBE(MeshFilter, kPlimoEngineImage, "PlimoEngine", "MeshFilter")
{
    d.Method("get_mesh", &MeshFilter::get_mesh);
    d.Method("set_mesh", &MeshFilter::set_mesh);
    d.Method("get_sharedMesh", &MeshFilter::get_sharedMesh);
    d.Method("set_sharedMesh", &MeshFilter::set_sharedMesh);
}
