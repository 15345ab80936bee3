/*
 * Defines the tree of records that makes up a stored shader, from SerializedShader down to single
 * render-state values. Each record has one Transfer template that serves reading and writing
 * alike, so the order of its calls, with the Align calls between them, is the stream layout. Most
 * of them only list fields, but property names and tags are converted between id and text on the
 * way. SerializedPass also rebuilds its name table before a write and resolves it after a read,
 * because its sub-programs refer to names by index.
 */
#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Containers/StlAllocator.h"
#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/Shaders/Serialized/PropertyNameTransfer.h"
#include "Runtime/Shaders/Serialized/SerializedProperty.h"
#include "Runtime/Shaders/Serialized/SerializedSubProgram.h"
#include "Runtime/Shaders/Serialized/StoredMap.h"
#include "Runtime/Shaders/ShaderLab/ShaderLabTags.h"
#include "Runtime/Transfer/Transfer/SerializeTraits.h"
#include "Runtime/Transfer/Transfer/TransferMacros.h"

#include <cstdint>
#include <functional>
#include <map>

// The stored description of a shader: properties, sub-shaders, passes with their fixed-function state
// and, per pass and stage, the program variants with their parameter layouts. Property names and tags
// are ids in memory and text in files.

// A render-state value: a constant, or the property it is read from (name -1: none).
struct SerializedShaderFloatValue
{
    // The minimum is 4 bytes for the float and 4 for the length of an empty name text.
    DECLARE_SERIALIZE_TYPE("SerializedShaderFloatValue")
    static constexpr uint64_t kMinStreamedSize = 8;
    float val = 0.0f;
    int32_t name = -1;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(val);
        TransferPropertyName(transfer, name, "name");
    }
};

// Each component can come from a property of its own, and name can give one property for the whole
// vector. The minimum is four components of 8 bytes and one 4-byte text length, 36.
struct SerializedShaderVectorValue
{
    DECLARE_SERIALIZE_TYPE("SerializedShaderVectorValue")
    static constexpr uint64_t kMinStreamedSize = 36;
    SerializedShaderFloatValue x, y, z, w;
    int32_t name = -1;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(x);
        TRANSFER(y);
        TRANSFER(z);
        TRANSFER(w);
        TransferPropertyName(transfer, name, "name");
    }
};

// One-value initialisers set val and leave name at -1, so a fresh blend state consists of
// constants only; members without an initialiser start at 0. Seven values of 8 bytes give the
// minimum of 56.
struct SerializedShaderRTBlendState
{
    DECLARE_SERIALIZE_TYPE("SerializedShaderRTBlendState")
    static constexpr uint64_t kMinStreamedSize = 56;
    SerializedShaderFloatValue srcBlend{1.0f};
    SerializedShaderFloatValue destBlend;
    SerializedShaderFloatValue srcBlendAlpha{1.0f};
    SerializedShaderFloatValue destBlendAlpha;
    SerializedShaderFloatValue blendOp;
    SerializedShaderFloatValue blendOpAlpha;
    // 15 is binary 1111, the four lowest bits set.
    SerializedShaderFloatValue colMask{15.0f};

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(srcBlend);
        TRANSFER(destBlend);
        TRANSFER(srcBlendAlpha);
        TRANSFER(destBlendAlpha);
        TRANSFER(blendOp);
        TRANSFER(blendOpAlpha);
        TRANSFER(colMask);
    }
};

// Four values of 8 bytes give the minimum of 32.
struct SerializedStencilOp
{
    DECLARE_SERIALIZE_TYPE("SerializedStencilOp")
    static constexpr uint64_t kMinStreamedSize = 32;
    SerializedShaderFloatValue pass, fail, zFail, comp;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(pass);
        TRANSFER(fail);
        TRANSFER(zFail);
        TRANSFER(comp);
    }
};

// Tag name id to tag value id, stored as a string-to-string map.
struct SerializedTagMap
{
    DECLARE_SERIALIZE_TYPE("SerializedTagMap")
    ShaderLab::TagMap tags;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// The fixed-function state of a pass. The minimum adds up as 4 for the name, 8 x 56 for the blend
// states, 4 for the padded flag, 48 for six values, 96 for three stencil ops, 24 for the stencil
// masks and reference, 24 for the fog values, 36 for the fog colour and 20 for the last five
// fields: 704. Changing a field means changing this sum.
struct SerializedShaderState
{
    DECLARE_SERIALIZE_TYPE("SerializedShaderState")
    static constexpr uint64_t kMinStreamedSize = 704;
    core::string m_Name{kMemShader};
    SerializedShaderRTBlendState rtBlend[8];
    bool rtSeparateBlend = false;
    SerializedShaderFloatValue zTest, zWrite, culling, offsetFactor, offsetUnits, alphaToMask;
    SerializedStencilOp stencilOp, stencilOpFront, stencilOpBack;
    SerializedShaderFloatValue stencilReadMask, stencilWriteMask, stencilRef;
    SerializedShaderFloatValue fogStart, fogEnd, fogDensity;
    SerializedShaderVectorValue fogColor;
    int32_t fogMode = 0;
    int32_t gpuProgramID = 0;
    SerializedTagMap m_Tags;
    int32_t m_LOD = 0;
    bool lighting = false;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// The variants of one program kind within a pass. An empty list still takes its 4-byte count.
struct SerializedProgram
{
    DECLARE_SERIALIZE_TYPE("SerializedProgram")
    static constexpr uint64_t kMinStreamedSize = 4;
    dynamic_array<SerializedSubProgram> m_SubPrograms{kMemShader};

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_SubPrograms);
        transfer.Align();
    }
};

// One pass with its state, programs and the name table they share. The minimum is 4 for the table,
// 4 for the type, 704 for the state, 4 for the mask, 5 x 4 for the programs, 4 for the padded
// flag, 12 for three strings and 4 for the tags: 756.
struct SerializedPass
{
    DECLARE_SERIALIZE_TYPE("SerializedPass")
    static constexpr uint64_t kMinStreamedSize = 756;
    enum
    {
        // Slot 0 is counted although unused, so that a program kind is directly its array index
        // and its bit number in the mask.
        kProgramSlotCount = 6,
    };
    typedef std::map<core::string, int32_t, std::less<core::string>,
                     stl_allocator<std::pair<const core::string, int32_t>, kMemShader>>
        NameIndices;

    // Name to index. It goes stale when names or keyword sets of the sub-programs change, until
    // BuildNameIndices runs; a write does that by itself.
    NameIndices m_NameIndices;
    int32_t m_Type = 0;
    SerializedShaderState m_State;
    // Bit n marks programs[n]; kind 2, for example, is bit value 4. Programs are streamed whatever
    // the mask says, but only marked slots take part in the name table, so a filled slot needs its
    // bit set.
    uint32_t m_ProgramMask = 0;
    // By program kind: 1 vertex, 2 fragment, 3 geometry, 4 hull, 5 domain; slot 0 holds nothing.
    SerializedProgram programs[kProgramSlotCount];
    bool m_HasInstancingVariant = false;
    core::string m_UseName{kMemShader};
    core::string m_Name{kMemShader};
    core::string m_TextureName{kMemShader};
    SerializedTagMap m_Tags;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Gives parameters their names and sub-programs their keyword sets from the name table.
    void ResolveNameIndices();
    // Rebuilds the name table and every index into it from the names and keyword sets.
    void BuildNameIndices();
    // Returns the index held for the name, or enters it with the table's current size as its
    // index.
    int32_t GetOrAddNameIndex(const core::string& name);
};

// The minimum is the pass count, the tag count and m_LOD, 4 bytes each.
struct SerializedSubShader
{
    DECLARE_SERIALIZE_TYPE("SerializedSubShader")
    static constexpr uint64_t kMinStreamedSize = 12;
    dynamic_array<SerializedPass> m_Passes{kMemShader};
    SerializedTagMap m_Tags;
    int32_t m_LOD = 0;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Passes);
        transfer.Align();
        TRANSFER(m_Tags);
        TRANSFER(m_LOD);
    }
};

struct SerializedProperties
{
    DECLARE_SERIALIZE_TYPE("SerializedProperties")
    static constexpr uint64_t kMinStreamedSize = 4;
    dynamic_array<SerializedProperty> m_Props{kMemShader};

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Props);
        transfer.Align();
    }
};

// A pair of names; two empty strings take 4 bytes of length each.
struct SerializedShaderDependency
{
    DECLARE_SERIALIZE_TYPE("SerializedShaderDependency")
    static constexpr uint64_t kMinStreamedSize = 8;
    core::string from{kMemShader};
    core::string to{kMemShader};

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(from);
        TRANSFER(to);
    }
};

// The root record. Align follows the arrays and the closing bool so that whatever comes next
// starts on a 4-byte boundary.
struct SerializedShader
{
    DECLARE_SERIALIZE_TYPE("SerializedShader")
    SerializedProperties m_PropInfo;
    dynamic_array<SerializedSubShader> m_SubShaders{kMemShader};
    core::string m_Name{kMemShader};
    core::string m_CustomEditorName{kMemShader};
    core::string m_FallbackName{kMemShader};
    dynamic_array<SerializedShaderDependency> m_Dependencies{kMemShader};
    bool m_DisableNoSubshadersMessage = false;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_PropInfo);
        TRANSFER(m_SubShaders);
        transfer.Align();
        TRANSFER(m_Name);
        TRANSFER(m_CustomEditorName);
        TRANSFER(m_FallbackName);
        TRANSFER(m_Dependencies);
        transfer.Align();
        TRANSFER(m_DisableNoSubshadersMessage);
        transfer.Align();
    }
};

// Tag maps: text in files, ids in memory. A read keeps the tags already held and overwrites equal keys.
template <class TransferFunction>
void SerializedTagMap::Transfer(TransferFunction& transfer)
{
    typedef std::map<core::string, core::string, std::less<core::string>,
                     stl_allocator<std::pair<const core::string, core::string>, kMemTempAlloc>>
        StringMap;
    // A flat list of pairs, which can hold repeated keys just as the stream has them.
    StoredMap<core::string, core::string> stored;
    if (!transfer.IsReading())
    {
        // In the order of the texts, as string maps are written.
        StringMap strings;
        for (const auto& [name, value] : tags)
            strings.emplace(ShaderTagRegistry::GetName(name), ShaderTagRegistry::GetName(value));
        for (const auto& entry : strings)
            stored.push_back(entry);
    }
    transfer.Transfer(stored, "tags");
    // Without the field in the data, the tags already held stay untouched.
    if (!transfer.IsReading() || !transfer.DidReadLastField())
        return;
    // The first of repeated keys counts, then keys go in text order.
    StringMap strings;
    // emplace ignores a key that is already present, while the assignment below replaces a held
    // one: stored pairs K=A and K=B over a held K=C end as K=A.
    for (const auto& entry : stored)
        strings.emplace(entry.first, entry.second);
    for (const auto& [name, value] : strings)
        tags[ShaderTagRegistry::GetOrCreateID(name)] = ShaderTagRegistry::GetOrCreateID(value);
}

template <class TransferFunction>
void SerializedShaderState::Transfer(TransferFunction& transfer)
{
    // Has to come before the IsVersionEqual test below. A further change of layout needs a higher
    // number and a branch for data of version 2.
    transfer.SetVersion(2);
    TRANSFER(m_Name);
    static const char* const kBlendFields[8] = {"rtBlend0", "rtBlend1", "rtBlend2", "rtBlend3",
                                                "rtBlend4", "rtBlend5", "rtBlend6", "rtBlend7"};
    for (int i = 0; i < 8; ++i)
        transfer.Transfer(rtBlend[i], kBlendFields[i]);
    TRANSFER(rtSeparateBlend);
    transfer.Align();
    // Calling Transfer on the blend state directly, without a field name, makes srcBlend and the
    // rest count as fields of this record, which is where version 1 has them.
    if (transfer.IsVersionEqual(1))
    {
        // The first version kept one blend state, its fields directly under the state.
        rtBlend[0].Transfer(transfer);
        // A single blend state cannot differ per target, so the flag is set here and not left to
        // what the object held before.
        rtSeparateBlend = false;
    }
    TRANSFER(zTest);
    TRANSFER(zWrite);
    TRANSFER(culling);
    TRANSFER(offsetFactor);
    TRANSFER(offsetUnits);
    TRANSFER(alphaToMask);
    TRANSFER(stencilOp);
    TRANSFER(stencilOpFront);
    TRANSFER(stencilOpBack);
    TRANSFER(stencilReadMask);
    TRANSFER(stencilWriteMask);
    TRANSFER(stencilRef);
    TRANSFER(fogStart);
    TRANSFER(fogEnd);
    TRANSFER(fogDensity);
    TRANSFER(fogColor);
    TRANSFER(fogMode);
    TRANSFER(gpuProgramID);
    TRANSFER(m_Tags);
    TRANSFER(m_LOD);
    TRANSFER(lighting);
    transfer.Align();
}

template <class TransferFunction>
void SerializedPass::Transfer(TransferFunction& transfer)
{
    // Must run before anything is streamed: it sets both the table and the indices inside the
    // sub-programs, which have to match. Writing therefore modifies the pass.
    if (transfer.IsWriting())
        BuildNameIndices();
    StoredMap<core::string, int32_t> names;
    // A transfer that neither reads nor writes passes through here too, with the table as it
    // stands.
    if (!transfer.IsReading())
    {
        for (const auto& entry : m_NameIndices)
            names.push_back(entry);
    }
    transfer.Transfer(names, "m_NameIndices");
    if (transfer.IsReading() && transfer.DidReadLastField())
    {
        // Stored in key order, so each name goes in at the end; a repeated name keeps its first index.
        m_NameIndices.clear();
        // The hint affects speed only; names out of order still land in their sorted place.
        for (auto& entry : names)
            m_NameIndices.emplace_hint(m_NameIndices.end(), std::move(entry.first), entry.second);
    }
    TRANSFER(m_Type);
    TRANSFER(m_State);
    TRANSFER(m_ProgramMask);
    static const char* const kProgramFields[kProgramSlotCount] = {
        nullptr, "progVertex", "progFragment", "progGeometry", "progHull", "progDomain"};
    // Starts at 1 because slot 0 has no field name and is not streamed.
    for (int slot = 1; slot < kProgramSlotCount; ++slot)
    {
        transfer.Transfer(programs[slot], kProgramFields[slot]);
        transfer.Align();
    }
    TRANSFER(m_HasInstancingVariant);
    transfer.Align();
    TRANSFER(m_UseName);
    TRANSFER(m_Name);
    TRANSFER(m_TextureName);
    TRANSFER(m_Tags);
    // Comes last because resolving needs the table, the mask and the programs, all read by now.
    if (transfer.IsReading())
        ResolveNameIndices();
}
