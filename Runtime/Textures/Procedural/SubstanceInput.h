#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Containers/StlAllocator.h"
#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/SceneGraph/Objects/PPtr.h"
#include "Runtime/Transfer/Transfer/SetSerializeTraits.h"
#include "Runtime/Transfer/Transfer/TransferMacros.h"

#include <cstdint>
#include <set>

class Texture2D;

// Kit input types (what the kit calls each input).
enum : int32_t
{
    kSubstanceInputTypeFloat = 0,
    kSubstanceInputTypeFloat4 = 3,
    kSubstanceInputTypeInteger = 4,
    kSubstanceInputTypeImage = 5,
    kSubstanceInputTypeString = 6,
    kSubstanceInputTypeFont = 7,
    kSubstanceInputTypeInteger2 = 8,
    kSubstanceInputTypeInteger4 = 10,
};

// Kinds shown to scripts that the engine itself tells apart.
enum : int32_t
{
    kProceduralPropertyEnum = 7,
    kProceduralPropertyTexture = 8,
};

// Flags of one input.
enum : uint32_t
{
    kSubstanceInputNeverHinted = 0x1,
    kSubstanceInputChanged = 0x2,
    kSubstanceInputHinted = 0x4,
    kSubstanceInputDirty = 0x8,
    kSubstanceInputClamp = 0x10,
};

// Components compared and copied for a kit input type; 0 for types without a value.
int GetSubstanceInputComponentCount(int32_t kitType);
bool IsSubstanceIntegerType(int32_t kitType);
// "$outputsize" and "$randomseed": linked as constants while a material asks for it.
inline bool IsSubstanceSpecialInputName(const core::string& name)
{
    return name == "$outputsize" || name == "$randomseed";
}

struct SubstanceValue
{
    DECLARE_SERIALIZE_TYPE("SubstanceValue")
    static constexpr uint64_t kMinStreamedSize = 28;

    float scalar[4] = {};
    PPtr<Texture2D> texture;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(scalar[0], "scalar[0]");
        transfer.Transfer(scalar[1], "scalar[1]");
        transfer.Transfer(scalar[2], "scalar[2]");
        transfer.Transfer(scalar[3], "scalar[3]");
        TRANSFER(texture);
    }
};

struct SubstanceEnumItem
{
    DECLARE_SERIALIZE_TYPE("SubstanceEnumItem")
    static constexpr uint64_t kMinStreamedSize = 8;

    int32_t value = 0;
    core::string text = core::string(kMemSubstance);

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(value);
        TRANSFER(text);
    }
};

typedef std::set<uint32_t, std::less<uint32_t>, stl_allocator<uint32_t, kMemSubstance>> SubstanceIdentifierSet;

// One parameter of a graph as the material keeps it.
struct SubstanceInput
{
    DECLARE_SERIALIZE_TYPE("SubstanceInput")
    // Four strings, 28 bytes of value, ten numbers and three counts.
    static constexpr uint64_t kMinStreamedSize = 88;

    core::string name;
    core::string label;
    core::string group;
    core::string visibleIf;
    int32_t type = 1;
    SubstanceValue value;
    int32_t internalType = 0;
    uint32_t internalIndex = 0;
    uint32_t internalIdentifier = 0;
    uint32_t linkedIdentifier = 0; // not stored
    dynamic_array<core::string> componentLabels = dynamic_array<core::string>(kMemSubstance);
    float minimum = -3.4028234663852886e38f;
    float maximum = 3.4028234663852886e38f;
    float step = 0.0f;
    dynamic_array<SubstanceEnumItem> enumValues = dynamic_array<SubstanceEnumItem>(kMemSubstance);
    uint32_t flags = kSubstanceInputDirty;
    SubstanceIdentifierSet alteredTexturesUID;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(name);
        TRANSFER(label);
        TRANSFER(group);
        TRANSFER(visibleIf);
        TRANSFER(type);
        TRANSFER(value);
        TRANSFER(internalType);
        TRANSFER(internalIndex);
        TRANSFER(internalIdentifier);
        TRANSFER(componentLabels);
        transfer.Align();
        TRANSFER(minimum);
        TRANSFER(maximum);
        TRANSFER(step);
        TRANSFER(flags);
        TRANSFER(alteredTexturesUID);
        TRANSFER(enumValues);
        transfer.Align();
        // A loaded input is pushed with its value at the next generation, and hints start afresh.
        if (transfer.IsReading())
            flags = (flags & ~(kSubstanceInputHinted | kSubstanceInputDirty)) | kSubstanceInputDirty;
    }
};
