/*
 * Packs view identifiers into 16 or 32 bits and reads them back. The first bit chooses the long
 * form, which adds a second bit that the writer leaves clear; then comes a kind bit, set for
 * allocated identifiers, and the number fields. Writer and reader must agree on these widths.
 */
#include "Runtime/Networking/Legacy/NetworkViewIDPacking.h"

#include "Runtime/Core/Logging/LogMessage.h"

namespace
{
bool EncodeViewID(RakNet::BitStream& stream, const NetworkViewID& viewID)
{
    if (viewID.type != NetworkViewID::kAllocated)
    {
        if (viewID.id < 1024 && viewID.levelPrefix < 16)
        {
            stream.Write(false);
            stream.Write(false);
            stream.WriteField(viewID.levelPrefix, 4);
            stream.WriteField(viewID.id, 10);
            return true;
        }
        // Reached when either number is too big for the short form: id 2000 with prefix 3 takes 3
        // + 15 + 14 = 32 bits.
        if (viewID.id < 16384 && viewID.levelPrefix < 32768)
        {
            stream.Write(true);
            stream.Write(false);
            stream.Write(false);
            stream.WriteField(viewID.levelPrefix, 15);
            stream.WriteField(viewID.id, 14);
            return true;
        }
        return false;
    }
    if (viewID.id < 16384)
    {
        stream.Write(false);
        stream.Write(true);
        stream.WriteField(viewID.id, 14);
        return true;
    }
    if (viewID.id < (1u << 29))
    {
        stream.Write(true);
        stream.Write(false);
        stream.Write(true);
        stream.WriteField(viewID.id, 29);
        return true;
    }
    return false;
}
} // namespace

void WritePackedViewID(RakNet::BitStream& stream, const NetworkViewID& viewID)
{
    // A refused identifier has written no bits, so the unassigned one, which fits the short form,
    // can follow in its place and the reader stays in step.
    if (EncodeViewID(stream, viewID))
        return;
    LogReport(kLogModeError, 0, "NetworkViewID %s can not be encoded", NetworkViewIDToString(viewID).c_str());
    EncodeViewID(stream, NetworkViewID());
}

bool ReadPackedViewID(RakNet::BitStream& stream, NetworkViewID& viewID)
{
    viewID = NetworkViewID();
    if (stream.GetNumberOfUnreadBits() < 16)
        return false;
    bool first = false;
    bool second = false;
    stream.Read(first);
    bool longForm = first;
    if (longForm)
    {
        stream.Read(second);
        // Counted after the first two bits: the kind bit and 29 bits of numbers make 30.
        size_t needed = second ? 62 : 30;
        if (stream.GetNumberOfUnreadBits() < needed)
            return false;
    }
    bool allocated = false;
    stream.Read(allocated);
    NetworkViewID read;
    read.type = allocated ? NetworkViewID::kAllocated : NetworkViewID::kSceneObject;
    // The reserved form carries nothing after its type bit.
    if (longForm && second)
    {
        viewID = read;
        return true;
    }
    bool ok;
    if (!longForm)
        ok = allocated ? stream.ReadField(read.id, 14)
                       : stream.ReadField(read.levelPrefix, 4) && stream.ReadField(read.id, 10);
    else
        ok = allocated ? stream.ReadField(read.id, 29)
                       : stream.ReadField(read.levelPrefix, 15) && stream.ReadField(read.id, 14);
    // The result is copied out only when all fields were read, so a failure leaves the caller with
    // the unassigned identifier.
    if (ok)
        viewID = read;
    return ok;
}
