#pragma once

#include "Runtime/Core/Containers/StlAllocator.h"
#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/SceneGraph/Managers/GameManager.h"
#include "Runtime/SceneGraph/Objects/PPtr.h"

#include <functional>
#include <map>

class Shader;

// The shader name map: every shader the game may look up by name, stored with the global managers.
// Old names of built-in shaders still find the shaders that carry their new names.
class ScriptMapper : public GlobalGameManager
{
    PLIMO_DECLARE_OBJECT_CLASS(ScriptMapper, GlobalGameManager)
public:
    struct ByInstanceID
    {
        bool operator()(const PPtr<Shader>& a, const PPtr<Shader>& b) const
        {
            return a.GetInstanceID() < b.GetInstanceID();
        }
    };
    // Byte-wise on unsigned bytes, a shorter name first on a common prefix.
    struct ByBytes
    {
        bool operator()(const core::string& a, const core::string& b) const;
    };
    typedef std::map<PPtr<Shader>, core::string, ByInstanceID,
                     stl_allocator<std::pair<const PPtr<Shader>, core::string>, kMemShader>>
        ObjectToName;
    typedef std::multimap<core::string, PPtr<Shader>, ByBytes,
                          stl_allocator<std::pair<const core::string, PPtr<Shader>>, kMemShader>>
        NameToObject;

    ScriptMapper(MemLabelIdentifier label, ObjectCreationMode mode);
    ~ScriptMapper() override;

    PLIMO_DECLARE_OBJECT_SERIALIZE();
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // The name, or an old built-in name through one rename; null when nothing resolves.
    Shader* FindShader(const core::string& name) const;
    // The name only. Among several shaders of one name the last without the built-in hide flags wins.
    Shader* FindShaderExact(const core::string& name) const;
    static const char* GetRenamedShaderName(const core::string& name);

    // Adds a pair unless the shader is listed already; the index follows.
    void AddShader(Shader* shader, const core::string& name);
    void RebuildNameIndex();
    const ObjectToName& GetObjectToName() const { return m_ObjectToName; }
    bool GetPreloadShaders() const { return m_PreloadShaders; }
    void SetPreloadShaders(bool preload) { m_PreloadShaders = preload; }

private:
    template <class TransferFunction>
    void TransferShaderMap(TransferFunction& transfer);

    bool m_PreloadShaders = false;
    ObjectToName m_ObjectToName;
    NameToObject m_NameToObject;
};

ScriptMapper* GetScriptMapper();
ScriptMapper* GetScriptMapperIfExists();
