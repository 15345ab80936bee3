/*
 * Supplies the fixture and the recording object that the mesh tests share. SetUp installs a
 * factory for a recording graphics device and creates it, and TearDown destroys the meshes before
 * the device and then resets the global state. MeshUserRecorder objects turn mesh messages into
 * text lines in one common log, which SetUp empties for each test.
 */
#include "Runtime/Meshes/Tests/MeshTestSupport.h"

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/SceneGraph/Testing/ObjectModelTestEnvironment.h"

#include <cstring>

PLIMO_REGISTER_CLASS(MeshUserRecorder, 900043, .initializer = &MeshUserRecorder::InitializeClass);

namespace
{
// Registered during static initialisation, before the tests run; the test framework owns the
// environment.
testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new ObjectModelTestEnvironment);
// Kept at file level because the factory lambda has no captures and can't reach the fixture.
MeshRecordingDevice* s_Device = nullptr;

// Logs lines such as "a:modify" for label "a". The line is added before the optional detach, so a
// receiver that unlinks itself during a message is still recorded.
void Record(Object* receiver, const char* message)
{
    MeshUserRecorder* user = static_cast<MeshUserRecorder*>(receiver);
    MeshMessageLog().push_back(user->label + ":" + message);
    if (user->unlinkWhenTold)
        SingleObjectLink::Detach(user->link);
}

void OnModify(Object* receiver, int, MessageData&)
{
    Record(receiver, "modify");
}
void OnBounds(Object* receiver, int, MessageData&)
{
    Record(receiver, "bounds");
}
void OnDelete(Object* receiver, int, MessageData&)
{
    Record(receiver, "delete");
}
} // namespace

std::vector<std::string>& MeshMessageLog()
{
    static std::vector<std::string> log;
    return log;
}

// The callbacks are registered for this class's own type record, which is what makes the downcast
// in Record valid.
void MeshUserRecorder::InitializeClass()
{
    MessageDispatchTable& table = GetMessageHandler();
    table.RegisterClassCallback(GetClassTypeRecord(), kOnDidModifyMesh, &OnModify);
    table.RegisterClassCallback(GetClassTypeRecord(), kOnDidModifyMeshBounds, &OnBounds);
    table.RegisterClassCallback(GetClassTypeRecord(), kOnDidModifyMeshDelete, &OnDelete);
}

void MeshFixture::SetUp()
{
    MeshMessageLog().clear();
    // The factory must be in place before CreateGfxDevice, which calls it and so fills s_Device.
    SetGfxDeviceFactory(
        [](int) -> GfxDevice*
        {
            s_Device = PLIMO_NEW(MeshRecordingDevice, kMemGfxDevice)();
            return s_Device;
        });
    SetSelectedRenderingAPI(3);
    ASSERT_NE(nullptr, CreateGfxDevice(0));
    m_Device = s_Device;
}

void MeshFixture::TearDown()
{
    // Meshes go while the device they may hold buffers on still exists.
    for (Mesh* mesh : m_Meshes)
        Object::DestroyAndFree(mesh);
    // Tests change these globals, and later tests would otherwise inherit them.
    GetGraphicsCaps().vertexColorOrder = 0;
    GetGraphicsCaps().defaultVertexChannels = 0;
    DestroyGfxDevice();
    s_Device = nullptr;
    SetGfxDeviceFactory(nullptr);
    SetSelectedRenderingAPI(0);
}

// The fixture owns the mesh; tests must not destroy it themselves.
Mesh* MeshFixture::NewMesh()
{
    Mesh* mesh = Mesh::CreateFromCode();
    m_Meshes.push_back(mesh);
    return mesh;
}

Mesh* MeshFixture::NewMeshWithPositions(uint32_t count, uint32_t extraChannels)
{
    Mesh* mesh = NewMesh();
    // Bit 0 is the position channel, so it is always present. Vertex 3, for example, gets (3, 6,
    // -3).
    mesh->ReshapeVerticesDefault(count, 1u | extraChannels);
    StrideIterator it = mesh->GetWritableGeometry().vertexData.MakeStrideIterator(kVertexChannelPosition);
    for (uint32_t i = 0; i < count; ++i, it.pointer += it.stride)
    {
        const float p[3] = {float(i), 2.0f * i, -float(i)};
        std::memcpy(it.pointer, p, sizeof(p));
    }
    return mesh;
}

void MeshFixture::SetIndices(Mesh& mesh, const std::vector<uint16_t>& indices, uint32_t topology)
{
    MeshGeometry& geometry = mesh.GetWritableGeometry();
    geometry.indexBuffer.assign(reinterpret_cast<const uint8_t*>(indices.data()),
                                reinterpret_cast<const uint8_t*>(indices.data() + indices.size()));
    SubMesh& subMesh = geometry.subMeshes[0];
    subMesh.firstByte = 0;
    subMesh.indexCount = uint32_t(indices.size());
    subMesh.topology = topology;
    uint32_t first = 0, count = 0;
    // Needs the index buffer and the sub-mesh's new values, so it comes after them.
    mesh.ComputeSubMeshVertexRange(0, first, count);
    subMesh.firstVertex = first;
    subMesh.vertexCount = count;
    mesh.MarkChanged(0, true);
}

std::vector<uint16_t> MeshFixture::BufferIndices(const GfxBuffer* buffer)
{
    // Valid only for buffers made by the recording device.
    const auto& bytes = static_cast<const RecordingGfxDevice::Buffer*>(buffer)->bytes;
    std::vector<uint16_t> out(bytes.size() / 2);
    std::memcpy(out.data(), bytes.data(), out.size() * 2);
    return out;
}
