/*
 * Deforms one pseudo-random vertex set through the engine's skin job and through a scalar loop,
 * then skins a scene of renderers through the manager's pass and through the same jobs run in
 * turn. Data() supplies the palette, influences, vertices and blend shapes to all of it, and
 * Scene() copies part of those vertices into the mesh its renderers share. Both are built on first
 * use, inside a benchmark body but ahead of its timed loop. main must have the runtime, job queue
 * and graphics device up before that, and the device keeps buffers in plain memory so that skinned
 * output is written straight into them.
 */
#include "Benchmarks/BenchmarkEngineStart.h"
#include "Benchmarks/BenchmarkRatios.h"
#include "Runtime/Cameras/Renderers/SkinnedMeshRenderer.h"
#include "Runtime/Cameras/Skinning/SkinnedMeshRendererManager.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"
#include "Runtime/Meshes/Mesh/BlendShapeData.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Meshes/Skinning/BlendShapeApplication.h"
#include "Runtime/Meshes/Skinning/SkinJob.h"
#include "Runtime/SceneGraph/GameObjects/AddComponent.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Transform/Transform.h"

#include <cstring>
#include <vector>

// Skinning against plain code doing the same work: 10,000 vertices of position, normal and tangent
// deformed at 1, 2 and 4 bones per vertex (against a scalar loop of the same math written here), the
// same with four active blend-shape channels (against the scalar loop after the same blend written out),
// and the per-frame pass over 100 visible renderers of 1,000 vertices (against preparing and running the
// same jobs one after another on the main thread).

namespace
{
const int kVertices = 10000;
const int kBones = 32;
// Three floats of position, three of normal and four of tangent: 40 bytes per vertex, with the
// normal at byte 12 and the tangent at byte 24.
const int kStrideFloats = 10;

// Input for both deform benchmarks. Only blended and destination are written after construction,
// so every run starts from the same source.
struct SkinData
{
    std::vector<Matrix4x4f> palette;
    std::vector<int32_t> one;
    std::vector<BoneWeights2> two;
    std::vector<BoneWeights4> four;
    std::vector<float> source;
    std::vector<float> blended;
    std::vector<float> destination;
    BlendShapeData shapes{kMemTempAlloc};
    // Channel weights in percent of a full weight of 100, so they scale the deltas by 0.25, 0.5,
    // 0.75 and 1.
    float weights[4] = {25, 50, 75, 100};

    SkinData()
    {
        uint32_t state = 7;
        // A linear congruential generator with a fixed seed, so every run gets the same data. The
        // top 24 bits fit a float exactly and map to the range from -0.5 up to but not including
        // 0.5; the first draw is about -0.261.
        auto next = [&] {
            state = state * 1664525u + 1013904223u;
            return float(state >> 8) / float(1u << 24) - 0.5f;
        };
        palette.resize(kBones);
        for (Matrix4x4f& m : palette)
        {
            for (float& f : m.m_Data)
                f = next();
            // Makes the bottom row 0, 0, 0, 1 so the matrix is affine. The scalar loop never reads
            // that row, so other values there could make the two sides compute different things.
            m.Get(3, 0) = m.Get(3, 1) = m.Get(3, 2) = 0;
            m.Get(3, 3) = 1;
        }
        for (int v = 0; v < kVertices; ++v)
        {
            // Neighbouring vertices use different bones, and the modulo keeps each index inside
            // the palette: vertex 31 gets bones 31, 0, 4 and 8. The weights of each vertex add up
            // to 1.
            const int32_t b = v % kBones;
            one.push_back(b);
            two.push_back(BoneWeights2{{0.6f, 0.4f}, {b, (b + 1) % kBones}});
            four.push_back(BoneWeights4{{0.4f, 0.3f, 0.2f, 0.1f}, {b, (b + 1) % kBones, (b + 5) % kBones, (b + 9) % kBones}});
        }
        source.resize(size_t(kVertices) * kStrideFloats);
        for (float& f : source)
            f = next();
        blended = source;
        destination.resize(source.size());
        // Four channels of one frame, each moving every tenth vertex.
        for (int c = 0; c < 4; ++c)
        {
            MeshBlendShape shape;
            // All shapes share one vertex array; each records where its run starts, here 0, 1000,
            // 2000 and 3000.
            shape.firstVertex = uint32_t(shapes.vertices.size());
            shape.hasNormals = shape.hasTangents = true;
            // Channel c moves vertices c, c + 10, c + 20 and so on, 1,000 in all. The starts 0 to
            // 3 differ, so no vertex is moved by two channels.
            for (int v = c; v < kVertices; v += 10)
            {
                BlendShapeVertex bv;
                bv.vertex = Vector3f(next(), next(), next());
                bv.normal = Vector3f(next(), next(), next());
                bv.tangent = Vector3f(next(), next(), next());
                bv.index = uint32_t(v);
                shapes.vertices.push_back(bv);
            }
            shape.vertexCount = uint32_t(shapes.vertices.size()) - shape.firstVertex;
            shapes.shapes.push_back(shape);
            MeshBlendShapeChannel channel;
            // With one frame per channel, channel c uses shape c, which is why the scalar blend
            // can index shapes by channel number.
            channel.frameIndex = c;
            channel.frameCount = 1;
            shapes.channels.push_back(channel);
            shapes.fullWeights.push_back(100.0f);
        }
    }

    // The element type behind the pointer depends on bones, so the caller must pass the same
    // number on as bonesPerVertex. Any value other than 1 or 2 gets the four-bone array.
    const void* Influences(int bones) const
    {
        return bones == 1 ? static_cast<const void*>(one.data())
                          : (bones == 2 ? static_cast<const void*>(two.data()) : static_cast<const void*>(four.data()));
    }
};

SkinData& Data()
{
    static SkinData data;
    return data;
}

// Copies the palette and weights into the job but only points it at the vertices, influences and
// shapes, so d must outlive every use of the job. The job must have been created for kBones bones,
// and for four blend weights when withShapes is set.
void FillJob(SkinJob& job, SkinData& d, int bones, bool withShapes)
{
    std::memcpy(job.palette, d.palette.data(), sizeof(Matrix4x4f) * kBones);
    job.boneCount = kBones;
    job.bonesPerVertex = bones;
    job.influences = d.Influences(bones);
    job.source = d.source.data();
    job.destination = d.destination.data();
    job.sourceStride = job.destinationStride = kStrideFloats * 4;
    job.normalOffset = 12;
    job.tangentOffset = 24;
    job.hasNormals = job.hasTangents = 1;
    job.vertexCount = kVertices;
    if (withShapes)
    {
        std::memcpy(job.blendWeights, d.weights, sizeof(d.weights));
        job.activeBlendShapeCount = 4;
        job.blendShapes = &d.shapes;
    }
}

void BM_DeformSkinnedMesh(benchmark::State& state)
{
    SkinData& d = Data();
    // The first argument is bones per vertex and the second switches blend shapes on, so the run
    // named /4/1 has four bones with shapes.
    const int bones = int(state.range(0));
    const bool withShapes = state.range(1) != 0;
    // One job serves all iterations. Deforming reads source and writes destination, so repeating
    // it does the same work each time, and creation and release stay outside the timing.
    SkinJob* job = CreateSkinJob(kBones, withShapes ? 4 : 0, false);
    FillJob(*job, d, bones, withShapes);
    for (auto _ : state)
    {
        DeformSkinnedMesh(*job);
        benchmark::DoNotOptimize(d.destination.data());
        benchmark::ClobberMemory();
    }
    ReleaseSkinJob(job);
}
BENCHMARK(BM_DeformSkinnedMesh)->Args({1, 0})->Args({2, 0})->Args({4, 0})->Args({4, 1})->Unit(benchmark::kMicrosecond);

// The same math, one float at a time.
template <typename Influence>
void PlainSkin(const SkinData& d, const Influence* influences, const float* in, float* out)
{
    for (int v = 0; v < kVertices; ++v)
    {
        // The weighted matrices are summed first and the vertex is transformed once by the sum, so
        // extra bones add only matrix work.
        float m[16] = {};
        const auto add = [&](int32_t bone, float w) {
            const float* p = d.palette[size_t(bone)].m_Data;
            for (int k = 0; k < 16; ++k)
                m[k] += p[k] * w;
        };
        // A plain int32_t influence is a single bone at full weight. The other types give their
        // bone count through the size of their weight array, two or four, fixed at compile time.
        if constexpr (std::is_same_v<Influence, int32_t>)
            add(influences[v], 1.0f);
        else
            for (size_t i = 0; i < sizeof(influences[v].weight) / sizeof(float); ++i)
                add(influences[v].boneIndex[i], influences[v].weight[i]);
        const float* s = in + v * kStrideFloats;
        float* o = out + v * kStrideFloats;
        // Matrices are stored by column, so m[12 + r] is the translation. It is added to the
        // position only, since normals and tangents are directions; neither is normalized
        // afterwards.
        for (int r = 0; r < 3; ++r)
        {
            o[r] = m[r] * s[0] + m[4 + r] * s[1] + m[8 + r] * s[2] + m[12 + r];
            o[3 + r] = m[r] * s[3] + m[4 + r] * s[4] + m[8 + r] * s[5];
            o[6 + r] = m[r] * s[6] + m[4 + r] * s[7] + m[8 + r] * s[8];
        }
        // The tangent's fourth component is not part of the direction and passes through
        // unchanged.
        o[9] = s[9];
    }
}

void BM_PlainSkinLoop(benchmark::State& state)
{
    SkinData& d = Data();
    const int bones = int(state.range(0));
    const bool withShapes = state.range(1) != 0;
    for (auto _ : state)
    {
        const float* in = d.source.data();
        if (withShapes)
        {
            // The deltas below are added in place, so the buffer has to be reset from source every
            // iteration or they would pile up. The copy is timed as part of the blend.
            std::memcpy(d.blended.data(), d.source.data(), d.source.size() * sizeof(float));
            for (int c = 0; c < 4; ++c)
            {
                const MeshBlendShape& shape = d.shapes.shapes[size_t(c)];
                const float w = d.weights[c] / 100.0f;
                for (uint32_t i = 0; i < shape.vertexCount; ++i)
                {
                    const BlendShapeVertex& bv = d.shapes.vertices[shape.firstVertex + i];
                    // The index names a vertex of the mesh, not of the shape: index 12 starts at
                    // float 120.
                    float* o = d.blended.data() + size_t(bv.index) * kStrideFloats;
                    for (int k = 0; k < 3; ++k)
                    {
                        o[k] += bv.vertex[k] * w;
                        o[3 + k] += bv.normal[k] * w;
                        o[6 + k] += bv.tangent[k] * w;
                    }
                }
            }
            in = d.blended.data();
        }
        if (bones == 1)
            PlainSkin(d, d.one.data(), in, d.destination.data());
        else if (bones == 2)
            PlainSkin(d, d.two.data(), in, d.destination.data());
        else
            PlainSkin(d, d.four.data(), in, d.destination.data());
        benchmark::DoNotOptimize(d.destination.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainSkinLoop)->Args({1, 0})->Args({2, 0})->Args({4, 0})->Args({4, 1})->Unit(benchmark::kMicrosecond);

// A device whose vertex buffers are mapped straight into their bytes.
class MappingDevice final : public RecordingGfxDevice
{
public:
    // Hands out the buffer's own storage, so whatever a job writes is already in place. The size
    // is ignored: the bytes must already cover offset plus everything written, and the pointer
    // holds only until they are resized.
    void* BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t) override
    {
        return static_cast<Buffer*>(buffer)->bytes.data() + offset;
    }
    // Nothing was staged, so there is nothing to copy back.
    void EndBufferWrite(GfxBuffer*, size_t) override {}
};

const int kRenderers = 100;
const int kRendererVertices = 1000;

// A root with four bone transforms and 100 renderers below it, all sharing one mesh and the same
// four bones.
struct PassScene
{
    Mesh* mesh = nullptr;
    std::vector<GameObject*> objects;
    std::vector<SkinnedMeshRenderer*> renderers;
    Transform* bones[4] = {};

    PassScene()
    {
        mesh = Mesh::CreateFromCode();
        mesh->ReshapeVerticesDefault(kRendererVertices, 1u | 2u | (1u << 7));
        MeshGeometry& geometry = mesh->GetWritableGeometry();
        // Takes the first 1,000 of the 10,000 source vertices, 40,000 bytes. This relies on the
        // layout requested above being the same packed 40 bytes of position, normal and tangent.
        std::memcpy(geometry.vertexData.GetData(), Data().source.data(), size_t(kRendererVertices) * 40);
        geometry.subMeshes.resize_initialized(1, SubMesh());
        Matrix4x4f identity;
        identity.SetIdentity();
        // One bind pose per bone. The count has to cover the indices 0 to 3 in the weights below
        // and match the four ids given to SetBones.
        for (int b = 0; b < 4; ++b)
            geometry.bindPoses.push_back(identity);
        for (int v = 0; v < kRendererVertices; ++v)
            geometry.skin.push_back(BoneWeights4{{0.4f, 0.3f, 0.2f, 0.1f}, {0, 1, 2, 3}});
        // Comes after the bind poses and weights were edited directly, so that no skin data
        // derived before the edits is kept.
        mesh->ClearSkinCaches();
        GameObject* root = NewObject(nullptr);
        for (int b = 0; b < 4; ++b)
        {
            bones[b] = NewObject(root->QueryComponent<Transform>())->QueryComponent<Transform>();
            bones[b]->SetLocalPosition(Vector3f(float(b), 0, 0));
        }
        int32_t ids[4];
        for (int b = 0; b < 4; ++b)
            ids[b] = bones[b]->GetInstanceID();
        for (int r = 0; r < kRenderers; ++r)
        {
            GameObject* go = NewObject(root->QueryComponent<Transform>());
            auto* renderer = static_cast<SkinnedMeshRenderer*>(AddComponent(*go, SkinnedMeshRenderer::GetClassTypeRecord()));
            renderer->SetMesh(mesh->GetInstanceID());
            renderer->SetBones(ids, 4);
            // No camera culls in this benchmark, so each renderer is added to the scene and
            // reported visible by hand; the pass over visible renderers depends on that.
            renderer->AddToScene();
            renderer->BecameVisible();
            renderers.push_back(renderer);
        }
    }

    GameObject* NewObject(Transform* parent)
    {
        GameObject* go = static_cast<GameObject*>(Object::CreateObjectOfType(GameObject::GetClassTypeRecord(), 0, kMemBaseObject));
        // The transform is added before parenting because the parent link is made between
        // transforms; a null parent leaves the object as a root.
        Transform* t = static_cast<Transform*>(AddComponent(*go, Transform::GetClassTypeRecord()));
        if (parent != nullptr)
            t->SetParent(parent, false);
        objects.push_back(go);
        return go;
    }

    // Finishes each renderer's outstanding buffer write. Handle 0 means none is pending, and
    // resetting it keeps a finished write from being completed a second time.
    void CompleteWrites()
    {
        for (SkinnedMeshRenderer* r : renderers)
            if (r->GetPendingWriteHandle() != 0)
            {
                GetSkinnedMeshRendererManager()->CompletePendingWrite(r->GetPendingWriteHandle());
                r->SetPendingWriteHandle(0);
            }
    }
};

PassScene& Scene()
{
    // Must first run after main has created the device, since building the scene creates engine
    // objects and registers renderers.
    static PassScene scene;
    return scene;
}

void BM_SkinVisibleRenderers100(benchmark::State& state)
{
    PassScene& scene = Scene();
    for (auto _ : state)
    {
        // Completion belongs inside the timed loop: it makes the pass pay for the finished
        // vertices, and leaves no write pending when the next iteration starts.
        GetSkinnedMeshRendererManager()->SkinVisibleRenderers();
        scene.CompleteWrites();
    }
}
// Wall time is measured because work done on job threads would not show in the main thread's CPU
// time.
BENCHMARK(BM_SkinVisibleRenderers100)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_SameJobsOnTheMainThread100(benchmark::State& state)
{
    PassScene& scene = Scene();
    GfxDevice& device = CurrentGfxDevice();
    for (auto _ : state)
    {
        // Into each renderer's own buffer, mapped and ended as the pass does.
        for (SkinnedMeshRenderer* r : scene.renderers)
        {
            // The returned job is owned here and released after use. Its destination is filled in
            // by mapping, so the order is prepare, map, deform, end the write, release.
            SkinJob* job = r->PrepareSkinJob(false, nullptr);
            GfxBuffer* buffer = r->GetSkinnedVertexBuffer()->buffer;
            job->destination = device.BeginBufferWrite(buffer, 0, buffer->GetBufferSize());
            DeformSkinnedMesh(*job);
            device.EndBufferWrite(buffer, buffer->GetBufferSize());
            ReleaseSkinJob(job);
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SameJobsOnTheMainThread100)->Unit(benchmark::kMicrosecond)->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    TypeRegistry& registry = StartBenchmarkRuntime(argc, argv, BenchmarkClasses::kEngine);
    StartBenchmarkMessages(registry);
    CreateJobSystemQueue();
    // The factory has to be in place before CreateGfxDevice, so that the device made there is a
    // MappingDevice.
    SetGfxDeviceFactory([](int) -> GfxDevice* { return PLIMO_NEW(MappingDevice, kMemGfxDevice)(); });
    SetSelectedRenderingAPI(3);
    CreateGfxDevice(0);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The numbers in each name are the Args, so both sides of a pair use the same bone count and
    // shape setting.
    reporter.PrintRatios({{"BM_DeformSkinnedMesh/1/0", "BM_PlainSkinLoop/1/0"},
                          {"BM_DeformSkinnedMesh/2/0", "BM_PlainSkinLoop/2/0"},
                          {"BM_DeformSkinnedMesh/4/0", "BM_PlainSkinLoop/4/0"},
                          {"BM_DeformSkinnedMesh/4/1", "BM_PlainSkinLoop/4/1"},
                          {"BM_SkinVisibleRenderers100/real_time", "BM_SameJobsOnTheMainThread100/real_time"}});
    benchmark::Shutdown();
    return 0;
}
