#pragma once

#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/Shaders/Materials/SavedProperties.h"
#include "Runtime/Shaders/Serialized/StoredMap.h"
#include "Runtime/Transfer/Transfer/CoreValueTransfers.h"
#include "Runtime/Transfer/TypeTree/TypeTreeReadTransfer.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

template <class TransferFunction>
void PlimoTexEnv::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Texture, "m_Texture");
    transfer.Transfer(m_Scale, "m_Scale");
    transfer.Transfer(m_Offset, "m_Offset");
}

namespace saved_properties_detail
{
inline int32_t NameToID(const core::string& text)
{
    return text == "<noninit>" ? -1 : FastPropertyName::IDFromString(text.c_str());
}

// Streams and type trees: the entries keyed by name text, written in text order so that the bytes
// do not depend on the order names were registered in; on read the first of repeated names counts.
template <class TransferFunction, typename Map>
void TransferByName(TransferFunction& transfer, Map& map, const char* fieldName)
{
    typedef typename Map::mapped_type Value;
    StoredMap<core::string, Value> stored;
    if (!transfer.IsReading())
    {
        stored.reserve(map.size());
        for (const auto& [name, value] : map)
            stored.emplace_back(core::string(FastPropertyName::GetName(name), kMemTempAlloc), value);
        std::sort(stored.begin(), stored.end(),
                  [](const auto& a, const auto& b)
                  { return std::strcmp(a.first.c_str(), b.first.c_str()) < 0; });
    }
    transfer.Transfer(stored, fieldName);
    if (!transfer.IsReading() || !transfer.DidReadLastField())
        return;
    map.clear();
    for (const auto& [text, value] : stored)
        map.try_emplace(NameToID(text), value);
}

// The converting read: a missing map keeps its entries, and a field an element lacks keeps what the
// element before it left in the work entry. Keys of version 2 and older are "FastPropertyName" nodes.
template <typename Map>
void ReadConverted(TypeTreeReadTransfer& transfer, Map& map, const char* fieldName, bool oldKeys,
                   const typename Map::mapped_type& start)
{
    ConversionFunction conversion = nullptr;
    const int found = transfer.BeginTransfer(fieldName, "map", &conversion, false);
    if (found == 0)
        return;
    if (found < 0)
    {
        if (conversion != nullptr)
            conversion(&map, transfer);
        transfer.EndTransfer();
        return;
    }
    int32_t count = 0;
    if (transfer.BeginArrayTransfer("Array", "Array", count))
    {
        map.clear();
        int32_t id = -1;
        typename Map::mapped_type value = start;
        for (int32_t i = 0; i < count; ++i)
        {
            if (transfer.BeginTransfer("data", "pair", &conversion, false) > 0)
            {
                core::string text(kMemTempAlloc);
                if (oldKeys)
                {
                    if (transfer.BeginTransfer("first", "FastPropertyName", &conversion, false) > 0)
                    {
                        transfer.Transfer(text, "name");
                        if (transfer.DidReadLastField())
                            id = NameToID(text);
                        transfer.EndTransfer();
                    }
                }
                else
                {
                    transfer.Transfer(text, "first");
                    if (transfer.DidReadLastField())
                        id = NameToID(text);
                }
                transfer.Transfer(value, "second");
                transfer.EndTransfer();
            }
            map.try_emplace(id, value);
        }
        transfer.EndArrayTransfer();
    }
    transfer.EndTransfer();
}
} // namespace saved_properties_detail

template <class TransferFunction>
void PlimoPropertySheet::Transfer(TransferFunction& transfer)
{
    using namespace saved_properties_detail;
    transfer.SetVersion(3);
    if constexpr (std::is_same_v<TransferFunction, TypeTreeReadTransfer>)
    {
        const bool oldKeys = transfer.IsVersionSmallerOrEqual(2);
        ReadConverted(transfer, m_TexEnvs, "m_TexEnvs", oldKeys, PlimoTexEnv());
        ReadConverted(transfer, m_Floats, "m_Floats", oldKeys, 0.0f);
        ReadConverted(transfer, m_Colors, "m_Colors", oldKeys, ColorRGBA(0.0f, 0.0f, 0.0f, 0.0f));
    }
    else if (transfer.IsRemapPPtrTransfer())
    {
        // Only the textures hold references.
        for (auto& entry : m_TexEnvs)
            transfer.Transfer(entry.second.m_Texture, "m_Texture");
    }
    else
    {
        TransferByName(transfer, m_TexEnvs, "m_TexEnvs");
        TransferByName(transfer, m_Floats, "m_Floats");
        TransferByName(transfer, m_Colors, "m_Colors");
    }
}
