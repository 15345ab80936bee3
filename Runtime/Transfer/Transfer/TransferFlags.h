#pragma once

#include <cstdint>

// Options of one transfer, given by the caller and carried by every visitor.
enum TransferInstructionFlags : uint32_t
{
    kNoTransferInstructionFlags = 0,
    // References are converted between instance IDs and (file ID, path ID) pairs.
    kReadWriteFromSerializedFile = 1u << 0,
    // Fields flagged kMetaOptionalField are left out.
    kLeaveOutOptionalFields = 1u << 1,
    // Type-tree generation gives index -1 to fields marked kMetaNoIndexInTypeTree.
    kIgnoreIndexedFieldsInTypeTree = 1u << 5,
    // Script objects' serialization callbacks are not called (the reading and remapping passes of a clone).
    kSkipSerializationCallbacks = 1u << 7,
    kLoadedByPersistentManager = 1u << 8,
    kSwapEndianess = 1u << 9,
    kTypeTreeForComparison = 1u << 13,
    // A copy of an object's state in memory: components keep their own game-object reference.
    kInMemoryObjectCopy = 1u << 14,
    kReadInLoadModeOne = 1u << 23,
    // Animation clips move their rotation curves only in the uncompressed list.
    kDontTransferCompressedAnimationCurves = 1u << 25,
};

// Flags given with each field.
enum TransferMetaFlags : uint32_t
{
    kNoTransferFlags = 0,
    kMetaHideInEditor = 1u << 0,
    kMetaNoIndexInTypeTree = 1u << 4,
    // A byte that tools show as a check box (the enabled switches).
    kMetaShowAsCheckBox = 1u << 8,
    // A reference that dependency collection follows.
    kMetaStrongReference = 1u << 6,
    // The field's data is followed by padding to 4 bytes.
    kMetaAlignAfter = 1u << 14,
    // Some descendant is followed by padding; set by the type-tree builder only.
    kMetaChildAligned = 1u << 15,
    // Small value types written as one compact group (vectors, quaternions, colours).
    kMetaCompactValue = 1u << 21,
    // Left out when the transfer options carry kLeaveOutOptionalFields.
    kMetaOptionalField = 1u << 19,
    // An integer shown as a bit mask.
    kMetaBitMask = 1u << 22,
    // A 64-bit integer that JSON carries as 16 hexadecimal digits, its bytes in memory order.
    kMetaHexInteger = 1u << 24,
};
