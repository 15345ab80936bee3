// A script component's serialized form: the engine fields (game object, enabled flag, script, name), then
// the managed instance's fields. The script is bound between the two, so the managed fields are read
// into an instance of the class the data names, and skipped when no instance could be made.

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/Mono/Behaviours/EventFieldRenames.h"
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Mono/Behaviours/MonoBehaviourPropertyBinding.h"
#include "Runtime/Mono/Behaviours/ScriptLayerTransfer.h"
#include "Runtime/Mono/Scripting/ScriptingClass.h"
#include "Runtime/Mono/Scripts/MonoScript.h"
#include "Runtime/Mono/Scripts/MonoScriptCache.h"
#include "Runtime/SceneGraph/Behaviours/BehaviourTransfer.h"
#include "Runtime/Transfer/TypeTree/TypeTreeReadTransfer.h"

#include <type_traits>

namespace
{
// Holds the functions that transfer the managed fields, one for each kind of transfer.
// TransferScriptLayer skips the managed fields when the entry it gets is null.
ScriptLayerTransfers s_Transfers;
// Owned here: made by InitializeTransfers and deleted by CleanupClass.
MonoBehaviourPropertyBinding* s_EnabledBinding = nullptr;
} // namespace

void SetScriptLayerTransfers(const ScriptLayerTransfers& transfers)
{
    s_Transfers = transfers;
}

const ScriptLayerTransfers& GetScriptLayerTransfers()
{
    return s_Transfers;
}

// The script passes through the caller's local pointer, not through m_Script. A read must not
// touch m_Script early, because SetScript compares the new ID with it and would take the script
// for already bound. The order of the calls is the order of the stored fields, so reads and writes
// share this one function.
template <class TransferFunction>
void MonoBehaviour::TransferEngineLayer(TransferFunction& transfer, PPtr<MonoScript>& script)
{
    Behaviour::Transfer(transfer);
    transfer.Transfer(script, "m_Script");
    transfer.Transfer(m_Name, "m_Name", kMetaHideInEditor);
    // The name varies in length; aligning after it gives the managed fields a defined starting
    // point.
    transfer.Align();
}

template <class TransferFunction>
void MonoBehaviour::TransferScriptLayer(TransferFunction& transfer,
                                        ScriptLayerTransferFunction<TransferFunction> function)
{
    ScriptingObjectPtr instance = GetInstance();
    // Without an instance the managed fields are passed over without an error, and on a read their
    // data stays unconsumed.
    if (instance == nullptr || function == nullptr || m_ScriptCache == nullptr)
        return;
    function(transfer, instance, m_ScriptCache->klass, m_ScriptCache);
}

// Joins the runtime first, because both SetScript and the managed fields may create managed
// objects. If the data names the script that is already bound, SetScript keeps the instance and
// the fields are read over its current values.
template <class TransferFunction>
void MonoBehaviour::ReadTransfer(TransferFunction& transfer,
                                 ScriptLayerTransferFunction<TransferFunction> function)
{
    JoinScriptingRuntime();
    PPtr<MonoScript> script(m_Script);
    TransferEngineLayer(transfer, script);
    SetScript(script.GetInstanceID());
    // The script fields were stored under the script class: its renames apply, not the component's.
    if constexpr (std::is_same_v<TransferFunction, TypeTreeReadTransfer>)
    {
        if (GetInstance() != nullptr && m_ScriptCache != nullptr && m_ScriptCache->klass != nullptr)
            transfer.SetCurrentTypeName(ScriptingClassGetName(m_ScriptCache->klass));
    }
    TransferScriptLayer(transfer, function);
}

void MonoBehaviour::VirtualRedirectTransfer(BlockReadTransferNative& transfer)
{
    ReadTransfer<BlockReadTransfer<false>>(transfer, s_Transfers.blockRead);
}

void MonoBehaviour::VirtualRedirectTransfer(BlockReadTransferSwapped& transfer)
{
    ReadTransfer<BlockReadTransfer<true>>(transfer, s_Transfers.blockReadSwapped);
}

void MonoBehaviour::VirtualRedirectTransfer(TypeTreeReadTransfer& transfer)
{
    ReadTransfer(transfer, s_Transfers.typeTreeRead);
}

// Writing leaves the binding alone: the local pointer is only a copy of m_Script to write from.
void MonoBehaviour::VirtualRedirectTransfer(BlockWriteTransfer& transfer)
{
    PPtr<MonoScript> script(m_Script);
    TransferEngineLayer(transfer, script);
    TransferScriptLayer(transfer, s_Transfers.blockWrite);
}

void MonoBehaviour::VirtualRedirectTransfer(TypeTreeBuildTransfer& transfer)
{
    PPtr<MonoScript> script(m_Script);
    TransferEngineLayer(transfer, script);
    TransferScriptLayer(transfer, s_Transfers.typeTreeBuild);
}

void MonoBehaviour::VirtualRedirectTransfer(ReferenceRemapTransfer& transfer)
{
    PPtr<MonoScript> script(m_Script);
    TransferEngineLayer(transfer, script);
    // A remapped script is bound only when the transfer writes back. This has to happen before the
    // script layer, since a changed ID replaces the instance whose fields are visited next.
    if (transfer.GetWriteBack())
        SetScript(script.GetInstanceID());
    TransferScriptLayer(transfer, s_Transfers.referenceRemap);
}

void MonoBehaviour::InitializeTransfers()
{
    RegisterFieldNameConversion("GUISkin", "customStyles", "m_CustomStyles");
    RegisterFieldNameConversion("MonoBehaviour", "m_EditorClassIdentifier", "m_ScriptingClassIdentifier");
    RegisterEventFieldRenames();
    // The registry is asked for only when the animation module exists; otherwise the enabled flag
    // is simply not registered.
    IAnimationBindingRegistry* animation =
        GetIAnimation() != nullptr ? GetAnimationBindingRegistry() : nullptr;
    // Registered into whichever registry is installed now: a restarted engine has a fresh one.
    if (animation != nullptr)
    {
        // One binding object serves repeated calls, while the registration itself is done each
        // time.
        if (s_EnabledBinding == nullptr)
            s_EnabledBinding = PLIMO_NEW(MonoBehaviourPropertyBinding, kMemAnimation);
        animation->RegisterBinding(GetClassTypeRecord(), kMonoBehaviourCustomBindingType, s_EnabledBinding);
    }
}

void MonoBehaviour::CleanupClass()
{
    if (s_EnabledBinding != nullptr)
        PLIMO_DELETE(s_EnabledBinding, kMemAnimation);
    // Null lets a later InitializeTransfers make a new binding. A registry that still holds the
    // old pointer must not use it after this.
    s_EnabledBinding = nullptr;
}
