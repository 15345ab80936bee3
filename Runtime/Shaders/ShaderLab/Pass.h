#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/Shaders/ShaderLab/PassState.h"
#include "Runtime/Shaders/ShaderLab/ShaderLabTags.h"

#include <cstdint>

class Shader;
class ShaderPropertySheet;
struct ShaderPassContext;
struct ShaderKeywordSet;

namespace ShaderLab
{
class SubProgram;

enum PassType
{
    kPassNormal = 0,
    kPassUse = 1,
    kPassGrab = 2,
};

// One pass of a sub-shader; shared by reference count between sub-shaders (use passes, fallback copies).
// The count changes on the main thread only.
class Pass
{
public:
    explicit Pass(PassType type);
    Pass(const Pass&) = delete;
    Pass& operator=(const Pass&) = delete;

    // Through Release only.
    ~Pass();

    void Retain() { ++m_RefCount; }
    // Frees the pass when this was the last reference.
    void Release();
    int GetRefCount() const { return m_RefCount; }

    void ComputeLightModeAndFlags();
    // Reports why a pass cannot run on the console.
    bool IsSupported(const core::string& shaderName) const;

    // Sets the pass on the current device; the vertex program's channel map, or -1.
    int ApplyPass(uint32_t stateKey, const ShaderPropertySheet* local, const ShaderPassContext& context,
                  Shader* shader, int passIndex, const void* grabRecords, SubProgram** outPrograms);
    uint32_t ComputeParameterValuesHash(const ShaderKeywordSet& keywords, const ShaderPropertySheet* local,
                                        const ShaderPassContext& context);

    PassType GetType() const { return m_Type; }
    int GetLightMode() const { return m_LightMode; }
    int GetFlags() const { return m_Flags; }
    PassState& GetState() { return m_State; }
    const PassState& GetState() const { return m_State; }
    // Property ids the programs read, sorted.
    dynamic_array<int32_t>& GetProgramPropertyIDs() { return m_ProgramPropertyIDs; }

    core::string name;
    TagMap tags;
    int32_t grabTextureName = -1;
    bool instancingVariant = false;

private:
    PassType m_Type;
    int m_RefCount = 1;
    int m_LightMode = 0;
    int m_Flags = 0;
    PassState m_State;
    dynamic_array<int32_t> m_ProgramPropertyIDs;
};
} // namespace ShaderLab
