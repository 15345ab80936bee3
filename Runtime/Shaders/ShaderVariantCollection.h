#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/SceneGraph/Tags/NamedObject.h"
#include "Runtime/ShaderProperties/ShaderKeywords.h"

#include <cstdint>

class DynamicVBO;
class GfxDevice;
class Shader;
struct ShaderPassContext;
namespace ShaderLab
{
class Pass;
}

// Shader variants a game wants ready before its first frame: per shader, keyword sets and pass types.
// Warming up draws one degenerate triangle with each variant's pass, so the device builds its programs
// and pipeline state ahead of time.
class ShaderVariantCollection : public NamedObject
{
    PLIMO_DECLARE_OBJECT_CLASS(ShaderVariantCollection, NamedObject)
public:
    struct Variant
    {
        ShaderKeywordSet keywords;
        // The pass's light-mode index; above 13 names no pass.
        int32_t passType = 0;
    };
    struct ShaderEntry
    {
        int32_t shaderInstanceID;
        dynamic_array<Variant> variants;
    };
    typedef void (*VariantPassFunction)(Shader& shader, int subShaderIndex, ShaderLab::Pass& pass,
                                        const Variant& variant, DynamicVBO* vbo,
                                        const DynamicVBOChunkHandle* chunk, ShaderPassContext& context);

    ShaderVariantCollection(MemLabelIdentifier label, ObjectCreationMode mode);
    ~ShaderVariantCollection() override;

    PLIMO_DECLARE_OBJECT_SERIALIZE();
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Entries stay ordered by shader.
    void AddVariant(int32_t shaderInstanceID, const Variant& variant);
    const dynamic_array<ShaderEntry>& GetShaders() const { return m_Shaders; }
    bool IsWarmedUp() const { return m_WarmedUp; }

    // Once per collection, on the current device; inside a frame of its own when the caller is not in one.
    void WarmUp();
    // Every (shader, sub-shader, pass, variant) to prepare, each with a copy of the global pass context.
    void ForEachVariantPass(VariantPassFunction function, DynamicVBO* vbo,
                            const DynamicVBOChunkHandle* chunk) const;

private:
    dynamic_array<ShaderEntry> m_Shaders;
    bool m_WarmedUp = false;
};

// Three zero-filled 60-byte vertices in a chunk of the device's dynamic vertex buffer; none on the null
// device or when the buffer refuses.
DynamicVBO* CreateWarmUpTriangle(GfxDevice& device, DynamicVBOChunkHandle& chunk);
// Applies the variant's pass and draws the chunk with the channels it reads.
void WarmUpVariantPass(Shader& shader, int subShaderIndex, ShaderLab::Pass& pass,
                       const ShaderVariantCollection::Variant& variant, DynamicVBO* vbo,
                       const DynamicVBOChunkHandle* chunk, ShaderPassContext& context);
