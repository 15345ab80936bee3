/*
 * Describes the properties a shader declares, each with its default value, through one Transfer
 * template for both reading and writing. The order of the calls in Transfer is the order of the
 * fields in the stream, and a texture default is nested as its own record.
 */
#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/Transfer/Transfer/SerializeTraits.h"
#include "Runtime/Transfer/Transfer/TransferMacros.h"

#include <cstdint>

// The default of a texture property as a shader stores it.
struct SerializedTextureProperty
{
    DECLARE_SERIALIZE_TYPE("SerializedTextureProperty")
    static constexpr uint64_t kMinStreamedSize = 8;
    core::string m_DefaultName{kMemShader};
    int32_t m_TexDim = 0;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_DefaultName);
        TRANSFER(m_TexDim);
    }
};

// One property a shader declares, with its default value.
struct SerializedProperty
{
    // The minimum counts an empty string or array as its 4-byte length: 3 x 4 for name,
    // description and attributes, 8 for type and flags, 16 for the four floats, 8 for the texture
    // default, 44 in all.
    DECLARE_SERIALIZE_TYPE("SerializedProperty")
    static constexpr uint64_t kMinStreamedSize = 44;
    core::string m_Name{kMemShader};
    core::string m_Description{kMemShader};
    dynamic_array<core::string> m_Attributes{kMemShader};
    int32_t m_Type = 0;
    uint32_t m_Flags = 0;
    float m_DefValue[4] = {};
    SerializedTextureProperty m_DefTexture;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Name);
        TRANSFER(m_Description);
        TRANSFER(m_Attributes);
        transfer.Align();
        TRANSFER(m_Type);
        TRANSFER(m_Flags);
        static const char* const kDefValueFields[4] = {"m_DefValue[0]", "m_DefValue[1]", "m_DefValue[2]",
                                                      "m_DefValue[3]"};
        // The four floats go out as separate named fields, not as an array, so no element count
        // precedes them.
        for (int i = 0; i < 4; ++i)
            transfer.Transfer(m_DefValue[i], kDefValueFields[i]);
        TRANSFER(m_DefTexture);
    }
};
