#pragma once

#include "Platform/AudioKit/AudioKit.h"

#include <cstdint>

// Where a sound's bytes come from and how they become float frames. Every size, count and offset in the
// data is checked against what is really there: a damaged file is refused (19), an unknown one too (25).
namespace audiokit
{
struct SystemState;

// A window of bytes: part of a file read through the installed callbacks, or of memory.
class ByteSource
{
public:
    virtual ~ByteSource() = default;
    // Fewer bytes than asked at the end of the window, with kOK.
    virtual Result Read(void* buffer, unsigned bytes, unsigned* got) = 0;
    virtual Result Seek(unsigned position) = 0;
    unsigned Size() const { return m_Size; }
    unsigned Tell() const { return m_Position; }
    // The same window read on its own (each playing channel of a compressed sample reads its own).
    virtual ByteSource* Clone() const = 0;

protected:
    unsigned m_Size = 0;
    unsigned m_Position = 0;
};

// A sound's own file access; with any of the four missing the system's is used.
struct FileCallbacks
{
    FileOpenCallback open = nullptr;
    FileCloseCallback close = nullptr;
    FileReadCallback read = nullptr;
    FileSeekCallback seek = nullptr;
};

// length 0 reads to the end of the file. Null with the kit's answer when the file cannot be opened or
// the window lies past its end.
ByteSource* OpenFileSource(const SystemState& state, const FileCallbacks& own, const char* name,
                           unsigned offset, unsigned length, Result* result);
// The bytes stay the caller's; owning copies the window into the kit's own memory.
ByteSource* OpenMemorySource(const void* data, unsigned length, bool owning);
void CloseSource(ByteSource* source);

class Decoder
{
public:
    virtual ~Decoder() = default;
    // Up to count interleaved frames; fewer only at the end.
    virtual unsigned Read(float* frames, unsigned count) = 0;
    virtual bool Seek(uint64_t frame) = 0;

    SoundType type = kSoundTypeUnknown;
    SoundFormat format = kFormatNone;
    int channels = 0;
    int rate = 0;
    int bits = 0;
    uint64_t lengthFrames = 0;
};

// Takes the source (closed with the decoder). A hint other than unknown asks for that type only.
// Tracker modules are rendered at mixRate; the decoder's rate says what it became.
Result OpenDecoder(ByteSource* source, SoundType hint, int mixRate, Decoder** decoder);
void CloseDecoder(Decoder* decoder);
// A user sound's frames through its PCM callbacks; 37 for a description it cannot be read with.
Result OpenUserDecoder(Sound* sound, const CreateSoundExInfo& info, Decoder** decoder);

// A sample bank's members: offsets from the bank's start. Refused (25) unless the magic and version
// match; 19 when the table or a member lies outside the bank.
struct BankMember
{
    unsigned offset;
    unsigned size;
};
constexpr unsigned kBankMaxMembers = 4096;
Result ReadBankTable(ByteSource& source, BankMember* members, unsigned capacity, unsigned* count);
} // namespace audiokit
