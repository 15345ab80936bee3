/*
 * Turns a JSON mesh description into a stored mesh object, along one of two paths. A "generate"
 * object goes to the mesh generator, whose flat arrays are then copied in; otherwise the listed
 * vertices, sub-meshes and skin are checked and written entry by entry. Both paths size the vertex
 * buffer for a set of channels before writing through stride iterators. Bounds, options, the
 * triangles for the navigation bake and the stored object come last, so a description that fails
 * leaves the described object as it was.
 */
#include "Tools/DataWriter/MeshBuilder.h"

#include "Runtime/Core/Utilities/CRC32.h"
#include "Runtime/Meshes/Mesh/MeshTransfer.h"
#include "Tools/DataWriter/BuiltObject.h"
#include "Tools/DataWriter/DescribedObject.h"
#include "Tools/DataWriter/Generators/MeshGenerator.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Ties a description key to the vertex channel it fills and to how many numbers each of its
// entries needs.
struct ChannelSource
{
    const char* key;
    int channel;
    int components;
};

// BuildListedMesh walks this table twice, first to check the lists and gather the channel mask,
// then to fill the channels. Apart from the colours, every channel here is written as floats.
const ChannelSource kChannelSources[] = {
    {"vertices", kVertexChannelPosition, 3}, {"normals", kVertexChannelNormal, 3},
    {"uv", kVertexChannelTexCoord0, 2},      {"uv1", kVertexChannelTexCoord1, 2},
    {"tangents", kVertexChannelTangent, 4},  {"colors", kVertexChannelColor, 4},
};

// The caller must already have shaped the vertex buffer with this channel and checked that
// `values` is a list with one entry per vertex, because the writing is bounded by the list alone.
// On a failure the entries before the bad one are already written; the caller gives up the whole
// mesh.
bool FillChannel(Mesh& mesh, const ChannelSource& source, const rapidjson::Value& values, std::string& error)
{
    StrideIterator it = mesh.GetWritableGeometry().vertexData.MakeStrideIterator(source.channel);
    for (const rapidjson::Value& entry : values.GetArray())
    {
        if (!entry.IsArray() || entry.Size() != rapidjson::SizeType(source.components))
        {
            error = std::string("every entry of \"") + source.key + "\" needs " +
                    std::to_string(source.components) + " numbers";
            return false;
        }
        for (int c = 0; c < source.components; ++c)
        {
            if (!entry[c].IsNumber())
            {
                error = std::string("\"") + source.key + "\" holds a value that is not a number";
                return false;
            }
            if (source.channel == kVertexChannelColor)
            {
                // Colours are bytes: a fraction or a number past 255 would wrap into another colour.
                if (!entry[c].IsUint() || entry[c].GetUint() > 255)
                {
                    error = std::string("\"") + source.key + "\" holds a value that is not a byte from 0 to 255";
                    return false;
                }
                it.pointer[c] = uint8_t(entry[c].GetUint());
            }
            else
            {
                // Component c lies c * 4 bytes into the vertex's slot. The bytes are copied
                // because the iterator's pointer is a byte pointer, not a float one.
                const float value = entry[c].GetFloat();
                std::memcpy(it.pointer + c * sizeof(float), &value, sizeof(float));
            }
        }
        // The stride leads to the same channel of the next vertex, past whatever other data lies
        // between.
        it.pointer += it.stride;
    }
    return true;
}

// Gathers the indices of all sub-meshes into one buffer, each sub-mesh keeping its byte offset and
// count. Each index is checked against the vertex count, so the vertices have to be in place
// before this runs.
bool FillSubMeshes(Mesh& mesh, const rapidjson::Value& subMeshes, std::string& error)
{
    MeshGeometry& geometry = mesh.GetWritableGeometry();
    geometry.subMeshes.clear();
    dynamic_array<uint16_t> indices(kMemTempAlloc);
    for (const rapidjson::Value& entry : subMeshes.GetArray())
    {
        if (!entry.IsObject() || !entry.HasMember("indices") || !entry["indices"].IsArray())
        {
            error = "a sub-mesh needs its \"indices\"";
            return false;
        }
        SubMesh subMesh;
        // The offset is in bytes, at two bytes an index: after a first sub-mesh of 6 indices the
        // second starts at byte 12.
        subMesh.firstByte = uint32_t(indices.size() * 2);
        // A topology that is missing or not an unsigned number becomes 0, which KeepTriangles
        // reads as a triangle list.
        subMesh.topology =
            entry.HasMember("topology") && entry["topology"].IsUint() ? entry["topology"].GetUint() : 0;
        for (const rapidjson::Value& index : entry["indices"].GetArray())
        {
            if (!index.IsUint() || index.GetUint() >= mesh.GetVertexCount())
            {
                error = "a sub-mesh index is not a vertex of the mesh";
                return false;
            }
            indices.push_back(uint16_t(index.GetUint()));
        }
        // With 9 indices in the buffer and a start at byte 12, the count is (18 - 12) / 2 = 3.
        subMesh.indexCount = uint32_t(indices.size() * 2 - subMesh.firstByte) / 2;
        geometry.subMeshes.push_back(subMesh);
    }
    geometry.indexBuffer.assign(reinterpret_cast<const uint8_t*>(indices.begin()),
                                reinterpret_cast<const uint8_t*>(indices.end()));
    // The vertex range is asked of the mesh by sub-mesh number, so this waits until the sub-meshes
    // and the index buffer are in the geometry.
    for (int i = 0; i < mesh.GetSubMeshCount(); ++i)
    {
        uint32_t first = 0, count = 0;
        mesh.ComputeSubMeshVertexRange(i, first, count);
        geometry.subMeshes[size_t(i)].firstVertex = first;
        geometry.subMeshes[size_t(i)].vertexCount = count;
    }
    return true;
}
// The value must already be known to be an array, as RapidJSON's GetArray asserts on anything
// else. An empty list passes, which is why the callers test the size themselves.
bool AllNumbers(const rapidjson::Value& list)
{
    for (const rapidjson::Value& value : list.GetArray())
        if (!value.IsNumber())
            return false;
    return true;
}

// "boneWeights": per vertex four weights then four bone indices; "bindPoses": 16 floats each, column
// after column.
bool FillSkin(Mesh& mesh, const rapidjson::Value& description, uint32_t vertexCount, std::string& error)
{
    MeshGeometry& geometry = mesh.GetWritableGeometry();
    if (description.HasMember("boneWeights"))
    {
        const rapidjson::Value& weights = description["boneWeights"];
        // Entries have no vertex number of their own; the position in the list ties each one to
        // its vertex, so the counts must agree.
        if (!weights.IsArray() || weights.Size() != vertexCount)
        {
            error = "\"boneWeights\" needs one entry per vertex";
            return false;
        }
        for (const rapidjson::Value& entry : weights.GetArray())
        {
            if (!entry.IsArray() || entry.Size() != 8 || !AllNumbers(entry))
            {
                error = "a bone weight is four weights and four bone indices";
                return false;
            }
            BoneWeights4 w;
            // The entry [0.5, 0.5, 0, 0, 3, 7, 0, 0] binds the vertex half to bone 3 and half to
            // bone 7.
            for (int i = 0; i < 4; ++i)
            {
                w.weight[i] = entry[rapidjson::SizeType(i)].GetFloat();
                w.boneIndex[i] = entry[rapidjson::SizeType(4 + i)].GetInt();
            }
            geometry.skin.push_back(w);
        }
    }
    if (description.HasMember("bindPoses"))
    {
        const rapidjson::Value& poses = description["bindPoses"];
        if (!poses.IsArray())
        {
            error = "\"bindPoses\" must be a list";
            return false;
        }
        for (const rapidjson::Value& entry : poses.GetArray())
        {
            if (!entry.IsArray() || entry.Size() != 16 || !AllNumbers(entry))
            {
                error = "a bind pose is 16 numbers";
                return false;
            }
            Matrix4x4f m;
            // The numbers are taken in the order given, with no transposing: by columns, a
            // translation sits in numbers 12 to 14.
            for (int i = 0; i < 16; ++i)
                m.m_Data[i] = entry[rapidjson::SizeType(i)].GetFloat();
            geometry.bindPoses.push_back(m);
        }
    }
    // The skeleton's bone names, stored as their CRC-32 hashes: one per bind pose.
    if (description.HasMember("boneNames"))
    {
        const rapidjson::Value& names = description["boneNames"];
        if (!names.IsArray())
        {
            error = "\"boneNames\" must be a list";
            return false;
        }
        for (const rapidjson::Value& name : names.GetArray())
        {
            if (!name.IsString())
            {
                error = "a bone name is a string";
                return false;
            }
            // The hash covers the name's bytes without the ending zero. FillGeneratedMesh hashes
            // the same way, so a bone gets one hash whichever path made the mesh.
            mesh.GetBoneNameHashes().push_back(
                CRC32End(CRC32Update(CRC32Begin(), name.GetString(), name.GetStringLength())));
        }
    }
    return true;
}
// A generated mesh's arrays into the mesh's channels and sub-meshes.
void FillGeneratedMesh(Mesh& mesh, const GeneratedMesh& generated)
{
    const uint32_t vertexCount = uint32_t(generated.VertexCount());
    // Positions, normals and the first texture coordinates are taken as present for every vertex;
    // the other channels join only when the generator filled their arrays.
    uint32_t channels = (1u << kVertexChannelPosition) | (1u << kVertexChannelNormal) | (1u << kVertexChannelTexCoord0);
    if (!generated.tangents.empty())
        channels |= 1u << kVertexChannelTangent;
    if (!generated.uv1.empty())
        channels |= 1u << kVertexChannelTexCoord1;
    if (!generated.colors.empty())
        channels |= 1u << kVertexChannelColor;
    // The whole mask has to be known here, since the channels share one vertex buffer that is laid
    // out before any of them is filled.
    mesh.ReshapeVerticesDefault(vertexCount, channels);
    VertexData& vertexData = mesh.GetWritableGeometry().vertexData;
    // The source is packed without gaps while the target moves by its stride: vertex 2 of a
    // two-number channel reads values 4 and 5.
    auto fill = [&](int channel, const float* values, int components) {
        StrideIterator it = vertexData.MakeStrideIterator(channel);
        for (uint32_t i = 0; i < vertexCount; ++i, it.pointer += it.stride)
            std::memcpy(it.pointer, values + size_t(i) * size_t(components), sizeof(float) * size_t(components));
    };
    fill(kVertexChannelPosition, generated.positions.data(), 3);
    fill(kVertexChannelNormal, generated.normals.data(), 3);
    fill(kVertexChannelTexCoord0, generated.uv0.data(), 2);
    if (!generated.tangents.empty())
        fill(kVertexChannelTangent, generated.tangents.data(), 4);
    if (!generated.uv1.empty())
        fill(kVertexChannelTexCoord1, generated.uv1.data(), 2);
    // Colours are four bytes a vertex, not floats, so the lambda above cannot copy them.
    if (!generated.colors.empty())
    {
        StrideIterator it = vertexData.MakeStrideIterator(kVertexChannelColor);
        for (uint32_t i = 0; i < vertexCount; ++i, it.pointer += it.stride)
            std::memcpy(it.pointer, generated.colors.data() + size_t(i) * 4, 4);
    }
    MeshGeometry& geometry = mesh.GetWritableGeometry();
    geometry.subMeshes.clear();
    dynamic_array<uint16_t> indices(kMemTempAlloc);
    for (const std::vector<uint32_t>& triangles : generated.subMeshes)
    {
        SubMesh subMesh;
        subMesh.firstByte = uint32_t(indices.size() * 2);
        // The generator's sub-meshes are triangle lists, which is topology 0.
        subMesh.topology = 0;
        for (uint32_t index : triangles)
            indices.push_back(uint16_t(index));
        subMesh.indexCount = uint32_t(triangles.size());
        geometry.subMeshes.push_back(subMesh);
    }
    geometry.indexBuffer.assign(reinterpret_cast<const uint8_t*>(indices.begin()),
                                reinterpret_cast<const uint8_t*>(indices.end()));
    // As in FillSubMeshes, the ranges come after the indices are stored.
    for (int i = 0; i < mesh.GetSubMeshCount(); ++i)
    {
        uint32_t first = 0, count = 0;
        mesh.ComputeSubMeshVertexRange(i, first, count);
        geometry.subMeshes[size_t(i)].firstVertex = first;
        geometry.subMeshes[size_t(i)].vertexCount = count;
    }
    // A mesh without a skin has empty arrays, so this loop and the next do nothing. The bone
    // indices have to run parallel to the weights, four for each vertex, as only the weights'
    // length is tested.
    for (size_t v = 0; v * 4 < generated.boneWeights.size(); ++v)
    {
        BoneWeights4 w;
        for (size_t k = 0; k < 4; ++k)
        {
            w.weight[k] = generated.boneWeights[v * 4 + k];
            w.boneIndex[k] = generated.boneIndices[v * 4 + k];
        }
        geometry.skin.push_back(w);
    }
    for (size_t b = 0; b * 16 < generated.bindPoses.size(); ++b)
    {
        Matrix4x4f pose;
        // One pose is 16 floats, so pose b starts at float b * 16.
        std::memcpy(pose.m_Data, generated.bindPoses.data() + b * 16, sizeof(float) * 16);
        geometry.bindPoses.push_back(pose);
    }
    for (const std::string& name : generated.boneNames)
        mesh.GetBoneNameHashes().push_back(CRC32End(CRC32Update(CRC32Begin(), name.c_str(), name.size())));
}

// A mesh made by the generator: only its name and storage options beside the "generate" object.
bool BuildGeneratedMesh(const rapidjson::Value& description, Mesh& mesh, std::string& error)
{
    // A key such as "vertices" would have no effect beside "generate", so it is refused by name
    // instead of being dropped silently.
    for (const auto& member : description.GetObject())
    {
        const std::string key = member.name.GetString();
        if (key != "name" && key != "generate" && key != "compression" && key != "readable")
        {
            error = "\"mesh." + key + "\" does not go with \"generate\", which makes the vertices";
            return false;
        }
    }
    GeneratedMesh generated;
    if (!GenerateMesh(description["generate"], "mesh.generate", generated, error))
        return false;
    FillGeneratedMesh(mesh, generated);
    return true;
}
// The positions and triangles (lists, and quads as two triangles) a navigation bake reads.
void KeepTriangles(Mesh& mesh, DescribedObject& object)
{
    const MeshGeometry& geometry = mesh.GetGeometry();
    const uint32_t vertexCount = mesh.GetVertexCount();
    // Cleared first, so a mesh without positions leaves both lists empty. Three floats are then
    // kept per vertex, which puts the vertex of index v at float v * 3.
    object.meshPositions.clear();
    object.meshTriangles.clear();
    if ((geometry.vertexData.GetChannelMask() & (1u << kVertexChannelPosition)) == 0)
        return;
    StrideIterator it = mesh.GetWritableGeometry().vertexData.MakeStrideIterator(kVertexChannelPosition);
    for (uint32_t v = 0; v < vertexCount; ++v, it.pointer += it.stride)
    {
        float position[3];
        std::memcpy(position, it.pointer, sizeof(position));
        object.meshPositions.insert(object.meshPositions.end(), position, position + 3);
    }
    for (const SubMesh& subMesh : geometry.subMeshes)
    {
        // firstByte counts bytes, so it is added to the byte pointer before the cast to 16-bit
        // indices.
        const uint16_t* indices = reinterpret_cast<const uint16_t*>(geometry.indexBuffer.data() + subMesh.firstByte);
        // An incomplete primitive at the end is dropped: 8 list indices give two triangles, and 10
        // quad indices give two quads. A quad 0 1 2 3 becomes 0 1 2 and 0 2 3, which keeps its
        // winding. Sub-meshes of other topologies add no triangles.
        if (subMesh.topology == 0)
            for (uint32_t i = 0; i < subMesh.indexCount / 3 * 3; ++i)
                object.meshTriangles.push_back(indices[i]);
        else if (subMesh.topology == 2)
            for (uint32_t i = 0; i + 4 <= subMesh.indexCount; i += 4)
                for (uint32_t corner : {0u, 1u, 2u, 0u, 2u, 3u})
                    object.meshTriangles.push_back(indices[i + corner]);
    }
}

// A mesh from its listed vertices, sub-meshes and skin.
bool BuildListedMesh(const rapidjson::Value& description, Mesh& mesh, std::string& error)
{
    // BuildMeshObject has already made sure that "vertices" is a list; its length sets the count
    // that every other channel must match.
    const uint32_t vertexCount = description["vertices"].Size();
    uint32_t channels = 0;
    for (const ChannelSource& source : kChannelSources)
    {
        if (!description.HasMember(source.key))
            continue;
        const rapidjson::Value& values = description[source.key];
        if (!values.IsArray() || values.Size() != vertexCount)
        {
            error = std::string("\"") + source.key + "\" needs one entry per vertex";
            return false;
        }
        channels |= 1u << source.channel;
    }
    // Every list has passed its count check by now, so the buffer is shaped once, for exactly the
    // channels described.
    mesh.ReshapeVerticesDefault(vertexCount, channels);
    for (const ChannelSource& source : kChannelSources)
        if ((channels & (1u << source.channel)) != 0 &&
            !FillChannel(mesh, source, description[source.key], error))
            return false;
    // When the value is no list, FillSubMeshes does not run and `error` is still empty, which is
    // how the general message is chosen. This counts on `error` being empty on entry.
    if (description.HasMember("subMeshes") &&
        (!description["subMeshes"].IsArray() || !FillSubMeshes(mesh, description["subMeshes"], error)))
    {
        if (error.empty())
            error = "\"subMeshes\" must be a list";
        return false;
    }
    return FillSkin(mesh, description, vertexCount, error);
}
} // namespace

bool BuildMeshObject(const rapidjson::Value& description, DescribedObject& object, std::string& error)
{
    // HasMember may be called only on an object, so the kind is tested first here and again below.
    // When "generate" is present it decides the path, and "vertices" is not required.
    const bool generated = description.IsObject() && description.HasMember("generate");
    if (!generated &&
        (!description.IsObject() || !description.HasMember("vertices") || !description["vertices"].IsArray()))
    {
        error = "a mesh needs its \"vertices\" or a \"generate\" object";
        return false;
    }
    // Made off the registry: only its stored fields are used.
    Mesh mesh(kMemGeometry, kCreateObjectFromNonMainThread);
    // A name that is missing or not a string becomes an empty one and is not an error.
    mesh.SetName(description.HasMember("name") && description["name"].IsString()
                     ? description["name"].GetString()
                     : "");
    if (generated ? !BuildGeneratedMesh(description, mesh, error) : !BuildListedMesh(description, mesh, error))
        return false;
    // The bounds come from the vertices, so they are computed only once either path has filled
    // them.
    mesh.RecalculateBounds();
    // Both options are optional, and a value of the wrong kind is passed over, leaving the mesh's
    // own setting.
    if (description.HasMember("compression") && description["compression"].IsUint())
        mesh.SetMeshCompression(int(description["compression"].GetUint()));
    if (description.HasMember("readable") && description["readable"].IsBool())
        mesh.SetIsReadable(description["readable"].GetBool());

    // The first write to the described object, reached only after every check that can fail.
    KeepTriangles(mesh, object);
    StoreBuiltObject(object, mesh, "Mesh");
    return true;
}
