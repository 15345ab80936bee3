/*
 * These tests work a native engine object and its managed counterpart side by side: a value is
 * typically written on one side and read back on the other. Handle and the Native helpers cross
 * between the two. Refusals show up in two ways, as managed exceptions caught by RaisedBy or as
 * log lines caught by a LogCapture, and many tests then confirm that the refused call changed
 * nothing. CameraEvents keeps its record in static state, and the camera callback lists are static
 * too, so the callback test clears both around its own use.
 */
#include "Classes/Tests/Bindings/BindingTestEngine.h"
#include "Classes/Tests/Bindings/BindingTestScripts.h"
#include "Managed/PlimoEngine/Rendering/Camera.h"
#include "Managed/PlimoEngine/Rendering/Material.h"
#include "Managed/PlimoEngine/Rendering/Mesh.h"
#include "Managed/PlimoEngine/Rendering/Renderer.h"
#include "Managed/PlimoEngine/Rendering/Textures.h"
#include "Platform/Brenic/ClassLibrary/Exceptions.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Invoke.h"
#include "Platform/Brenic/Metadata.h"
#include "Platform/Brenic/Runtime.h"
#include "Runtime/Cameras/Camera/Camera.h"
#include "Runtime/Cameras/Renderers/MeshFilter.h"
#include "Runtime/Cameras/Renderers/MeshRenderer.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Meshes/Mesh/MeshGeometry.h"
#include "Runtime/Mono/Bindings/CameraEvents.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

// Cameras, meshes, materials, renderers and textures as game code reaches them through the managed
// interface, on the engine's own objects.

using brenic::Array;
using brenic::Ref;
namespace PE = PlimoEngine;

namespace ManagedRenderingTests
{
// Finds the managed object for a native one through Wrapper and views it as T. The void pointer
// carries no type, so the caller must name a managed class that fits the native object.
template <typename T>
Ref<T> Handle(void* object)
{
    return Ref<T>::FromObject(static_cast<System::Object*>(Wrapper(object)));
}

PE::Vector3 V3(float x, float y, float z)
{
    return PE::Vector3::New(x, y, z);
}

// The tolerance applies to each component separately, not to the distance between the points.
// EXPECT rather than ASSERT lets one call report all three components.
void ExpectNear(const PE::Vector3& a, const PE::Vector3& b, float tolerance, const char* what)
{
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

// Exact, bit for bit.
template <typename T>
bool Same(const T& a, const T& b)
{
    // Comparing bytes is stricter than ==: 0.0f and -0.0f differ, while two NaNs with the same
    // bits match. Padding bytes would take part as well, so T should be a plain packed value.
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Builds a managed array whose length is the number of listed elements, in list order. Tests use
// it where contents matter, and brenic::NewArrayOf directly where only the length does.
template <typename E>
Ref<Array<E>> ArrayOf(std::initializer_list<E> elements)
{
    Ref<Array<E>> array = brenic::NewArrayOf<E>(int32_t(elements.size()));
    int32_t i = 0;
    for (const E& e : elements)
        array->Data()[i++] = e;
    return array;
}

// The cameras each callback list was raised with, in order.
class CameraEvents : public System::Object
{
    PLIMO_CLASS(CameraEvents, System::Object)
public:
    // Static, so the delegate made from it needs no target object. It records the bare object
    // pointer, which is enough because the tests compare identity only.
    static void OnCamera(Ref<PE::Camera> cam) { s_Seen.push_back(cam.GetObject()); }
    // Shared by everything that raises OnCamera, so it has to be cleared before a step that
    // compares its whole contents.
    static std::vector<System::Object*> s_Seen;
};
std::vector<System::Object*> CameraEvents::s_Seen;
} // namespace ManagedRenderingTests

PLIMO_DESCRIBE(ManagedRenderingTests::CameraEvents, kBindingTestImage, "BindingTests", "CameraEvents")
{
    // FindMethod looks the handler up by this string, so it must stay in step with the name used
    // in the callback test.
    d.Method("OnCamera", &ManagedRenderingTests::CameraEvents::OnCamera);
}

namespace ManagedRenderingTests
{
TEST(ManagedCameras, PropertiesAndConversionsOnAnOrthographicCamera)
{
    // The expected points below are written for a camera at the origin looking along +z, so the
    // object must keep its initial transform.
    Camera& native = NewComponent<Camera>("Ortho eye");
    Ref<PE::Camera> camera = Handle<PE::Camera>(&native);
    camera->set_orthographic(true);
    camera->set_orthographicSize(5.0f);
    camera->set_nearClipPlane(0.5f);
    camera->set_farClipPlane(40.0f);
    camera->set_cullingMask(0x33);
    camera->set_clearFlags(PE::CameraClearFlags::SolidColor);
    // Read from the native camera to show that the managed setter reached the engine and was not
    // just remembered on the managed side.
    EXPECT_TRUE(native.GetOrthographic());
    EXPECT_EQ(camera->get_orthographicSize(), 5.0f);
    EXPECT_EQ(camera->get_nearClipPlane(), 0.5f);
    EXPECT_EQ(camera->get_farClipPlane(), 40.0f);
    EXPECT_EQ(camera->get_cullingMask(), 0x33);
    // Never set in this test: the initial event mask has every bit on, which reads as -1 in a
    // signed integer.
    EXPECT_EQ(camera->get_eventMask(), -1);
    EXPECT_EQ(camera->get_clearFlags(), PE::CameraClearFlags::SolidColor);
    EXPECT_FALSE(camera->get_targetTexture()) << "renders to the screen";

    const PE::Rect rect = camera->get_pixelRect();
    // Asserted rather than expected because the height is a divisor just below and the screen
    // points are built from both sizes.
    ASSERT_GT(rect.width, 0.0f);
    ASSERT_GT(rect.height, 0.0f);
    EXPECT_FLOAT_EQ(camera->get_aspect(), rect.width / rect.height);
    // The orthographic size is half the view's height, so the half width is that size times the
    // aspect. With an aspect of 1.6 the view would reach 8 units to each side and 5 up and down.
    const float halfWidth = 5.0f * camera->get_aspect();

    // The view's centre at the screen's centre, its top-right corner at the screen's; z is the distance.
    ExpectNear(camera->WorldToScreenPoint(V3(0, 0, 10)), V3(rect.width / 2, rect.height / 2, 10), 1e-2f,
               "centre");
    ExpectNear(camera->WorldToScreenPoint(V3(halfWidth, 5, 3)), V3(rect.width, rect.height, 3), 1e-2f,
               "corner");
    ExpectNear(camera->ScreenToWorldPoint(V3(rect.width, rect.height, 7)), V3(halfWidth, 5, 7), 1e-3f,
               "back from the corner");

    // Rays run parallel to the view from the near plane, whatever the point's z.
    const PE::Ray near = camera->ScreenPointToRay(V3(0, 0, 0));
    // With the planes at 0.5 and 40, these depths lie behind the camera, inside the view and
    // beyond the far plane; none may shift the ray.
    for (float z : {-30.0f, 1.0f, 500.0f})
    {
        const PE::Ray ray = camera->ScreenPointToRay(V3(0, 0, z));
        EXPECT_TRUE(Same(ray.m_Origin, near.m_Origin)) << z;
        EXPECT_TRUE(Same(ray.m_Direction, near.m_Direction)) << z;
    }
    // Screen point (0, 0) is the bottom-left corner, hence both negative halves, and 0.5 is the
    // near plane set above.
    ExpectNear(near.m_Origin, V3(-halfWidth, -5, 0.5f), 1e-3f, "bottom-left on the near plane");
    ExpectNear(near.m_Direction, V3(0, 0, 1), 1e-6f, "straight ahead");

    // The mouse casts find nothing without a distance.
    EXPECT_FALSE(camera->RaycastTry(near, 0.0f, -1));
    EXPECT_FALSE(camera->RaycastTry2D(near, 100.0f, -1));

    // Only the native side goes away; the managed reference is still held. Using it afterwards
    // must raise a managed exception, and the native reference must not be touched again.
    DestroyImmediate(native.GetGameObjectPtr());
    const Raised gone = RaisedBy([&] { camera->get_orthographicSize(); });
    EXPECT_EQ(gone.type, "System.NullReferenceException");
}

TEST(ManagedCameras, CallbackListsRunOnlyWhenSetAndInTheOrderAdded)
{
    Camera& native = NewComponent<Camera>("Watched");
    Ref<PE::Camera> camera = Handle<PE::Camera>(&native);
    // The record and the three lists are static and could hold something from earlier, so they are
    // emptied before the silent case is checked.
    CameraEvents::s_Seen.clear();
    PE::Camera::onPreCull = nullptr;
    PE::Camera::onPreRender = nullptr;
    PE::Camera::onPostRender = nullptr;
    // With all three lists null, firing must neither fail nor record anything.
    PE::Camera::FireOnPreCull(camera);
    PE::Camera::FireOnPreRender(camera);
    PE::Camera::FireOnPostRender(camera);
    EXPECT_TRUE(CameraEvents::s_Seen.empty());

    // The null target goes with a static handler, and the 1 is the parameter count that FindMethod
    // matches along with the name.
    Ref<PE::CameraCallback> handler = brenic::NewDelegate<PE::CameraCallback>(
        nullptr, brenic::FindMethod(brenic::ClassOf<CameraEvents>(), "OnCamera", 1));
    // Combine returns a new delegate instead of changing the one it is given, so the result has to
    // be stored back in the list. Starting from a null list it yields the handler alone.
    const auto add = [&](Ref<PE::CameraCallback>& list)
    { list = Ref<PE::CameraCallback>::FromObject(System::Delegate::Combine(list, handler).GetObject()); };
    add(PE::Camera::onPostRender);
    add(PE::Camera::onPostRender);
    PE::Camera::FireOnPostRender(camera);
    // Combine does not drop duplicates: null becomes one handler, then two, so a single firing
    // records the camera twice.
    EXPECT_EQ(CameraEvents::s_Seen, (std::vector<System::Object*>{camera.GetObject(), camera.GetObject()}))
        << "added twice, runs twice";
    PE::Camera::FireOnPreCull(camera);
    EXPECT_EQ(CameraEvents::s_Seen.size(), 2u) << "each list is its own";

    // The engine finds the three entry points by name and calls them with the camera.
    add(PE::Camera::onPreCull);
    CameraEvents::s_Seen.clear();
    System::Object* argument = camera.GetObject();
    // A reference argument is passed as the object pointer itself, not as the address of a
    // variable holding it.
    void* arguments[] = {argument};
    System::Object* raised = nullptr;
    // The null target marks a static method. An exception from the callback would come back
    // through raised, so it is checked before the record is.
    brenic::InvokeMethod(brenic::FindMethod(brenic::ClassOf<PE::Camera>(), "FireOnPreCull", 1), nullptr,
                         arguments, &raised);
    EXPECT_EQ(raised, nullptr);
    EXPECT_EQ(CameraEvents::s_Seen, std::vector<System::Object*>{argument});
    // Culling raises it through the bridge with the camera's managed object.
    CameraEvents::s_Seen.clear();
    SendCameraPreCull(native);
    EXPECT_EQ(CameraEvents::s_Seen, std::vector<System::Object*>{argument});
    // The lists outlive the test. Left in place, the handler would go on recording cameras during
    // later tests.
    PE::Camera::onPreCull = nullptr;
    PE::Camera::onPostRender = nullptr;
}

TEST(ManagedCameras, GetAllCamerasFillsAnExactArrayAndRefusesAShortOrNullOne)
{
    Camera& added = NewComponent<Camera>("Listed");
    // Other cameras may exist in the scene, so the count is read after adding this one and later
    // compared only relative to itself.
    const int32_t count = PE::Camera::get_allCamerasCount();
    ASSERT_GE(count, 1);
    Ref<Array<Ref<PE::Camera>>> exact = brenic::NewArrayOf<Ref<PE::Camera>>(count);
    EXPECT_EQ(PE::Camera::GetAllCameras(exact), count);
    // Searches the whole array, so the test does not depend on the order in which the engine lists
    // cameras.
    bool found = false;
    for (int32_t i = 0; i < count; ++i)
        found = found || (*exact)[i].GetObject() == Wrapper(&added);
    EXPECT_TRUE(found);

    // The earlier check that count is at least 1 keeps this length from going negative; with a
    // single camera the array is simply empty.
    Ref<Array<Ref<PE::Camera>>> shorter = brenic::NewArrayOf<Ref<PE::Camera>>(count - 1);
    const Raised tooShort = RaisedBy([&] { PE::Camera::GetAllCameras(shorter); });
    EXPECT_EQ(tooShort.type, "System.ArgumentException");
    EXPECT_EQ(tooShort.message, "Passed in array to fill with cameras is to small to hold the number of "
                                "cameras. Use Camera.allCamerasCount to get the needed size.");
    EXPECT_EQ(RaisedBy([] { PE::Camera::GetAllCameras(nullptr); }).type, "System.NullReferenceException");
    DestroyImmediate(added.GetGameObjectPtr());
    EXPECT_EQ(PE::Camera::get_allCamerasCount(), count - 1);
}

// Four vertices, a quad of two triangles.
Ref<PE::Mesh> NewQuad(const char* name)
{
    Ref<PE::Mesh> mesh = PE::Mesh::New();
    mesh->set_name(Text(name));
    // Vertices go in before triangles because the engine checks indices against the current vertex
    // count. The two triangles, 0-1-2 and 0-2-3, share the diagonal from corner 0 to corner 2.
    mesh->set_vertices(ArrayOf<PE::Vector3>({V3(0, 0, 0), V3(1, 0, 0), V3(1, 1, 0), V3(0, 1, 0)}));
    mesh->set_triangles(ArrayOf<int32_t>({0, 1, 2, 0, 2, 3}));
    return mesh;
}

::Mesh& NativeMesh(Ref<PE::Mesh> mesh)
{
    // The native pointer is dereferenced without a check, so the managed mesh must still have its
    // native object.
    return *static_cast<::Mesh*>(mesh->GetNativeObject());
}

using Channel = PE::Mesh::InternalShaderChannel;

// Each channel written with four elements of its own type and read back the same.
template <typename E>
void ExpectChannelRoundTrip(Ref<PE::Mesh> mesh, Channel channel, const E (&values)[4])
{
    // The mesh must already have four vertices, since channels other than the positions have to
    // match the vertex count. E must be the element type the engine returns for the channel, or
    // the typed read fails its cast.
    Ref<Array<E>> written = brenic::NewArrayOf<E>(4);
    for (int i = 0; i < 4; ++i)
        written->Data()[i] = values[i];
    mesh->SetArrayForChannel(channel, written);
    // A failed ASSERT leaves this helper only; the calling test goes on with its next channel, so
    // the channel number is put in the message.
    ASSERT_TRUE(mesh->HasChannel(channel)) << int(channel);
    Ref<Array<E>> read = mesh->GetAllocArrayFromChannel<E>(channel);
    ASSERT_TRUE(static_cast<bool>(read)) << int(channel);
    ASSERT_EQ(read->GetLength(), 4) << int(channel);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(Same(read->Data()[i], values[i])) << int(channel) << " element " << i;
}

TEST(ManagedMeshes, EveryChannelRoundTripsThroughTheTwoGenericPaths)
{
    Ref<PE::Mesh> mesh = NewQuad("Channels");
    // These differ from the corners NewQuad wrote, so reading them back proves the write. There
    // are still four, which keeps the existing triangles valid.
    const PE::Vector3 positions[4] = {V3(0, 0, 1), V3(2, 0, 1), V3(2, 2, 1), V3(0, 2, 1)};
    const PE::Vector3 normals[4] = {V3(0, 0, -1), V3(0, 1, 0), V3(1, 0, 0), V3(0, 0, 1)};
    const PE::Color colors[4] = {{1, 0, 0, 1}, {0, 1, 0, 0.5f}, {0, 0, 1, 0}, {0.25f, 0.5f, 0.75f, 1}};
    const PE::Vector2 uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const PE::Vector4 tangents[4] = {{1, 0, 0, 1}, {0, 1, 0, -1}, {0, 0, 1, 1}, {1, 1, 0, -1}};
    ExpectChannelRoundTrip(mesh, Channel::Vertex, positions);
    ExpectChannelRoundTrip(mesh, Channel::Normal, normals);
    ExpectChannelRoundTrip(mesh, Channel::Color, colors);
    for (Channel uv : {Channel::TexCoord0, Channel::TexCoord1, Channel::TexCoord2, Channel::TexCoord3})
        ExpectChannelRoundTrip(mesh, uv, uvs);
    ExpectChannelRoundTrip(mesh, Channel::Tangent, tangents);

    // The public properties are the same paths.
    EXPECT_EQ(mesh->get_vertices()->GetLength(), 4);
    EXPECT_TRUE(Same(mesh->get_vertices()->Data()[2], positions[2]));
    EXPECT_TRUE(Same(mesh->get_colors()->Data()[1], colors[1]));
    // The property names count from one and the channels from zero, so uv2 is TexCoord1.
    mesh->set_uv2(ArrayOf<PE::Vector2>({{9, 9}, {8, 8}, {7, 7}, {6, 6}}));
    EXPECT_TRUE(Same(mesh->GetAllocArrayFromChannel<PE::Vector2>(Channel::TexCoord1)->Data()[3],
                     PE::Vector2::New(6, 6)));
    EXPECT_EQ(mesh->get_vertexCount(), 4);
    // The positions run from (0, 0, 1) to (2, 2, 1), so the recomputed box has its centre at (1,
    // 1, 1).
    mesh->RecalculateBounds();
    const PE::Bounds bounds = mesh->get_bounds();
    EXPECT_TRUE(Same(bounds.m_Center, V3(1, 1, 1)));

    // A null array reaches the engine as size 0: the channel is gone, the read gives an empty array.
    mesh->set_uv(nullptr);
    EXPECT_FALSE(mesh->HasChannel(Channel::TexCoord0));
    Ref<Array<PE::Vector2>> noUV = mesh->get_uv();
    ASSERT_TRUE(static_cast<bool>(noUV));
    EXPECT_EQ(noUV->GetLength(), 0);

    // Arrays whose elements are narrower than what the engine reads for the channel would be read past
    // their end: refused before anything changes.
    const struct
    {
        Channel channel;
        // A declared dimension that matches the array is not enough. The first case passes 2 with
        // two-float elements, yet a position takes three floats: 32 bytes are supplied where 48
        // would be read.
        int32_t dim;
        Ref<System::Array> values;
    } narrow[] = {{Channel::Vertex, 2, brenic::NewArrayOf<PE::Vector2>(4)},
                  {Channel::TexCoord2, 4, brenic::NewArrayOf<PE::Vector2>(4)},
                  {Channel::Color, 4, brenic::NewArrayOf<PE::Color32>(4)}};
    for (const auto& n : narrow)
    {
        const Raised raised = RaisedBy(
            [&]
            {
                mesh->SetSizedArrayForChannel(n.channel, PE::Mesh::InternalVertexChannelType::Float, n.dim,
                                              n.values, 4);
            });
        EXPECT_EQ(raised.type, "System.ArgumentException") << int(n.channel);
    }
    // Indices follow the same rule: six one-byte elements hold 6 bytes, whereas six int32_t
    // indices take 24.
    EXPECT_EQ(RaisedBy([&] { mesh->SetTrianglesImpl(-1, brenic::NewArrayOf<uint8_t>(6), 6); }).type,
              "System.ArgumentException");
    // Still the second position written above, and the six indices from NewQuad, so the refused
    // calls left the mesh as it was.
    EXPECT_TRUE(Same(mesh->get_vertices()->Data()[1], positions[1]));
    EXPECT_EQ(NativeMesh(mesh).GetSubMesh(0).indexCount, 6u);

    // An engine array of another element type is refused by the cast.
    const Raised cast =
        RaisedBy([&] { mesh->GetAllocArrayFromChannel<PE::Vector2>(Channel::Vertex, {}, 3); });
    // Dimension 3 makes the engine hand back three-float elements. The typed read must raise here
    // instead of treating them as pairs.
    EXPECT_EQ(cast.type, "System.InvalidCastException");
}

TEST(ManagedMeshes, ChannelsOutsideTheTableRaiseBeforeTheMeshIsAsked)
{
    Ref<PE::Mesh> mesh = NewQuad("Unreadable");
    // An unreadable mesh logs when its channels are accessed, so the empty log at the end shows
    // that the channel value was rejected first.
    NativeMesh(mesh).SetIsReadable(false);
    LogCapture log;
    // One value below the range, the first one past the eight channels, and one far beyond.
    for (int32_t bad : {-1, 8, 1000})
    {
        for (const Raised& raised :
             {RaisedBy([&] { mesh->SetArrayForChannel(Channel(bad), brenic::NewArrayOf<PE::Vector3>(4)); }),
              RaisedBy([&] { mesh->GetAllocArrayFromChannel<PE::Vector3>(Channel(bad)); })})
        {
            EXPECT_EQ(raised.type, "System.ArgumentException") << bad;
            // The parameter named is the channel.
        }
        // This lookup is static and takes no mesh, so it has to check the channel itself.
        const Raised named = RaisedBy([&] { PE::Mesh::DefaultDimensionForChannel(Channel(bad)); });
        EXPECT_EQ(named.type, "System.ArgumentException");
    }
    EXPECT_TRUE(log.Entries().empty()) << "canAccess was never read, nothing logged";
}

TEST(ManagedMeshes, AnUnreadableMeshLogsPerChannelAndChangesNothing)
{
    Ref<PE::Mesh> mesh = NewQuad("Locked");
    NativeMesh(mesh).SetIsReadable(false);
    // The common end of the messages; the part before it names the property that was accessed. The
    // mesh name in it must match the one given to NewQuad.
    const char* const kTail = " on mesh 'Locked' (isReadable is false; Read/Write must be enabled in import "
                              "settings)";
    {
        LogCapture log;
        Ref<Array<PE::Color>> colors = mesh->get_colors();
        ASSERT_TRUE(static_cast<bool>(colors));
        EXPECT_EQ(colors->GetLength(), 0);
        // Exactly one matching line, and the size check after it shows that nothing else was
        // logged either.
        EXPECT_EQ(log.Count(std::string("Not allowed to access colors") + kTail), 1);
        EXPECT_EQ(log.Entries().size(), 1u);
    }
    const struct
    {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing; the mesh arrives
        // as their argument.
        void (*write)(Ref<PE::Mesh>);
    } writes[] = {
        {"vertices", [](Ref<PE::Mesh> m) { m->set_vertices(brenic::NewArrayOf<PE::Vector3>(2)); }},
        {"uv", [](Ref<PE::Mesh> m) { m->set_uv(nullptr); }},
        {"uv2", [](Ref<PE::Mesh> m) { m->set_uv2(brenic::NewArrayOf<PE::Vector2>(4)); }},
        {"colors", [](Ref<PE::Mesh> m) { m->set_colors(brenic::NewArrayOf<PE::Color>(4)); }},
        {"triangles/indices",
         [](Ref<PE::Mesh> m) {
             m->set_triangles(ArrayOf<int32_t>({0, 1, 2}));
         }},
    };
    for (const auto& w : writes)
    {
        // A fresh capture for each write keeps one write's message out of the next one's count.
        LogCapture log;
        w.write(mesh);
        EXPECT_EQ(log.Count(std::string("Not allowed to access ") + w.name + kTail), 1) << w.name;
    }
    // Turned on again so that the positions can really be read; while unreadable, a read would
    // give an empty array whatever the mesh held.
    NativeMesh(mesh).SetIsReadable(true);
    // The refused writes carried other sizes, 2 vertices and 3 indices, so finding 4 and 6 here
    // shows that neither got through.
    EXPECT_EQ(mesh->get_vertexCount(), 4);
    EXPECT_EQ(NativeMesh(mesh).GetSubMesh(0).indexCount, 6u);
    EXPECT_EQ(mesh->get_vertices()->GetLength(), 4);
}

TEST(ManagedMeshes, EngineRefusalsClearTrianglesAndTheFilterCopy)
{
    // A new mesh: nothing in any channel, every read an empty array.
    Ref<PE::Mesh> fresh = PE::Mesh::New();
    Ref<Array<PE::Vector3>> none = fresh->get_vertices();
    ASSERT_TRUE(static_cast<bool>(none));
    EXPECT_EQ(none->GetLength(), 0);
    EXPECT_EQ(fresh->get_colors()->GetLength(), 0);

    // Triangles before vertices fail; the other order works.
    {
        LogCapture log;
        fresh->set_triangles(ArrayOf<int32_t>({0, 1, 2}));
        EXPECT_TRUE(
            log.Contains("Failed setting triangles. Some indices are referencing out of bounds vertices. "
                         "IndexCount: 3, VertexCount: 0",
                         kLogModeError));
    }
    {
        LogCapture log;
        fresh->set_vertices(ArrayOf<PE::Vector3>({V3(0, 0, 0), V3(1, 0, 0), V3(0, 1, 0)}));
        fresh->set_triangles(ArrayOf<int32_t>({0, 1, 2}));
        EXPECT_TRUE(log.Entries().empty());
        EXPECT_EQ(NativeMesh(fresh).GetSubMesh(0).indexCount, 3u);
    }

    // The vertex limit: 65535 pass, one more is refused with the engine's text.
    {
        LogCapture log;
        Ref<PE::Mesh> big = PE::Mesh::New();
        big->set_vertices(brenic::NewArrayOf<PE::Vector3>(65535));
        EXPECT_EQ(big->get_vertexCount(), 65535);
        EXPECT_TRUE(log.Entries().empty());
        // The message speaks of 65000 while the largest count accepted above is 65535. The test
        // pins both, so a change to either shows up here.
        big->set_vertices(brenic::NewArrayOf<PE::Vector3>(65536));
        EXPECT_TRUE(log.Contains("Mesh.vertices is too large. A mesh may not have more than 65000 vertices.",
                                 kLogModeError));
        // A refused vertex array leaves the earlier vertices in place.
        EXPECT_EQ(big->get_vertexCount(), 65535);
        // Another channel must match the vertex count.
        big->set_colors(brenic::NewArrayOf<PE::Color>(3));
        EXPECT_TRUE(
            log.Contains("Mesh.colors is out of bounds. The supplied array needs to be the same size as "
                         "the Mesh.vertices array.",
                         kLogModeError));
    }

    // Null triangles: size 0 for the whole mesh as one sub-mesh.
    Ref<PE::Mesh> quad = NewQuad("Emptied");
    // Starts from two sub-meshes so that the drop to one below is visibly the work of the null
    // assignment.
    NativeMesh(quad).ResizeSubMeshList(2, false);
    quad->set_triangles(nullptr);
    ASSERT_EQ(NativeMesh(quad).GetSubMeshCount(), 1);
    EXPECT_EQ(NativeMesh(quad).GetSubMesh(0).indexCount, 0u);

    // Clear() keeps the vertex layout; Clear(false) does not.
    for (bool keep : {true, false})
    {
        Ref<PE::Mesh> layout = NewQuad("Layout");
        // NewQuad sets no colours, so this adds a channel whose survival tells the two kinds of
        // clearing apart.
        layout->set_colors(brenic::NewArrayOf<PE::Color>(4));
        if (keep)
            layout->Clear();
        else
            layout->Clear(false);
        EXPECT_EQ(layout->get_vertexCount(), 0);
        // With the layout kept, the channel still exists over zero vertices. The colour read is
        // empty in both cases, so only HasChannel shows the difference.
        EXPECT_EQ(layout->HasChannel(Channel::Color), keep);
        EXPECT_EQ(layout->get_colors()->GetLength(), 0);
    }

    // The filter's mesh is copied once, named after the shared one.
    MeshFilter& filterNative = NewComponent<MeshFilter>("Holder");
    Ref<PE::MeshFilter> filter = Handle<PE::MeshFilter>(&filterNative);
    Ref<PE::Mesh> shared = NewQuad("Rock");
    filter->set_sharedMesh(shared);
    EXPECT_TRUE(filter->get_sharedMesh() == shared);
    // This getter has a side effect: it copies the shared mesh and puts the copy in the filter.
    // From then on get_sharedMesh returns the copy too, and later reads return that same object.
    Ref<PE::Mesh> own = filter->get_mesh();
    ASSERT_TRUE(static_cast<bool>(own));
    EXPECT_FALSE(own == shared);
    EXPECT_EQ(Utf8(own->get_name().Get()), "Rock Instance");
    EXPECT_TRUE(filter->get_mesh() == own) << "no second copy";
    EXPECT_TRUE(filter->get_sharedMesh() == own);
    // Clears the one mesh the filter holds, so the shared getter comes back null as well.
    filter->set_mesh(nullptr);
    EXPECT_FALSE(filter->get_sharedMesh());
    DestroyImmediate(filterNative.GetGameObjectPtr());
}

Ref<PE::Material> NewMaterial()
{
    // Each call makes a separate material on the default material's shader, so values set on one
    // do not show on another.
    return Handle<PE::Material>(::Material::CreateMaterial(::Material::GetDefaultMaterial()->GetShader(), 0));
}

::Material& NativeMaterial(Ref<PE::Material> material)
{
    return *static_cast<::Material*>(material->GetNativeObject());
}

TEST(ManagedMaterials, ByNameAndByIDAreTheSameAndOffsetAndScaleKeepEachOther)
{
    Ref<PE::Material> byName = NewMaterial();
    Ref<PE::Material> byID = NewMaterial();
    Ref<System::String> name = Text("_Glow");
    const int32_t id = PE::Shader::PropertyToID(name);
    // Asks again through a separate Text call, so the ID has to follow from the characters and not
    // from the string object.
    EXPECT_EQ(PE::Shader::PropertyToID(Text("_Glow")), id) << "the same name, the same ID";
    EXPECT_NE(PE::Shader::PropertyToID(Text("_Other")), id);

    byName->SetFloat(name, 2.5f);
    byID->SetFloat(id, 2.5f);
    const PE::Color tint = {0.1f, 0.2f, 0.3f, 0.4f};
    byName->SetColor(name, tint);
    byID->SetColor(id, tint);
    for (Ref<PE::Material> m : {byName, byID})
    {
        // The float and the colour sit under the same ID at once, and writing the second does not
        // disturb the first.
        EXPECT_EQ(NativeMaterial(m).GetFloat(id), 2.5f);
        EXPECT_EQ(NativeMaterial(m).GetColor(id), ColorRGBA(0.1f, 0.2f, 0.3f, 0.4f));
    }
    // A vector is stored as a colour is.
    byName->SetVector(Text("_Wind"), PE::Vector4::New(1, 2, 3, 4));
    // The components x, y, z, w land in r, g, b, a, and values above 1 are kept unclamped.
    EXPECT_EQ(NativeMaterial(byName).GetColor(PE::Shader::PropertyToID(Text("_Wind"))),
              ColorRGBA(1, 2, 3, 4));
    byName->set_color(PE::Color{1, 0.5f, 0, 1});
    EXPECT_EQ(NativeMaterial(byName).GetColor(PE::Shader::PropertyToID(Text("_Color"))),
              ColorRGBA(1, 0.5f, 0, 1));

    // Offset after scale keeps the scale, and the reverse.
    Ref<System::String> tex = Text("_MainTex");
    const int32_t texID = PE::Shader::PropertyToID(tex);
    // Scale and offset share one four-part value, scale first: (2, 3) and (0.5, 0.25) give (2, 3,
    // 0.5, 0.25). Each setter must replace its own half only, which is why the two materials are
    // written in opposite orders.
    byName->SetTextureScale(tex, PE::Vector2::New(2, 3));
    byName->SetTextureOffset(tex, PE::Vector2::New(0.5f, 0.25f));
    EXPECT_EQ(NativeMaterial(byName).GetTextureScaleAndOffset(texID), Vector4f(2, 3, 0.5f, 0.25f));
    byID->SetTextureOffset(texID, PE::Vector2::New(0.5f, 0.25f));
    byID->SetTextureScale(texID, PE::Vector2::New(2, 3));
    EXPECT_EQ(NativeMaterial(byID).GetTextureScaleAndOffset(texID), Vector4f(2, 3, 0.5f, 0.25f));

    // Textures by name and by ID into the slots a loaded material has; the main texture is "_MainTex";
    // null clears.
    NativeMaterial(byName).GetSavedProperties().GetOrCreateTexEnv(texID);
    NativeMaterial(byID).GetSavedProperties().GetOrCreateTexEnv(id);
    Ref<PE::Texture2D> texture = PE::Texture2D::New(2, 2);
    byName->set_mainTexture(texture);
    EXPECT_TRUE(byName->GetTexture(texID) == texture);
    EXPECT_TRUE(byName->get_mainTexture() == texture);
    // Crosses the two routes on purpose: set by name and read by ID, then cleared by ID and read
    // by name.
    byID->SetTexture(name, texture);
    EXPECT_TRUE(byID->GetTexture(id) == texture);
    byID->SetTexture(id, nullptr);
    EXPECT_FALSE(byID->GetTexture(name));
}

TEST(ManagedRenderers, TheOwnMaterialIsCopiedOnceAndSlotsFollowTheArrays)
{
    MeshRenderer& native = NewComponent<MeshRenderer>("Painted");
    Ref<PE::Renderer> renderer = Handle<PE::Renderer>(&native);
    EXPECT_TRUE(renderer->get_enabled());
    renderer->set_enabled(false);
    EXPECT_FALSE(native.GetEnabled());
    renderer->set_enabled(true);

    Ref<PE::Material> shared = NewMaterial();
    shared->set_name(Text("Stone"));
    Ref<PE::Material> second = NewMaterial();
    renderer->set_materials(ArrayOf<Ref<PE::Material>>({shared, second}));
    // Reading the material copies the one in slot 0 and stores the copy back in that slot. Slot 1
    // still holds the original second material, as the checks below show.
    Ref<PE::Material> own = renderer->get_material();
    ASSERT_TRUE(static_cast<bool>(own));
    EXPECT_FALSE(own == shared);
    // The suffix has parentheses here, unlike the one for a copied mesh.
    EXPECT_EQ(Utf8(own->get_name().Get()), "Stone (Instance)");
    EXPECT_TRUE(renderer->get_material() == own) << "the second read returns the copy";
    Ref<Array<Ref<PE::Material>>> slots = renderer->get_sharedMaterials();
    ASSERT_EQ(slots->GetLength(), 2);
    EXPECT_TRUE((*slots)[0] == own);
    EXPECT_TRUE((*slots)[1] == second);
    EXPECT_FALSE(slots == renderer->get_sharedMaterials()) << "a new array on every read";

    // Slot 0 takes the material; more slots are kept, none leaves one.
    renderer->set_sharedMaterial(second);
    EXPECT_EQ(renderer->get_sharedMaterials()->GetLength(), 2);
    EXPECT_TRUE((*renderer->get_sharedMaterials())[0] == second);
    // A null element is accepted and keeps its place, so the renderer ends up with three slots and
    // an empty one in the middle.
    renderer->set_materials(ArrayOf<Ref<PE::Material>>({shared, nullptr, second}));
    slots = renderer->get_sharedMaterials();
    ASSERT_EQ(slots->GetLength(), 3);
    EXPECT_FALSE((*slots)[1]);
    // An empty array is valid and removes all the slots, unlike a null array, which is refused
    // further down.
    renderer->set_materials(brenic::NewArrayOf<Ref<PE::Material>>(0));
    EXPECT_EQ(renderer->get_sharedMaterials()->GetLength(), 0);
    // With no slots left, setting a single material has to create slot 0 first.
    renderer->set_material(shared);
    EXPECT_EQ(renderer->get_sharedMaterials()->GetLength(), 1);

    const Raised null = RaisedBy([&] { renderer->set_materials(nullptr); });
    EXPECT_EQ(null.type, "System.NullReferenceException");
    EXPECT_EQ(null.message, "material array is null");
    // The count is still the one from before the null array, so the refusal came before any slot
    // was changed.
    EXPECT_EQ(renderer->get_sharedMaterials()->GetLength(), 1);
    DestroyImmediate(native.GetGameObjectPtr());
}

TEST(ManagedTextures, SizesPixelsByMipAndTheEngineRefusals)
{
    Ref<PE::Texture2D> texture = PE::Texture2D::New(8, 2);
    EXPECT_EQ(texture->get_width(), 8);
    EXPECT_EQ(texture->get_height(), 2);
    ::Texture2D& native = *static_cast<::Texture2D*>(texture->GetNativeObject());
    EXPECT_EQ(native.GetTextureFormat(), kTexFormatRGBA32);
    // The chain for 8 x 2 is 8 x 2, 4 x 1, 2 x 1, 1 x 1, so level 3, used below, is the last.
    EXPECT_GT(native.GetMipCount(), 1) << "mipmaps by default";
    texture->set_wrapMode(PE::TextureWrapMode::Clamp);
    EXPECT_EQ(native.GetSettings().m_WrapU, 1);

    // Level 3 of an 8 x 2 texture: 8 >> 3 is 1 and 2 >> 3 is 0, raised to 1: a 1 x 1 block.
    const PE::Color red = {1, 0, 0, 1};
    texture->SetPixels(ArrayOf<PE::Color>({red}), 3);
    Ref<Array<PE::Color>> level3 = texture->GetPixels(0, 0, 1, 1, 3);
    ASSERT_EQ(level3->GetLength(), 1);
    EXPECT_TRUE(Same((*level3)[0], red));
    // The whole level 0 from the sizes the getters give.
    Ref<Array<PE::Color>> all = brenic::NewArrayOf<PE::Color>(16);
    for (int i = 0; i < 16; ++i)
        all->Data()[i] = PE::Color{0, 1, 0, 1};
    texture->SetPixels(all);
    // Texel (7, 1) is the last of the sixteen, at index 1 * 8 + 7 = 15, so the write must have
    // reached the end of the array.
    EXPECT_TRUE(Same((*texture->GetPixels(7, 1, 1, 1))[0], PE::Color{0, 1, 0, 1}));
    // 65536 * 65536 is 2 to the 32nd, which wraps to 0 in 32 bits and could pass for an empty
    // block. The result is a null array, not an exception.
    EXPECT_FALSE(texture->GetPixels(0, 0, 65536, 65536)) << "a block whose size overflows";
    // Called without arguments, Apply leaves the pixels readable; the second texture below passes
    // true as the second argument and loses that.
    texture->Apply();
    EXPECT_TRUE(native.IsReadable());

    Ref<PE::Texture2D> plain = PE::Texture2D::New(8, 2, PE::TextureFormat::RGBA32, false);
    EXPECT_EQ(static_cast<::Texture2D*>(plain->GetNativeObject())->GetMipCount(), 1);
    plain->set_name(Text("Crate"));
    plain->Apply(false, true);
    const std::string unreadable =
        "Texture 'Crate' is not readable, the texture memory can not be accessed from "
        "scripts. You can make the texture readable in the Texture Import Settings.";
    // Writing, reading and applying again must all fail. The array has the right sixteen elements
    // for level 0, so its size cannot be the cause.
    for (const Raised& raised :
         {RaisedBy([&] { plain->SetPixels(all); }), RaisedBy([&] { plain->GetPixels(0, 0, 1, 1); }),
          RaisedBy([&] { plain->Apply(); })})
    {
        EXPECT_EQ(raised.type, "PlimoEngine.PlimoException");
        EXPECT_EQ(raised.message, unreadable);
    }

    const Raised refused = RaisedBy([] { PE::Texture2D::New(-1, 4); });
    EXPECT_EQ(refused.type, "PlimoEngine.PlimoException");
    EXPECT_EQ(refused.message, "Failed to create texture because of invalid parameters.");

    // A render texture answers with its own size through the texture's getters.
    RenderTexture* target = static_cast<RenderTexture*>(
        Object::CreateObjectOfType(RenderTexture::GetClassTypeRecord(), 0, kMemBaseObject));
    // Defaults go in before the sizes, so that the 64 and 16 set next are what the getters report.
    target->ResetDefaults();
    target->SetWidth(64);
    target->SetHeight(16);
    // Wrapped as the base texture class, so the getters have to find the size from the native
    // object behind it.
    Ref<PE::Texture> asTexture = Handle<PE::Texture>(target);
    EXPECT_EQ(asTexture->get_width(), 64);
    EXPECT_EQ(asTexture->get_height(), 16);
    DestroyImmediate(target);

    // Reading the static field from C++ does not run the managed class initializer, so it is run
    // explicitly first.
    brenic::EnsureClassInitialized(brenic::ClassOf<PE::Graphics>());
    EXPECT_EQ(PE::Graphics::kMaxDrawMeshInstanceCount, 1023);
}
} // namespace ManagedRenderingTests
