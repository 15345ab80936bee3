/*
 * Keeps the tables that tie managed code to the engine: assembly images, core-library classes,
 * script asset IDs and the pairing of engine types with managed classes. BuildEngineTypeTables
 * does its name lookups up front and stores the pairing twice: an array indexed by runtime type
 * leads from engine type to class, and a list sorted by class leads back. Each build takes a new
 * version number, and the current manager's number is mirrored in a global that
 * SetScriptingManager updates on a switch. Script caches are left to the registry member.
 */
#include "Runtime/Mono/ScriptingManager/ScriptingManager.h"

#include "Runtime/Mono/Scripting/ScriptingClass.h"
#include "Runtime/Mono/ScriptingManager/CoreScriptingClasses.h"
#include "Runtime/Mono/ScriptingManager/ScriptingClassLookup.h"
#include "Runtime/Mono/ScriptingManager/ScriptingRuntime.h"
#include "Runtime/Mono/Scripts/MonoScript.h"
#include "Runtime/Mono/Scripts/MonoScriptCache.h"
#include "Runtime/SceneGraph/Objects/Object.h"
#include "Runtime/SceneGraph/Types/TypeRegistry.h"

#include <algorithm>
#include <cstring>

ScriptingManager* g_CurrentScriptingManager = nullptr;
std::atomic<uint32_t> g_CurrentEngineTypeTablesVersion{kNoEngineTypeTables};

namespace
{

const char* const kEngineTypeNamespaces[] = {
    "PlimoEngine",           "PlimoEngine.Audio", "PlimoEngine.Playables", "PlimoEngine.Playables.Audio",
    "PlimoEngine.U2D",       "PlimoEngine.AI",    "PlimoEngine.Profiling", "PlimoEngine.VR",
    "PlimoEngine.Rendering", "PlimoEngine.Video",
};

// The first namespace that has a class of that name decides; the class counts only as a wrapper class.
ScriptingClassPtr FindEngineClassByName(const char* name, ScriptingClassPtr engineObjectClass)
{
    // The array order decides between equal names. A hit that is no wrapper class ends the search
    // with null, even if a later namespace holds a wrapper of that name.
    for (const char* namespaze : kEngineTypeNamespaces)
    {
        ScriptingClassPtr klass =
            Scripting::FindClassInAssembly(Scripting::kEngineAssemblyName, namespaze, name);
        if (klass != nullptr)
            return ScriptingClassInheritsFrom(klass, engineObjectClass) ? klass : nullptr;
    }
    return nullptr;
}

// Resolves a listed script, loading it when needed; null when it is gone or not a script.
MonoScript* ResolveScript(int32_t instanceID)
{
    Object* object = Object::IDToPointer(instanceID);
    // An instance ID can belong to any kind of Object, so this type test is what makes the
    // static_cast below valid.
    if (object == nullptr || !object->IsDerivedFrom(MonoScript::GetClassTypeRecord()))
        return nullptr;
    return static_cast<MonoScript*>(object);
}
} // namespace

// The common classes are value-initialised so that a read before FillCommonClasses does not see
// leftover memory.
ScriptingManager::ScriptingManager(MemLabelIdentifier label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_Scripts(label), m_AssemblyImages(label), m_CommonClasses(),
      m_EngineTypeClasses(label), m_ClassTypePairs(label)
{
}

// The global is cleared only while it still points here, so destroying an old manager after a new
// one was set leaves the new one current.
ScriptingManager::~ScriptingManager()
{
    // The registry lets go of its caches as it goes; holders that outlive it free theirs.
    if (g_CurrentScriptingManager == this)
        SetScriptingManager(nullptr);
}

void ScriptingManager::SetAssemblyImages(const ScriptingImagePtr* images, int count)
{
    // Replaces the whole list. Positions must match the order of the assembly names, because
    // callers pair a name and an image by index.
    m_AssemblyImages.assign(images, images + count);
}

ScriptingImagePtr ScriptingManager::GetAssemblyImage(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_AssemblyImages.size())
        return nullptr;
    return m_AssemblyImages[index];
}

int ScriptingManager::GetAssemblyIndex(ScriptingImagePtr image) const
{
    // The first match wins. As missing assemblies are stored as null, asking for null gives the
    // position of the first missing one.
    for (size_t i = 0; i < m_AssemblyImages.size(); ++i)
        if (m_AssemblyImages[i] == image)
            return static_cast<int>(i);
    return -1;
}

void ScriptingManager::FillCommonClasses()
{
    // This must come first: a record's Refill deletes the block it replaces, so a reference to a
    // registered record taken before this call would dangle after it.
    RunScriptingInitializeList();
    CommonScriptingClasses& c = m_CommonClasses;
    ScriptingClassPtr engineObject = GetCoreScriptingClasses().object;
    c.engineImage = engineObject != nullptr ? ScriptingClassGetImage(engineObject) : nullptr;
    using Scripting::GetCorlibClassOrError;
    const char kSystem[] = "System";
    const char kCollections[] = "System.Collections";
    c.enumClass = GetCorlibClassOrError(kSystem, "Enum");
    c.iEnumerator = GetCorlibClassOrError(kCollections, "IEnumerator");
    c.systemObject = GetCorlibClassOrError(kSystem, "Object");
    c.systemType = GetCorlibClassOrError(kSystem, "Type");
    c.valueType = GetCorlibClassOrError(kSystem, "ValueType");
    c.attribute = GetCorlibClassOrError(kSystem, "Attribute");
    c.fixedBufferAttribute = GetCorlibClassOrError("System.Runtime.CompilerServices", "FixedBufferAttribute");
    c.intPtr = GetCorlibClassOrError(kSystem, "IntPtr");
    c.uInt16 = GetCorlibClassOrError(kSystem, "UInt16");
    c.uInt32 = GetCorlibClassOrError(kSystem, "UInt32");
    c.uInt64 = GetCorlibClassOrError(kSystem, "UInt64");
    c.int16 = GetCorlibClassOrError(kSystem, "Int16");
    c.int32 = GetCorlibClassOrError(kSystem, "Int32");
    c.int64 = GetCorlibClassOrError(kSystem, "Int64");
    c.boolean = GetCorlibClassOrError(kSystem, "Boolean");
    c.multicastDelegate = GetCorlibClassOrError(kSystem, "MulticastDelegate");
    c.attributeUsageAttribute = GetCorlibClassOrError(kSystem, "AttributeUsageAttribute");
    c.hashtable = GetCorlibClassOrError(kCollections, "Hashtable");
    c.arrayList = GetCorlibClassOrError(kCollections, "ArrayList");
    c.dateTime = GetCorlibClassOrError(kSystem, "DateTime");
    c.iDictionary = GetCorlibClassOrError(kCollections, "IDictionary");
    c.iList = GetCorlibClassOrError(kCollections, "IList");
    c.sByte = GetCorlibClassOrError(kSystem, "SByte");
    c.byteClass = GetCorlibClassOrError(kSystem, "Byte");
    c.charClass = GetCorlibClassOrError(kSystem, "Char");
    c.string = GetCorlibClassOrError(kSystem, "String");
    c.single = GetCorlibClassOrError(kSystem, "Single");
    // The array class is derived from the element class, so this has to follow the lookup of
    // Single, and it stays null when that lookup failed.
    c.floatSingleArray = c.single != nullptr ? ScriptingClassGetArrayClass(c.single, 1) : nullptr;
    c.doubleClass = GetCorlibClassOrError(kSystem, "Double");
    c.iEnumeratorMoveNext = Scripting::GetCorlibMethodOrError(kCollections, "IEnumerator", "MoveNext");
    // A property getter is an ordinary method named with the prefix "get_" in managed metadata, so
    // Current is looked up under that name.
    c.iEnumeratorCurrent = Scripting::GetCorlibMethodOrError(kCollections, "IEnumerator", "get_Current");
    c.iDisposableDispose = Scripting::GetCorlibMethodOrError(kSystem, "IDisposable", "Dispose");
}

void ScriptingManager::AddClassTypePair(ScriptingClassPtr klass, const TypeRecord* type)
{
    // A pair with either side missing is dropped, which lets callers pass lookup results straight
    // in and keeps null classes out of the sorted list.
    if (klass != nullptr && type != nullptr)
        m_ClassTypePairs.push_back(ClassTypePair{klass, type});
}

void ScriptingManager::BuildEngineTypeTables()
{
    // Main thread: one count for all managers, so a manager made at a freed one's address differs too.
    static uint32_t s_TablesBuilt = 0;
    // The count is shared: if one manager builds, then a second, then the first again, they get 1,
    // 2 and 3. Zero is left to mean "never built".
    m_EngineTypeTablesVersion = ++s_TablesBuilt;
    // A manager that is not current leaves the global alone; its number is published when
    // SetScriptingManager makes it current.
    if (g_CurrentScriptingManager == this)
        g_CurrentEngineTypeTablesVersion.store(m_EngineTypeTablesVersion, std::memory_order_relaxed);
    TypeRegistry& registry = GetTypeRegistry();
    m_EngineTypeClasses.clear();
    m_ClassTypePairs.clear();
    // One null entry per runtime type, so that a type's index can be used directly. Types not
    // derived from Object keep the null.
    m_EngineTypeClasses.resize_initialized(registry.GetRuntimeTypeCount(), nullptr);

    // Without the managed Object class no wrapper can be recognised. Returning here leaves null
    // entries and no pairs, so both lookups answer null.
    ScriptingClassPtr engineObjectClass = Scripting::FindEngineClass("Object");
    if (engineObjectClass == nullptr)
        return;
    dynamic_array<const TypeRecord*> types(kMemTempAlloc);
    registry.FindAllDerivedClasses(Object::GetClassTypeRecord(), types, false);
    for (const TypeRecord* type : types)
    {
        ScriptingClassPtr klass = nullptr;
        // Walks from the type towards its bases until a class is found. If B derives from A and
        // only A has a class, B's entry becomes A's class. The pair is added only on the first
        // step, when the class carries the type's own name, so A's class leads back to A and not
        // to B.
        for (const TypeRecord* t = type; t != nullptr && klass == nullptr; t = t->base)
        {
            klass = FindEngineClassByName(t->className, engineObjectClass);
            if (klass != nullptr && t == type)
                AddClassTypePair(klass, type);
        }
        m_EngineTypeClasses[type->runtimeTypeIndex] = klass;
    }

    // Built-in value and message types that script messages may take.
    struct BuiltinPair
    {
        const char* assembly;
        const char* namespaze;
        const char* className;
        const char* typeName;
    };
    // The managed and the engine name can differ, as with Int32 and int, so these cannot come out
    // of the same-name search above.
    static const BuiltinPair kBuiltinPairs[] = {
        {Scripting::kEngineAssemblyName, "PlimoEngine", "Collision", "Collision"},
        {Scripting::kEngineAssemblyName, "PlimoEngine", "Collision2D", "Collision2D"},
        {"mscorlib.dll", "System", "Boolean", "bool"},
        {"mscorlib.dll", "System", "Int32", "int"},
        {"mscorlib.dll", "System", "Single", "float"},
    };
    for (const BuiltinPair& pair : kBuiltinPairs)
        AddClassTypePair(Scripting::FindClassInAssembly(pair.assembly, pair.namespaze, pair.className),
                         registry.FindTypeByName(pair.typeName));

    // Sorting by class is what the binary search in FindEngineTypeOfClass relies on. Being stable,
    // it keeps pairs of one class in the order they were added, engine types before built-in ones.
    std::stable_sort(m_ClassTypePairs.begin(), m_ClassTypePairs.end(),
                     [](const ClassTypePair& a, const ClassTypePair& b) { return a.klass < b.klass; });
    // Keeps the first pair of each class: (K1,A), (K2,B), (K1,C) sorts to (K1,A), (K1,C), (K2,B)
    // when K1 is below K2, and ends as (K1,A), (K2,B).
    auto last =
        std::unique(m_ClassTypePairs.begin(), m_ClassTypePairs.end(),
                    [](const ClassTypePair& a, const ClassTypePair& b) { return a.klass == b.klass; });
    m_ClassTypePairs.resize_uninitialized(static_cast<size_t>(last - m_ClassTypePairs.begin()));
}

ScriptingClassPtr ScriptingManager::GetScriptingClassOfEngineType(const TypeRecord* type) const
{
    // Before the first build the array is empty, so the range test also answers null for a manager
    // without tables.
    if (type == nullptr || type->runtimeTypeIndex >= m_EngineTypeClasses.size())
        return nullptr;
    return m_EngineTypeClasses[type->runtimeTypeIndex];
}

const TypeRecord* ScriptingManager::FindEngineTypeOfClass(ScriptingClassPtr klass) const
{
    // lower_bound gives the first pair not below the class, which may be a different class or the
    // end; hence both tests before the type is returned.
    auto found =
        std::lower_bound(m_ClassTypePairs.begin(), m_ClassTypePairs.end(), klass,
                         [](const ClassTypePair& pair, ScriptingClassPtr k) { return pair.klass < k; });
    return found != m_ClassTypePairs.end() && found->klass == klass ? found->type : nullptr;
}

void ScriptingManager::RegisterScript(const MonoScript& script)
{
    // Inserting at the lower bound keeps the list ascending: adding 6 to 2, 4, 9 gives 2, 4, 6, 9,
    // and adding 6 again finds it and changes nothing.
    const int32_t id = script.GetInstanceID();
    auto place = std::lower_bound(m_Scripts.begin(), m_Scripts.end(), id);
    if (place == m_Scripts.end() || *place != id)
        m_Scripts.insert(place, id);
}

MonoScript* ScriptingManager::FindScriptByClass(ScriptingClassPtr klass)
{
    // A linear search that may load script assets on its way, so its cost can go well beyond the
    // comparisons.
    for (size_t i = 0; i < m_Scripts.size(); ++i)
    {
        MonoScript* script = ResolveScript(m_Scripts[i]);
        if (script != nullptr && script->GetClass() == klass)
            return script;
    }
    return nullptr;
}

MonoScript* ScriptingManager::FindScriptByName(const char* name)
{
    // Splits at the last dot: "A.B.C" gives "A.B" and "C". A name with a leading dot, such as
    // ".C", gives an empty namespace that must match, whereas plain "C" leaves the namespace
    // unchecked.
    const char* dot = std::strrchr(name, '.');
    const core::string namespaze =
        dot != nullptr ? core::string(name, static_cast<size_t>(dot - name)) : core::string();
    const char* className = dot != nullptr ? dot + 1 : name;
    for (size_t i = 0; i < m_Scripts.size(); ++i)
    {
        MonoScript* script = ResolveScript(m_Scripts[i]);
        if (script == nullptr || script->GetScriptClassName() != className)
            continue;
        if (dot == nullptr || script->GetNameSpace() == namespaze)
            return script;
    }
    return nullptr;
}

MonoScriptCache* ScriptingManager::FindScriptCache(int64_t key)
{
    return m_ScriptCaches.Find(key);
}

void ScriptingManager::RegisterScriptCache(MonoScriptCache* cache)
{
    m_ScriptCaches.Register(cache);
}

void ScriptingManager::ReleaseScriptCache(int64_t key)
{
    m_ScriptCaches.Release(key);
}

// Callers must go on with the returned pointer, since the one passed in is freed when another
// thread registered its cache first.
MonoScriptCache* ScriptingManager::RegisterAndRetainScriptCache(MonoScriptCache* cache)
{
    return m_ScriptCaches.RegisterAndRetain(cache);
}

void SetScriptingManager(ScriptingManager* manager)
{
    g_CurrentScriptingManager = manager;
    // A manager whose tables were never built has version 0: no tables either.
    const uint32_t version = manager != nullptr ? manager->GetEngineTypeTablesVersion() : 0;
    // Version 0 is swapped for the marker because 0 also means "nothing kept" on the side that
    // compares.
    g_CurrentEngineTypeTablesVersion.store(version != 0 ? version : kNoEngineTypeTables,
                                           std::memory_order_relaxed);
}

namespace Scripting
{
const TypeRecord* ClassToEngineType(ScriptingClassPtr klass)
{
    TypeRegistry& registry = GetTypeRegistry();
    const TypeRecord* monoBehaviourType = registry.FindTypeByName("MonoBehaviour");
    ScriptingClassPtr monoBehaviourClass = FindEngineClass("MonoBehaviour");
    ScriptingClassPtr scriptableClass = FindEngineClass("ScriptableObject");
    // Decided once for the starting class, not for each base, so the whole walk below looks for
    // the same kind of type.
    const bool isScriptClass =
        (monoBehaviourClass != nullptr && ScriptingClassInheritsFrom(klass, monoBehaviourClass)) ||
        (scriptableClass != nullptr && ScriptingClassInheritsFrom(klass, scriptableClass));
    for (ScriptingClassPtr k = klass; k != nullptr; k = ScriptingClassGetParent(k))
    {
        const char* name = ScriptingClassGetName(k);
        // Both the name and the namespace are compared, so a user's own ScriptableObject in
        // another namespace is not renamed.
        if (std::strcmp(name, "ScriptableObject") == 0 &&
            std::strcmp(ScriptingClassGetNamespace(k), "PlimoEngine") == 0)
            name = "MonoBehaviour";
        const TypeRecord* type = registry.FindTypeByName(name);
        if (type == nullptr)
            continue;
        const bool isScriptType = monoBehaviourType != nullptr && type->IsDerivedFrom(monoBehaviourType);
        // Types are found by bare name, so a script class may share its name with an unrelated
        // engine type. For a script Camera derived from MonoBehaviour, a native type Camera is no
        // script type and is passed over; the walk goes on to MonoBehaviour, which matches.
        if (isScriptType == isScriptClass)
            return type;
    }
    return nullptr;
}
} // namespace Scripting
