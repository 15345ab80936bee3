#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/SceneGraph/Managers/GameManager.h"
#include "Runtime/SceneGraph/Objects/ObjectTransfer.h"
#include "Runtime/Transfer/Transfer/TransferMacros.h"

struct PlimoScene;
class LoadSceneOperation;

// The static managed methods a build runs by itself at start-up: engine methods, then game methods,
// once before the first scene's objects get their post-load step and once after that scene has loaded.
class RuntimeInitializeOnLoadManager : public GlobalGameManager
{
    PLIMO_DECLARE_OBJECT_CLASS(RuntimeInitializeOnLoadManager, GlobalGameManager)
public:
    struct ClassInfo
    {
        DECLARE_SERIALIZE_TYPE("ClassInfo")
        int32_t m_AssemblyNameIndex = 0;
        int32_t m_NamespaceIndex = 0;
        core::string m_ClassName;
        int32_t m_NumOfMethods = 0;
        int32_t m_MethodIndex = 0;
        bool m_IsPlimoClass = false;
        template <class TransferFunction>
        void Transfer(TransferFunction& transfer);
    };
    struct ClassMethodInfo
    {
        DECLARE_SERIALIZE_TYPE("ClassMethodInfo")
        int32_t m_ClassIndex = 0;
        core::string m_MethodName;
        int32_t m_OrderNumber = 0;
        template <class TransferFunction>
        void Transfer(TransferFunction& transfer);
    };

    RuntimeInitializeOnLoadManager(MemLabelIdentifier label, ObjectCreationMode mode);
    ~RuntimeInitializeOnLoadManager() override;

    PLIMO_DECLARE_OBJECT_SERIALIZE();
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // 1: the "before" phase; anything else: the "after" phase. Engine methods first.
    void RunLoadMethods(int beforeLoad);
    void RunMethodList(const dynamic_array<int32_t>& list);

    static void InitializeClass();
    static void CleanupClass();
    // Runs the "before" phase for the first scene at start-up (load mode 2) only.
    static void OnSceneObjectsLoaded(PlimoScene* scene, LoadSceneOperation* operation, int loadMode);

    dynamic_array<core::string> m_AssemblyNames;
    dynamic_array<core::string> m_NamespaceNames;
    dynamic_array<ClassInfo> m_ClassInfos;
    dynamic_array<ClassMethodInfo> m_ClassMethodInfos;
    dynamic_array<int32_t> m_BeforePlimoMethodExecutionOrders;
    dynamic_array<int32_t> m_AfterPlimoMethodExecutionOrders;
    dynamic_array<int32_t> m_BeforeMethodExecutionOrders;
    dynamic_array<int32_t> m_AfterMethodExecutionOrders;
};

RuntimeInitializeOnLoadManager* GetRuntimeInitializeOnLoadManager();

// What the manager needs of the scripting bridge, which installs it. Classes are looked up only among
// the script assemblies the player has loaded, never by loading an assembly the data names: the lists
// come with the data, and naming a class must not be a way to pull code in. Until the bridge exists
// nothing is found and nothing runs.
struct RuntimeInitializeMethodHooks
{
    bool (*isLoadedScriptAssembly)(const char* assemblyName) = nullptr;
    // Null when the loaded assemblies hold no such class.
    void* (*findClass)(const char* assemblyName, const char* namespaceName, const char* className) = nullptr;
    // Searches base classes too; any parameter count when parameterCount is -1.
    void* (*findMethod)(void* scriptClass, const char* methodName, int parameterCount) = nullptr;
    // A static call without arguments; exceptions are reported by the bridge.
    void (*invokeStatic)(void* scriptClass, void* method) = nullptr;
};
void SetRuntimeInitializeMethodHooks(const RuntimeInitializeMethodHooks& hooks);
