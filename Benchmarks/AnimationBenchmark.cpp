#include "Benchmarks/BenchmarkEngineStart.h"
#include "Benchmarks/BenchmarkRatios.h"
#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Kinevra/Clip/ClipEvaluation.h"
#include "Runtime/Animation/Kinevra/Clip/ClipMuscleConstant.h"
#include "Runtime/Animation/Kinevra/Constants/NewRecords.h"
#include "Runtime/Animation/Playables/AnimationClipPlayable.h"
#include "Runtime/Animation/Playables/AnimationMixerPlayable.h"
#include "Runtime/Animation/Playables/AnimationPlayables.h"
#include "Runtime/Animation/Playables/PlayableGraph.h"
#include "Runtime/Animation/Tests/ClipTestSupport.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Utilities/CRC32.h"
#include "Runtime/SceneGraph/Animation/GenericPropertyBinding.h"
#include "Runtime/SceneGraph/GameObjects/AddComponent.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Transform/Transform.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

// One frame of the Animators' batch steps (state step, then pose step, the evaluation on the job
// workers) for 200 characters of 30 bones, against the same work as a plain loop on the main thread:
// sample the clips the locomotion blend weights at the frame time, blend them per bone and write each
// bone's local position and rotation. Two cases: the walk alone, and walk and run half and half (the
// walker's locomotion at speed 0.75). A third case gives the characters one bone each: its time against
// the full plain loop is the floor of what the steps cost 200 animators before any bone. Run under
// "taskset -c <two processors>" for the one-worker ratio; the multi-worker figure is the same program on
// more processors.
namespace
{
constexpr int kCharacters = 200;
constexpr int kBones = 30;
// One bone a character: what the batch steps cost an animator whatever its skeleton, the floor the
// ratio of the full characters sits on.
constexpr int kFloorBones = 1;
constexpr int kClipFrames = 31;
constexpr float kClipRate = 30;
constexpr float kFrameStep = 1.0f / 30.0f;

std::string BonePath(int bone)
{
    return "Bone" + std::to_string(bone);
}

uint32_t PathHash(const std::string& text)
{
    return ComputeCRC32(text.data(), text.size());
}

// Every bone's position and rotation as dense curves over one second: a swing of the given pace.
AnimationClip* MakeLocomotionClip(float pace, int bones)
{
    AnimationClip* clip = static_cast<AnimationClip*>(
        Object::CreateObjectOfType(AnimationClip::GetClassTypeRecord(), 0, kMemBaseObject));
    kinevra::memory::Allocator& allocator = clip->GetAllocator();
    std::vector<float> samples;
    for (int frame = 0; frame < kClipFrames; ++frame)
        for (int bone = 0; bone < bones; ++bone)
        {
            const float angle = 0.4f * std::sin(pace * frame * 0.2f + bone * 0.1f);
            samples.insert(samples.end(), {bone * 0.1f, 0.05f * std::cos(pace * frame * 0.2f), 0,
                                           std::sin(angle / 2), 0, 0, std::cos(angle / 2)});
        }
    kinevra::ClipMuscleConstant* muscle = kinevra::CreateClipMuscleConstant(allocator);
    muscle->m_Clip.Set(clip_test::MakeClip(allocator, 0, {}, bones * 7, kClipFrames, kClipRate, 0, samples));
    muscle->m_StopTime = (kClipFrames - 1) / kClipRate;
    clip->SetMuscleClip(muscle, 1 << 16);
    for (int bone = 0; bone < bones; ++bone)
        for (int attribute : {1, 2})
        {
            GenericBinding binding;
            binding.path = PathHash(BonePath(bone));
            binding.attribute = static_cast<uint32_t>(attribute);
            binding.typeID = Transform::GetClassTypeRecord()->persistentTypeID;
            binding.customType = 8;
            clip->m_ClipBindingConstant.genericBindings.push_back(binding);
        }
    return clip;
}

Transform* NewCrowdTransform(const std::string& name, Transform* parent)
{
    GameObject* go = static_cast<GameObject*>(
        Object::CreateObjectOfType(GameObject::GetClassTypeRecord(), 0, kMemBaseObject));
    go->SetName(name.c_str());
    Transform* t = static_cast<Transform*>(AddComponent(*go, Transform::GetClassTypeRecord()));
    if (parent != nullptr)
        t->SetParent(parent, false);
    return t;
}

struct CrowdCharacter
{
    Transform* root;
    std::vector<Transform*> bones;
    Animator* animator;
    PlayableGraph* graph;
    AnimationPlayableOutput* output;
    AnimationClipPlayable* leaves[2];
};

struct LocomotionCrowd
{
    AnimationClip* clips[2];
    float weights[2];
    std::vector<CrowdCharacter> characters;
    std::vector<PlayableOutput*> outputs;

    int bones;

    LocomotionCrowd(bool blend, int boneCount) : bones(boneCount)
    {
        clips[0] = MakeLocomotionClip(1.0f, bones);
        clips[1] = MakeLocomotionClip(1.7f, bones);
        weights[0] = blend ? 0.5f : 1.0f;
        weights[1] = blend ? 0.5f : 0.0f;
        for (int i = 0; i < kCharacters; ++i)
        {
            CrowdCharacter c;
            c.root = NewCrowdTransform("CrowdCharacter", nullptr);
            for (int bone = 0; bone < bones; ++bone)
                c.bones.push_back(NewCrowdTransform(BonePath(bone), c.root));
            c.root->GetGameObject().Activate();
            c.animator = static_cast<Animator*>(AddComponent(c.root->GetGameObject(), Animator::GetClassTypeRecord()));
            c.animator->SetBoundClips(clips, 2);
            c.graph = PlayableGraph::Create();
            c.output = c.graph->CreateOutput<AnimationPlayableOutput>("LocomotionCrowd");
            AnimationMixerPlayable* mixer = c.graph->CreatePlayable<AnimationMixerPlayable>();
            for (int k = 0; k < 2; ++k)
            {
                c.leaves[k] = c.graph->CreatePlayable<AnimationClipPlayable>();
                c.leaves[k]->SetClip(clips[k]);
                Playable::Connect(c.leaves[k], mixer, -1, -1);
                mixer->SetInputWeight(k, weights[k]);
            }
            // The walk alone plays straight from its leaf.
            c.output->SetSourcePlayable(blend ? static_cast<Playable*>(mixer) : c.leaves[0]);
            c.output->SetTarget(c.animator);
            characters.push_back(c);
            outputs.push_back(c.output);
        }
        // Binding happens once; the frames after it are what is timed.
        Frame(0);
    }
    ~LocomotionCrowd()
    {
        for (CrowdCharacter& c : characters)
        {
            PlayableGraph::Destroy(c.graph);
            DestroyObjectImmediateChecked(&c.root->GetGameObject(), true);
        }
        for (AnimationClip* clip : clips)
            Object::DestroyAndFree(clip);
    }

    void Frame(float time)
    {
        for (CrowdCharacter& c : characters)
            for (AnimationClipPlayable* leaf : c.leaves)
                leaf->SetTime(time);
        Animator::StateStep(outputs.data(), outputs.size());
        Animator::PoseStep(outputs.data(), outputs.size());
    }
};

void BM_AnimatorBatchSteps(benchmark::State& state)
{
    LocomotionCrowd crowd(state.range(0) != 0, static_cast<int>(state.range(1)));
    float time = 0;
    for (auto _ : state)
    {
        time += kFrameStep;
        crowd.Frame(time);
    }
    state.counters["workers"] = static_cast<double>(GetJobWorkerCount());
}
BENCHMARK(BM_AnimatorBatchSteps)->Args({0, kBones})->Args({1, kBones})->Args({0, kFloorBones})->Unit(benchmark::kMicrosecond)->UseRealTime();

// The same sampling, blend and writes, written out for one thread.
void BM_PlainLocomotionLoop(benchmark::State& state)
{
    LocomotionCrowd crowd(state.range(0) != 0, static_cast<int>(state.range(1)));
    const int bones = crowd.bones;
    kinevra::memory::KinevraAllocator allocator(kMemAnimation);
    struct Sampler
    {
        kinevra::ClipEvaluationCache* cache;
        kinevra::ClipValueBuffer* buffer;
    } samplers[2];
    for (int k = 0; k < 2; ++k)
    {
        const kinevra::Clip& curves = *crowd.clips[k]->GetMuscleClip()->m_Clip;
        samplers[k] = {kinevra::CreateClipEvaluationCache(curves, bones * 7, allocator),
                       kinevra::CreateClipValueBuffer(curves, allocator)};
    }
    float time = 0;
    for (auto _ : state)
    {
        time += kFrameStep;
        const float clipTime = std::fmod(time, (kClipFrames - 1) / kClipRate);
        for (CrowdCharacter& c : crowd.characters)
        {
            for (int k = 0; k < 2; ++k)
                if (crowd.weights[k] > 0)
                    kinevra::EvaluateClip(*crowd.clips[k]->GetMuscleClip()->m_Clip, clipTime, *samplers[k].cache,
                                          *samplers[k].buffer);
            for (int bone = 0; bone < bones; ++bone)
            {
                float v[7] = {};
                for (int k = 0; k < 2; ++k)
                    if (crowd.weights[k] > 0)
                        for (int j = 0; j < 7; ++j)
                            v[j] += crowd.weights[k] * samplers[k].buffer->values[bone * 7 + j];
                const float length = std::sqrt(v[3] * v[3] + v[4] * v[4] + v[5] * v[5] + v[6] * v[6]);
                c.bones[bone]->SetLocalPositionWithoutNotification(Vector3f(v[0], v[1], v[2]));
                c.bones[bone]->SetLocalRotationWithoutNotification(
                    Quaternionf(v[3] / length, v[4] / length, v[5] / length, v[6] / length));
            }
            c.root->DispatchPendingChanges(0);
        }
        benchmark::ClobberMemory();
    }
    for (Sampler& s : samplers)
    {
        kinevra::DestroyClipEvaluationCache(s.cache, allocator);
        kinevra::DestroyClipValueBuffer(s.buffer, allocator);
    }
}
BENCHMARK(BM_PlainLocomotionLoop)->Args({0, kBones})->Args({1, kBones})->Args({0, kFloorBones})->Unit(benchmark::kMicrosecond)->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    TypeRegistry& registry = StartBenchmarkRuntime(argc, argv, BenchmarkClasses::kEngine);
    StartBenchmarkMessages(registry);
    CreateJobSystemQueue();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\njob workers: %u\n", GetJobWorkerCount());
    reporter.PrintRatios({{"BM_AnimatorBatchSteps/0/30/real_time", "BM_PlainLocomotionLoop/0/30/real_time"},
                          {"BM_AnimatorBatchSteps/1/30/real_time", "BM_PlainLocomotionLoop/1/30/real_time"},
                          {"BM_AnimatorBatchSteps/0/1/real_time", "BM_PlainLocomotionLoop/0/1/real_time"},
                          {"BM_AnimatorBatchSteps/0/1/real_time", "BM_PlainLocomotionLoop/0/30/real_time"}});
    benchmark::Shutdown();
    DestroyJobSystemQueue();
    return 0;
}
