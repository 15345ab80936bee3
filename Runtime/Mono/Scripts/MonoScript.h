#pragma once

#include "Runtime/Core/Hash/Hash128.h"
#include "Runtime/Mono/Scripting/ScriptingTypes.h"
#include "Runtime/Mono/Scripts/TextAsset.h"

class MonoScriptCache;

// The script asset: names a script class by assembly, namespace and class name and holds the shared
// cache of that class while the asset lives.
class MonoScript : public TextAsset
{
    PLIMO_DECLARE_OBJECT_CLASS(MonoScript, TextAsset)
public:
    MonoScript(MemLabelIdentifier label, ObjectCreationMode mode);
    ~MonoScript() override;

    PLIMO_DECLARE_OBJECT_SERIALIZE();
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    void OnWillDestroy() override;
    void PostLoad(PostLoadMode mode) override;
    void PostLoadThreaded() override;

    void Init(const core::string& scriptText, const core::string& className, const core::string& namespaze,
              const core::string& assemblyName, bool isEditorScript);
    // Looks the class up among the loaded assemblies and takes its shared cache.
    void RebindClass();
    // A new registered script asset naming the class (a nested class by its path of enclosing
    // classes), for a class added by code that no stored script names yet.
    static MonoScript* CreateForClass(ScriptingClassPtr klass);

    ScriptingClassPtr GetClass() const;
    MonoScriptCache* GetScriptCache() const { return m_ScriptCache; }
    int32_t GetExecutionOrder() const { return m_ExecutionOrder; }
    void SetExecutionOrder(int32_t order) { m_ExecutionOrder = order; }
    const core::string& GetScriptClassName() const { return m_ClassName; }
    const core::string& GetNameSpace() const { return m_Namespace; }
    const core::string& GetAssemblyName() const { return m_AssemblyName; }
    bool IsEditorScript() const { return m_IsEditorScript; }
    // Lets go of the cache until the next rebinding.
    void ReleaseCache();

private:

    int32_t m_ExecutionOrder;
    Hash128 m_PropertiesHash;
    MonoScriptCache* m_ScriptCache;
    core::string m_ClassName;
    core::string m_Namespace;
    core::string m_AssemblyName;
    bool m_IsEditorScript;
};
