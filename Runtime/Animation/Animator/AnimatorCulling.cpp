#include "Runtime/Animation/Animator/Animator.h"

#include "Runtime/Animation/Playables/AnimationPlayables.h"
#include "Runtime/Animation/Playables/AnimatorControllerPlayable.h"
#include "Runtime/Animation/Playables/DirectorScheduler.h"
#include "Runtime/Animation/Playables/Playable.h"
#include "Runtime/Cameras/Renderers/Renderer.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Managers/GameManager.h"
#include "Runtime/SceneGraph/Transform/Transform.h"

namespace
{
enum : int32_t
{
    kRendererBecameVisible = 0,
    kRendererBecameInvisible = 1,
    kRendererDestroyed = 2,
};

void CollectRenderers(Transform& transform, dynamic_array<Renderer*>& renderers)
{
    if (transform.GetGameObjectPtr() != nullptr)
        if (Renderer* renderer = transform.GetGameObject().QueryComponent<Renderer>())
            renderers.push_back(renderer);
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        CollectRenderers(transform.GetChild(i), renderers);
}
} // namespace

void Animator::OnRendererEvent(void* userData, Object* renderer, int32_t eventKind)
{
    Animator& animator = *static_cast<Animator*>(userData);
    switch (eventKind)
    {
    case kRendererBecameVisible:
        animator.SetVisible(true);
        break;
    case kRendererBecameInvisible:
        animator.SetVisible(animator.AnyTrackedRendererVisible());
        break;
    case kRendererDestroyed:
    {
        dynamic_array<int32_t>& list = animator.m_CullingRenderers;
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i] == renderer->GetInstanceID())
            {
                list[i] = list.back();
                list.pop_back();
                break;
            }
        animator.SetVisible(animator.AnyTrackedRendererVisible());
        break;
    }
    default:
        break;
    }
}

bool Animator::AnyTrackedRendererVisible() const
{
    for (int32_t id : m_CullingRenderers)
        if (const Renderer* renderer = ObjectCast<Renderer>(Object::IDToPointer(id)))
            if (renderer->IsVisibleInScene())
                return true;
    return false;
}

void Animator::UntrackRenderers()
{
    for (int32_t id : m_CullingRenderers)
        if (Object* renderer = Object::IDToPointer(id))
            Object::RemoveEventCallback(renderer, &Animator::OnRendererEvent, this);
    m_CullingRenderers.clear();
}

void Animator::TrackRenderers()
{
    if (!IsGameObjectActiveInHierarchy())
        return;
    UntrackRenderers();
    if (m_CullingMode == kCullingNone)
        m_Visible = true;
    else if (Transform* self = GetGameObject().QueryComponent<Transform>())
    {
        dynamic_array<Renderer*> renderers(kMemTempAlloc);
        CollectRenderers(*self, renderers);
        for (Renderer* renderer : renderers)
        {
            m_CullingRenderers.push_back(renderer->GetInstanceID());
            Object::AddEventCallback(renderer, &Animator::OnRendererEvent, this);
        }
        m_Visible = AnyTrackedRendererVisible();
    }
    else
        return;
    // The trees were paused or played by the visibility their output registered with; one already in view
    // or no longer culled must not stay paused until its renderers change.
    PushVisibility();
}

void Animator::SetVisible(bool visible)
{
    const bool becameVisible = visible && !m_Visible;
    m_Visible = visible;
    if (!IsPlayModeActive() || !IsActiveAndEnabled())
        return;
    if (becameVisible)
    {
        // A frame that does not advance time has nothing to catch up and changes no play state.
        const DirectorScheduler* director = DirectorScheduler::Get();
        if (director == nullptr || director->GetFrameTime().scaledDelta == 0.0f)
            return;
        if (GetGraph() == nullptr)
            return;
        if (IsBound() && m_AvatarRuntime.memory != nullptr)
        {
            const bool firstUpdate = m_AvatarRuntime.memory->m_FirstEval;
            m_AvatarRuntime.memory->m_FirstEval = true;
            m_AvatarRuntime.memory->m_SkeletonPoseOutputReady = false;
            // The pose it shows is brought up to date now, not a frame late; a disabled one too.
            PlayableOutput* own = GetOwnOutput();
            if (own != nullptr && GetControllerPlayable() != nullptr)
                UpdateBatch(&own, 1, m_CullingMode == kCullingAll || firstUpdate, true, true);
        }
    }
    PushVisibility();
}

// Every tree that feeds the animator, not only its controllers: a culled script graph's clips hold still
// too. The outputs are walked rather than the controller list, which is not filled yet when an output
// registers and pushes.
void Animator::PushVisibility()
{
    const bool paused = !m_Visible && m_CullingMode == kCullingAll;
    for (const AnimatorOutputBinding& entry : m_Outputs)
        if (Playable* source = GetBindingSourcePlayable(entry))
            source->SetPlayState(paused ? kPlayStatePaused : kPlayStatePlaying);
}
