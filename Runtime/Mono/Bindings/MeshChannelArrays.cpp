/*
 * Copies vertex channel data out of a mesh into new managed arrays, and passes managed arrays the
 * other way to the native channel and triangle setters. Reading needs both an element class and an
 * element size before an array can be allocated. Writing takes the address of the first element
 * and a count that is never negative. Nothing is kept between calls.
 */
#include "Runtime/Mono/Bindings/MeshChannelArrays.h"

#include "Platform/Brenic/ObjectModel.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Meshes/Mesh/MeshChannelAccess.h"
#include "Runtime/Mono/Scripting/ScriptingClass.h"
#include "Runtime/Mono/Scripting/ScriptingObject.h"
#include "Runtime/Mono/ScriptingManager/CoreScriptingClasses.h"

namespace
{
ScriptingClassPtr ElementClass(int channel, int channelType, int dimension)
{
    const CoreScriptingClasses& classes = GetCoreScriptingClasses();
    if (channel == kVertexChannelColor)
        return channelType != 0 ? classes.color32 : classes.color;
    switch (dimension)
    {
    case 2:
        return classes.vector2;
    case 3:
        return classes.vector3;
    case 4:
        return classes.vector4;
    default:
        return nullptr;
    }
}

const void* FirstElement(ScriptingArrayPtr array)
{
    // Index 0 makes the byte offset zero whatever the stride, so an element size of 0 is enough
    // here and one helper serves both channels and triangles.
    return array != nullptr ? ScriptingArrayElementAddress(array, 0, 0) : nullptr;
}
} // namespace

uint32_t GetMeshChannelSourceElementSize(int channel, int channelType, int dimension)
{
    switch (channel)
    {
    case kVertexChannelPosition:
    case kVertexChannelNormal:
        return 12;
    case kVertexChannelColor:
        return channelType != 0 ? 4 : 16;
    case kVertexChannelTangent:
        return 16;
    case kVertexChannelTexCoord0:
    case kVertexChannelTexCoord1:
    case kVertexChannelTexCoord2:
    case kVertexChannelTexCoord3:
        // Four bytes per float: dimension 2 gives 8, dimension 4 gives 16, and dimension 5 gives
        // 0.
        return dimension >= 2 && dimension <= 4 ? uint32_t(dimension) * 4 : 0;
    default:
        return 0;
    }
}

int32_t GetScriptingArrayElementSize(ScriptingArrayPtr array)
{
    return ScriptingClassGetElementSize(ScriptingObjectGetClass(array));
}

ScriptingArrayPtr GetMeshChannelArray(Mesh& mesh, int channel, int channelType, int dimension)
{
    const uint32_t elementSize = GetMeshChannelElementSize(channel, channelType, dimension);
    const ScriptingClassPtr elementClass = ElementClass(channel, channelType, dimension);
    // A texture coordinate of dimension 5 has no class, so it ends here before anything is
    // allocated.
    if (elementSize == 0 || elementClass == nullptr)
        return nullptr;
    ScriptingArrayPtr array =
        ScriptingArrayNew(elementClass, int(elementSize), int32_t(mesh.GetVertexCount()));
    if (array == nullptr)
        return nullptr;
    ReadMeshChannel(mesh, channel, channelType, dimension,
                    ScriptingArrayElementAddress(array, 0, int(elementSize)));
    return array;
}

void SetMeshChannelArray(Mesh& mesh, int channel, int channelType, int dimension, ScriptingArrayPtr array,
                         int count)
{
    // A count of -3 becomes 0; cast directly it would turn into a huge unsigned length.
    WriteMeshChannel(mesh, channel, channelType, dimension, FirstElement(array),
                     count > 0 ? uint32_t(count) : 0);
}

bool SetMeshTrianglesFromArray(Mesh& mesh, int subMesh, ScriptingArrayPtr array, int count,
                               bool calculateBounds)
{
    return SetMeshTriangles(mesh, subMesh, static_cast<const int32_t*>(FirstElement(array)),
                            count > 0 ? uint32_t(count) : 0, calculateBounds);
}
