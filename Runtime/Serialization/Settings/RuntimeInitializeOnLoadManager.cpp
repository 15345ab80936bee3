#include "Runtime/Serialization/Settings/RuntimeInitializeOnLoadManager.h"

#include "Runtime/Core/Callbacks/EngineCallbackHub.h"

PLIMO_REGISTER_CLASS(RuntimeInitializeOnLoadManager, 300,
                     .initializer = &RuntimeInitializeOnLoadManager::InitializeClass,
                     .cleanup = &RuntimeInitializeOnLoadManager::CleanupClass);
PLIMO_IMPLEMENT_OBJECT_SERIALIZE(RuntimeInitializeOnLoadManager)

namespace
{
RuntimeInitializeMethodHooks s_MethodHooks;

template <typename T>
bool IsInside(int32_t index, const dynamic_array<T>& table)
{
    return index >= 0 && static_cast<size_t>(index) < table.size();
}
} // namespace

void SetRuntimeInitializeMethodHooks(const RuntimeInitializeMethodHooks& hooks)
{
    s_MethodHooks = hooks;
}

template <class TransferFunction>
void RuntimeInitializeOnLoadManager::ClassInfo::Transfer(TransferFunction& transfer)
{
    TRANSFER(m_AssemblyNameIndex);
    TRANSFER(m_NamespaceIndex);
    transfer.Align();
    TRANSFER(m_ClassName);
    TRANSFER(m_NumOfMethods);
    TRANSFER(m_MethodIndex);
    transfer.Align();
    TRANSFER(m_IsPlimoClass);
    transfer.Align();
}

template <class TransferFunction>
void RuntimeInitializeOnLoadManager::ClassMethodInfo::Transfer(TransferFunction& transfer)
{
    TRANSFER(m_ClassIndex);
    TRANSFER(m_MethodName);
    TRANSFER(m_OrderNumber);
    transfer.Align();
}

RuntimeInitializeOnLoadManager::RuntimeInitializeOnLoadManager(MemLabelIdentifier label,
                                                               ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_AssemblyNames(label), m_NamespaceNames(label), m_ClassInfos(label),
      m_ClassMethodInfos(label), m_BeforePlimoMethodExecutionOrders(label),
      m_AfterPlimoMethodExecutionOrders(label), m_BeforeMethodExecutionOrders(label),
      m_AfterMethodExecutionOrders(label)
{
}

RuntimeInitializeOnLoadManager::~RuntimeInitializeOnLoadManager() = default;

template <class TransferFunction>
void RuntimeInitializeOnLoadManager::Transfer(TransferFunction& transfer)
{
    if (transfer.IsRemapPPtrTransfer())
        return;
    transfer.SetVersion(1);
    TRANSFER(m_AssemblyNames);
    transfer.Align();
    TRANSFER(m_NamespaceNames);
    transfer.Align();
    TRANSFER(m_ClassInfos);
    transfer.Align();
    TRANSFER(m_ClassMethodInfos);
    transfer.Align();
    TRANSFER(m_BeforePlimoMethodExecutionOrders);
    transfer.Align();
    TRANSFER(m_AfterPlimoMethodExecutionOrders);
    transfer.Align();
    TRANSFER(m_BeforeMethodExecutionOrders);
    transfer.Align();
    TRANSFER(m_AfterMethodExecutionOrders);
    transfer.Align();
}

void RuntimeInitializeOnLoadManager::RunLoadMethods(int beforeLoad)
{
    // Copies: a method may change the lists while they run. The second list is taken only once the
    // first has run.
    {
        dynamic_array<int32_t> engineMethods(beforeLoad == 1 ? m_BeforePlimoMethodExecutionOrders
                                                             : m_AfterPlimoMethodExecutionOrders,
                                             kMemTempAlloc);
        RunMethodList(engineMethods);
    }
    dynamic_array<int32_t> gameMethods(
        beforeLoad == 1 ? m_BeforeMethodExecutionOrders : m_AfterMethodExecutionOrders, kMemTempAlloc);
    RunMethodList(gameMethods);
}

void RuntimeInitializeOnLoadManager::RunMethodList(const dynamic_array<int32_t>& list)
{
    const size_t count = list.size();
    for (size_t i = 0; i < count; ++i)
    {
        // The tables come from a file: an index outside its table skips the entry.
        const int32_t methodIndex = list[i];
        if (!IsInside(methodIndex, m_ClassMethodInfos))
            continue;
        const ClassMethodInfo& method = m_ClassMethodInfos[methodIndex];
        if (!IsInside(method.m_ClassIndex, m_ClassInfos))
            continue;
        const ClassInfo& info = m_ClassInfos[method.m_ClassIndex];
        if (!IsInside(info.m_AssemblyNameIndex, m_AssemblyNames) ||
            !IsInside(info.m_NamespaceIndex, m_NamespaceNames))
            continue;
        const char* assembly = m_AssemblyNames[info.m_AssemblyNameIndex].c_str();
        if (s_MethodHooks.findClass == nullptr || s_MethodHooks.findMethod == nullptr ||
            s_MethodHooks.invokeStatic == nullptr || s_MethodHooks.isLoadedScriptAssembly == nullptr ||
            !s_MethodHooks.isLoadedScriptAssembly(assembly))
            continue;
        void* scriptClass = s_MethodHooks.findClass(assembly, m_NamespaceNames[info.m_NamespaceIndex].c_str(),
                                              info.m_ClassName.c_str());
        if (scriptClass == nullptr)
            continue;
        void* scriptMethod = s_MethodHooks.findMethod(scriptClass, method.m_MethodName.c_str(), -1);
        if (scriptMethod == nullptr)
            continue;
        s_MethodHooks.invokeStatic(scriptClass, scriptMethod);
    }
}

void RuntimeInitializeOnLoadManager::InitializeClass()
{
    EngineCallbackHub::Get().beforeSceneIntegration.Register(
        &RuntimeInitializeOnLoadManager::OnSceneObjectsLoaded);
}

void RuntimeInitializeOnLoadManager::CleanupClass()
{
    EngineCallbackHub::Get().beforeSceneIntegration.Unregister(
        &RuntimeInitializeOnLoadManager::OnSceneObjectsLoaded);
}

void RuntimeInitializeOnLoadManager::OnSceneObjectsLoaded(PlimoScene*, LoadSceneOperation*, int loadMode)
{
    if (loadMode != 2)
        return;
    // Start-up has stopped already when the settings lack the manager; a missing one runs nothing.
    if (RuntimeInitializeOnLoadManager* manager = GetRuntimeInitializeOnLoadManager())
        manager->RunLoadMethods(1);
}

RuntimeInitializeOnLoadManager* GetRuntimeInitializeOnLoadManager()
{
    return static_cast<RuntimeInitializeOnLoadManager*>(GetGameManager(kRuntimeInitializeOnLoadManager));
}
