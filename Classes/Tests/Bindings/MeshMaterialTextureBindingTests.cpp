/*
 * Calls the script-facing functions of meshes, mesh filters, materials and textures as managed
 * code would and checks the effect on the engine objects behind them. BINDING pairs a managed
 * signature with the C++ function type it is called through, so the two must be changed together.
 * Wrapper leads from an engine object to its managed one and NativeOf leads back. Engine objects
 * are destroyed by hand at the end, and several tests then call through the leftover managed
 * object to check that the script gets an exception.
 */
#include "Classes/Tests/Bindings/BindingTestEngine.h"
#include "Managed/PlimoEngine/Rendering/Mesh.h"
#include "Managed/PlimoEngine/Rendering/Textures.h"
#include "Runtime/Cameras/Renderers/MeshFilter.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Meshes/VertexData/VertexChannels.h"
#include "Runtime/Mono/Scripting/ScriptingObject.h"
#include "Runtime/Mono/Scripting/ScriptingWrapper.h"
#include "Runtime/Mono/ScriptingManager/CoreScriptingClasses.h"
#include "Runtime/Mono/ScriptingManager/ScriptingManager.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace
{
// The engine object a managed object is bound to, when it is of class T.
template <typename T>
T* NativeOf(ScriptingObjectPtr wrapper)
{
    // Gives null for a managed object with no engine object behind it, which the refused texture
    // creation below relies on.
    return ObjectCast<T>(Scripting::GetCachedNativePointer(wrapper));
}

// Makes only the managed half; the Internal_Create bindings attach an engine object to it.
ScriptingObjectPtr NewManaged(ScriptingClassPtr klass)
{
    return ScriptingObjectNew(klass);
}

// Three positions along the diagonal, the mesh readable.
Mesh& NewTriangleMesh(const char* name)
{
    // The caller owns the mesh and has to destroy it; the reference returned does not.
    Mesh* mesh = Mesh::CreateFromCode();
    mesh->SetName(name);
    // The mask 1u asks for positions alone, which is why the tests find no normals or tangents on
    // this mesh.
    mesh->ReshapeVerticesDefault(3, 1u);
    // Steps by the stride of the vertex data rather than by the size of three floats, so the loop
    // does not depend on how the vertices are laid out.
    StrideIterator it = mesh->GetWritableGeometry().vertexData.MakeStrideIterator(kVertexChannelPosition);
    for (int i = 0; i < 3; ++i, it.pointer += it.stride)
    {
        // The points are (0, 0, 0), (1, 2, -1) and (2, 4, -2); the bounds expected further down
        // follow from them.
        const float p[3] = {float(i), 2.0f * i, -float(i)};
        std::memcpy(it.pointer, p, sizeof(p));
    }
    return *mesh;
}
} // namespace

TEST(MeshBindings, CreationChannelsBoundsAndAccessMessages)
{
    auto create =
        BINDING("PlimoEngine.Mesh::Internal_Create(PlimoEngine.Mesh)", void (*)(ScriptingObjectPtr));
    auto clear = BINDING("PlimoEngine.Mesh::Clear(System.Boolean)", void (*)(ScriptingObjectPtr, bool));
    auto canAccess = BINDING("PlimoEngine.Mesh::get_canAccess()", bool (*)(ScriptingObjectPtr));
    auto vertexCount = BINDING("PlimoEngine.Mesh::get_vertexCount()", int32_t(*)(ScriptingObjectPtr));
    auto bounds = BINDING("PlimoEngine.Mesh::INTERNAL_get_bounds(PlimoEngine.Bounds&)",
                          void (*)(ScriptingObjectPtr, AABB*));
    auto hasChannel = BINDING("PlimoEngine.Mesh::HasChannel(PlimoEngine.Mesh/InternalShaderChannel)",
                              bool (*)(ScriptingObjectPtr, int32_t));
    auto cantAccess =
        BINDING("PlimoEngine.Mesh::PrintErrorCantAccessMesh(PlimoEngine.Mesh/InternalShaderChannel)",
                void (*)(ScriptingObjectPtr, int32_t));
    auto cantAccessIndices =
        BINDING("PlimoEngine.Mesh::PrintErrorCantAccessMeshForIndices()", void (*)(ScriptingObjectPtr));
    auto recalculateBounds = BINDING("PlimoEngine.Mesh::RecalculateBounds()", void (*)(ScriptingObjectPtr));

    // A new engine mesh bound to the managed object that asked for it.
    ScriptingObjectPtr managed = NewManaged(brenic::ClassOf<PlimoEngine::Mesh>());
    create(managed);
    Mesh* created = NativeOf<Mesh>(managed);
    ASSERT_NE(created, nullptr);
    // The link has to work in both directions: the engine mesh must lead back to the very object
    // that was passed in.
    EXPECT_EQ(Wrapper(created), managed);
    EXPECT_EQ(vertexCount(managed), 0);
    EXPECT_TRUE(canAccess(managed));

    Mesh& mesh = NewTriangleMesh("Ridge");
    ScriptingObjectPtr self = Wrapper(&mesh);
    EXPECT_EQ(vertexCount(self), 3);
    // -1 asks for no channel; the vertex data answers for the rest.
    const struct
    {
        int32_t channel;
        bool present;
    } channels[] = {{-1, false},
                    {kVertexChannelPosition, true},
                    {kVertexChannelNormal, false},
                    {kVertexChannelTangent, false},
                    {8, false}};
    // Channel 8, which the array setter refuses with an exception in a later test, simply answers
    // false here.
    for (const auto& c : channels)
        EXPECT_EQ(hasChannel(self, c.channel), c.present) << c.channel;

    // The positions were written straight into the vertex data, so the box is derived from them by
    // this call.
    recalculateBounds(self);
    AABB box;
    bounds(self, &box);
    // The points span 0 to 2 in x, 0 to 4 in y and -2 to 0 in z, so the centre is (1, 2, -1). The
    // extent is half the size, which makes it 1 in z.
    EXPECT_EQ(box.m_Center.x, 1.0f);
    EXPECT_EQ(box.m_Center.y, 2.0f);
    EXPECT_EQ(box.m_Extent.z, 1.0f);

    LogCapture log;
    // The mesh is still readable at this point: these functions print their message without
    // checking the flag, leaving that decision to the caller.
    cantAccess(self, kVertexChannelNormal);
    // The names in the messages count from one, so TexCoord1 is reported as uv2.
    cantAccess(self, kVertexChannelTexCoord1);
    cantAccessIndices(self);
    EXPECT_TRUE(
        log.Contains("Not allowed to access normals on mesh 'Ridge' (isReadable is false; Read/Write must be "
                     "enabled in import settings)",
                     kLogModeError));
    EXPECT_TRUE(
        log.Contains("Not allowed to access uv2 on mesh 'Ridge' (isReadable is false; Read/Write must be "
                     "enabled in import settings)"));
    EXPECT_TRUE(log.Contains("Not allowed to access triangles/indices on mesh 'Ridge' (isReadable is false; "
                             "Read/Write must be enabled in import settings)"));

    // Unreadable: the bounds stay as they were, with the message.
    mesh.AssignBounds(AABB(Vector3f(9, 9, 9), Vector3f(1, 1, 1)));
    mesh.SetIsReadable(false);
    EXPECT_FALSE(canAccess(self));
    // A recalculation from the positions would put the centre back at 1 in x, so reading 9
    // afterwards shows that the call changed nothing.
    recalculateBounds(self);
    EXPECT_TRUE(log.Contains("Not allowed to call RecalculateBounds() on mesh 'Ridge'", kLogModeError));
    bounds(self, &box);
    EXPECT_EQ(box.m_Center.x, 9.0f);

    mesh.SetIsReadable(true);
    // With false the channel layout goes together with the vertices, so the position channel is no
    // longer reported.
    clear(self, false);
    EXPECT_EQ(vertexCount(self), 0);
    EXPECT_FALSE(hasChannel(self, kVertexChannelPosition));

    DestroyImmediate(&mesh);
    DestroyImmediate(created);
    // The calls run while this list is built, after the mesh is destroyed but with its managed
    // object still in hand. The null object is combined with channel -1, which would answer false
    // on a live mesh, so the object must be checked before the channel.
    for (const Raised& raised :
         {RaisedBy([&] { vertexCount(self); }), RaisedBy([&] { hasChannel(nullptr, -1); }),
          RaisedBy([&] { cantAccessIndices(self); })})
        EXPECT_EQ(raised.type, "System.NullReferenceException");
}

TEST(MeshBindings, MeshFilterSharedMesh)
{
    auto getShared =
        BINDING("PlimoEngine.MeshFilter::get_sharedMesh()", ScriptingObjectPtr(*)(ScriptingObjectPtr));
    auto setShared = BINDING("PlimoEngine.MeshFilter::set_sharedMesh(PlimoEngine.Mesh)",
                             void (*)(ScriptingObjectPtr, ScriptingObjectPtr));
    auto setMesh = BINDING("PlimoEngine.MeshFilter::set_mesh(PlimoEngine.Mesh)",
                           void (*)(ScriptingObjectPtr, ScriptingObjectPtr));
    MeshFilter& filter = NewComponent<MeshFilter>("Holder");
    ScriptingObjectPtr self = Wrapper(&filter);
    EXPECT_EQ(getShared(self), nullptr);
    Mesh& first = NewTriangleMesh("First");
    Mesh& second = NewTriangleMesh("Second");
    setShared(self, Wrapper(&first));
    // The filter keeps the mesh's instance ID rather than a pointer, with 0 meaning no mesh.
    EXPECT_EQ(filter.GetSharedMesh(), first.GetInstanceID());
    EXPECT_EQ(getShared(self), Wrapper(&first));
    // Both setters write the same reference, so what set_mesh stores is read back through
    // get_sharedMesh.
    setMesh(self, Wrapper(&second));
    EXPECT_EQ(getShared(self), Wrapper(&second));
    // Null, a destroyed mesh or another kind of object: no mesh.
    setShared(self, nullptr);
    EXPECT_EQ(filter.GetSharedMesh(), 0);
    // The filter's own managed object stands for the wrong kind: on the native side every managed
    // object has the same pointer type, so only a runtime check can turn it down.
    setMesh(self, self);
    EXPECT_EQ(filter.GetSharedMesh(), 0);
    setShared(self, Wrapper(&first));
    // Fetched before the mesh is destroyed, because its address may not be used afterwards.
    ScriptingObjectPtr gone = Wrapper(&first);
    DestroyImmediate(&first);
    EXPECT_EQ(getShared(self), nullptr) << "the reference no longer resolves";
    // Assigning the object of a destroyed mesh stores 0, not the instance ID the mesh used to
    // have.
    setMesh(self, gone);
    EXPECT_EQ(filter.GetSharedMesh(), 0);
    DestroyImmediate(&second);
    // The filter goes with its game object, so the managed object in self has nothing behind it
    // for the last call.
    DestroyImmediate(filter.GetGameObjectPtr());
    EXPECT_EQ(RaisedBy([&] { getShared(self); }).type, "System.NullReferenceException");
}

TEST(MaterialBindings, PropertiesByIdentifier)
{
    auto propertyToID =
        BINDING("PlimoEngine.Shader::PropertyToID(System.String)", int32_t(*)(ScriptingStringPtr));
    auto setFloat = BINDING("PlimoEngine.Material::SetFloatImpl(System.Int32,System.Single)",
                            void (*)(ScriptingObjectPtr, int32_t, float));
    auto setColor =
        BINDING("PlimoEngine.Material::INTERNAL_CALL_SetColorImpl(PlimoEngine.Material,System.Int32,"
                "PlimoEngine.Color&)",
                void (*)(ScriptingObjectPtr, int32_t, ColorRGBA*));
    auto setVector =
        BINDING("PlimoEngine.Material::INTERNAL_CALL_SetVectorImpl(PlimoEngine.Material,System.Int32,"
                "PlimoEngine.Vector4&)",
                void (*)(ScriptingObjectPtr, int32_t, Vector4f*));
    auto setTexture = BINDING("PlimoEngine.Material::SetTextureImpl(System.Int32,PlimoEngine.Texture)",
                              void (*)(ScriptingObjectPtr, int32_t, ScriptingObjectPtr));
    auto getTexture = BINDING("PlimoEngine.Material::GetTextureImpl(System.Int32)",
                              ScriptingObjectPtr(*)(ScriptingObjectPtr, int32_t));
    auto setOffset = BINDING("PlimoEngine.Material::INTERNAL_CALL_SetTextureOffsetImpl(PlimoEngine.Material,"
                             "System.Int32,PlimoEngine.Vector2&)",
                             void (*)(ScriptingObjectPtr, int32_t, Vector2f*));
    auto setScale = BINDING("PlimoEngine.Material::INTERNAL_CALL_SetTextureScaleImpl(PlimoEngine.Material,"
                            "System.Int32,PlimoEngine.Vector2&)",
                            void (*)(ScriptingObjectPtr, int32_t, Vector2f*));

    // A null name gives -1 and raises nothing.
    EXPECT_EQ(propertyToID(nullptr), -1);
    const int32_t tint = propertyToID(Text("_Tint"));
    // A name maps to the same number each time and different names to different numbers. The
    // setters below depend on that, since they take the number instead of the name.
    EXPECT_EQ(propertyToID(Text("_Tint")), tint);
    EXPECT_NE(propertyToID(Text("_Other")), tint);
    const int32_t glow = propertyToID(Text("_Glow"));
    const int32_t mainTex = propertyToID(Text("_MainTex"));

    // Borrows the default material's shader but makes a separate material, so the values set here
    // do not land on the shared default one.
    Material* material = Material::CreateMaterial(Material::GetDefaultMaterial()->GetShader(), 0);
    ScriptingObjectPtr self = Wrapper(material);
    setFloat(self, glow, 2.5f);
    EXPECT_EQ(material->GetFloat(glow), 2.5f);
    // Vectors and colours share the setter: the same four floats give the same value.
    ColorRGBA color(0.1f, 0.2f, 0.3f, 0.4f);
    setColor(self, tint, &color);
    const ColorRGBA fromColor = material->GetColor(tint);
    ColorRGBA black(0, 0, 0, 0);
    // Overwrites the colour in between; otherwise the check after setVector could pass on what
    // setColor had left.
    setColor(self, tint, &black);
    Vector4f vector(0.1f, 0.2f, 0.3f, 0.4f);
    setVector(self, tint, &vector);
    EXPECT_EQ(material->GetColor(tint), fromColor);
    EXPECT_EQ(fromColor, ColorRGBA(0.1f, 0.2f, 0.3f, 0.4f));

    // A texture slot, as a loaded material has for each texture of its shader.
    material->GetSavedProperties().GetOrCreateTexEnv(mainTex);
    Texture2D* texture = Texture2D::CreateFromCode();
    texture->InitTexture(4, 4, kTexFormatRGBA32, 0);
    setTexture(self, mainTex, Wrapper(texture));
    EXPECT_EQ(getTexture(self, mainTex), Wrapper(texture));
    // Null is a valid value that empties the slot, and the getter then answers null as well.
    setTexture(self, mainTex, nullptr);
    EXPECT_EQ(getTexture(self, mainTex), nullptr);

    // Each of scale and offset keeps the other.
    Vector2f scale(2, 3), offset(0.25f, 0.5f);
    setScale(self, mainTex, &scale);
    setOffset(self, mainTex, &offset);
    // Scale and offset come back packed in one vector: scale in x and y, offset in z and w, here
    // (2, 3, 0.25, 0.5).
    Vector4f scaleOffset = material->GetTextureScaleAndOffset(mainTex);
    EXPECT_EQ(scaleOffset.x, 2.0f);
    EXPECT_EQ(scaleOffset.y, 3.0f);
    EXPECT_EQ(scaleOffset.z, 0.25f);
    EXPECT_EQ(scaleOffset.w, 0.5f);
    Vector2f wider(4, 3);
    // Setting the scale alone must turn x from 2 into 4 and leave the offset's 0.25 in z.
    setScale(self, mainTex, &wider);
    scaleOffset = material->GetTextureScaleAndOffset(mainTex);
    EXPECT_EQ(scaleOffset.x, 4.0f);
    EXPECT_EQ(scaleOffset.z, 0.25f);

    DestroyImmediate(material);
    DestroyImmediate(texture);
    // The property number is still good; it is the missing material that raises.
    EXPECT_EQ(RaisedBy([&] { setFloat(self, glow, 1); }).type, "System.NullReferenceException");
}

TEST(TextureBindings, CreationSizePixelsAndTheReadableCheck)
{
    auto create =
        BINDING("PlimoEngine.Texture2D::Internal_Create(PlimoEngine.Texture2D,System.Int32,System.Int32,"
                "PlimoEngine.TextureFormat,System.Boolean,System.Boolean,System.IntPtr)",
                void (*)(ScriptingObjectPtr, int32_t, int32_t, int32_t, bool, bool, intptr_t));
    auto width = BINDING("PlimoEngine.Texture::Internal_GetWidth(PlimoEngine.Texture)",
                         int32_t(*)(ScriptingObjectPtr));
    auto height = BINDING("PlimoEngine.Texture::Internal_GetHeight(PlimoEngine.Texture)",
                          int32_t(*)(ScriptingObjectPtr));
    auto setWrap = BINDING("PlimoEngine.Texture::set_wrapMode(PlimoEngine.TextureWrapMode)",
                           void (*)(ScriptingObjectPtr, int32_t));
    auto setPixels =
        BINDING("PlimoEngine.Texture2D::SetPixels(System.Int32,System.Int32,System.Int32,System.Int32,"
                "PlimoEngine.Color[],System.Int32)",
                void (*)(ScriptingObjectPtr, int32_t, int32_t, int32_t, int32_t, ScriptingArrayPtr, int32_t));
    auto getPixels =
        BINDING("PlimoEngine.Texture2D::GetPixels(System.Int32,System.Int32,System.Int32,System.Int32,"
                "System.Int32)",
                ScriptingArrayPtr(*)(ScriptingObjectPtr, int32_t, int32_t, int32_t, int32_t, int32_t));
    auto apply = BINDING("PlimoEngine.Texture2D::Apply(System.Boolean,System.Boolean)",
                         void (*)(ScriptingObjectPtr, bool, bool));
    auto maxInstances = BINDING("PlimoEngine.Graphics::Internal_GetMaxDrawMeshInstanceCount()", int32_t(*)());
    // Scripts see this limit, so a change of the number has to be made knowingly here too.
    EXPECT_EQ(maxInstances(), 1023);

    ScriptingClassPtr textureClass = brenic::ClassOf<PlimoEngine::Texture2D>();
    ScriptingObjectPtr self = NewManaged(textureClass);
    // Width and height differ, so mixing them up would fail the two size checks.
    create(self, 8, 4, kTexFormatRGBA32, false, false, 0);
    Texture2D* texture = NativeOf<Texture2D>(self);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(width(self), 8);
    EXPECT_EQ(height(self), 4);
    EXPECT_EQ(texture->GetStoredColorSpace(), 1) << "not linear: sRGB data";
    ScriptingObjectPtr linear = NewManaged(textureClass);
    create(linear, 2, 2, kTexFormatRGBA32, true, true, 0);
    // This texture was created with both flags true and stores colour space 0, where the first,
    // with both false, stores 1.
    EXPECT_EQ(NativeOf<Texture2D>(linear)->GetStoredColorSpace(), 0);
    setWrap(self, 1);
    EXPECT_EQ(texture->GetSettings().m_WrapU, 1);

    // Invalid parameters: nothing is left behind and the script hears why.
    dynamic_array<Object*> before(kMemTempAlloc), after(kMemTempAlloc);
    Object::FindObjectsOfType(Texture2D::GetClassTypeRecord(), before, false);
    // The managed object is made before the call and outlives the failure, but must end up with no
    // texture bound to it.
    ScriptingObjectPtr refused = NewManaged(textureClass);
    const Raised invalid = RaisedBy([&] { create(refused, -4, 4, kTexFormatRGBA32, false, false, 0); });
    EXPECT_EQ(invalid.type, "PlimoEngine.PlimoException");
    EXPECT_EQ(invalid.message, "Failed to create texture because of invalid parameters.");
    Object::FindObjectsOfType(Texture2D::GetClassTypeRecord(), after, false);
    EXPECT_EQ(after.size(), before.size());
    EXPECT_EQ(NativeOf<Texture2D>(refused), nullptr);

    // Pixels in and out of the CPU copy.
    ScriptingArrayPtr block = ScriptingArrayNew(GetCoreScriptingClasses().color, sizeof(ColorRGBA), 4);
    ColorRGBA* colors = static_cast<ColorRGBA*>(ScriptingArrayElementAddress(block, 0, sizeof(ColorRGBA)));
    // The reds are the bytes 0, 51, 102 and 153 over 255, so 8-bit storage loses nothing and the
    // exact comparison below can hold.
    for (int i = 0; i < 4; ++i)
        colors[i] = ColorRGBA(float(i * 51) / 255.0f, 1, 0, 1); // exact in 8 bits
    // The arguments are x, y, width, height, the colours and the mip level. The block covers
    // columns 2 to 3 and rows 1 to 2, inside the 8 x 4 texture, and needs 2 x 2 = 4 colours.
    setPixels(self, 2, 1, 2, 2, block, 0);
    ScriptingArrayPtr read = getPixels(self, 2, 1, 2, 2, 0);
    ASSERT_EQ(GetScriptingArrayLength(read), 4);
    const ColorRGBA* readBack =
        static_cast<const ColorRGBA*>(ScriptingArrayElementAddress(read, 0, sizeof(ColorRGBA)));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(readBack[i], colors[i]) << i;
    // 65536 x 65536 is 2^32, which wraps to 0 in 32 bits, so a size check on the wrapped product
    // would let it through. The answer is null, without an exception.
    EXPECT_EQ(getPixels(self, 0, 0, 65536, 65536, 0), nullptr) << "width x height does not fit 32 bits";
    // With the last flag false the CPU copy is kept, so the texture stays open to further pixel
    // calls.
    apply(self, false, false);

    // Once the CPU copy is dropped, pixel access raises with the texture's name.
    texture->SetName("Crate");
    // The last flag is what drops the CPU copy. The name has to be set by the time of the calls
    // below, because the message quotes it.
    apply(self, false, true);
    EXPECT_FALSE(texture->IsReadable());
    const char* const kUnreadable =
        "Texture 'Crate' is not readable, the texture memory can not be accessed from "
        "scripts. You can make the texture readable in the Texture Import Settings.";
    // Apply is refused as well, since it too needs the CPU copy, so a second call after dropping
    // it raises just as pixel access does.
    for (const Raised& raised : {RaisedBy([&] { getPixels(self, 0, 0, 1, 1, 0); }),
                                 RaisedBy([&] { setPixels(self, 0, 0, 1, 1, block, 0); }),
                                 RaisedBy([&] { apply(self, false, false); })})
    {
        EXPECT_EQ(raised.type, "PlimoEngine.PlimoException");
        EXPECT_EQ(raised.message, kUnreadable);
    }

    DestroyImmediate(texture);
    // The second texture is reached only through its managed object and has to be destroyed
    // separately.
    DestroyImmediate(NativeOf<Texture2D>(linear));
    EXPECT_EQ(RaisedBy([&] { width(self); }).type, "System.NullReferenceException");
}

TEST(MeshBindings, ChannelsAndTrianglesThroughTheCallsWithTheirChecks)
{
    auto getArray =
        BINDING("PlimoEngine.Mesh::GetAllocArrayFromChannelImpl(PlimoEngine.Mesh/InternalShaderChannel,"
                "PlimoEngine.Mesh/InternalVertexChannelType,System.Int32)",
                ScriptingArrayPtr(*)(ScriptingObjectPtr, int32_t, int32_t, int32_t));
    auto setArray =
        BINDING("PlimoEngine.Mesh::SetArrayForChannelImpl(PlimoEngine.Mesh/InternalShaderChannel,"
                "PlimoEngine.Mesh/InternalVertexChannelType,System.Int32,System.Array,System.Int32)",
                void (*)(ScriptingObjectPtr, int32_t, int32_t, int32_t, ScriptingArrayPtr, int32_t));
    auto setTriangles = BINDING("PlimoEngine.Mesh::SetTrianglesImpl(System.Int32,System.Array,System.Int32,"
                                "System.Boolean)",
                                bool (*)(ScriptingObjectPtr, int32_t, ScriptingArrayPtr, int32_t, bool));
    auto recalculateNormals = BINDING("PlimoEngine.Mesh::RecalculateNormals()", void (*)(ScriptingObjectPtr));
    const CoreScriptingClasses& classes = GetCoreScriptingClasses();

    Mesh* mesh = Mesh::CreateFromCode();
    mesh->SetName("Sheet");
    ScriptingObjectPtr self = Wrapper(mesh);
    ScriptingArrayPtr positions = ScriptingArrayNew(classes.vector3, sizeof(Vector3f), 4);
    const Vector3f corners[4] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(1, 1, 0), Vector3f(0, 1, 0)};
    std::memcpy(ScriptingArrayElementAddress(positions, 0, sizeof(Vector3f)), corners, sizeof(corners));
    // The mesh starts empty, and setting four positions is what gives it four vertices. The 0
    // selects float components and the 3 their number.
    setArray(self, kVertexChannelPosition, 0, 3, positions, 4);
    ASSERT_EQ(mesh->GetVertexCount(), 4u);
    ScriptingArrayPtr read = getArray(self, kVertexChannelPosition, 0, 3);
    ASSERT_EQ(GetScriptingArrayLength(read), 4);
    // Compared as raw bytes, so each float must come back bit for bit.
    EXPECT_EQ(std::memcmp(ScriptingArrayElementAddress(read, 0, sizeof(Vector3f)), corners, sizeof(corners)),
              0);
    EXPECT_EQ(getArray(self, kVertexChannelPosition, 0, 5), nullptr) << "no vector has five components";

    // Bad channels, sub-meshes and counts raise before anything is read, and change nothing.
    const int32_t triangle[6] = {0, 1, 2, 0, 2, 3};
    ScriptingClassPtr int32Class = GetScriptingManagerPtr()->GetCommonClasses().int32;
    // Its contents are never set, because the calls that receive it are turned down before an
    // index is used.
    ScriptingArrayPtr six = ScriptingArrayNew(int32Class, sizeof(int32_t), 6);
    // Each entry holds a call back until the loop runs it, so the mesh can be examined after each
    // refusal. The counts are one too many, 5 for four positions and 7 for six indices. Sub-mesh
    // -2 is the first refused value below zero, since -1 means the whole list, while channel -1
    // has no such meaning.
    const struct
    {
        const char* what;
        std::function<void()> call;
    } refusals[] = {
        {"channel 8", [&] { setArray(self, 8, 0, 3, positions, 4); }},
        {"channel -1", [&] { setArray(self, -1, 0, 3, positions, 4); }},
        {"count past the array", [&] { setArray(self, kVertexChannelPosition, 0, 3, positions, 5); }},
        {"count with no array", [&] { setArray(self, kVertexChannelNormal, 0, 3, nullptr, 1); }},
        {"sub-mesh -2", [&] { setTriangles(self, -2, six, 3, true); }},
        {"indices past the array", [&] { setTriangles(self, 0, six, 7, true); }},
    };
    for (const auto& refusal : refusals)
    {
        const Raised raised = RaisedBy(refusal.call);
        EXPECT_EQ(raised.type, "System.ArgumentException") << refusal.what;
        EXPECT_EQ(mesh->GetVertexCount(), 4u) << refusal.what;
        // Dimension 0 marks an absent channel, so this shows that the refused write of normals did
        // not create one.
        EXPECT_FALSE(mesh->GetGeometry().vertexData.GetChannel(kVertexChannelNormal).dimension != 0)
            << refusal.what;
    }

    // Sub-mesh -1 on a mesh with three sub-meshes leaves one holding the new triangles.
    ScriptingArrayPtr triangles = ScriptingArrayNew(int32Class, sizeof(int32_t), 6);
    std::memcpy(ScriptingArrayElementAddress(triangles, 0, sizeof(int32_t)), triangle, sizeof(triangle));
    mesh->ResizeSubMeshList(3, false);
    ASSERT_EQ(mesh->GetSubMeshCount(), 3);
    EXPECT_TRUE(setTriangles(self, -1, triangles, 6, true));
    // Asserted, not just expected, so that sub-mesh 0 is read only once the list is known to have
    // it.
    ASSERT_EQ(mesh->GetSubMeshCount(), 1);
    EXPECT_EQ(mesh->GetSubMesh(0).indexCount, 6u);

    recalculateNormals(self);
    // The refusals above left this dimension at 0, so a nonzero one must come from the
    // recalculation.
    EXPECT_NE(mesh->GetGeometry().vertexData.GetChannel(kVertexChannelNormal).dimension, 0);
    LogCapture log;
    mesh->SetIsReadable(false);
    // On an unreadable mesh this logs an error and returns instead of raising, unlike pixel access
    // on a texture.
    recalculateNormals(self);
    EXPECT_TRUE(log.Contains("Not allowed to call RecalculateNormals() on mesh 'Sheet'", kLogModeError));
    DestroyImmediate(mesh);
}

TEST(MeshBindings, TheFilterMakesItsOwnMeshOnce)
{
    auto getMesh = BINDING("PlimoEngine.MeshFilter::get_mesh()", ScriptingObjectPtr(*)(ScriptingObjectPtr));
    MeshFilter& filter = NewComponent<MeshFilter>("Owner");
    Mesh& shared = NewTriangleMesh("Hill");
    // Assigning by instance ID only makes the filter refer to the mesh; no copy exists until
    // get_mesh asks for one.
    filter.AssignMesh(shared.GetInstanceID());
    // The getter changes the filter: it copies the shared mesh, adds " Instance" to the name and
    // makes the filter refer to the copy. The shared mesh itself stays as it was.
    ScriptingObjectPtr own = getMesh(Wrapper(&filter));
    Mesh* copy = NativeOf<Mesh>(own);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, &shared);
    EXPECT_STREQ(copy->GetName(), "Hill Instance");
    EXPECT_EQ(filter.GetSharedMesh(), copy->GetInstanceID()) << "the filter now refers to its own mesh";
    // The filter already refers to its own mesh by now, so a second call returns the same managed
    // object, not a copy of the copy.
    EXPECT_EQ(getMesh(Wrapper(&filter)), own) << "made once";
    DestroyImmediate(filter.GetGameObjectPtr());
    // The copy is an object of its own, so it is destroyed here in addition to the filter's game
    // object and the shared mesh.
    DestroyImmediate(copy);
    DestroyImmediate(&shared);
}
