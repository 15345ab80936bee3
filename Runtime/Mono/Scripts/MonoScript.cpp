/*
 * Binds a stored script asset to the shared cache of the class it names. The names arrive from
 * serialized data through Transfer or from code through Init, and RebindClass then looks the class
 * up and takes one counted reference on its cache. That lookup runs from PostLoadThreaded or from
 * PostLoad, depending on the load mode, so the names must be in place before either. ReleaseCache
 * gives the reference back.
 */
#include "Runtime/Mono/Scripts/MonoScript.h"

#include "Runtime/Mono/Scripting/ScriptingClass.h"
#include "Runtime/Mono/ScriptingManager/ScriptingClassLookup.h"
#include "Runtime/Mono/ScriptingManager/ScriptingManager.h"
#include "Runtime/Mono/Scripts/MonoScriptCache.h"
#include "Runtime/SceneGraph/Tags/NamedObjectTransfer.h"
#include "Runtime/SceneGraph/Types/ClassRegistration.h"
#include "Runtime/Transfer/Transfer/CoreValueTransfers.h"

PLIMO_REGISTER_CLASS(MonoScript, 115);
PLIMO_IMPLEMENT_OBJECT_SERIALIZE(MonoScript)

namespace
{
// Scripts stored before the assembly file name was kept name their assembly by an identifier.
void RenameOldAssemblyIdentifier(const core::string& identifier, core::string& assembly,
                                 core::string& namespaze)
{
    if (identifier == "Plimo Engine Special")
    {
        assembly = "PlimoEngine.dll";
        namespaze = "PlimoEngine";
    }
    else if (identifier == "Plimo Editor Special")
    {
        assembly = "PlimoEditor.dll";
        namespaze = "PlimoEditor";
    }
    else
    {
        // An identifier of "CSharp" becomes "Assembly - CSharp.dll"; the namespace read from the
        // file stays as it was.
        assembly = "Assembly - ";
        assembly += identifier;
        assembly += ".dll";
    }
}
} // namespace

MonoScript::MonoScript(MemLabelIdentifier label, ObjectCreationMode mode)
    : TextAsset(label, mode), m_ExecutionOrder(0), m_ScriptCache(nullptr), m_ClassName(label),
      m_Namespace(label), m_AssemblyName(label), m_IsEditorScript(false)
{
}

MonoScript::~MonoScript()
{
    // Does nothing when OnWillDestroy has already run, because ReleaseCache clears the pointer it
    // releases.
    ReleaseCache();
}

template <class TransferFunction>
void MonoScript::Transfer(TransferFunction& transfer)
{
    // The text of the base is not stored with a script.
    NamedObject::Transfer(transfer);
    // The fields below hold numbers, strings and a flag, so a pass that remaps object references
    // has nothing to change in them.
    if (transfer.IsRemapPPtrTransfer())
        return;
    transfer.SetVersion(4);
    transfer.Transfer(m_ExecutionOrder, "m_ExecutionOrder", kMetaNoIndexInTypeTree);
    transfer.Transfer(m_PropertiesHash, "m_PropertiesHash", kMetaNoIndexInTypeTree);
    transfer.Transfer(m_ClassName, "m_ClassName", kMetaNoIndexInTypeTree);
    transfer.Transfer(m_Namespace, "m_Namespace", kMetaNoIndexInTypeTree);
    transfer.Transfer(m_AssemblyName, "m_AssemblyName", kMetaNoIndexInTypeTree);
    if constexpr (std::is_same_v<TransferFunction, TypeTreeReadTransfer>)
    {
        // The identifier is looked for only in data of version 1 or lower, and without that field
        // the assembly name just read is kept.
        if (transfer.IsVersionSmallerOrEqual(1))
        {
            core::string identifier(kMemTempAlloc);
            transfer.Transfer(identifier, "m_AssemblyIdentifier");
            if (transfer.DidReadLastField())
                RenameOldAssemblyIdentifier(identifier, m_AssemblyName, m_Namespace);
        }
    }
    transfer.Transfer(m_IsEditorScript, "m_IsEditorScript", kMetaHideInEditor);
}

void MonoScript::OnWillDestroy()
{
    ReleaseCache();
    TextAsset::OnWillDestroy();
}

void MonoScript::PostLoad(PostLoadMode mode)
{
    TextAsset::PostLoad(mode);
    if (ScriptingManager* manager = GetScriptingManagerPtr())
        manager->RegisterScript(*this);
    // A script read from a file was bound when its read finished.
    if ((mode & 2) == 0)
        RebindClass();
}

void MonoScript::PostLoadThreaded()
{
    RebindClass();
}

// Stores the names without binding the class: GetClass keeps its former answer until PostLoad or
// RebindClass runs.
void MonoScript::Init(const core::string& scriptText, const core::string& className,
                      const core::string& namespaze, const core::string& assemblyName, bool isEditorScript)
{
    SetText(scriptText);
    m_ClassName = className;
    m_Namespace = namespaze;
    m_AssemblyName = assemblyName;
    m_IsEditorScript = isEditorScript;
    m_PropertiesHash = Hash128();
    if (ScriptingManager* manager = GetScriptingManagerPtr())
        manager->RegisterScript(*this);
}

MonoScript* MonoScript::CreateForClass(ScriptingClassPtr klass)
{
    MonoScript* script =
        static_cast<MonoScript*>(Object::CreateObjectOfType(GetClassTypeRecord(), 0, kMemBaseObject));
    if (script == nullptr)
        return nullptr;
    script->ResetDefaults();
    // "Outer/Inner": the enclosing classes' names, outermost first; the namespace is the outermost's.
    core::string path(ScriptingClassGetName(klass), kMemTempAlloc);
    // For C nested in B nested in A the path grows from "C" to "B/C" to "A/B/C", and the namespace
    // is then read from A.
    ScriptingClassPtr outermost = klass;
    for (ScriptingClassPtr outer = ScriptingClassGetDeclaringClass(klass); outer != nullptr;
         outer = ScriptingClassGetDeclaringClass(outer))
    {
        path.insert(0, "/");
        path.insert(0, ScriptingClassGetName(outer));
        outermost = outer;
    }
    script->Init(core::string(kMemTempAlloc), path, core::string(ScriptingClassGetNamespace(outermost)),
                 core::string(ScriptingImageGetName(ScriptingClassGetImage(klass))), false);
    // Comes after Init because the rebinding in PostLoad looks the class up by the names Init
    // stored.
    script->PostLoad(kPostLoadCloned);
    return script;
}

void MonoScript::RebindClass()
{
    ScriptingClassPtr klass =
        Scripting::GetClass(m_AssemblyName.c_str(), m_Namespace.c_str(), m_ClassName.c_str());
    // The old reference goes first, so one script never counts twice on the same cache.
    ReleaseCache();
    // A class that was not found still yields a cache, of kind kScriptTypeNoClass, so GetClass can
    // answer null while GetScriptCache does not.
    m_ScriptCache = AcquireScriptCache(klass, this, m_ExecutionOrder);
}

ScriptingClassPtr MonoScript::GetClass() const
{
    return m_ScriptCache != nullptr ? m_ScriptCache->klass : nullptr;
}

void MonoScript::ReleaseCache()
{
    if (m_ScriptCache == nullptr)
        return;
    m_ScriptCache->Release();
    m_ScriptCache = nullptr;
}
