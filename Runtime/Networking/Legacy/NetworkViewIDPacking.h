#pragma once

#include "Platform/RakNet/BitStream.h"
#include "Runtime/Networking/Legacy/NetworkViewID.h"

// The packed wire form of a view ID: 16 bits for small ids, 32 for the rest. An ID beyond both is
// written as the unassigned ID, with an error.
void WritePackedViewID(RakNet::BitStream& stream, const NetworkViewID& viewID);
// False, with the unassigned ID, when fewer bits are left than the form needs.
bool ReadPackedViewID(RakNet::BitStream& stream, NetworkViewID& viewID);
