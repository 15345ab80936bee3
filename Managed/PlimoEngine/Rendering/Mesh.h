#pragma once

#include "Managed/PlimoEngine/Core/Object.h"
#include "Managed/PlimoEngine/Math/Bounds.h"
#include "Managed/PlimoEngine/Math/Colors.h"
#include "Managed/PlimoEngine/Math/Vectors.h"
#include "Platform/Brenic/ClassLibrary/Corlib.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/Describe.h" // PLIMO_DECLARE_ENUM
#include "Platform/Brenic/Runtime.h"

#include <cstdint>

// Meshes built by scripts: every vertex channel goes through one write path and one read path, so each
// public channel property is a one-line wrapper that names its channel and element type.

namespace PlimoEngine
{
class Mesh : public Object
{
    PLIMO_CLASS(Mesh, Object)
public:
    // The engine's channel numbers.
    enum class InternalShaderChannel : int32_t
    {
        Vertex = 0,
        Normal = 1,
        Color = 2,
        TexCoord0 = 3,
        TexCoord1 = 4,
        TexCoord2 = 5,
        TexCoord3 = 6,
        Tangent = 7,
    };
    // 0: 32-bit float components, all this interface passes.
    enum class InternalVertexChannelType : int32_t
    {
        Float = 0,
        Color = 1,
    };

    void Ctor();
    static brenic::Ref<Mesh> New();
    static void Internal_Create(brenic::Ref<Mesh> mono);

    void Clear(bool keepVertexLayout);
    void Clear() { Clear(true); }
    bool get_canAccess();
    int32_t get_vertexCount();
    Bounds get_bounds();
    void RecalculateBounds();
    void RecalculateNormals();

    brenic::Ref<brenic::Array<Vector3>> get_vertices()
    {
        return GetAllocArrayFromChannel<Vector3>(Channel::Vertex);
    }
    void set_vertices(brenic::Ref<brenic::Array<Vector3>> value)
    {
        SetArrayForChannel(Channel::Vertex, value);
    }
    brenic::Ref<brenic::Array<Vector2>> get_uv()
    {
        return GetAllocArrayFromChannel<Vector2>(Channel::TexCoord0);
    }
    void set_uv(brenic::Ref<brenic::Array<Vector2>> value) { SetArrayForChannel(Channel::TexCoord0, value); }
    void set_uv2(brenic::Ref<brenic::Array<Vector2>> value) { SetArrayForChannel(Channel::TexCoord1, value); }
    brenic::Ref<brenic::Array<Color>> get_colors() { return GetAllocArrayFromChannel<Color>(Channel::Color); }
    void set_colors(brenic::Ref<brenic::Array<Color>> value) { SetArrayForChannel(Channel::Color, value); }
    // The whole mesh as one sub-mesh.
    void set_triangles(brenic::Ref<brenic::Array<int32_t>> value);

    // The two generic channel paths. The channel is checked first, so a bad one raises ArgumentException
    // before the mesh is asked anything.
    template <typename T>
    void SetArrayForChannel(InternalShaderChannel channel, brenic::Ref<brenic::Array<T>> values)
    {
        const int32_t dim = DefaultDimensionForChannel(channel);
        SetSizedArrayForChannel(channel, InternalVertexChannelType::Float, dim, values, SafeLength(values));
    }
    template <typename T>
    brenic::Ref<brenic::Array<T>> GetAllocArrayFromChannel(InternalShaderChannel channel)
    {
        const int32_t dim = DefaultDimensionForChannel(channel);
        return GetAllocArrayFromChannel<T>(channel, InternalVertexChannelType::Float, dim);
    }
    // An unreadable mesh or a missing channel gives an empty array; an engine array of another element
    // type raises InvalidCastException.
    template <typename T>
    brenic::Ref<brenic::Array<T>> GetAllocArrayFromChannel(InternalShaderChannel channel,
                                                           InternalVertexChannelType format, int32_t dim)
    {
        if (!get_canAccess())
        {
            PrintErrorCantAccessMesh(channel);
            return brenic::NewArrayOf<T>(0);
        }
        if (!HasChannel(channel))
            return brenic::NewArrayOf<T>(0);
        return brenic::CastClass<brenic::Array<T>>(GetAllocArrayFromChannelImpl(channel, format, dim));
    }

    static int32_t DefaultDimensionForChannel(InternalShaderChannel channel);
    static int32_t SafeLength(brenic::Ref<System::Array> values) { return values ? values->GetLength() : 0; }

    void SetSizedArrayForChannel(InternalShaderChannel channel, InternalVertexChannelType format, int32_t dim,
                                 brenic::Ref<System::Array> values, int32_t valuesCount);
    void SetArrayForChannelImpl(InternalShaderChannel channel, InternalVertexChannelType format, int32_t dim,
                                brenic::Ref<System::Array> values, int32_t arraySize);
    brenic::Ref<System::Array> GetAllocArrayFromChannelImpl(InternalShaderChannel channel,
                                                            InternalVertexChannelType format, int32_t dim);
    bool HasChannel(InternalShaderChannel channel);
    void PrintErrorCantAccessMesh(InternalShaderChannel channel);
    void PrintErrorCantAccessMeshForIndices();
    // The engine's success result is not used.
    void SetTrianglesImpl(int32_t submesh, brenic::Ref<System::Array> triangles, int32_t arraySize,
                          bool calculateBounds);
    void SetTrianglesImpl(int32_t submesh, brenic::Ref<System::Array> triangles, int32_t arraySize)
    {
        SetTrianglesImpl(submesh, triangles, arraySize, true);
    }

private:
    using Channel = InternalShaderChannel;
};

// Hands a mesh to the renderer on its game object.
class MeshFilter : public Component
{
    PLIMO_CLASS(MeshFilter, Component)
public:
    // The filter's own mesh: the engine copies a shared one on the first read.
    brenic::Ref<Mesh> get_mesh();
    void set_mesh(brenic::Ref<Mesh> value);
    brenic::Ref<Mesh> get_sharedMesh();
    void set_sharedMesh(brenic::Ref<Mesh> value);
};
} // namespace PlimoEngine
PLIMO_DECLARE_ENUM(PlimoEngine::Mesh::InternalShaderChannel)
PLIMO_DECLARE_ENUM(PlimoEngine::Mesh::InternalVertexChannelType)
