/*
 * Passes managed arrays into mesh vertex channels and triangle lists through the binding helpers
 * and checks that the values, element classes and counts come back as expected. Small templates
 * copy raw memory between std::vector and managed arrays, so the comparisons are on plain numbers.
 * Positions are set first because they give the mesh its four vertices, the count that the later
 * channels match. The triangle test covers sub-mesh -1, which replaces the whole list, and an
 * index past the end of it.
 */
#include "Classes/Tests/Bindings/BindingTestEngine.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Mono/Bindings/MeshChannelArrays.h"
#include "Runtime/Mono/Scripting/ScriptingObject.h"
#include "Runtime/Mono/ScriptingManager/CoreScriptingClasses.h"
#include "Runtime/Mono/ScriptingManager/ScriptingManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// The length passed on counts values of T, not vectors: twelve floats for four Vector3 positions
// make it 12. Callers therefore give the vertex count, 4, to SetMeshChannelArray separately.
template <typename T>
ScriptingArrayPtr NewArray(ScriptingClassPtr elementClass, const std::vector<T>& values)
{
    ScriptingArrayPtr array = ScriptingArrayNew(elementClass, sizeof(T), int32_t(values.size()));
    // An empty array has no element 0 whose address could be taken.
    if (!values.empty())
        std::memcpy(ScriptingArrayElementAddress(array, 0, sizeof(T)), values.data(),
                    values.size() * sizeof(T));
    return array;
}

// Each element read as `components` values of T.
template <typename T>
std::vector<T> Elements(ScriptingArrayPtr array, int components = 1)
{
    // An array of 4 Vector3 read with components = 3 gives 12 floats, in memory order.
    std::vector<T> out(size_t(GetScriptingArrayLength(array)) * components);
    if (!out.empty())
        std::memcpy(out.data(), ScriptingArrayElementAddress(array, 0, sizeof(T)), out.size() * sizeof(T));
    return out;
}

// Arrays of one element class share their class: an array from the mesh must have the expected one.
bool HasElementClass(ScriptingArrayPtr array, ScriptingClassPtr elementClass)
{
    return ScriptingObjectGetClass(reinterpret_cast<ScriptingObjectPtr>(array)) ==
           ScriptingObjectGetClass(
               reinterpret_cast<ScriptingObjectPtr>(ScriptingArrayNew(elementClass, 4, 0)));
}

// Destroys the mesh when the test's scope ends, including when a failed ASSERT returns early.
struct MeshFromCode
{
    Mesh* mesh = Mesh::CreateFromCode();
    ~MeshFromCode() { DestroyImmediate(mesh); }
};
} // namespace

TEST(MeshChannelArrays, ManagedArraysRoundTripThroughEveryChannel)
{
    RunFrames(1);
    const CoreScriptingClasses& classes = GetCoreScriptingClasses();
    MeshFromCode made;
    Mesh& mesh = *made.mesh;

    const std::vector<float> positions = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
    // The argument after the channel selects the stored type: 0 for floats, as here, and 1 for the
    // 8-bit colours further down. The 3 is the number of components per vertex.
    SetMeshChannelArray(mesh, kVertexChannelPosition, 0, 3, NewArray(classes.vector3, positions), 4);
    ASSERT_EQ(mesh.GetVertexCount(), 4u);
    ScriptingArrayPtr read = GetMeshChannelArray(mesh, kVertexChannelPosition, 0, 3);
    EXPECT_TRUE(HasElementClass(read, classes.vector3));
    EXPECT_EQ(Elements<float>(read, 3), positions);

    struct Case
    {
        int channel;
        int dimension;
        ScriptingClassPtr elementClass;
    };
    // Texture coordinates take 2, 3, 4 and 2 components in turn, so the class expected back
    // changes from channel to channel.
    const Case cases[] = {
        {kVertexChannelNormal, 3, classes.vector3},    {kVertexChannelTangent, 4, classes.vector4},
        {kVertexChannelTexCoord0, 2, classes.vector2}, {kVertexChannelTexCoord1, 3, classes.vector3},
        {kVertexChannelTexCoord2, 4, classes.vector4}, {kVertexChannelTexCoord3, 2, classes.vector2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "channel " << c.channel);
        std::vector<float> values(4 * c.dimension);
        // Values run -1.5, -0.5, 0.5 and so on; floats hold them exactly, so comparing with == is
        // sound.
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = float(i) - 1.5f;
        SetMeshChannelArray(mesh, c.channel, 0, c.dimension, NewArray(c.elementClass, values), 4);
        ScriptingArrayPtr back = GetMeshChannelArray(mesh, c.channel, 0, c.dimension);
        EXPECT_TRUE(HasElementClass(back, c.elementClass));
        EXPECT_EQ(Elements<float>(back, c.dimension), values);
    }

    // 8-bit colours read back as bytes and as floats; float colours as they were.
    const std::vector<uint32_t> bytes = {0xFF0000FF, 0x80808080, 0, 0xFFFFFFFF};
    SetMeshChannelArray(mesh, kVertexChannelColor, 1, 4, NewArray(classes.color32, bytes), 4);
    ScriptingArrayPtr colour32 = GetMeshChannelArray(mesh, kVertexChannelColor, 1, 4);
    EXPECT_TRUE(HasElementClass(colour32, classes.color32));
    EXPECT_EQ(Elements<uint32_t>(colour32), bytes);
    const std::vector<float> asFloats =
        Elements<float>(GetMeshChannelArray(mesh, kVertexChannelColor, 0, 4), 4);
    // 0xFF0000FF lies in little-endian memory as the bytes FF 00 00 FF, which divided by 255 give
    // 1, 0, 0, 1. Only this first colour is compared as floats.
    EXPECT_EQ(std::vector<float>(asFloats.begin(), asFloats.begin() + 4), (std::vector<float>{1, 0, 0, 1}));
    const std::vector<float> floats = {0.5f, 0.25f, 1, 0, 1, 1, 1, 1, 0, 0, 0, 0, 0.75f, 0.5f, 0.25f, 1};
    // Writing floats replaces the byte format of the channel. Kept as bytes, 0.25 would be 63.75
    // out of 255 and could not come back exactly.
    SetMeshChannelArray(mesh, kVertexChannelColor, 0, 4, NewArray(classes.color, floats), 4);
    ScriptingArrayPtr colour = GetMeshChannelArray(mesh, kVertexChannelColor, 0, 4);
    EXPECT_TRUE(HasElementClass(colour, classes.color));
    EXPECT_EQ(Elements<float>(colour, 4), floats);

    // No vector has five components; a null array removes the channel.
    EXPECT_EQ(GetMeshChannelArray(mesh, kVertexChannelNormal, 0, 5), nullptr);
    SetMeshChannelArray(mesh, kVertexChannelNormal, 0, 3, nullptr, 0);
    EXPECT_FALSE(mesh.GetGeometry().vertexData.HasChannel(kVertexChannelNormal));
    // Reading a removed channel gives zeros for the mesh's vertices, 4 x 3 = 12 floats, whereas
    // the unsupported dimension above gives null.
    EXPECT_EQ(Elements<float>(GetMeshChannelArray(mesh, kVertexChannelNormal, 0, 3), 3),
              std::vector<float>(12, 0));
}

TEST(MeshChannelArrays, TrianglesForSubMeshMinusOneLeaveOneSubMesh)
{
    RunFrames(1);
    MeshFromCode made;
    Mesh& mesh = *made.mesh;
    const std::vector<float> positions = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
    SetMeshChannelArray(mesh, kVertexChannelPosition, 0, 3,
                        NewArray(GetCoreScriptingClasses().vector3, positions), 4);
    // Starting from three sub-meshes makes the replacement by a single one visible.
    mesh.ResizeSubMeshList(3, false);
    ScriptingClassPtr int32Class = GetScriptingManagerPtr()->GetCommonClasses().int32;
    const std::vector<int32_t> quad = {0, 1, 2, 0, 2, 3, 7};
    // The array holds seven indices but the count is 6, so the trailing 7, which names no vertex
    // of this four-vertex mesh, must be left out.
    EXPECT_TRUE(SetMeshTrianglesFromArray(mesh, -1, NewArray(int32Class, quad), 6, true));
    EXPECT_EQ(mesh.GetSubMeshCount(), 1);
    EXPECT_EQ(mesh.GetSubMesh(0).indexCount, 6u);

    LogCapture log;
    // Sub-mesh 1 existed before the call with -1; now only sub-mesh 0 is left, so the call returns
    // false and logs.
    EXPECT_FALSE(SetMeshTrianglesFromArray(mesh, 1, NewArray(int32Class, quad), 3, true));
    EXPECT_TRUE(log.Contains("Failed setting triangles. Submesh index is out of bounds."));
}
