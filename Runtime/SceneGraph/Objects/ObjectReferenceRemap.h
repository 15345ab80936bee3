#pragma once

#include <cstdint>

class ReferenceRemapTransfer;

// Finds the object of an instance ID, loading it when it is persistent and not in memory, and runs its
// reference remap with the transfer; false when no object results. Dependency collection in the
// transfer layer reaches objects through this.
bool RemapObjectReferences(int32_t instanceID, ReferenceRemapTransfer& transfer);
