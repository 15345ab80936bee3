/*
 * Drives a managed script instance through its lifecycle from the engine side. Registering
 * schedules Start, enters the script into the lists its method table asks for, and awakes and
 * enables it; unregistering takes these steps back. The per-frame, render and image-filter entries
 * run Start themselves when it has not happened yet. Flags for awake, start and destruction are
 * set once and not cleared, which keeps those steps from repeating. A managed call may destroy the
 * object, so methods keep the instance on the stack and test it before they touch members again.
 */
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"

#include "Runtime/Cameras/Camera/Camera.h"
#include "Runtime/Cameras/RenderList/CameraRenderList.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Modules/IAudio.h"
#include "Runtime/Core/Modules/IIMGUI.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/Mono/Coroutines/ScriptCoroutine.h"
#include "Runtime/Mono/Scripting/ManagedCall.h"
#include "Runtime/Mono/Scripting/ScriptingMethod.h"
#include "Runtime/Mono/Scripting/ScriptingWrapper.h"
#include "Runtime/Mono/ScriptingManager/ScriptingClassLookup.h"
#include "Runtime/Mono/Scripts/MonoScriptCache.h"
#include "Runtime/PlayerLoop/IMGUI/DisplayGUIState.h"
#include "Runtime/SceneGraph/DelayedCalls/DelayedCallManager.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Managers/GameManager.h"
#include "Runtime/SceneGraph/Messages/MessageDef.h"
#include "Runtime/Textures/Base/Texture.h"

PLIMO_REGISTER_CLASS(MonoBehaviour, 114, .flags1 = 1, .initializer = &MonoBehaviour::InitializeClass,
                     .cleanup = &MonoBehaviour::CleanupClass);

void MonoBehaviour::InitializeClass()
{
    InitializeMessageHandlers();
    InitializeTransfers();
}

namespace
{
// Start is due at once, in whichever of the fixed-rate, per-frame and start-up passes comes first.
constexpr uint32_t kStartCallMode = kRunFixedFrameRate | kRunDynamicFrameRate | kRunStartupFrame;
constexpr float kStartCallDelay = -10.0f;

// A call may destroy the object: afterwards only the managed instance, kept on the stack, tells.
bool StillAlive(ScriptingObjectPtr instance)
{
    return Scripting::GetCachedNativePointer(instance) != nullptr;
}

void InitNode(BehaviourListNode& node, Behaviour* owner)
{
    // Null links stand for a node that is in no list. LeaveLists removes all five nodes whether
    // they joined or not, so this state must be set before the first removal.
    node.previous = node.next = nullptr;
    node.owner = owner;
}
} // namespace

// A new object is unbound: with no cache and no method table, the accessors below answer as for a
// class that has no methods.
MonoBehaviour::MonoBehaviour(MemLabelIdentifier label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_Script(0), m_DidAwake(0), m_DidStart(0), m_UseGUILayout(1), m_Destroying(0),
      m_ScriptCache(nullptr), m_Methods(nullptr), m_OnGUITarget(1), m_GUIRecord(nullptr), m_Name(kMemString),
      m_AudioCustomFilter(nullptr), m_ReportedMessages(0)
{
    InitNode(m_UpdateNode, this);
    InitNode(m_FixedUpdateNode, this);
    InitNode(m_LateUpdateNode, this);
    InitNode(m_OnGUINode, this);
    InitNode(m_RenderObjectNode, this);
}

MonoBehaviour::~MonoBehaviour()
{
    // Deactivation stopped them; records still listed must not point at a freed owner.
    while (ScriptCoroutine* record = m_ActiveCoroutines.Front())
    {
        // Unlinking moves the next record to the front, which is what ends the loop. The records
        // are detached here, not deleted.
        record->Unlink();
        record->owner = nullptr;
    }
    // After OnWillDestroy this and the cache release find nothing left to do; they are repeated so
    // that no list node or cache reference outlives the object.
    LeaveLists();
    ReleaseScriptCache();
    PLIMO_DELETE(m_GUIRecord, kMemEditorGui);
}

bool MonoBehaviour::IsInstanceAlive() const
{
    return StillAlive(GetInstance());
}

// Index counts slots of the class's method table: script messages come first and engine messages
// start at kScriptMessageCount. Callers keep it within the table, as only a missing table is
// tested here.
bool MonoBehaviour::HasMethod(int index) const
{
    return m_Methods != nullptr && m_Methods[index].method != nullptr;
}

ScriptingMethodPtr MonoBehaviour::Method(int index) const
{
    return m_Methods != nullptr ? m_Methods[index] : ScriptingMethodPtr();
}

bool MonoBehaviour::IsStateMachineBehaviour() const
{
    return m_ScriptCache != nullptr && m_ScriptCache->isStateMachineBehaviour;
}

bool MonoBehaviour::IsSharedBetweenAnimators() const
{
    return m_ScriptCache != nullptr && m_ScriptCache->sharedBetweenAnimators;
}

bool MonoBehaviour::IsOnActiveGameObject() const
{
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActiveInHierarchy();
}

ScriptingClassPtr MonoBehaviour::GetClass() const
{
    return m_ScriptCache != nullptr ? m_ScriptCache->klass : nullptr;
}

int32_t MonoBehaviour::GetScriptType() const
{
    return m_ScriptCache != nullptr ? m_ScriptCache->scriptType : kScriptTypeNotInitialized;
}

const char* MonoBehaviour::GetName() const
{
    // A component goes by its game object's name; m_Name serves objects without one, such as
    // scriptable objects.
    if (GameObject* gameObject = GetGameObjectPtr())
        return gameObject->GetName();
    return m_Name.c_str();
}

void MonoBehaviour::SetName(const char* name)
{
    // Setting the name of a component renames the whole game object and leaves m_Name as it was.
    if (GameObject* gameObject = GetGameObjectPtr())
        gameObject->SetName(name);
    else
        m_Name = name != nullptr ? name : "";
}

bool MonoBehaviour::InvokeNoArgMethod(ScriptingMethodPtr method)
{
    // A method with parameters is skipped and still counts as success. An Awake(int), for example,
    // is not run, and InvokeAwake therefore leaves the script enabled.
    if (ScriptingMethodGetParamCount(method) != 0)
        return true;
    ScriptingObjectPtr exception = nullptr;
    ManagedCall::InvokeWithoutArguments(GetInstance(), method, GetInstanceID(), &exception);
    return exception == nullptr;
}

void MonoBehaviour::OnWillDestroy()
{
    // The lists are left before the method table goes, because a per-frame call on a listed script
    // reads that table.
    LeaveLists();
    if (IAudio* audio = GetIAudio())
        audio->DestroyFilter(m_AudioCustomFilter);
    m_AudioCustomFilter = nullptr;
    ReleaseScriptCache();
    Behaviour::OnWillDestroy();
}

void MonoBehaviour::ReleaseScriptCache()
{
    // Table and cache are dropped together, table first, so HasMethod answers false from here on
    // and does not read entries whose cache has been released. The null test makes a second
    // release harmless.
    m_Methods = nullptr;
    if (m_ScriptCache == nullptr)
        return;
    m_ScriptCache->Release();
    m_ScriptCache = nullptr;
}

void MonoBehaviour::PostLoad(PostLoadMode mode)
{
    if (GameObject* gameObject = GetGameObjectPtr())
    {
        // Only this script's part of the mask can have changed. Asking every component again for each
        // script loaded onto an object made loading quadratic in its components: a script that kept or
        // gained messages adds its own, one that lost some has the mask built again.
        const uint32_t mine = GetSupportedMessagesMask();
        // The test finds messages reported earlier that are now lost. With 0110 reported and 0100
        // now, 0110 & ~0100 is 0010, so the mask is rebuilt; with 1110 now the result is 0 and
        // adding is enough.
        if ((m_ReportedMessages & ~mine) == 0)
            gameObject->AddSupportedMessages(mine);
        else
            gameObject->UpdateSupportedMessages();
        m_ReportedMessages = mine;
    }
    ScriptingObjectPtr instance = GetInstance();
    if (instance == nullptr)
    {
        Behaviour::PostLoad(mode);
        return;
    }
    const bool stateMachine = IsStateMachineBehaviour();
    // Told only after the animation system has written properties, and only to a component script
    // on an active object.
    if ((mode & kPostLoadAnimated) != 0 && !stateMachine && IsOnActiveGameObject() &&
        HasMethod(kDidApplyAnimationProperties))
    {
        InvokeNoArgMethod(Method(kDidApplyAnimationProperties));
        if (!StillAlive(instance))
            return;
    }
    // No Awake here: RegisterWithManager runs it for an enabled script whose m_DidAwake is still
    // 0.
    if (!stateMachine && GetEnabled() && IsOnActiveGameObject())
    {
        Behaviour::PostLoad(mode);
        return;
    }

    bool onActiveGameObject = false;
    bool scriptableObject = false;
    bool animatorCopy = false;
    // Once awake, all three flags stay false, so a later load completes without repeating Awake or
    // the enable call.
    if (m_DidAwake == 0)
    {
        // True here means a disabled script on an active game object, since enabled ones have
        // returned above. It gets Awake but not kAddToManager.
        onActiveGameObject = !stateMachine && IsOnActiveGameObject();
        scriptableObject = m_ScriptCache != nullptr && !stateMachine &&
                           m_ScriptCache->scriptType == kScriptTypeScriptableObject;
        // A state machine behaviour shared between animators is awoken itself; an unshared one
        // only when it is not persistent, that is, a run-time copy and not the stored asset.
        animatorCopy = stateMachine && (IsSharedBetweenAnimators() || !IsPersistent()) && GetEnabled();
    }
    if (onActiveGameObject || scriptableObject || animatorCopy)
    {
        InvokeAwake();
        if (!StillAlive(instance))
            return;
    }
    if ((scriptableObject || animatorCopy) && HasMethod(kAddToManager))
    {
        InvokeNoArgMethod(Method(kAddToManager));
        if (!StillAlive(instance))
            return;
    }
    Behaviour::PostLoad(mode);
}

void MonoBehaviour::ResetFromContext()
{
    // Reset is an editing aid: never while the world runs.
    ScriptingObjectPtr instance = GetInstance();
    if (instance == nullptr || IsPlayModeActive())
        return;
    ScriptingMethodPtr reset = ScriptingClassFindMethodFiltered(GetClass(), "Reset", 0, 1);
    if (reset)
        InvokeNoArgMethod(reset);
}

void MonoBehaviour::InvokeAwake()
{
    // Set before any managed code runs, so an Awake that leads back into loading or registration
    // is not run a second time.
    m_DidAwake = 1;
    ScriptingObjectPtr instance = GetInstance();
    if (HasMethod(kInternalAwake))
    {
        InvokeNoArgMethod(Method(kInternalAwake));
        if (!StillAlive(instance))
            return;
    }
    if (!HasMethod(kAwake))
        return;
    // An Awake that throws switches the script off. RegisterWithManager sees this in its enabled
    // test and goes no further.
    if (!InvokeNoArgMethod(Method(kAwake)) && StillAlive(instance))
        SetEnabled(false);
}

void MonoBehaviour::RegisterWithManager()
{
    ScriptingObjectPtr instance = GetInstance();
    if (instance == nullptr || IsStateMachineBehaviour())
        return;
    // Scheduled ahead of Awake but run later by the delayed call manager. If a per-frame or render
    // entry gets there first, m_DidStart turns the scheduled call into a no-op.
    if (HasMethod(kCoroutineStart) || HasMethod(kCoroutineMain))
    {
        if (DelayedCallManager* delayed = GetDelayedCallManager())
            delayed->ScheduleCall(&MonoBehaviour::InvokeStartOnce, GetInstanceID(), nullptr, nullptr,
                                  kStartCallMode, kStartCallDelay, 0.0f);
    }
    JoinLists();
    if (m_DidAwake == 0)
    {
        InvokeAwake();
        // Awake may have destroyed the script or disabled it, by throwing or in its own code; the
        // enable call and the filters must not follow then.
        if (!StillAlive(instance) || !GetEnabled())
            return;
    }
    if (HasMethod(kAddToManager))
    {
        // Asked again because Awake may have deactivated the game object.
        if (IsOnActiveGameObject())
            InvokeNoArgMethod(Method(kAddToManager));
        if (!StillAlive(instance) || !GetEnabled())
            return;
    }
    if (HasMethod(kRenderImageFilter))
        AddImageFilter();
    SetAudioFilterBypass(false);
}

void MonoBehaviour::JoinLists()
{
    // Needs a bound script cache. RegisterWithManager comes here only with a managed instance and
    // for scripts that are not state machine behaviours.
    const int32_t order = m_ScriptCache->executionOrder;
    if (HasMethod(kUpdate))
        BehaviourManagerInstance().Enlist(&m_UpdateNode, order);
    if (HasMethod(kFixedUpdate))
        FixedBehaviourManagerInstance().Enlist(&m_FixedUpdateNode, order);
    if (HasMethod(kLateUpdate))
        LateBehaviourManagerInstance().Enlist(&m_LateUpdateNode, order);
    if (HasMethod(kRenderObject))
        GetCameraRenderList().AddRenderObjectBehaviour(m_RenderObjectNode);
    if (HasMethod(kGUI))
    {
        if (IIMGUI* imgui = GetIIMGUI())
        {
            m_OnGUITarget = imgui->GetGUITargetDisplays(GetClass());
            imgui->AddGUIBehaviour(&m_OnGUINode);
        }
        else
            ConsolePrintf("OnGUI function detected on MonoBehaviour, but not called, because IMGUI module is "
                          "stripped.\n");
    }
}

void MonoBehaviour::LeaveLists()
{
    m_UpdateNode.RemoveFromList();
    m_FixedUpdateNode.RemoveFromList();
    m_LateUpdateNode.RemoveFromList();
    m_OnGUINode.RemoveFromList();
    m_RenderObjectNode.RemoveFromList();
}

void MonoBehaviour::UnregisterFromManager()
{
    // Done before the disable calls, so that no list still holds the script while its managed code
    // runs.
    LeaveLists();
    ScriptingObjectPtr instance = GetInstance();
    if (instance != nullptr && HasMethod(kRenderImageFilter))
        RemoveImageFilter();
    if (IsStateMachineBehaviour() || instance == nullptr)
        return;
    // A script that was never awoken was not enabled either, so it gets no disable calls. Each
    // call is preceded by its own alive test because the one before may have destroyed the object.
    if (StillAlive(instance) && m_DidAwake != 0 && HasMethod(kRemoveFromManager))
        InvokeNoArgMethod(Method(kRemoveFromManager));
    if (StillAlive(instance) && m_DidAwake != 0 && HasMethod(kRemoveFromManagerInternal))
        InvokeNoArgMethod(Method(kRemoveFromManagerInternal));
    if (!StillAlive(instance))
        return;
    if (HasMethod(kCoroutineStart) || HasMethod(kCoroutineMain))
    {
        // Withdraws a Start that is still pending. As m_DidStart stays 0, registering again
        // schedules it anew, so a script disabled before its first frame starts when it is next
        // enabled.
        if (DelayedCallManager* delayed = GetDelayedCallManager())
            delayed->CancelCalls(GetInstanceID(), &MonoBehaviour::InvokeStartOnce, nullptr, nullptr);
    }
    SetAudioFilterBypass(true);
}

int MonoBehaviour::InvokeStartOnce(Object* object, void*)
{
    static_cast<MonoBehaviour*>(object)->CallStartOnce();
    return 1;
}

void MonoBehaviour::CallStartOnce()
{
    if (m_DidStart != 0)
        return;
    // Set before the calls: a Start that leads back into a per-frame or render entry does not run
    // twice, and one that throws is not tried again.
    m_DidStart = 1;
    ScriptingObjectPtr instance = GetInstance();
    // An enumerator either returns runs as a coroutine.
    if (HasMethod(kCoroutineMain))
    {
        InvokeMethodOrStartCoroutine(Method(kCoroutineMain), nullptr);
        if (!StillAlive(instance))
            return;
    }
    if (HasMethod(kCoroutineStart))
        InvokeMethodOrStartCoroutine(Method(kCoroutineStart), nullptr);
}

// Inlined into the three per-frame entry points: one call less per script and frame.
__attribute__((always_inline)) inline void MonoBehaviour::InvokePerFrame(int methodIndex)
{
    // Run for every listed script every frame: the checks read the object's own fields first.
    ScriptingObjectPtr instance = GetInstance();
    if (instance == nullptr || m_ScriptCache == nullptr || m_ScriptCache->isStateMachineBehaviour)
        return;
    // A script may join a list and be reached there before its delayed start call has come due, so
    // Start is made up for here to keep it ahead of the first Update.
    if (m_DidStart == 0) [[unlikely]]
    {
        CallStartOnce();
        if (!StillAlive(instance))
            return;
    }
    // List membership stands for the enabled flag.
    ScriptingMethodPtr method = m_Methods[methodIndex];
    if (method.method == nullptr)
        return;
    // Start, or another script earlier in the same pass, may have deactivated the game object, so
    // its state is read right before the call.
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy())
        return;
    // The exception ends here. Unlike after a throwing Awake, the script stays enabled and is
    // called again next frame.
    ScriptingObjectPtr exception = nullptr;
    ManagedCall::InvokeWithoutArguments(instance, method, GetInstanceID(), &exception);
}

void MonoBehaviour::Update()
{
    InvokePerFrame(kUpdate);
}

void MonoBehaviour::FixedUpdate()
{
    InvokePerFrame(kFixedUpdate);
}

void MonoBehaviour::LateUpdate()
{
    InvokePerFrame(kLateUpdate);
}

void MonoBehaviour::InvokeOnRenderObject()
{
    ScriptingObjectPtr instance = GetInstance();
    if (instance == nullptr)
        return;
    if (m_DidStart == 0)
    {
        CallStartOnce();
        if (!StillAlive(instance))
            return;
    }
    // Tested after Start, which may have deactivated the game object.
    if (HasMethod(kRenderObject) && IsOnActiveGameObject())
        InvokeNoArgMethod(Method(kRenderObject));
}

void MonoBehaviour::RenderImageFilter(Object* object, Texture* source, Texture* destination)
{
    // The cast is unchecked and relies on AddImageFilter, which registers this callback together
    // with the behaviour itself.
    MonoBehaviour& behaviour = *static_cast<MonoBehaviour*>(object);
    ScriptingObjectPtr instance = behaviour.GetInstance();
    if (behaviour.IsStateMachineBehaviour() || instance == nullptr)
        return;
    if (behaviour.m_DidStart == 0)
    {
        behaviour.CallStartOnce();
        if (!StillAlive(instance))
            return;
    }
    if (!behaviour.HasMethod(kRenderImageFilter))
        return;
    ManagedCall call(instance, behaviour.Method(kRenderImageFilter));
    call.SetContextInstanceID(behaviour.GetInstanceID());
    call.AddObject(Scripting::GetOrCreateScriptingWrapper(source));
    call.AddObject(Scripting::GetOrCreateScriptingWrapper(destination));
    ScriptingObjectPtr exception = nullptr;
    call.Invoke(&exception);
}

void MonoBehaviour::AddImageFilter()
{
    GameObject* gameObject = GetGameObjectPtr();
    Camera* camera = gameObject != nullptr ? gameObject->QueryComponent<Camera>() : nullptr;
    // An image filter needs a camera on the same game object; without one the script's method is
    // simply not registered.
    if (camera == nullptr)
        return;
    ScriptingMethodPtr method = Method(kRenderImageFilter);
    ScriptingClassPtr opaque = Scripting::FindEngineClass("ImageEffectOpaque");
    ScriptingClassPtr toLDR = Scripting::FindEngineClass("ImageEffectTransformsToLDR");
    Camera::ImageFilter filter;
    // Behaviour and callback together identify the entry: RemoveImageFilter passes the same pair
    // to take it out again.
    filter.behaviour = this;
    filter.callback = &MonoBehaviour::RenderImageFilter;
    // When an attribute class cannot be found its flag stays false, and the filter is registered
    // as an ordinary one.
    filter.transformsToLDR = toLDR != nullptr && ScriptingMethodHasAttribute(method, toLDR);
    filter.afterOpaque = opaque != nullptr && ScriptingMethodHasAttribute(method, opaque);
    camera->AddImageFilter(filter);
}

void MonoBehaviour::RegisterImageFiltersWith(Camera& camera)
{
    GameObject* gameObject = camera.GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    // Filters are added in component order. Inactive or disabled scripts are passed over, since
    // RegisterWithManager adds theirs when they are enabled.
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        MonoBehaviour* behaviour = ObjectCast<MonoBehaviour>(&gameObject->GetComponentAtIndex(i));
        if (behaviour != nullptr && behaviour->IsActiveAndEnabled() &&
            behaviour->HasMethod(kRenderImageFilter))
            behaviour->AddImageFilter();
    }
}

void MonoBehaviour::RemoveImageFilter()
{
    GameObject* gameObject = GetGameObjectPtr();
    if (Camera* camera = gameObject != nullptr ? gameObject->QueryComponent<Camera>() : nullptr)
        camera->RemoveImageFilter(this, &MonoBehaviour::RenderImageFilter);
}

void* MonoBehaviour::GetOrCreateAudioFilterDSP()
{
    IAudio* audio = GetIAudio();
    if (audio == nullptr)
        return nullptr;
    // Asked before the unit is created, as afterwards a new unit could not be told from an old
    // one, whose bypass state is to be left alone.
    void* existing = m_AudioCustomFilter != nullptr ? audio->GetFilterDSP(m_AudioCustomFilter) : nullptr;
    if (m_AudioCustomFilter == nullptr)
        m_AudioCustomFilter = audio->CreateFilter(static_cast<Object*>(this));
    void* dsp = audio->GetOrCreateFilterDSP(m_AudioCustomFilter);
    // A unit made after the component was enabled would otherwise stay bypassed.
    if (dsp != nullptr && existing == nullptr)
        audio->SetDSPBypass(dsp, !GetEnabled());
    return dsp;
}

void* MonoBehaviour::GetAudioFilterDSP() const
{
    IAudio* audio = GetIAudio();
    // Makes nothing, unlike GetOrCreateAudioFilterDSP, so switching a script on or off does not
    // create a filter unit for it.
    if (audio == nullptr || m_AudioCustomFilter == nullptr)
        return nullptr;
    return audio->GetFilterDSP(m_AudioCustomFilter);
}

bool MonoBehaviour::CanFilterAudio() const
{
    return HasMethod(kAudioFilterRead) && IsOnActiveGameObject();
}

void MonoBehaviour::SetAudioFilterBypass(bool bypass)
{
    // Nothing without an audio module or a filter unit.
    IAudio* audio = GetIAudio();
    // A unit comes back only when the audio module is present, so audio is not null inside the
    // branch.
    if (void* dsp = GetAudioFilterDSP())
        audio->SetDSPBypass(dsp, bypass);
}

bool MonoBehaviour::CallAudioFilterRead(ScriptingArrayPtr samples, int32_t channels)
{
    ScriptingObjectPtr instance = GetInstance();
    if (instance == nullptr || !HasMethod(kAudioFilterRead))
        return false;
    // Start is not run from here and the active state is not looked at; CanFilterAudio answers for
    // the latter.
    ManagedCall call(instance, Method(kAudioFilterRead));
    call.SetContextInstanceID(GetInstanceID());
    call.AddArray(samples);
    call.AddInt(channels);
    ScriptingObjectPtr exception = nullptr;
    call.Invoke(&exception);
    return exception == nullptr;
}

uint32_t MonoBehaviour::GetSupportedMessagesMask() const
{
    // An unbound script supports no messages. This also guards the cache, which the loop reads for
    // the size of the table.
    if (GetInstance() == nullptr || m_Methods == nullptr)
        return 0;
    uint32_t mask = 0;
    for (const MessageDef* message : GetMessageList())
    {
        // A message counts only when it carries both options: it is sent to scripts and is a fast
        // message.
        if ((message->options & kSendToScripts) == 0 || (message->options & kFastMessage) == 0)
            continue;
        // Message index 5 looks at slot kScriptMessageCount + 5 and, when a method is there, sets
        // bit 5, adding 32 to the mask. Negative indices and slots beyond the table count as not
        // handled.
        if (message->messageIndex >= 0 &&
            static_cast<size_t>(kScriptMessageCount + message->messageIndex) <
                m_ScriptCache->methods.size() &&
            m_Methods[kScriptMessageCount + message->messageIndex].method != nullptr)
            mask |= 1u << (message->messageIndex % 32);
    }
    return mask;
}

void MonoBehaviour::WillDestroyGameObject()
{
    // A second arrival means that destruction was asked for again while or after the script was
    // being destroyed; it is logged and the callbacks below are not repeated.
    if (m_Destroying != 0)
    {
        LogReport(kLogModeError, 0, "%s",
                  "DestroyImmediate should not be called on the same game object when destroying a "
                  "MonoBehaviour");
        return;
    }
    m_Destroying = 1;
    ScriptingObjectPtr instance = GetInstance();
    // A script that never awoke gets no OnDestroy.
    if (instance == nullptr || m_DidAwake == 0)
        return;
    // Scriptable objects get their disable calls here because they have no game object to
    // unregister from; components get theirs in UnregisterFromManager.
    if (GetScriptType() == kScriptTypeScriptableObject)
    {
        if (HasMethod(kRemoveFromManager))
            InvokeNoArgMethod(Method(kRemoveFromManager));
        if (StillAlive(instance) && HasMethod(kRemoveFromManagerInternal))
            InvokeNoArgMethod(Method(kRemoveFromManagerInternal));
    }
    if (StillAlive(instance) && HasMethod(kDestroy))
        InvokeNoArgMethod(Method(kDestroy));
}

void MonoBehaviour::Deactivate(int mode)
{
    // Stopped before the base class deactivates the component; the destructor counts on it and
    // only detaches records that are still listed.
    Coroutines::StopAll(*this);
    Behaviour::Deactivate(mode);
}

bool MonoBehaviour::ScriptableObjectDisable()
{
    ScriptingObjectPtr instance = GetInstance();
    // With no instance there is no managed code to run that could destroy the object, so it counts
    // as alive.
    if (instance == nullptr)
        return true;
    const bool stateMachine = IsStateMachineBehaviour();
    // Mirrors the choice in PostLoad, so the kinds that got their enable call there get the
    // disable calls here: scriptable objects, and state machine behaviours that are shared or not
    // persistent.
    const bool disables = m_ScriptCache != nullptr &&
                          ((!stateMachine && m_ScriptCache->scriptType == kScriptTypeScriptableObject) ||
                           (stateMachine && (IsSharedBetweenAnimators() || !IsPersistent())));
    if (!disables)
        return StillAlive(instance);
    if (HasMethod(kRemoveFromManager))
        InvokeNoArgMethod(Method(kRemoveFromManager));
    if (StillAlive(instance) && HasMethod(kRemoveFromManagerInternal))
        InvokeNoArgMethod(Method(kRemoveFromManagerInternal));
    // The caller must not touch the object after false, as one of the calls above has destroyed
    // it.
    return StillAlive(instance);
}
