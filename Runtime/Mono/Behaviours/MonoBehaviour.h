#pragma once

#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/Mono/Behaviours/ScriptLayerTransfer.h"
#include "Runtime/Mono/Coroutines/CoroutineList.h"
#include "Runtime/Mono/Scripting/ScriptingTypes.h"
#include "Runtime/SceneGraph/Behaviours/Behaviour.h"

#include <cstdint>

class Camera;
class MonoScript;
class MonoScriptCache;
struct BehaviourGUIRecord;
class Texture;
struct ScriptCoroutine;
template <class T>
class PPtr;

// The engine side of a script component, or of a scriptable object when it has no game object: the
// script asset naming its class, the shared cache of that class and the managed instance bound to it.
// The engine sends the instance its lifecycle messages (Awake, OnEnable, Start, the per-frame methods,
// OnDisable, OnDestroy) in a fixed order and enters it into the per-frame lists its class asks for.
class MonoBehaviour : public Behaviour
{
    PLIMO_DECLARE_OBJECT_CLASS(MonoBehaviour, Behaviour)
public:
    MonoBehaviour(MemLabelIdentifier label, ObjectCreationMode mode);
    ~MonoBehaviour() override;

    // Engine messages reach scripts through the class's method table; old field names and the animated
    // enabled state are registered with the serialization and animation layers.
    static void InitializeClass();
    static void CleanupClass();

    // The engine fields, then, when an instance is bound, the managed instance's fields.
    PLIMO_DECLARE_OBJECT_SERIALIZE();

    // Object and component operations.
    void OnWillDestroy() override;
    void PostLoad(PostLoadMode mode) override;
    void ResetFromContext() override;
    bool CreatesOwnManagedInstance() const override { return true; }
    bool HasPerInstanceLayout() const override { return true; }
    const char* GetName() const override;
    void SetName(const char* name) override;
    uint32_t GetSupportedMessagesMask() const override;
    void WillDestroyGameObject() override;
    void Deactivate(int mode) override;

    void Update() override;
    void FixedUpdate() override;
    void LateUpdate() override;
    void RegisterWithManager() override;
    void UnregisterFromManager() override;

    // Binding a script (script asset, class, clone source); an existing managed object is bound instead
    // of a new one, without running its constructor again.
    void SetScript(int32_t scriptInstanceID, ScriptingObjectPtr existing = nullptr);
    // SetScript with the script already at hand: loading passes the asset it is reading.
    void AttachScript(int32_t scriptInstanceID, MonoScript* script, ScriptingObjectPtr existing = nullptr);
    void SetScriptFromClass(ScriptingClassPtr klass, ScriptingObjectPtr existing = nullptr);
    void CopyScriptFrom(const MonoBehaviour& source);
    void RebuildInstance(ScriptingClassPtr klass, ScriptingObjectPtr existing);
    // A scriptable object made at run time: reset, reset notification, then, when asked, load
    // completion as a run-time creation.
    void InitAfterCreate(bool runPostLoad);
    // The missing-script warning, while the world runs.
    void CheckMissingScript() const;

    int32_t GetScriptInstanceID() const { return m_Script; }
    MonoScript* GetScript() const;
    MonoScriptCache* GetScriptCache() const { return m_ScriptCache; }
    ScriptingClassPtr GetClass() const;
    // The cache's kind of class; -1 without a cache.
    int32_t GetScriptType() const;
    // With namespace ("A.B.Name"), and without.
    core::string GetClassDisplayName() const;
    core::string GetScriptClassName() const;
    // Read on every call: inline, and the strong handle keeps the pointer.
    ScriptingObjectPtr GetInstance() const
    {
        const ManagedObjectHandle& handle = GetManagedObjectHandle();
        if (handle.handleType == ManagedObjectHandle::kStrong) [[likely]]
            return static_cast<ScriptingObjectPtr>(handle.object);
        return static_cast<ScriptingObjectPtr>(handle.GetTarget());
    }
    // Still bound: the managed instance points back at this object.
    bool IsInstanceAlive() const;

    bool DidAwake() const { return m_DidAwake != 0; }
    bool DidStart() const { return m_DidStart != 0; }
    bool IsDestroying() const { return m_Destroying != 0; }
    bool GetUseGUILayout() const { return m_UseGUILayout != 0; }
    void SetUseGUILayout(bool use) { m_UseGUILayout = use ? 1 : 0; }
    int32_t GetOnGUITarget() const { return m_OnGUITarget; }
    // The GUI entry: runs the script's OnGUI for the display's current GUI event (awaking and starting
    // the script first when not yet done); whether the event was used.
    bool DoGUI(int32_t usesLayout, int32_t skinIndex, int32_t displayIndex);
    // Made on first use.
    BehaviourGUIRecord* GetGUIRecord();

    // Calls a method of the class's table when it takes no parameters; false when it threw.
    bool InvokeNoArgMethod(ScriptingMethodPtr method);
    // A call with one argument or none, converted to the method's parameter; the exception is handed
    // back, not logged. An argument that fits no parameter goes to the managed InvokeMember.
    ScriptingObjectPtr InvokeMethodWithArgument(ScriptingMethodPtr method, ScriptingObjectPtr argument,
                                                ScriptingObjectPtr* exception);
    // The same with the exception logged; an enumerator it returns runs as a coroutine, whose record
    // comes back while it is still pending.
    ScriptCoroutine* InvokeMethodOrStartCoroutine(ScriptingMethodPtr method, ScriptingObjectPtr argument);
    // The instance method of that name on the script class or its bases; null without an instance.
    ScriptingMethodPtr FindMethod(const char* name) const;
    // Calls the parameterless instance method of that name; false when there is none.
    bool InvokeMethodByName(const char* name);
    CoroutineList& GetActiveCoroutines() { return m_ActiveCoroutines; }
    // Main, then Start, once; the callback of the delayed start call.
    static int InvokeStartOnce(Object* object, void* userData);
    void CallStartOnce();
    // Before scriptable objects are unloaded or the engine shuts down; answers whether still alive.
    bool ScriptableObjectDisable();
    // Called by the renderer for each object of the render list's render-object list.
    void InvokeOnRenderObject();
    // The image-effect callback registered with a camera.
    static void RenderImageFilter(Object* behaviour, Texture* source, Texture* destination);
    // The enabled scripts on the camera's game object register their image filters with it again.
    static void RegisterImageFiltersWith(Camera& camera);
    // No audio module in this build: no filter is made and there is nothing to bypass.
    void* GetOrCreateAudioFilterDSP();
    void* GetAudioFilterDSP() const;
    void SetAudioFilterBypass(bool bypass);
    // Runs "OnAudioFilterRead" with the managed float array; false without an instance or after a raise.
    bool CallAudioFilterRead(ScriptingArrayPtr samples, int32_t channels);
    // The script reads audio (OnAudioFilterRead) and the game object is active.
    bool CanFilterAudio() const;

    // Intrusive list membership; joining and leaving allocate nothing.
    BehaviourListNode& GetUpdateNode() { return m_UpdateNode; }
    BehaviourListNode& GetFixedUpdateNode() { return m_FixedUpdateNode; }
    BehaviourListNode& GetLateUpdateNode() { return m_LateUpdateNode; }
    BehaviourListNode& GetOnGUINode() { return m_OnGUINode; }
    BehaviourListNode& GetRenderObjectNode() { return m_RenderObjectNode; }

private:
    static void InitializeMessageHandlers();
    static void InitializeTransfers();
    bool HasMethod(int index) const;
    ScriptingMethodPtr Method(int index) const;
    bool IsStateMachineBehaviour() const;
    bool IsSharedBetweenAnimators() const;
    bool IsOnActiveGameObject() const;
    void InvokeAwake();
    void InvokePerFrame(int methodIndex);
    void JoinLists();
    void LeaveLists();
    void AddImageFilter();
    void RemoveImageFilter();
    void ReleaseScriptCache();
    void RebuildInstanceWith(ScriptingClassPtr klass, ScriptingObjectPtr existing, MonoScript* script);
    void CreateScriptInstance(ScriptingClassPtr klass, ScriptingObjectPtr existing, MonoScript* script);
    bool IsAcceptableScript(const MonoScript* script) const;
    static void JoinScriptingRuntime();
    template <class TransferFunction>
    void TransferEngineLayer(TransferFunction& transfer, PPtr<MonoScript>& script);
    template <class TransferFunction>
    void TransferScriptLayer(TransferFunction& transfer,
                             ScriptLayerTransferFunction<TransferFunction> function);
    template <class TransferFunction>
    void ReadTransfer(TransferFunction& transfer, ScriptLayerTransferFunction<TransferFunction> function);

    // What every per-frame call reads sits together at the front.
    int32_t m_Script;
    uint8_t m_DidAwake;
    uint8_t m_DidStart;
    uint8_t m_UseGUILayout;
    uint8_t m_Destroying;
    MonoScriptCache* m_ScriptCache;
    const ScriptingMethodPtr* m_Methods;
    BehaviourListNode m_UpdateNode;
    BehaviourListNode m_FixedUpdateNode;
    BehaviourListNode m_LateUpdateNode;
    BehaviourListNode m_OnGUINode;
    BehaviourListNode m_RenderObjectNode;
    int32_t m_OnGUITarget;
    BehaviourGUIRecord* m_GUIRecord;
    core::string m_Name;
    void* m_AudioCustomFilter;
    CoroutineList m_ActiveCoroutines;
    // The messages this script last added to its game object's mask.
    uint32_t m_ReportedMessages;
};
