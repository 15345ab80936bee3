/*
 * Turns a resource name and class into an instance ID by binary search, and the ID into an object
 * on request. InitializeBuiltinResources sets the file path, registers the rows of a constant
 * table and sorts them; the order matters, because IDs are derived from the path and the search
 * needs sorted entries. Entries keep the name pointer, not a copy of the text, so a registered
 * name must outlive its entry. The manager stores IDs and no object pointers, so it looks each
 * object up anew.
 */
#include "Runtime/Serialization/Resources/BuiltinResourceManager.h"

#include "Runtime/Core/Initialization/RuntimeRegisteredGlobal.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/SceneGraph/Objects/Object.h"
#include "Runtime/SceneGraph/Types/TypeRegistry.h"
#include "Runtime/Serialization/PersistentManager/PersistentManager.h"

#include <algorithm>
#include <cstring>

namespace
{
RuntimeRegisteredGlobal<BuiltinResourceManager> s_BuiltinResourceManager("BuiltinResourceManager",
                                                                         "Resources",
                                                                         kRuntimeGlobalCreateAtInitialization,
                                                                         0, kMemResource);

const char kBuiltinResourceFile[] = "Library/plimo default resources";

// The class is given by name because type records are looked up in the registry only at start-up.
struct TableEntry
{
    int64_t localIdentifier;
    const char* name;
    const char* className;
};

// A name alone is not a key: "Arial.ttf" stands for a Material (10100), a Font (10102) and a
// Texture2D (10103). The identifiers address objects inside the resource file and must match its
// contents. Rows may stand in any order, as they are sorted after registration.
const TableEntry kBuiltinResources[] = {
    {17, "Internal-ErrorShader.shader", "Shader"},
    {68, "Internal-Clear.shader", "Shader"},
    {69, "Internal-Colored.shader", "Shader"},
    {70, "Internal-GUITexture.shader", "Shader"},
    {10001, "Soft.psd", "Texture2D"},
    {10100, "Arial.ttf", "Material"},
    {10101, "Font.shader", "Shader"},
    {10102, "Arial.ttf", "Font"},
    {10103, "Arial.ttf", "Texture2D"},
    {10200, "Sphere.fbx", "Mesh"},
    {10202, "Cube.fbx", "Mesh"},
    {10203, "Cylinder.fbx", "Mesh"},
    {10204, "Plane.fbx", "Mesh"},
    {10205, "Capsule.fbx", "Mesh"},
    {10206, "New-Cylinder.fbx", "Mesh"},
    {10207, "New-Sphere.fbx", "Mesh"},
    {10208, "New-Capsule.fbx", "Mesh"},
    {10209, "New-Plane.fbx", "Mesh"},
    {10210, "Quad.fbx", "Mesh"},
    {10211, "icosphere.fbx", "Mesh"},
    {10212, "icosahedron.fbx", "Mesh"},
    {10213, "pyramid.fbx", "Mesh"},
    {10401, "EscToExit_back.png", "Texture2D"},
    {10402, "EscToExit_text.png", "Texture2D"},
    {10411, "WarningSign.psd", "Texture2D"},
    {10420, "PlimoWaterMark-dev.png", "Texture2D"},
    {10421, "PlimoSplash-cube.png", "Texture2D"},
    {10422, "PlimoSplash-cube.png", "Sprite"},
    {11000, "GameSkin/GameSkin.guiskin", "MonoBehaviour"},
    {11001, "GameSkin/box.png", "Texture2D"},
    {11002, "GameSkin/button active.png", "Texture2D"},
    {11003, "GameSkin/button hover.png", "Texture2D"},
    {11004, "GameSkin/button on hover.png", "Texture2D"},
    {11005, "GameSkin/button on.png", "Texture2D"},
    {11006, "GameSkin/button.png", "Texture2D"},
    {11007, "GameSkin/horizontal scrollbar thumb.png", "Texture2D"},
    {11008, "GameSkin/horizontal scrollbar.png", "Texture2D"},
    {11009, "GameSkin/horizontalslider.png", "Texture2D"},
    {11010, "GameSkin/slider thumb active.png", "Texture2D"},
    {11011, "GameSkin/slider thumb.png", "Texture2D"},
    {11012, "GameSkin/slidert humb hover.png", "Texture2D"},
    {11013, "GameSkin/toggle active.png", "Texture2D"},
    {11014, "GameSkin/toggle hover.png", "Texture2D"},
    {11015, "GameSkin/toggle on hover.png", "Texture2D"},
    {11016, "GameSkin/toggle on.png", "Texture2D"},
    {11017, "GameSkin/toggle on active.png", "Texture2D"},
    {11018, "GameSkin/toggle.png", "Texture2D"},
    {11019, "GameSkin/vertical scrollbar thumb.png", "Texture2D"},
    {11020, "GameSkin/vertical scrollbar.png", "Texture2D"},
    {11021, "GameSkin/verticalslider.png", "Texture2D"},
    {11022, "GameSkin/window on.png", "Texture2D"},
    {11023, "GameSkin/window.png", "Texture2D"},
    {11024, "GameSkin/textfield.png", "Texture2D"},
    {11025, "GameSkin/textfield on.png", "Texture2D"},
    {11026, "GameSkin/textfield hover.png", "Texture2D"},
    {11997, "StyleSheet", "MonoScript"},
    {11998, "DeveloperConsole", "MonoScript"},
    {12001, "GUISkin", "MonoScript"},
};

int32_t ClassIDOf(const TypeRecord* type)
{
    // The callers also compare whether the types are null, so a missing class stays distinct even
    // from a class whose ID is -1.
    return type != nullptr ? type->persistentTypeID : -1;
}

// By name, then class ID; an entry without class first.
bool EntryLess(const BuiltinResourceManager::Entry& a, const BuiltinResourceManager::Entry& b)
{
    const int byName = std::strcmp(a.name, b.name);
    if (byName != 0)
        return byName < 0;
    // Decides the order when just one of the two has no class, before the IDs are compared.
    if ((a.type == nullptr) != (b.type == nullptr))
        return a.type == nullptr;
    return ClassIDOf(a.type) < ClassIDOf(b.type);
}
} // namespace

BuiltinResourceManager::BuiltinResourceManager()
    : m_Entries(kMemResource), m_ResourceFile(kMemResource), m_Ready(false)
{
}

BuiltinResourceManager::~BuiltinResourceManager() = default;

void BuiltinResourceManager::RegisterResource(int64_t localIdentifier, const char* name,
                                              const TypeRecord* type)
{
    PersistentManager* manager = GetPersistentManagerPtr();
    // Derived from the current path, so SetResourceFile has to come first. Without a persistent
    // manager the entry gets 0, which lookups cannot tell from a missing entry.
    const int32_t instanceID =
        manager != nullptr ? manager->InstanceIDForPathAndLocalID(m_ResourceFile, localIdentifier) : 0;
    m_Entries.push_back(Entry{name, type, localIdentifier, instanceID});
}

void BuiltinResourceManager::SortEntries()
{
    // Must run after the last registration and before the first lookup. Entries equal in name and
    // class end up in no particular order, and a lookup returns the first of them.
    std::sort(m_Entries.begin(), m_Entries.end(), &EntryLess);
}

int32_t BuiltinResourceManager::FindInstanceID(const TypeRecord* type, const char* name) const
{
    // The two zeros do not matter, since EntryLess looks only at name and type.
    const Entry key{name, type, 0, 0};
    auto at = std::lower_bound(m_Entries.begin(), m_Entries.end(), key, &EntryLess);
    // The search yields the first entry not less than the key, which need not be a match:
    // "Cone.fbx" lands on "Cube.fbx" and is refused by the name test. The class must be the
    // registered one; asking for a base class finds nothing.
    if (at == m_Entries.end() || std::strcmp(at->name, name) != 0 || ClassIDOf(at->type) != ClassIDOf(type) ||
        (at->type == nullptr) != (type == nullptr))
        return 0;
    return at->instanceID;
}

Object* BuiltinResourceManager::GetResource(const TypeRecord* type, const char* name) const
{
    // Asked before the table exists: only the halo texture may already be wanted.
    if (!m_Ready && std::strcmp(name, "Soft.psd") != 0)
        return nullptr;
    const int32_t instanceID = FindInstanceID(type, name);
    // An unknown name stops at 0, and no load is tried.
    Object* object = instanceID != 0 ? Object::IDToPointer(instanceID) : nullptr;
    // The loaded object's own class is checked because the template overload casts the result to T
    // without a test. A null type never passes, even if an entry without class was found.
    if (object != nullptr && type != nullptr && object->IsDerivedFrom(type))
        return object;
    core::string message("The resource ");
    message += name;
    message += " could not be loaded from the resource file!";
    LogReport(kLogModeError, 0, "%s", message.c_str());
    return nullptr;
}

void BuiltinResourceManager::DestroyAllResources()
{
    // Looks only among objects in memory; IDToPointer could load a resource just to destroy it.
    for (const Entry& entry : m_Entries)
        if (Object* object = Object::FindInstanceIDInMap(entry.instanceID))
            Object::DestroyAndFree(object);
    // Frees the array too. Until entries are registered again, requests on a ready manager end in
    // the error message.
    m_Entries.clear_dealloc();
}

BuiltinResourceManager& GetBuiltinResourceManager()
{
    return s_BuiltinResourceManager.Get();
}

void InitializeBuiltinResources()
{
    BuiltinResourceManager& manager = GetBuiltinResourceManager();
    manager.SetResourceFile(core::string(kBuiltinResourceFile));
    manager.SetReady(true);
    const TypeRegistry& registry = GetTypeRegistry();
    // Registration does not look for duplicates, so a second run without DestroyAllResources would
    // append the rows again.
    for (const TableEntry& entry : kBuiltinResources)
        manager.RegisterResource(entry.localIdentifier, entry.name, registry.FindTypeByName(entry.className));
    manager.SortEntries();
}
