#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Strings/CoreString.h"

#include <cstdint>

struct SerializedSubProgram;

// Writes program blobs in the layout ProgramBlob reads: what the data writer stores and the
// fuzz seeds start from.
namespace ProgramBlob
{
// Low-level appends in the entry's encoding (native 32-bit words, strings padded to 4 bytes).
class EntryBuilder
{
public:
    explicit EntryBuilder(dynamic_array<uint8_t>& out) : m_Out(out) {}
    void Word(uint32_t value);
    void String(const char* text, size_t length);
    void String(const core::string& text) { String(text.c_str(), text.size()); }
    // The bytes and zeros up to a multiple of 4.
    void PaddedBytes(const void* bytes, size_t length);

private:
    dynamic_array<uint8_t>& m_Out;
};

// One entry for the sub-program: its program type, keyword names, code, channels, the global block
// and one block per constant buffer, then the texture, constant-buffer, buffer, random-write and
// sampler bindings.
void WriteProgramBlobEntry(const SerializedSubProgram& program, dynamic_array<uint8_t>& out);

// The entry table and the entries one after the other.
void WriteProgramBlob(const dynamic_array<uint8_t>* entries, size_t count, dynamic_array<uint8_t>& out);
} // namespace ProgramBlob
