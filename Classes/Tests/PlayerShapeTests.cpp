#include "Classes/Tests/CaseInOwnProcess.h"
#include "Classes/Tests/PlayerInProcess.h"
#include "Classes/Tests/PlayerScriptedObjects.h"
#include "Classes/Tests/PlayerTestBundles.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Particles/Modules/ParticleSystemModules.h"
#include "Runtime/Particles/System/ParticleBuffer.h"
#include "Runtime/Particles/System/ParticleSystem.h"
#include "Runtime/PlayerLoop/Startup/PlatformEntryPoints.h"
#include "Runtime/PlayerLoop/Startup/PlayerStartup.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// A game object with a Transform at x and a particle system whose burst of 40 starts at rest where its
// shape puts them. Nothing else is emitted: a slow frame would otherwise add particles from the walker's
// animated pose, not its bind pose.
std::string ShapedEmitter(int id, const char* name, float x, const std::string& shape)
{
    const std::string i = std::to_string(id);
    const std::string transform = std::to_string(id + 1);
    const std::string system = std::to_string(id + 2);
    return R"(  {"localIdentifier": )" + i +
           R"(, "classID": 1, "className": "GameObject", "version": 5, "fields": [{"name": "m_Component", "type": "vector", "element": {"type": "ComponentPair", "fields": [{"name": "component", "type": "PPtr<Component>"}]}, "value": [{"component": {"fileID": 0, "pathID": )" +
           transform + R"(}}, {"component": {"fileID": 0, "pathID": )" + system +
           R"(}}]}, {"name": "m_Layer", "type": "unsigned int", "value": 0}, {"name": "m_Name", "type": "string", "value": ")" +
           name +
           R"("}, {"name": "m_Tag", "type": "UInt16", "value": 0}, {"name": "m_IsActive", "type": "bool", "value": true, "align": true}]},
  {"localIdentifier": )" +
           transform +
           R"(, "classID": 4, "className": "Transform", "version": 1, "fields": [{"name": "m_GameObject", "type": "PPtr<GameObject>", "value": {"fileID": 0, "pathID": )" +
           i +
           R"(}}, {"name": "m_LocalRotation", "type": "Quaternionf", "fields": [{"name": "x", "type": "float"}, {"name": "y", "type": "float"}, {"name": "z", "type": "float"}, {"name": "w", "type": "float"}], "value": {"x": 0, "y": 0, "z": 0, "w": 1}}, {"name": "m_LocalPosition", "type": "Vector3f", "fields": [{"name": "x", "type": "float"}, {"name": "y", "type": "float"}, {"name": "z", "type": "float"}], "value": {"x": )" +
           std::to_string(x) +
           R"(, "y": 0, "z": 0}}, {"name": "m_LocalScale", "type": "Vector3f", "fields": [{"name": "x", "type": "float"}, {"name": "y", "type": "float"}, {"name": "z", "type": "float"}], "value": {"x": 1, "y": 1, "z": 1}}, {"name": "m_Children", "type": "vector", "element": {"type": "PPtr<Transform>"}, "value": []}, {"name": "m_Father", "type": "PPtr<Transform>", "value": {"fileID": 0, "pathID": 0}}]},
  {"localIdentifier": )" +
           system +
           R"(, "classID": 198, "className": "ParticleSystem", "particleSystem": {"m_GameObject": {"fileID": 0, "pathID": )" +
           i + R"(}, "randomSeed": )" + std::to_string(id) +
           R"(, "autoRandomSeed": false, "InitialModule": {"startSpeed": {"minMaxState": 0, "scalar": 0}}, "EmissionModule": {"rateOverTime": {"minMaxState": 0, "scalar": 0}, "m_BurstCount": 1, "m_Bursts": [{"time": 0, "minCount": 40, "maxCount": 40, "cycleCount": 1, "repeatInterval": 0.01}]}, "ShapeModule": )" +
           shape + R"(}},
)";
}

// The sample scene with three more systems: a surface sphere of radius 2 at x = 3, one emitting from the
// triangles of the sample quad (pathID 105, the unit square in z = 0) at x = -3 and one from the vertices
// of the sample walker's skinned body (renderer 334, the walker at x = 50 in its bind pose) at x = -6;
// quit after frame 60.
BundleFiles ShapeFiles()
{
    BundleFiles files = SampleFiles();
    files["globalgamemanagers"] = Serialize(GlobalManagersWithAssembly("PlimoPlayerTests.dll"));
    const std::string level = SampleLevelWithTestScript("QuitAtFrame", R"(,
    {"name": "frames", "type": "int", "value": 60})");
    const std::string emitters =
        ShapedEmitter(900, "Sphere emitter", 3.0f,
                      R"({"type": 0, "radius": {"value": 2}, "radiusThickness": 0})") +
        ShapedEmitter(910, "Quad emitter", -3.0f,
                      R"({"type": 6, "placementMode": 2, "m_Mesh": {"fileID": 0, "pathID": 105}})") +
        ShapedEmitter(
            920, "Skinned emitter", -6.0f,
            R"({"type": 14, "placementMode": 0, "m_SkinnedMeshRenderer": {"fileID": 0, "pathID": 334}})");
    files["level0"] = Serialize(
        Replaced(level, R"(  {"localIdentifier": 432,)", emitters + R"(  {"localIdentifier": 432,)"));
    return files;
}

ParticleSystem* SystemNamed(const char* name)
{
    dynamic_array<Object*> found(kMemTempAlloc);
    Object::FindObjectsOfType(ParticleSystem::GetClassTypeRecord(), found);
    for (Object* object : found)
    {
        ParticleSystem* system = static_cast<ParticleSystem*>(object);
        if (std::strcmp(system->GetGameObject().GetName(), name) == 0)
            return system;
    }
    return nullptr;
}
} // namespace

// The two shapes in a running player: every sphere particle at distance 2 from its emitter, every quad
// particle in the quad's plane inside its square. No script reads particles, so the case looks in process.
TEST(PlayerShapes, ParticlesStartOnTheSphereAndOnTheSampleQuad)
{
    if (RunCaseInOwnProcess())
        return;
    const fs::path bundle = MakeBundle("ParticleShapesInProcess", ShapeFiles(), false);
    StartPlayerInProcess(bundle.c_str());
    PlatformLoadFirstScene();
    ParticleSystem* sphere = SystemNamed("Sphere emitter");
    ParticleSystem* quad = SystemNamed("Quad emitter");
    ASSERT_NE(sphere, nullptr);
    ASSERT_NE(quad, nullptr);
    EXPECT_NE(quad->GetModules().shape.GetCurrentMesh(), nullptr)
        << "the quad is found when the system wakes";
    EXPECT_EQ(quad->GetModules().shape.GetTriangles().size(), 2u);
    for (int frame = 0; frame < 6; ++frame)
        PlatformFrame();
    ParticleSystem::SyncJobs(*sphere, false);
    ParticleSystem::SyncJobs(*quad, false);
    ASSERT_GE(sphere->GetParticleCount(), 40u) << "the burst at 0";
    ASSERT_GE(quad->GetParticleCount(), 40u);
    const ParticleBuffer& s = sphere->GetBuffer();
    for (size_t i = 0; i < sphere->GetParticleCount(); ++i)
    {
        const float r = std::sqrt(s.position.x[i] * s.position.x[i] + s.position.y[i] * s.position.y[i] +
                                  s.position.z[i] * s.position.z[i]);
        EXPECT_NEAR(r, 2.0f, 1e-4f) << i;
    }
    const ParticleBuffer& q = quad->GetBuffer();
    for (size_t i = 0; i < quad->GetParticleCount(); ++i)
    {
        EXPECT_NEAR(q.position.z[i], 0.0f, 1e-6f) << i;
        EXPECT_LE(std::fabs(q.position.x[i]), 0.5f + 1e-6f) << i;
        EXPECT_LE(std::fabs(q.position.y[i]), 0.5f + 1e-6f) << i;
    }
    EXPECT_FALSE(quad->GetModules().shape.HoldsMeshData()) << "the geometry is let go after each step";

    // The walker's bones put its body at x = 50, 56 to the right of the skinned emitter: each particle is
    // a vertex so moved, where the unskinned mesh would have put it at the emitter.
    ParticleSystem* skinned = SystemNamed("Skinned emitter");
    ASSERT_NE(skinned, nullptr);
    ParticleSystem::SyncJobs(*skinned, false);
    ASSERT_GE(skinned->GetParticleCount(), 40u);
    const Mesh* body = skinned->GetModules().shape.GetCurrentMesh();
    ASSERT_NE(body, nullptr);
    std::vector<Vector3f> vertices(body->GetVertexCount());
    body->ExtractPositions(vertices.data());
    const ParticleBuffer& k = skinned->GetBuffer();
    for (size_t i = 0; i < skinned->GetParticleCount(); ++i)
    {
        const Vector3f p(k.position.x[i] - 56.0f, k.position.y[i], k.position.z[i]);
        bool onVertex = false;
        for (const Vector3f& v : vertices)
            onVertex |=
                std::fabs(p.x - v.x) < 1e-4f && std::fabs(p.y - v.y) < 1e-4f && std::fabs(p.z - v.z) < 1e-4f;
        EXPECT_TRUE(onVertex) << i << ": " << k.position.x[i] << ", " << p.y << ", " << p.z;
    }
    EXPECT_TRUE(PlayerShutdown());
}

// The same bundle in the real player: the script quits after frame 60 and nothing is said.
TEST(PlayerShapes, ThePlayerRunsTheShapedSystemsSilently)
{
    const PlayerRun run =
        RunPlayer(MakeBundle("ParticleShapes", ShapeFiles(), false), "-batchmode -frames 200");
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(1, CountOccurrences(run.output, "QuitAtFrame: quit")) << run.output;
    EXPECT_FALSE(MentionsAnyOf(run.output, {"ParticleSystem", "Module", "Mesh", "rror", "Exception"}))
        << run.output;
}
