/*
 * Feeds the listener's transform to the kit and moves script filters into the manager's effect
 * group. AddToManager seeds the last position, joins the manager, applies the filters and sends a
 * first update; after that Update calls DoUpdate once per frame. The matrices, position and
 * velocity kept by DoUpdate are what the getters return between updates. ApplyFilters also runs
 * whenever a component is added to the game object, so it has to cope with filters that are
 * already connected.
 */
#include "Runtime/Audio/Source/AudioListener.h"

#include "Runtime/Audio/Filters/AudioCustomFilter.h"
#include "Runtime/Audio/Manager/AudioKitCall.h"
#include "Runtime/Audio/Manager/AudioManager.h"
#include "Runtime/Audio/Manager/AudioTimeSource.h"
#include "Runtime/Audio/Scripting/AudioScriptCalls.h"
#include "Runtime/Audio/Source/AudioSourceSupport.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/SceneGraph/Behaviours/BehaviourTransfer.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Messages/BuiltinMessages.h"
#include "Runtime/SceneGraph/Messages/MessageDispatchTable.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/SceneGraph/Types/ClassRegistration.h"

PLIMO_REGISTER_CLASS(AudioBehaviour, 180);
PLIMO_REGISTER_CLASS(AudioListener, 81, .initializer = &AudioListener::InitializeClass);
PLIMO_IMPLEMENT_OBJECT_SERIALIZE(AudioListener)

namespace
{
const uint32_t kVelocityUpdateDynamic = 2;

// A filter component added beside the listener joins the chain at once.
void ApplyFiltersOnDidAddComponent(Object* receiver, int, MessageData&)
{
    // The cast relies on InitializeClass registering this callback for the AudioListener type
    // record only.
    static_cast<AudioListener*>(receiver)->ApplyFilters();
}

// A direction of the transform in world space, normalised; nothing for a degenerate (zero-scaled) one.
audiokit::Vector Direction(const Transform& transform, const Vector3f& local)
{
    const Vector3f world = transform.TransformVector(local);
    // The transformed vector carries the transform's scale: forward under a scale of 2 comes out
    // with length 2 and is divided back to length 1. Near zero length the division would blow up,
    // hence the early return.
    const float length = Magnitude(world);
    if (length <= 1e-5f)
        return {0.0f, 0.0f, 0.0f};
    return {world.x / length, world.y / length, world.z / length};
}
} // namespace

// Null when the component has no game object; callers here and in the audio source test for that.
Transform* audiosource::TransformOf(const Component& component)
{
    const GameObject* gameObject = component.GetGameObjectPtr();
    return gameObject != nullptr ? static_cast<Transform*>(gameObject->GetTransformComponent()) : nullptr;
}

AudioListener::AudioListener(MemLabelIdentifier label, ObjectCreationMode mode) : AudioBehaviour(label, mode)
{
    // The getters return identity until the first DoUpdate that finds a transform.
    m_WorldToLocal.SetIdentity();
    m_LocalToWorld.SetIdentity();
}

AudioListener::~AudioListener() = default;

void AudioListener::InitializeClass()
{
    GetMessageHandler().RegisterClassCallback(GetClassTypeRecord(), kOnDidAddComponent,
                                              &ApplyFiltersOnDidAddComponent);
}

template <class TransferFunction>
void AudioListener::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

void AudioListener::AddToManager()
{
    // Without this seed the first DoUpdate would measure a jump from the old position, or from the
    // origin, and report a false velocity.
    if (const Transform* transform = audiosource::TransformOf(*this))
        m_LastPosition = transform->GetPosition();
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->AddAudioListener(*this);
    ApplyFilters();
    DoUpdate();
}

void AudioListener::RemoveFromManager()
{
    m_ManagerNode.Unlink();
}

void AudioListener::ResolveVelocityUpdateMode()
{
    // Mode 0 means not yet chosen. It becomes dynamic on the first Update or FixedUpdate,
    // whichever comes first, so the listener then moves with the frame.
    if (m_VelocityUpdateMode == 0)
        m_VelocityUpdateMode = kVelocityUpdateDynamic;
}

void AudioListener::Update()
{
    ResolveVelocityUpdateMode();
    if (m_VelocityUpdateMode == kVelocityUpdateDynamic)
        DoUpdate();
}

void AudioListener::FixedUpdate()
{
    ResolveVelocityUpdateMode();
}

void AudioListener::DoUpdate()
{
    const Transform* transform = audiosource::TransformOf(*this);
    if (transform == nullptr)
        return;
    const Vector3f position = transform->GetPosition();
    m_WorldToLocal = transform->GetWorldToLocalMatrix();
    m_LocalToWorld = transform->GetLocalToWorldMatrix();
    // Distance covered since the last update times the inverse time step: 0.5 units with an
    // inverse of 50 gives 25 units per second. m_LastPosition must therefore be overwritten only
    // after this line.
    m_Velocity = (position - m_LastPosition) * AudioInverseDeltaTime();
    const audiokit::Vector forward = Direction(*transform, Vector3f(0.0f, 0.0f, 1.0f));
    const audiokit::Vector up = Direction(*transform, Vector3f(0.0f, 1.0f, 0.0f));
    AudioManager* manager = GetAudioManagerPtr();
    // With the kit off, the matrices, velocity and last position are still kept up to date.
    if (manager != nullptr && manager->GetFMODSystem() != nullptr)
    {
        const audiokit::Vector kitPosition = {position.x, position.y, position.z};
        const audiokit::Vector kitVelocity = {m_Velocity.x, m_Velocity.y, m_Velocity.z};
        AUDIO_KIT_CALL(
            manager->GetFMODSystem()->set3DListenerAttributes(0, &kitPosition, &kitVelocity, &forward, &up));
    }
    m_LastPosition = position;
}

void AudioListener::ApplyFilters()
{
    AudioManager* manager = GetAudioManagerPtr();
    const GameObject* gameObject = GetGameObjectPtr();
    const AudioScriptCalls& calls = GetAudioScriptCalls();
    if (manager == nullptr || manager->GetChannelGroup_FX_IgnoreVolume() == nullptr ||
        gameObject == nullptr || calls.componentFilterDSP == nullptr)
        return;
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        audiokit::DSP* dsp = calls.componentFilterDSP(gameObject->GetComponentAtIndex(i), true);
        if (dsp == nullptr)
            continue;
        // Stays null if the kit sets nothing, and the filter is then skipped.
        void* userData = nullptr;
        dsp->getUserData(&userData);
        AudioCustomFilter* filter = static_cast<AudioCustomFilter*>(userData);
        if (filter == nullptr)
            continue;
        // A filter can serve one owner at a time: one that a source is playing through is left
        // with that source, and the loop goes on to the next component.
        if (filter->m_PlayingSource != nullptr)
        {
            LogReport(
                kLogModeWarning, GetInstanceID(),
                "GameObject has both an AudioSource and an AudioListener attached. While built-in filters "
                "like lowpass are instantiated separately, the custom script DSP filter components may only "
                "be used by either the AudioSource or AudioListener at a time. In this case it was attached "
                "to the AudioListener first, so it remains connected to this.");
            continue;
        }
        filter->m_Listener = this;
        // The filter may already be connected from an earlier ApplyFilters, so it is taken out
        // first and then added; this moves it instead of inserting it twice.
        AUDIO_KIT_CALL(dsp->remove());
        AUDIO_KIT_CALL(manager->GetChannelGroup_FX_IgnoreVolume()->addDSP(dsp, nullptr));
    }
}
