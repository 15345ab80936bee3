#pragma once

#include "Runtime/Core/Strings/CoreString.h"

#include <cstdint>

struct AsyncReadRequest;

// A byte range of a file that serialized data keeps outside its own bytes (texture images, audio
// samples). The fields come from loaded data, so a path is only opened after ResolveStreamedResourcePath
// has placed it inside the folders the player reads from.
struct StreamedResource
{
    // Meta flag passed for every field: the record is never shown for editing.
    static constexpr int kTransferMetaFlag = 1;

    core::string m_Source{kMemFile};
    uint64_t m_Offset = 0;
    uint64_t m_Size = 0;

    bool operator==(const StreamedResource& other) const
    {
        return m_Offset == other.m_Offset && m_Size == other.m_Size && m_Source == other.m_Source;
    }
    bool operator!=(const StreamedResource& other) const { return !(*this == other); }

    static const char* GetTypeString() { return "StreamedResource"; }

    // Every transfer back end visits the fields in this order; the string transfer pads itself to 4
    // bytes. The record holds no object references.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Source, "m_Source", kTransferMetaFlag);
        transfer.Transfer(m_Offset, "m_Offset", kTransferMetaFlag);
        transfer.Transfer(m_Size, "m_Size", kTransferMetaFlag);
    }

    // Fills a read request for the range into buffer (room for m_Size bytes); false, with a report,
    // when the path resolves outside the allowed folders or the range lies past the end of the file.
    bool PrepareRequest(AsyncReadRequest& request, void* buffer) const;
};

// The absolute path for a source read from data, or false when it lies outside the data folder (the
// current directory), the bundle, the local cache root, the Caches folder or a mounted archive
// ("archive:/"). Parent steps ("..") are refused outright.
bool ResolveStreamedResourcePath(const core::string& source, core::string* resolved);
