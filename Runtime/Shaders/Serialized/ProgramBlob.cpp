/*
 * Parses a decompressed program blob: FindEntry locates one entry's bytes through the table, and
 * ReadProgramBlobEntry turns them into a sub-program record. The parse is a single forward pass
 * with one shared cursor, in fixed order: header, keywords, code, channels, parameter blocks,
 * bindings. Sections carry no offsets of their own, so each reader must consume exactly its share
 * or the next one starts in the wrong place. The first read that does not fit ends the parse.
 */
#include "Runtime/Shaders/Serialized/ProgramBlob.h"

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/ShaderProperties/ShaderKeywords.h"
#include "Runtime/Shaders/Serialized/SerializedSubProgram.h"

#include <cstring>

namespace ProgramBlob
{
namespace
{
enum
{
    kSkippedWords = 4,
    kBindingTexture = 0,
    kBindingConstantBuffer = 1,
    kBindingBuffer = 2,
    kBindingRandomWrite = 3,
    kBindingSampler = 4,
    kNoSamplerIndex = 0xFFFFFF,
};

// Needs cursor <= end: a cursor past the end would give a huge unsigned size and let the bounds
// checks pass. The readers keep this true by checking before they advance.
size_t Remaining(const uint8_t* cursor, const uint8_t* end)
{
    return static_cast<size_t>(end - cursor);
}

bool ReadWord(const uint8_t*& cursor, const uint8_t* end, uint32_t& out)
{
    if (Remaining(cursor, end) < 4)
        return false;
    // A byte copy works at any alignment; entry offsets from the table are not checked for being a
    // multiple of 4.
    std::memcpy(&out, cursor, 4);
    cursor += 4;
    return true;
}

// Rounds up to a multiple of 4: 5 becomes 8, and 8 stays 8. In 32 bits a damaged length of
// 0xFFFFFFFF would wrap to 0 and seem to fit; in 64 bits it becomes 0x100000000.
uint64_t PaddedLength(uint64_t length)
{
    return (length + 3) & ~uint64_t(3);
}

// Every read of the parse; false as soon as one does not fit the entry.
struct EntryReader
{
    const uint8_t* cursor;
    const uint8_t* end;

    bool Word(uint32_t& out) { return ReadWord(cursor, end, out); }
    // A fixed group of fields under one bounds check, read where they sit.
    struct Fields
    {
        const uint8_t* at = nullptr;
        // Checks nothing itself: i must be below the count given to Words, and the entry's bytes
        // must still be in memory, since they are not copied.
        uint32_t operator[](size_t i) const
        {
            uint32_t value;
            std::memcpy(&value, at + 4 * i, 4);
            return value;
        }
    };
    bool Words(size_t count, Fields& out)
    {
        if (Remaining(cursor, end) < 4 * count)
            return false;
        out.at = cursor;
        cursor += 4 * count;
        return true;
    }
    // The characters in place: the builders copy them straight into their record.
    bool Name(SerializedSubProgram::NameChars& out)
    {
        // Works on a copy, so a name that does not fit leaves the cursor where it was. A
        // 5-character name takes 4 + 8 = 12 bytes.
        const uint8_t* position = cursor;
        uint32_t length = 0;
        if (!ReadWord(position, end, length) || PaddedLength(length) > Remaining(position, end))
            return false;
        out = SerializedSubProgram::NameChars(reinterpret_cast<const char*>(position), length);
        cursor = position + PaddedLength(length);
        return true;
    }
};

bool ReadKeywords(EntryReader& reader, SerializedSubProgram& program)
{
    uint32_t count = 0;
    if (!reader.Word(count))
        return false;
    program.m_KeywordSet.Reset();
    // The registry takes terminated names: short ones are terminated on the stack, without the heap.
    char shortName[64];
    core::string longName(kMemTempAlloc);
    SerializedSubProgram::NameChars name("");
    // The count is not checked in advance: each name takes at least 4 bytes, so one that is too
    // large ends in a failed read.
    for (uint32_t i = 0; i < count; ++i)
    {
        if (!reader.Name(name))
            return false;
        const char* terminated = shortName;
        // A name of 63 characters plus its terminator just fills the array; from 64 on, longName
        // is used.
        if (name.length < sizeof(shortName))
        {
            std::memcpy(shortName, name.chars, name.length);
            shortName[name.length] = '\0';
        }
        else
            terminated = longName.assign(name.chars, name.length).c_str();
        // No registry (-1) leaves the keyword out rather than writing before the set.
        const int index = ShaderKeywords::GetOrCreate(terminated);
        if (index >= 0)
            program.m_KeywordSet.Enable(index);
    }
    return true;
}

bool ReadCode(EntryReader& reader, SerializedSubProgram& program)
{
    uint32_t length = 0;
    if (!reader.Word(length) || length > Remaining(reader.cursor, reader.end))
        return false;
    // One block copy: the code is most of an entry's bytes.
    if (!program.m_Code.resize_uninitialized(length))
        return false;
    // memcpy must not be given a null pointer even for zero bytes, so an entry without code skips
    // the call.
    if (length != 0)
        std::memcpy(program.m_Code.data(), reader.cursor, length);
    // The padding may be missing at the very end: the next read then fails on its own.
    const uint64_t padded = PaddedLength(length);
    reader.cursor +=
        padded <= Remaining(reader.cursor, reader.end) ? padded : Remaining(reader.cursor, reader.end);
    return true;
}

// Keeps one channel per target, where a later pair replaces the source of an earlier one. Pairs
// (0, 2) and (3, 2) leave a single channel from 3 to 2, yet set bits 0 and 3 of the source map.
// The stored map is merged in at the end, so bits are only ever added.
bool ReadChannels(EntryReader& reader, SerializedSubProgram& program)
{
    uint32_t sourceMap = 0;
    uint32_t count = 0;
    if (!reader.Word(sourceMap) || !reader.Word(count))
        return false;
    for (uint32_t i = 0; i < count; ++i)
    {
        EntryReader::Fields pair;
        if (!reader.Words(2, pair))
            return false;
        const int32_t source = static_cast<int32_t>(pair[0]);
        const int32_t target = static_cast<int32_t>(pair[1]);
        // The remainder keeps the shift below 32, as C++ requires: source 33 sets bit 1. This
        // comes before the target test, so a pair with target -1 still marks its source.
        program.m_Channels.m_SourceMap |= static_cast<int32_t>(1u << (pair[0] % 32));
        if (target == -1)
            continue;
        bool replaced = false;
        for (ShaderBindChannel& channel : program.m_Channels.m_Channels)
        {
            if (channel.target == target)
            {
                channel.source = source;
                replaced = true;
                break;
            }
        }
        if (!replaced)
            program.m_Channels.m_Channels.push_back(ShaderBindChannel{source, target});
    }
    program.m_Channels.m_SourceMap |= static_cast<int32_t>(sourceMap);
    return true;
}

// The calls that add members are not told which block they belong to, so order carries that: a
// buffer is added before its own members and before the next buffer.
bool ReadBlocks(EntryReader& reader, SerializedSubProgram& program)
{
    uint32_t blockCount = 0;
    if (!reader.Word(blockCount))
        return false;
    SerializedSubProgram::NameChars name("");
    for (uint32_t block = 0; block < blockCount; ++block)
    {
        EntryReader::Fields header;
        if (!reader.Name(name) || !reader.Words(2, header))
            return false;
        // Block 0 holds the parameters outside constant buffers.
        if (block != 0)
            program.AddConstantBuffer(name, static_cast<int32_t>(header[0]));
        const uint32_t memberCount = header[1];
        for (uint32_t member = 0; member < memberCount; ++member)
        {
            // type, rows, columns, is-matrix, array size, index
            EntryReader::Fields fields;
            if (!reader.Name(name) || !reader.Words(6, fields))
                return false;
            const int32_t type = static_cast<int32_t>(fields[0]);
            const int32_t arraySize = static_cast<int32_t>(fields[4]);
            const int32_t index = static_cast<int32_t>(fields[5]);
            // A vector passes on its column count and a matrix its row count; the other size is
            // dropped.
            if (fields[3] == 0)
                program.AddVectorParam(name, index, arraySize, type, static_cast<int32_t>(fields[2]));
            else
                program.AddMatrixParam(name, index, arraySize, type, static_cast<int32_t>(fields[1]));
        }
    }
    return true;
}

bool ReadBindings(EntryReader& reader, SerializedSubProgram& program)
{
    uint32_t count = 0;
    if (!reader.Word(count))
        return false;
    SerializedSubProgram::NameChars name("");
    for (uint32_t i = 0; i < count; ++i)
    {
        // kind, index, extra
        EntryReader::Fields fields;
        if (!reader.Name(name) || !reader.Words(3, fields))
            return false;
        const int32_t index = static_cast<int32_t>(fields[1]);
        const uint32_t extra = fields[2];
        switch (fields[0])
        {
        case kBindingTexture:
        {
            // The upper 24 bits hold the sampler index and the low 8 the dimension: 0x00000302 is
            // sampler 3, dimension 2, while 0xFFFFFF02 has no sampler and passes -1.
            const uint32_t sampler = extra >> 8;
            program.AddTextureParam(name, index,
                                    sampler == kNoSamplerIndex ? -1 : static_cast<int32_t>(sampler),
                                    static_cast<int32_t>(extra & 0xFF));
            break;
        }
        case kBindingConstantBuffer:
            program.AddConstantBufferBinding(name, index);
            break;
        case kBindingBuffer:
            program.AddBufferParam(name, index);
            break;
        case kBindingRandomWrite:
            program.AddRandomWriteParam(name, index, static_cast<int32_t>(extra));
            break;
        // The bind point comes from the index word and the sampler value from the extra word; the
        // name is read only to get past it.
        case kBindingSampler:
            program.AddSampler(extra, index);
            break;
        // An unknown kind is skipped without losing the place, since its name and three words are
        // already consumed.
        default:
            break;
        }
    }
    return true;
}
} // namespace

// The two output pointers are written only when kEntryFound is returned.
EntryLookup FindEntry(const uint8_t* blob, size_t blobSize, uint32_t index, const uint8_t** entryStart,
                      const uint8_t** entryEnd)
{
    if (blob == nullptr || blobSize == 0)
        return kEntryMissing;
    uint32_t count = 0;
    if (blobSize < 4)
        return kEntryDamaged;
    std::memcpy(&count, blob, 4);
    // A table of 3 entries needs 4 + 24 = 28 bytes. The 64-bit product keeps a huge count from
    // wrapping to a small size.
    if (4 + 8 * uint64_t(count) > blobSize)
        return kEntryDamaged;
    if (index >= count)
        return kEntryMissing;
    uint32_t range[2];
    std::memcpy(range, blob + 4 + 8 * uint64_t(index), sizeof(range));
    // Added in 64 bits, because offset 0xFFFFFFF0 with length 0x20 would wrap to 0x10 in 32 bits
    // and pass.
    if (uint64_t(range[0]) + range[1] > blobSize)
        return kEntryDamaged;
    *entryStart = blob + range[0];
    *entryEnd = blob + range[0] + range[1];
    return kEntryFound;
}

uint32_t PeekProgramBlobEntryType(const uint8_t* start, const uint8_t* end)
{
    uint32_t words[2];
    if (start == nullptr || Remaining(start, end) < sizeof(words))
        return 0;
    std::memcpy(words, start, sizeof(words));
    return words[0] == kEntryMagic ? words[1] : 0;
}

// Both cursor and out are left untouched on failure.
bool ReadBlobString(const uint8_t*& cursor, const uint8_t* end, core::string& out)
{
    const uint8_t* position = cursor;
    uint32_t length = 0;
    if (!ReadWord(position, end, length) || PaddedLength(length) > Remaining(position, end))
        return false;
    out.assign(reinterpret_cast<const char*>(position), length);
    cursor = position + PaddedLength(length);
    return true;
}

bool ReadProgramBlobEntry(const uint8_t* start, const uint8_t* end, SerializedSubProgram& into)
{
    into.BeginRefill();
    EntryReader reader{start, end};
    EntryReader::Fields header;
    // The order of the tests matters: start <= end must hold before the first bounds check, and
    // each section starts where the last one stopped. The header is one group of 6 words, 24
    // bytes, of which only the first two are used.
    const bool read = start != nullptr && start <= end && reader.Words(2 + kSkippedWords, header) &&
                      header[0] == kEntryMagic && ReadKeywords(reader, into) && ReadCode(reader, into) &&
                      ReadChannels(reader, into) && ReadBlocks(reader, into) && ReadBindings(reader, into);
    into.EndRefill();
    // The type is set only after a complete read, outside the refill bracket that is closed on
    // failure too.
    if (read)
        into.m_GpuProgramType = static_cast<int32_t>(header[1]);
    return read;
}

SerializedSubProgram* ReadProgramBlobEntry(const uint8_t* start, const uint8_t* end)
{
    if (start == nullptr || start > end)
        return nullptr;
    SerializedSubProgram* program = PLIMO_NEW(SerializedSubProgram, kMemShader)();
    if (!ReadProgramBlobEntry(start, end, *program))
    {
        PLIMO_DELETE(program, kMemShader);
        return nullptr;
    }
    return program;
}
} // namespace ProgramBlob
