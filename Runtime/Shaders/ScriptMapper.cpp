/*
 * Keeps the map from shaders to names, an index from names to shaders, and the lookups over them.
 * Only the first map is stored; the index is derived from it and rebuilt after a load that
 * replaces the map or after a shader is added. FindShader tries the exact name first and then one
 * renamed form.
 */
#include "Runtime/Shaders/ScriptMapper.h"

#include "Runtime/SceneGraph/Objects/ObjectTransfer.h"
#include "Runtime/SceneGraph/Types/ClassRegistration.h"
#include "Runtime/Shaders/Serialized/StoredMap.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderRenames.h"
#include "Runtime/Transfer/Transfer/TransferMacros.h"

#include <cstring>

PLIMO_REGISTER_CLASS(ScriptMapper, 94);
PLIMO_IMPLEMENT_OBJECT_SERIALIZE(ScriptMapper)

namespace
{
// Built-in hidden objects carry all of these hide flags (61).
constexpr uint32_t kBuiltinHideFlags = 1 | 4 | 8 | 16 | 32;

// All the bits must be set together: flags of 63 pass, while 29 fails because 32 is missing.
bool HasBuiltinHideFlags(const Shader& shader)
{
    return (shader.GetHideFlags() & kBuiltinHideFlags) == kBuiltinHideFlags;
}

// The map's own helper node: "NameToObjectMap" holding only the object-to-name pairs.
struct NameToObjectMapRecord
{
    DECLARE_SERIALIZE_TYPE("NameToObjectMap")
    StoredMap<PPtr<Shader>, core::string> pairs;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(pairs, "m_ObjectToName");
    }
};
} // namespace

bool ScriptMapper::ByBytes::operator()(const core::string& a, const core::string& b) const
{
    const size_t common = a.size() < b.size() ? a.size() : b.size();
    // Only the common length is compared: "Lit" and "Lit/Fade" tie over 3 bytes, and the sizes
    // then put "Lit" first.
    const int order = std::memcmp(a.c_str(), b.c_str(), common);
    return order != 0 ? order < 0 : a.size() < b.size();
}

ScriptMapper* GetScriptMapper()
{
    return static_cast<ScriptMapper*>(GetGameManager(kScriptMapper));
}

ScriptMapper* GetScriptMapperIfExists()
{
    return ObjectCast<ScriptMapper>(GetGameManagerTable().managers[kScriptMapper]);
}

ScriptMapper::ScriptMapper(MemLabelIdentifier label, ObjectCreationMode mode) : GlobalGameManager(label, mode)
{
}

ScriptMapper::~ScriptMapper() = default;

template <class TransferFunction>
void ScriptMapper::TransferShaderMap(TransferFunction& transfer)
{
    NameToObjectMapRecord stored;
    if (!transfer.IsReading())
    {
        for (const auto& [shader, name] : m_ObjectToName)
            stored.pairs.push_back(std::make_pair(shader, name));
    }
    transfer.Transfer(stored, "m_Shaders");
    // The live map is replaced only when a read found the field, or when a transfer that offers
    // GetWriteBack reports a change. Otherwise the present map and index stay as they are.
    bool changed = transfer.IsReading() && transfer.DidReadLastField();
    if constexpr (requires { transfer.GetWriteBack(); })
        changed = transfer.GetWriteBack();
    if (!changed)
        return;
    m_ObjectToName.clear();
    // A later pair naming a shader already listed is dropped.
    for (const auto& [shader, name] : stored.pairs)
        m_ObjectToName.insert(std::make_pair(shader, name));
    RebuildNameIndex();
}

template <class TransferFunction>
void ScriptMapper::Transfer(TransferFunction& transfer)
{
    // Stripped builds that preload no shaders leave the map out.
    if ((transfer.GetFlags() & kLeaveOutOptionalFields) == 0 || m_PreloadShaders)
        TransferShaderMap(transfer);
    // The flag below holds no object reference, so a remap pass has nothing to do there.
    if (transfer.IsRemapPPtrTransfer())
        return;
    transfer.Transfer(m_PreloadShaders, "m_PreloadShaders");
}

// Several shaders may share a name. They enter the index in instance id order, because
// m_ObjectToName is sorted that way and a multimap keeps insertion order among equal keys;
// FindShaderExact depends on that order.
void ScriptMapper::RebuildNameIndex()
{
    m_NameToObject.clear();
    for (const auto& [shader, name] : m_ObjectToName)
        m_NameToObject.insert(std::make_pair(name, shader));
}

void ScriptMapper::AddShader(Shader* shader, const core::string& name)
{
    m_ObjectToName.insert(std::make_pair(PPtr<Shader>(shader), name));
    RebuildNameIndex();
}

Shader* ScriptMapper::FindShaderExact(const core::string& name) const
{
    // Entries whose object does not resolve are passed over. For hidden A, visible B, hidden C,
    // the result goes from A to B and stays B; with only A and C it stays A.
    Shader* result = nullptr;
    const auto range = m_NameToObject.equal_range(name);
    for (auto it = range.first; it != range.second; ++it)
    {
        Shader* shader = ObjectCast<Shader>(Object::IDToPointer(it->second.GetInstanceID()));
        if (shader == nullptr)
            continue;
        if (result == nullptr || !HasBuiltinHideFlags(*shader))
            result = shader;
    }
    return result;
}

Shader* ScriptMapper::FindShader(const core::string& name) const
{
    if (Shader* shader = FindShaderExact(name))
        return shader;
    const char* renamed = GetRenamedShaderName(name);
    // The new name goes to the exact lookup, so a chain of renames is not followed.
    return renamed != nullptr ? FindShaderExact(core::string(renamed, kMemTempAlloc)) : nullptr;
}

const char* ScriptMapper::GetRenamedShaderName(const core::string& name)
{
    return ::GetRenamedShaderName(name);
}
