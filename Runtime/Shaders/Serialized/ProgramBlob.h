#pragma once

#include "Runtime/Core/Strings/CoreString.h"

#include <cstddef>
#include <cstdint>

struct SerializedSubProgram;

// The decompressed program blob of a shader: an entry table (count, then offset and length of each
// entry from the blob's start) followed by one entry per program variant.
namespace ProgramBlob
{
constexpr uint32_t kEntryMagic = 0x0C044F32u;

enum EntryLookup
{
    kEntryFound,
    // No blob, or an index past the table: the variant's code is simply not there.
    kEntryMissing,
    // A table or entry range that does not fit the blob.
    kEntryDamaged,
};

// Finds entry `index`; every count, offset and length is checked against the blob's size.
EntryLookup FindEntry(const uint8_t* blob, size_t blobSize, uint32_t index, const uint8_t** entryStart,
                      const uint8_t** entryEnd);

// The entry's program type, or 0 when it is shorter than 8 bytes or does not start with the magic.
uint32_t PeekProgramBlobEntryType(const uint8_t* start, const uint8_t* end);

// A padded string (count, bytes, zeros to a multiple of 4); false when it does not fit before end.
bool ReadBlobString(const uint8_t*& cursor, const uint8_t* end, core::string& out);

// A new sub-program (label kMemShader; the caller deletes it with PLIMO_DELETE) filled from the entry,
// or null when the entry is malformed.
SerializedSubProgram* ReadProgramBlobEntry(const uint8_t* start, const uint8_t* end);
// The same into a kept record, cleared first and reused from entry to entry; false when the entry is
// malformed (the record then holds a partial read).
bool ReadProgramBlobEntry(const uint8_t* start, const uint8_t* end, SerializedSubProgram& into);
} // namespace ProgramBlob
