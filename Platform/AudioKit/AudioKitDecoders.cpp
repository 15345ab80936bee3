/*
 * Turns encoded sound bytes into interleaved float frames. A ByteSource, over a window of a file
 * or a block of memory, feeds a decoder that OpenDecoder picks from the first four bytes and the
 * caller's hint; a sound filled by its owner's callback gets a decoder with no source. OpenDecoder
 * takes over the source even when it fails, and the decoder's destructor closes it. A decoder's
 * Open must succeed before Read or Seek, because it sets the format fields and length they rely
 * on. Read returns the frames it filled, so a short count means the end or a failure.
 */
#include "Platform/AudioKit/AudioKitDecoders.h"

#include "Platform/AudioKit/AudioKitMemory.h"
#include "Platform/AudioKit/AudioKitState.h"
#include "Platform/AudioKit/TrackerRandom.h"

#include <vorbis/vorbisfile.h>
#include <xmp.h>

#include <cstdio>
#include <cstring>

namespace audiokit
{
namespace
{
// The installed file callbacks, or stdio when none were installed.
struct FileAccess
{
    // The four belong together: a handle made by one set's open must go to the same set's read,
    // seek and close.
    FileOpenCallback open;
    FileCloseCallback close;
    FileReadCallback read;
    FileSeekCallback seek;
};

// Finds the length by seeking to the end and back, so the handle is handed over at byte 0. A
// length that can't be measured is reported as 0, which FileSource::Open then refuses for a
// non-zero offset or length.
Result StdioOpen(const char* name, int, unsigned* size, void** handle, void**)
{
    FILE* file = std::fopen(name, "rb");
    if (file == nullptr)
        return kErrFileNotFound;
    std::fseek(file, 0, SEEK_END);
    const long length = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);
    *size = length < 0 ? 0u : static_cast<unsigned>(length);
    *handle = file;
    return kOK;
}
Result StdioClose(void* handle, void*)
{
    return std::fclose(static_cast<FILE*>(handle)) == 0 ? kOK : kErrFileBad;
}
Result StdioRead(void* handle, void* buffer, unsigned bytes, unsigned* got, void*)
{
    *got = static_cast<unsigned>(std::fread(buffer, 1, bytes, static_cast<FILE*>(handle)));
    // A short read reports the end of the file along with the count it did get; FileSource::Read
    // relies on both.
    return *got < bytes ? kErrFileEOF : kOK;
}
Result StdioSeek(void* handle, unsigned position, void*)
{
    return std::fseek(static_cast<FILE*>(handle), position, SEEK_SET) == 0 ? kOK : kErrFileCouldNotSeek;
}

// A window of a file, m_Offset to m_Offset + m_Size, read as if it were a whole file. Positions
// seen by decoders are relative to the window, which is how one member of a bank plays without
// knowing about its neighbours.
class FileSource : public ByteSource
{
public:
    FileSource(const FileAccess& access, unsigned offset) : m_Access(access), m_Offset(offset) {}
    ~FileSource() override
    {
        // The handle is null when Open failed or was not reached, so close runs just for a file
        // that did open.
        if (m_Handle != nullptr)
            m_Access.close(m_Handle, m_UserData);
        if (m_Name != nullptr)
            KitFree(m_Name, kMemoryStreamFile);
    }

    // A length of 0 means from the offset to the end of the file. On failure the object is still
    // fit to be destroyed, and the caller must do that with CloseSource.
    Result Open(const char* name, unsigned length)
    {
        const size_t nameLength = std::strlen(name);
        // Keeps its own copy of the name, since Clone opens the file again later, when the
        // caller's string may be gone.
        m_Name = static_cast<char*>(KitAlloc(nameLength + 1, kMemoryStreamFile));
        if (m_Name == nullptr)
            return kErrMemory;
        std::memcpy(m_Name, name, nameLength + 1);
        unsigned fileSize = 0;
        const Result opened = m_Access.open(name, 0, &fileSize, &m_Handle, &m_UserData);
        if (opened != kOK)
        {
            // An open callback may have written to the handle before failing; clearing it keeps
            // the destructor from closing it.
            m_Handle = nullptr;
            return opened;
        }
        // The offset is tested first so that fileSize - m_Offset can't wrap. With a 120-byte file
        // and offset 100, a length of 50 is refused because 20 bytes remain.
        if (m_Offset > fileSize || (length != 0 && length > fileSize - m_Offset))
            return kErrFileBad;
        m_Size = length != 0 ? length : fileSize - m_Offset;
        // Stores the length as asked for, not the resolved one, so a clone opened with 0 again
        // runs to the end of the file.
        m_Length = length;
        return m_Access.seek(m_Handle, m_Offset, m_UserData) == kOK ? kOK : kErrFileCouldNotSeek;
    }

    // Reading at the end of the window succeeds with *got at 0. Callers that need an exact amount
    // must check the count as well, as ReadExactly does.
    Result Read(void* buffer, unsigned bytes, unsigned* got) override
    {
        *got = 0;
        // Clips the request to the window so a bank member can't run into the next one. The
        // subtraction relies on m_Position staying at or below m_Size, which Seek also enforces.
        const unsigned wanted = bytes < m_Size - m_Position ? bytes : m_Size - m_Position;
        if (wanted == 0)
            return kOK;
        const Result result = m_Access.read(m_Handle, buffer, wanted, got, m_UserData);
        // Advances by what was delivered, even on an error, to stay level with the file's own
        // position.
        m_Position += *got;
        // The end of the file isn't an error here: the short count already tells it.
        return result == kOK || result == kErrFileEOF ? kOK : result;
    }

    // Seeking to exactly m_Size is allowed and leaves nothing to read. The position changes only
    // when the callback succeeds.
    Result Seek(unsigned position) override
    {
        if (position > m_Size)
            return kErrFileCouldNotSeek;
        const Result result = m_Access.seek(m_Handle, m_Offset + position, m_UserData);
        if (result == kOK)
            m_Position = position;
        return result;
    }

    // Opens the file a second time, so the clone has its own handle and position and can be read
    // independently of this one. Returns null when memory runs out or the file can't be opened
    // again.
    ByteSource* Clone() const override
    {
        FileSource* copy = KitNew<FileSource>(kMemoryStreamFile, m_Access, m_Offset);
        if (copy != nullptr && copy->Open(m_Name, m_Length) != kOK)
        {
            CloseSource(copy);
            return nullptr;
        }
        return copy;
    }

private:
    FileAccess m_Access;
    unsigned m_Offset;
    // The length passed to Open, where 0 stands for the rest of the file; m_Size holds the
    // resolved one.
    unsigned m_Length = 0;
    char* m_Name = nullptr;
    void* m_Handle = nullptr;
    void* m_UserData = nullptr;
};

// Reads from a block of memory that it either owns and frees or merely borrows. Borrowed bytes
// must outlive the source.
class MemorySource : public ByteSource
{
public:
    MemorySource(const uint8_t* data, unsigned length, bool owned) : m_Data(data), m_Owned(owned)
    {
        m_Size = length;
    }
    ~MemorySource() override
    {
        if (m_Owned)
            KitFree(const_cast<uint8_t*>(m_Data), kMemoryNormal);
    }
    // Copies what is left when asked for more, and succeeds with a count of 0 at the end, the same
    // contract as FileSource::Read.
    Result Read(void* buffer, unsigned bytes, unsigned* got) override
    {
        *got = bytes < m_Size - m_Position ? bytes : m_Size - m_Position;
        std::memcpy(buffer, m_Data + m_Position, *got);
        m_Position += *got;
        return kOK;
    }
    Result Seek(unsigned position) override
    {
        if (position > m_Size)
            return kErrFileCouldNotSeek;
        m_Position = position;
        return kOK;
    }
    ByteSource* Clone() const override
    {
        // The clone shares the bytes and is marked as not owning them, so they are freed once. It
        // must therefore not be read after an owning original has been closed.
        return KitNew<MemorySource>(kMemoryStreamFile, m_Data, m_Size, false);
    }

private:
    const uint8_t* m_Data;
    bool m_Owned;
};

// Assembles little-endian values byte by byte, so the pointer needs no alignment and the host's
// byte order doesn't matter.
uint16_t U16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t U32(const uint8_t* p)
{
    // Each byte is widened to unsigned before the shift; shifting a promoted int by 24 could run
    // into its sign bit.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// True when the whole amount arrived. The count is compared because a source reports success for a
// short read at its end.
bool ReadExactly(ByteSource& source, void* buffer, unsigned bytes)
{
    unsigned got = 0;
    return source.Read(buffer, bytes, &got) == kOK && got == bytes;
}

// Step index change for each 4-bit code. The top bit is just the sign, so the second half repeats
// the first: small magnitudes lower the step by one place, large ones raise it by up to 8.
const int kImaIndexTable[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};
// The 89 IMA step sizes; an index into them must stay within 0 to 88.
const int kImaStepTable[89] = {
    7,    8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,   28,
    31,   34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,  118,
    130,  143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,  494,
    544,  598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878, 2066,
    2272, 2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845, 8630,
    9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

// RIFF WAVE: PCM of 8, 16, 24 or 32 bits, 32-bit float, or IMA ADPCM.
class WavDecoder : public Decoder
{
public:
    // How the data chunk is stored. For kPCM the sample width comes from bits; kFloat shares its
    // 32 bits with integer PCM, so the two must be told apart here.
    enum Codec
    {
        kPCM,
        kFloat,
        kIma,
    };
    ~WavDecoder() override
    {
        KitFree(m_Block, kMemoryStreamDecode);
        KitFree(m_Decoded, kMemoryStreamDecode);
        CloseSource(m_Source);
    }

    // Walks the chunks until it meets the data chunk, which must come after a format chunk. Takes
    // the source first, so the destructor closes it whichever check fails.
    Result Open(ByteSource* source)
    {
        m_Source = source;
        uint8_t header[12];
        if (!ReadExactly(*source, header, 12) || std::memcmp(header, "RIFF", 4) != 0 ||
            std::memcmp(header + 8, "WAVE", 4) != 0)
            return kErrFormat;
        bool haveFormat = false;
        unsigned at = 12;
        unsigned samplesPerBlock = 0;
        for (;;)
        {
            uint8_t chunk[8];
            // Seeks to each chunk by its computed offset, so it makes no difference how much of
            // the previous body was read.
            if (source->Seek(at) != kOK || !ReadExactly(*source, chunk, 8))
                return kErrFileBad;
            const uint32_t size = U32(chunk + 4);
            // The 8 header bytes were just read, so body is within the source and Size() - body
            // can't wrap.
            const unsigned body = at + 8;
            if (size > source->Size() - body)
            {
                // Writers that stream leave the data size open; anything else past the end is damage.
                if (std::memcmp(chunk, "data", 4) != 0 || size != 0xFFFFFFFFu)
                    return kErrFileBad;
            }
            if (std::memcmp(chunk, "fmt ", 4) == 0)
            {
                uint8_t fmt[40] = {};
                // Reads at most the 40 bytes used here; a shorter chunk leaves the rest of fmt at
                // zero.
                if (size < 16 || !ReadExactly(*source, fmt, size < 40 ? size : 40))
                    return kErrFileBad;
                unsigned tag = U16(fmt);
                channels = U16(fmt + 2);
                rate = static_cast<int>(U32(fmt + 4));
                m_BlockAlign = U16(fmt + 12);
                bits = U16(fmt + 14);
                // An extensible format carries the real format tag in the first two bytes of its
                // sub-format field, at offset 24.
                if (tag == 0xFFFE && size >= 40)
                    tag = U16(fmt + 24);
                // The IMA extension states the frames in a block, which is checked below against
                // the block size.
                if (tag == 0x11 && size >= 20)
                    samplesPerBlock = U16(fmt + 18);
                // Rejecting a zero channel count or block size here also guards the divisions that
                // follow.
                if (channels < 1 || channels > 16 || rate < 1000 || rate > 384000 || m_BlockAlign == 0)
                    return kErrFileBad;
                // Requires tightly packed frames, since Read and Seek treat m_BlockAlign as the
                // size of one frame. Stereo at 24 bits must give 6.
                if (tag == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32) &&
                    m_BlockAlign == static_cast<unsigned>(channels * bits / 8))
                    m_Codec = kPCM;
                else if (tag == 3 && bits == 32 && m_BlockAlign == static_cast<unsigned>(channels * 4))
                    m_Codec = kFloat;
                else if (tag == 0x11 && bits == 4 && m_BlockAlign > 4u * channels &&
                         samplesPerBlock == (m_BlockAlign - 4u * channels) * 8u / (4u * channels) + 1u)
                    m_Codec = kIma;
                else
                    return kErrFormat;
                haveFormat = true;
            }
            else if (std::memcmp(chunk, "data", 4) == 0)
            {
                if (!haveFormat)
                    return kErrFileBad;
                m_DataOffset = body;
                // An open-ended size is cut to the bytes that are there, so the length comes from
                // the real data.
                m_DataSize = size > source->Size() - body ? source->Size() - body : size;
                break;
            }
            // Chunks start on even offsets, so an odd size has one pad byte: a body at 20 with
            // size 5 puts the next chunk at 26.
            at = body + size + (size & 1u);
            // The first test catches a 32-bit wrap, which would otherwise send the walk backwards.
            if (at < body || at > source->Size())
                return kErrFileBad;
        }
        type = kSoundTypeWav;
        if (m_Codec == kIma)
        {
            m_SamplesPerBlock = samplesPerBlock;
            // A partial block at the end is not counted, so lengthFrames is a whole number of
            // blocks; Seek depends on this for the end position.
            const uint64_t blocks = m_DataSize / m_BlockAlign;
            lengthFrames = blocks * samplesPerBlock;
            format = kFormatPCM16;
            m_Block = static_cast<uint8_t*>(KitAlloc(m_BlockAlign, kMemoryStreamDecode));
            m_Decoded = static_cast<float*>(
                KitAlloc(sizeof(float) * samplesPerBlock * channels, kMemoryStreamDecode));
            if (m_Block == nullptr || m_Decoded == nullptr)
                return kErrMemory;
        }
        else
        {
            lengthFrames = m_DataSize / m_BlockAlign;
            // Integer data of any width is reported as 16-bit, while bits keeps the width in the
            // file. Read delivers floats in either case.
            format = m_Codec == kFloat ? kFormatPCMFloat : kFormatPCM16;
            m_Block = static_cast<uint8_t*>(KitAlloc(kStaging, kMemoryStreamDecode));
            if (m_Block == nullptr)
                return kErrMemory;
        }
        return Seek(0) ? kOK : kErrFileBad;
    }

    // IMA data is copied out of one decoded block at a time, the rest is converted through the
    // staging buffer. Ends early at the end of the sound or when the source runs dry.
    unsigned Read(float* frames, unsigned count) override
    {
        unsigned done = 0;
        while (done < count && m_Frame < lengthFrames)
        {
            if (m_Codec == kIma)
            {
                if (m_DecodedAvailable == 0 && !DecodeBlock())
                    break;
                const unsigned take = count - done < m_DecodedAvailable ? count - done : m_DecodedAvailable;
                // The unread frames are the tail of the decoded block. With 505 frames to a block
                // and 315 left, copying starts at frame 190.
                const unsigned from = m_SamplesPerBlock - m_DecodedAvailable;
                std::memcpy(frames + static_cast<size_t>(done) * channels,
                            m_Decoded + static_cast<size_t>(from) * channels,
                            sizeof(float) * take * channels);
                m_DecodedAvailable -= take;
                done += take;
                m_Frame += take;
                continue;
            }
            // Whole frames that fit in the staging buffer: 4096 for 16-bit stereo. The accepted
            // formats have frames of at most 64 bytes, so this is not zero.
            unsigned take = kStaging / m_BlockAlign;
            if (take > count - done)
                take = count - done;
            if (take > lengthFrames - m_Frame)
                take = static_cast<unsigned>(lengthFrames - m_Frame);
            unsigned got = 0;
            if (m_Source->Read(m_Block, take * m_BlockAlign, &got) != kOK || got < m_BlockAlign)
                break;
            // Converts just the whole frames that arrived when the source gave less than asked.
            take = got / m_BlockAlign;
            Convert(m_Block, frames + static_cast<size_t>(done) * channels, take * channels);
            done += take;
            m_Frame += take;
        }
        return done;
    }

    // Accepts lengthFrames itself, after which Read returns 0.
    bool Seek(uint64_t frame) override
    {
        if (frame > lengthFrames)
            return false;
        if (m_Codec == kIma)
        {
            // A block can only be decoded from its header, so this goes to the start of the block
            // and skips into it. For frame 1200 with 505 frames to a block, that is block 2, which
            // starts at 1010, and a skip of 190.
            const uint64_t block = frame / m_SamplesPerBlock;
            if (m_Source->Seek(static_cast<unsigned>(m_DataOffset + block * m_BlockAlign)) != kOK)
                return false;
            m_Frame = block * m_SamplesPerBlock;
            m_DecodedAvailable = 0;
            const unsigned skip = static_cast<unsigned>(frame - m_Frame);
            // A target on a block boundary decodes nothing yet. Seeking to the very end needs
            // this, since there is no block to decode there.
            if (skip > 0)
            {
                if (!DecodeBlock())
                    return false;
                m_DecodedAvailable -= skip;
                m_Frame += skip;
            }
            return true;
        }
        if (m_Source->Seek(static_cast<unsigned>(m_DataOffset + frame * m_BlockAlign)) != kOK)
            return false;
        m_Frame = frame;
        return true;
    }

private:
    static constexpr unsigned kStaging = 16384;

    // Turns raw samples into floats from -1 up to about 1. Counts samples, not frames, so the
    // caller multiplies by the channels.
    void Convert(const uint8_t* in, float* out, unsigned samples) const
    {
        for (unsigned i = 0; i < samples; ++i)
        {
            // Float data is sent to case 0, because its bits value of 32 would otherwise select
            // the integer conversion in the default case.
            switch (m_Codec == kFloat ? 0 : bits)
            {
            case 0:
                std::memcpy(&out[i], in + i * 4, 4);
                break;
            case 8:
                // 8-bit WAV samples are unsigned with silence at 128: 0 becomes -1 and 255 becomes
                // about 0.992.
                out[i] = (static_cast<int>(in[i]) - 128) / 128.0f;
                break;
            case 16:
                out[i] = static_cast<int16_t>(U16(in + i * 2)) / 32768.0f;
                break;
            case 24:
            {
                const uint8_t* p = in + i * 3;
                // Places the three bytes at the top of a 32-bit word so the sample's sign bit
                // becomes the word's. Bytes 00 00 80 give -2147483648, which scales to -1.
                const int32_t v = static_cast<int32_t>((static_cast<uint32_t>(p[0]) << 8) |
                                                       (static_cast<uint32_t>(p[1]) << 16) |
                                                       (static_cast<uint32_t>(p[2]) << 24));
                out[i] = static_cast<float>(v / 2147483648.0);
                break;
            }
            default:
                out[i] = static_cast<float>(static_cast<int32_t>(U32(in + i * 4)) / 2147483648.0);
                break;
            }
        }
    }

    // Decodes the block at the source's position into m_Decoded as interleaved floats and marks
    // all its frames unread. A truncated block fails and leaves m_DecodedAvailable alone.
    bool DecodeBlock()
    {
        if (!ReadExactly(*m_Source, m_Block, m_BlockAlign))
            return false;
        for (int c = 0; c < channels; ++c)
        {
            const uint8_t* head = m_Block + 4 * c;
            int predictor = static_cast<int16_t>(U16(head));
            // The starting index comes from the file as a byte up to 255, so it is limited before
            // it is used on the step table.
            int index = head[2] > 88 ? 88 : head[2];
            // The header's sample is the block's first output frame, which is why the codes start
            // at sample 1.
            m_Decoded[c] = predictor / 32768.0f;
            unsigned sample = 1;
            // After the headers, 4 bytes (8 samples) per channel in turn.
            for (unsigned group = 0; sample < m_SamplesPerBlock; ++group)
            {
                // In stereo the headers take bytes 0 to 7, then channel 0 has bytes 8 to 11,
                // channel 1 has 12 to 15, and channel 0 goes on at 16.
                const uint8_t* bytes = m_Block + 4u * channels + (group * channels + c) * 4u;
                for (unsigned n = 0; n < 8 && sample < m_SamplesPerBlock; ++n, ++sample)
                {
                    // The low half of each byte comes first in time.
                    const int nibble = (bytes[n / 2] >> ((n & 1) * 4)) & 0xF;
                    const int step = kImaStepTable[index];
                    // Builds the difference from shifted parts of the step, which must be added
                    // separately to keep the format's rounding. With step 7 and code 7 it is 0 + 1
                    // + 3 + 7 = 11, and the index then rises by 8 to step 16.
                    int diff = step >> 3;
                    if (nibble & 1)
                        diff += step >> 2;
                    if (nibble & 2)
                        diff += step >> 1;
                    if (nibble & 4)
                        diff += step;
                    predictor += (nibble & 8) ? -diff : diff;
                    // Both values are limited after each code because they carry into the next
                    // one; a different order of limiting would drift from what the encoder
                    // tracked.
                    predictor = predictor < -32768 ? -32768 : (predictor > 32767 ? 32767 : predictor);
                    index += kImaIndexTable[nibble];
                    index = index < 0 ? 0 : (index > 88 ? 88 : index);
                    m_Decoded[sample * channels + c] = predictor / 32768.0f;
                }
            }
        }
        m_DecodedAvailable = m_SamplesPerBlock;
        return true;
    }

    ByteSource* m_Source = nullptr;
    Codec m_Codec = kPCM;
    unsigned m_BlockAlign = 0;
    unsigned m_DataOffset = 0;
    unsigned m_DataSize = 0;
    unsigned m_SamplesPerBlock = 0;
    // The next frame Read will deliver, counted from the start of the sound.
    uint64_t m_Frame = 0;
    uint8_t* m_Block = nullptr;
    float* m_Decoded = nullptr;
    // Frames of m_Decoded not yet read, taken from its end; 0 makes Read decode another block.
    unsigned m_DecodedAvailable = 0;
};

// Gives vorbisfile its fread-style reader over a ByteSource. An error looks like the end of the
// data, as both return 0, and the zero-size test also protects the division below.
size_t OggRead(void* buffer, size_t size, size_t count, void* source)
{
    unsigned got = 0;
    const size_t bytes = size * count;
    if (size == 0 ||
        static_cast<ByteSource*>(source)->Read(
            buffer, bytes > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<unsigned>(bytes), &got) != kOK)
        return 0;
    return got / size;
}
// Works out the target in 64 bits so that negative offsets and sums past the end can be checked
// before narrowing to unsigned.
int OggSeek(void* source, ogg_int64_t offset, int whence)
{
    ByteSource& bytes = *static_cast<ByteSource*>(source);
    const int64_t base = whence == SEEK_SET ? 0 : (whence == SEEK_CUR ? bytes.Tell() : bytes.Size());
    const int64_t target = base + offset;
    if (target < 0 || target > bytes.Size())
        return -1;
    return bytes.Seek(static_cast<unsigned>(target)) == kOK ? 0 : -1;
}
long OggTell(void* source)
{
    return static_cast<long>(static_cast<ByteSource*>(source)->Tell());
}

// For each WAV channel (front left, front right, centre, low frequency, back, side), the Vorbis channel
// that holds it; null where the two orders agree.
const uint8_t* VorbisToWavOrder(int channels)
{
    static const uint8_t kThree[] = {0, 2, 1};
    static const uint8_t kFive[] = {0, 2, 1, 3, 4};
    // WAV order wants front right second and low frequency fourth; Vorbis keeps those at 2 and 5,
    // after left and centre.
    static const uint8_t kSix[] = {0, 2, 1, 5, 3, 4};
    static const uint8_t kSeven[] = {0, 2, 1, 6, 5, 3, 4};
    static const uint8_t kEight[] = {0, 2, 1, 7, 5, 6, 3, 4};
    switch (channels)
    {
    case 3:
        return kThree;
    case 5:
        return kFive;
    case 6:
        return kSix;
    case 7:
        return kSeven;
    case 8:
        return kEight;
    default:
        return nullptr;
    }
}

// Plays Ogg Vorbis through vorbisfile, which calls back into the source for its bytes. The source
// must stay alive until ov_clear is done.
class OggDecoder : public Decoder
{
public:
    ~OggDecoder() override
    {
        // m_Open tells whether the library accepted the file, since ov_clear is wanted just for a
        // file that opened.
        if (m_Open)
            ov_clear(&m_File);
        CloseSource(m_Source);
    }

    Result Open(ByteSource* source)
    {
        m_Source = source;
        char magic[4];
        // The signature check moved the source, and the library expects to begin at byte 0.
        if (!ReadExactly(*source, magic, 4) || std::memcmp(magic, "OggS", 4) != 0 || source->Seek(0) != kOK)
            return kErrFormat;
        // The close callback is null, so ov_clear leaves the source alone and the destructor
        // closes it once.
        const ov_callbacks callbacks = {&OggRead, &OggSeek, nullptr, &OggTell};
        if (ov_open_callbacks(source, &m_File, nullptr, 0, callbacks) != 0)
            return kErrFileBad;
        m_Open = true;
        const vorbis_info* info = ov_info(&m_File, 0);
        if (info == nullptr || info->channels < 1 || info->channels > 16 || info->rate < 1000)
            return kErrFileBad;
        type = kSoundTypeOgg;
        format = kFormatPCM16;
        channels = info->channels;
        rate = static_cast<int>(info->rate);
        bits = 16;
        // A chained file plays its links while they keep the first one's channels and rate: the sound has
        // one format, and a link of another ends it.
        ogg_int64_t total = 0;
        m_Links = 0;
        // Stops at the first link that differs. With links at 44100, 44100 and 48000 Hz, two are
        // counted, and the length is the sum of those two.
        for (long link = 0; link < ov_streams(&m_File); ++link)
        {
            const vorbis_info* linkInfo = ov_info(&m_File, static_cast<int>(link));
            const ogg_int64_t linkTotal = ov_pcm_total(&m_File, static_cast<int>(link));
            if (linkInfo == nullptr || linkInfo->channels != channels || linkInfo->rate != info->rate ||
                linkTotal < 0)
                break;
            total += linkTotal;
            ++m_Links;
        }
        // Opening a chained file reads its last link's headers and leaves the first read in that link.
        if (m_Links == 0 || ov_pcm_seek(&m_File, 0) != 0)
            return kErrFileBad;
        lengthFrames = static_cast<uint64_t>(total);
        return kOK;
    }

    // The library returns fewer frames than asked at a time, so this loops until the request is
    // filled, the usable links end or an error comes back.
    unsigned Read(float* frames, unsigned count) override
    {
        unsigned done = 0;
        while (done < count)
        {
            float** pcm = nullptr;
            const long got = ov_read_float(&m_File, &pcm, static_cast<int>(count - done), &m_Section);
            // The frames of a link past the sound's format are not its own.
            if (got <= 0 || m_Section < 0 || m_Section >= m_Links)
                break;
            // From here to the end of the loop body, count is the number of channels and hides the
            // parameter of the same name.
            const int count = channels;
            float* into = frames + static_cast<size_t>(done) * count;
            if (count == 1)
                std::memcpy(into, pcm[0], sizeof(float) * static_cast<size_t>(got));
            else
            {
                // The library hands out one array per channel, in Vorbis order; this interleaves
                // them in WAV order.
                const uint8_t* order = VorbisToWavOrder(count);
                for (int c = 0; c < count; ++c)
                {
                    const float* from = pcm[order != nullptr ? order[c] : c];
                    for (long f = 0; f < got; ++f)
                        into[f * count + c] = from[f];
                }
            }
            done += static_cast<unsigned>(got);
        }
        return done;
    }

    bool Seek(uint64_t frame) override
    {
        return frame <= lengthFrames && ov_pcm_seek(&m_File, static_cast<ogg_int64_t>(frame)) == 0;
    }

private:
    ByteSource* m_Source = nullptr;
    OggVorbis_File m_File = {};
    bool m_Open = false;
    // The link the last read came from, written by ov_read_float and compared with m_Links.
    int m_Section = 0;
    // The leading links in the first one's format.
    long m_Links = 0;
};

// The tags a four-character MOD signature at byte 1080 may hold: the common ones and the channel counts
// written as "6CHN" or "12CH".
bool IsModTag(const uint8_t* tag)
{
    static const char* const kTags[] = {"M.K.", "M!K!", "M&K!", "FLT4", "FLT8", "CD81", "OKTA", "OCTA"};
    for (const char* known : kTags)
        if (std::memcmp(tag, known, 4) == 0)
            return true;
    const auto digit = [](uint8_t c) { return c >= '0' && c <= '9'; };
    if (digit(tag[0]) && std::memcmp(tag + 1, "CHN", 3) == 0)
        return true;
    return digit(tag[0]) && digit(tag[1]) &&
           (std::memcmp(tag + 2, "CH", 2) == 0 || std::memcmp(tag + 2, "CN", 2) == 0);
}

// Only it, xm, s3m and mod are trackers to the kit: their signatures are checked here, so the library's
// many other loaders never see outside bytes.
bool IsTrackerModule(ByteSource& source)
{
    // 48 bytes reach the end of the furthest of these signatures, four bytes at 44. A shorter
    // source still passes the read, so each test checks got first.
    uint8_t head[48] = {};
    unsigned got = 0;
    if (source.Seek(0) != kOK || source.Read(head, sizeof(head), &got) != kOK)
        return false;
    if ((got >= 4 && std::memcmp(head, "IMPM", 4) == 0) ||
        (got >= 17 && std::memcmp(head, "Extended Module: ", 17) == 0) ||
        (got >= 48 && std::memcmp(head + 44, "SCRM", 4) == 0))
        return true;
    uint8_t tag[4];
    // The tag at 1080 needs 1084 bytes. The source is left wherever the checks ended, so the
    // caller must seek back before loading.
    return source.Size() >= 1084 && source.Seek(1080) == kOK && ReadExactly(source, tag, 4) && IsModTag(tag);
}

unsigned long TrackerRead(void* buffer, unsigned long size, unsigned long count, void* source)
{
    unsigned got = 0;
    const unsigned long bytes = size * count;
    // unsigned long may be 32 bits, where size * count can wrap; dividing back exposes that, and
    // the read then returns 0.
    if (size == 0 || (count != 0 && bytes / count != size) ||
        static_cast<ByteSource*>(source)->Read(
            buffer, bytes > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<unsigned>(bytes), &got) != kOK)
        return 0;
    return got / size;
}
int TrackerSeek(void* source, long offset, int whence)
{
    return OggSeek(source, offset, whence);
}
long TrackerTell(void* source)
{
    return OggTell(source);
}

// A tracker module rendered as 16-bit stereo at the mixing rate (within the library's range), once
// through its order list: the kit's own loop modes repeat it, so the module's jump back to its start
// ends the sound and the length stays what the kit reports.
class TrackerDecoder : public Decoder
{
public:
    ~TrackerDecoder() override
    {
        // Undoes Open in reverse. The flags record how far it got, so a failure halfway releases
        // just what was set up.
        if (m_Playing)
            xmp_end_player(m_Context);
        if (m_Loaded)
            xmp_release_module(m_Context);
        if (m_Context != nullptr)
            xmp_free_context(m_Context);
        CloseSource(m_Source);
    }

    Result Open(ByteSource* source, int mixRate)
    {
        m_Source = source;
        if (!IsTrackerModule(*source) || source->Seek(0) != kOK)
            return kErrFormat;
        // Placed before the library calls here, and likewise in Read and Seek. Restart resets
        // m_Random while its caller holds this scope.
        TrackerRandomScope random(m_Random);
        m_Context = xmp_create_context();
        if (m_Context == nullptr)
            return kErrMemory;
        // With no close callback the source remains the decoder's to close.
        const xmp_callbacks callbacks = {&TrackerRead, &TrackerSeek, &TrackerTell, nullptr};
        if (xmp_load_module_from_callbacks(m_Context, source, callbacks) != 0)
            return kErrFileBad;
        m_Loaded = true;
        // rate must be set before Restart, which passes it to the player. It can differ from the
        // mixing rate: 96000 becomes 48000.
        rate = mixRate < XMP_MIN_SRATE ? XMP_MIN_SRATE : (mixRate > 48000 ? 48000 : mixRate);
        if (!Restart())
            return kErrFileBad;
        xmp_get_frame_info(m_Context, &m_Info);
        if (m_Info.total_time <= 0)
            return kErrFileBad;
        type = kSoundTypeTracker;
        format = kFormatPCM16;
        channels = 2;
        bits = 16;
        // total_time is in milliseconds, and the product needs 64 bits: 90500 ms at 48000 Hz is
        // 4344000000 before the division, which yields 4344000 frames.
        lengthFrames = static_cast<uint64_t>(m_Info.total_time) * static_cast<uint64_t>(rate) / 1000u;
        return kOK;
    }

    unsigned Read(float* frames, unsigned count) override
    {
        TrackerRandomScope random(m_Random);
        return Render(frames, count);
    }

    bool Seek(uint64_t frame) override
    {
        if (frame > lengthFrames)
            return false;
        TrackerRandomScope random(m_Random);
        // The player only runs forward: an earlier frame renders again from the start.
        if (frame < m_Frame && !Restart())
            return false;
        // Renders and drops frames until the target is reached, so the cost grows with the
        // distance. Pieces of at most 65536 frames keep the 64-bit difference within Render's
        // unsigned count.
        while (m_Frame < frame)
            if (Render(nullptr, static_cast<unsigned>(frame - m_Frame < 65536u ? frame - m_Frame : 65536u)) ==
                0)
                return false;
        return true;
    }

private:
    // Starts the player over at the first frame and clears what was left of the old tick. If the
    // player won't start, m_Playing is false and the destructor doesn't end it.
    bool Restart()
    {
        if (m_Playing)
            xmp_end_player(m_Context);
        // From the start the variations are drawn again as on the first pass.
        m_Random = kTrackerRandomSeed;
        m_Playing = xmp_start_player(m_Context, rate, 0) == 0;
        m_Frame = 0;
        m_Pending = 0;
        m_Ended = false;
        return m_Playing;
    }

    // Up to count frames into out (dropped when null); silence after the song's last tick up to the
    // length its scan gave.
    unsigned Render(float* out, unsigned count)
    {
        unsigned done = 0;
        while (done < count && m_Frame < lengthFrames)
        {
            unsigned take = count - done;
            if (take > lengthFrames - m_Frame)
                take = static_cast<unsigned>(lengthFrames - m_Frame);
            // Fetches another tick only once the last one is used up, because m_Info.buffer points
            // at the player's own memory, which the next tick reuses.
            if (m_Pending == 0 && !m_Ended)
            {
                m_Ended = xmp_play_frame(m_Context) != 0;
                if (!m_Ended)
                {
                    xmp_get_frame_info(m_Context, &m_Info);
                    // A loop count above 0 means the module has jumped back, so this tick belongs
                    // to a second pass and is thrown away.
                    m_Ended = m_Info.loop_count > 0 || m_Info.buffer == nullptr;
                    // A frame is two 16-bit samples, 4 bytes: a buffer of 3840 bytes holds 960
                    // frames.
                    m_Pending = m_Ended ? 0u : static_cast<unsigned>(m_Info.buffer_size) / 4u;
                    m_PendingAt = 0;
                }
                // Goes round again to act on the new state, which also copes with a tick that
                // holds no frames.
                continue;
            }
            if (m_Ended)
            {
                if (out != nullptr)
                    std::memset(out + static_cast<size_t>(done) * 2, 0, sizeof(float) * 2 * take);
            }
            else
            {
                // A request may span ticks. Asking for 1024 frames with ticks of 960 takes 960,
                // then 64 from the next, leaving m_Pending at 896 and m_PendingAt at 64.
                if (take > m_Pending)
                    take = m_Pending;
                if (out != nullptr)
                {
                    const int16_t* from = static_cast<const int16_t*>(m_Info.buffer) + m_PendingAt * 2;
                    float* into = out + static_cast<size_t>(done) * 2;
                    for (unsigned i = 0; i < take * 2; ++i)
                        into[i] = from[i] / 32768.0f;
                }
                m_Pending -= take;
                m_PendingAt += take;
            }
            done += take;
            m_Frame += take;
        }
        return done;
    }

    ByteSource* m_Source = nullptr;
    xmp_context m_Context = nullptr;
    bool m_Loaded = false;
    bool m_Playing = false;
    // Set once the song is over, and kept until Restart; from then on Render fills with silence.
    bool m_Ended = false;
    uint64_t m_Frame = 0;
    // The frames of the player's last tick not yet handed out.
    unsigned m_Pending = 0;
    // Frames of the current tick already used, the offset of the next one in m_Info.buffer.
    unsigned m_PendingAt = 0;
    xmp_frame_info m_Info = {};
    uint32_t m_Random = kTrackerRandomSeed;
};

// Asks the owner for bytes in its own format and converts them; the owner's set-position callback
// answers seeks (without one only the start can be reached again, and only before any read).
class UserDecoder : public Decoder
{
public:
    ~UserDecoder() override { KitFree(m_Bytes, kMemoryStreamDecode); }

    // Expects settings that OpenUserDecoder has checked: at least one channel, a known format and
    // room for one frame or more.
    Result Open(Sound* sound, const CreateSoundExInfo& info)
    {
        m_Sound = sound;
        m_Read = info.pcmReadCallback;
        m_SetPosition = info.pcmSetPosCallback;
        m_BytesPerSample = info.format == kFormatPCM16 ? 2u : 4u;
        type = kSoundTypeUnknown;
        format = info.format;
        channels = info.numChannels;
        rate = info.defaultFrequency;
        bits = static_cast<int>(m_BytesPerSample * 8);
        // The length is given in bytes, and a partial frame at its end is dropped: 4102 bytes of
        // 16-bit stereo are 1025 frames.
        lengthFrames = info.length / (m_BytesPerSample * static_cast<unsigned>(channels));
        m_Bytes = static_cast<uint8_t*>(
            KitAlloc(kChunkFrames * m_BytesPerSample * static_cast<unsigned>(channels), kMemoryStreamDecode));
        return m_Bytes != nullptr ? kOK : kErrMemory;
    }

    // Asks the callback for at most 1024 frames at a time, so 1025 frames take two calls, the
    // second for one frame.
    unsigned Read(float* frames, unsigned count) override
    {
        unsigned done = 0;
        while (done < count && m_Frame < lengthFrames && !m_Failed)
        {
            unsigned take = count - done < kChunkFrames ? count - done : kChunkFrames;
            if (take > lengthFrames - m_Frame)
                take = static_cast<unsigned>(lengthFrames - m_Frame);
            const unsigned samples = take * static_cast<unsigned>(channels);
            if (m_Read(m_Sound, m_Bytes, samples * m_BytesPerSample) != kOK)
            {
                // The failed piece isn't counted, and the callback isn't asked again until a Seek
                // succeeds.
                m_Failed = true;
                break;
            }
            float* into = frames + static_cast<size_t>(done) * channels;
            if (format == kFormatPCM16)
                for (unsigned i = 0; i < samples; ++i)
                    into[i] = static_cast<int16_t>(U16(m_Bytes + i * 2)) / 32768.0f;
            else
                std::memcpy(into, m_Bytes, samples * sizeof(float));
            done += take;
            m_Frame += take;
        }
        return done;
    }

    bool Seek(uint64_t frame) override
    {
        if (frame > lengthFrames)
            return false;
        // With no callback, just the frame already reached is accepted. That too clears m_Failed,
        // so reading can be tried again.
        if (m_SetPosition == nullptr)
        {
            if (frame != m_Frame)
                return false;
        }
        else if (m_SetPosition(m_Sound, 0, static_cast<unsigned>(frame), kTimeUnitPCM) != kOK)
            return false;
        m_Frame = frame;
        m_Failed = false;
        return true;
    }

private:
    static constexpr unsigned kChunkFrames = 1024;
    Sound* m_Sound = nullptr;
    SoundPCMReadCallback m_Read = nullptr;
    SoundPCMSetPosCallback m_SetPosition = nullptr;
    unsigned m_BytesPerSample = 2;
    uint8_t* m_Bytes = nullptr;
    uint64_t m_Frame = 0;
    bool m_Failed = false;
};

// Makes a decoder and opens it on the source, passing on extra settings such as the tracker's
// mixing rate. The source is used up on each path, and *decoder is written only on success.
template <class T, class... Settings>
Result TryDecoder(ByteSource* source, Decoder** decoder, Settings... settings)
{
    T* made = KitNew<T>(kMemoryStreamDecode);
    if (made == nullptr)
    {
        CloseSource(source);
        return kErrMemory;
    }
    const Result result = made->Open(source, settings...);
    if (result != kOK)
    {
        // The decoder took the source at the start of its Open, so deleting it closes the source;
        // closing it here as well would free it twice.
        KitDelete(made, kMemoryStreamDecode);
        return result;
    }
    *decoder = made;
    return kOK;
}
} // namespace

// Prefers the caller's callbacks, then the system's, then stdio. Returns null on failure with the
// reason in *result.
ByteSource* OpenFileSource(const SystemState& state, const FileCallbacks& own, const char* name,
                           unsigned offset, unsigned length, Result* result)
{
    FileAccess access = {own.open, own.close, own.read, own.seek};
    // One missing callback rules out the whole set, since a handle from one set means nothing to
    // another.
    if (access.open == nullptr || access.close == nullptr || access.read == nullptr || access.seek == nullptr)
        access = {state.fileOpen, state.fileClose, state.fileRead, state.fileSeek};
    if (access.open == nullptr || access.close == nullptr || access.read == nullptr || access.seek == nullptr)
        access = {&StdioOpen, &StdioClose, &StdioRead, &StdioSeek};
    FileSource* source = KitNew<FileSource>(kMemoryStreamFile, access, offset);
    if (source == nullptr)
    {
        *result = kErrMemory;
        return nullptr;
    }
    *result = source->Open(name, length);
    if (*result != kOK)
    {
        CloseSource(source);
        return nullptr;
    }
    return source;
}

// With owning set, the bytes are copied, so the caller may free its own at once; otherwise they
// must outlive the source and its clones. Returns null when memory runs out.
ByteSource* OpenMemorySource(const void* data, unsigned length, bool owning)
{
    if (!owning)
        return KitNew<MemorySource>(kMemoryStreamFile, static_cast<const uint8_t*>(data), length, false);
    // Asks for at least one byte, so that a null result means failure and not an empty sound.
    uint8_t* copy = static_cast<uint8_t*>(KitAlloc(length == 0 ? 1 : length, kMemoryNormal));
    if (copy == nullptr)
        return nullptr;
    std::memcpy(copy, data, length);
    MemorySource* source = KitNew<MemorySource>(kMemoryStreamFile, copy, length, true);
    // No source took charge of the copy, so it has to be freed here.
    if (source == nullptr)
        KitFree(copy, kMemoryNormal);
    return source;
}

void CloseSource(ByteSource* source)
{
    if (source == nullptr)
        return;
    // The virtual destructor releases what the source holds, then its memory goes back under the
    // same tag KitNew was given.
    source->~ByteSource();
    KitFree(source, kMemoryStreamFile);
}

// Takes the source over in each case: a decoder holds it on success, and it is closed on failure.
// A source shorter than 4 bytes is a format error.
Result OpenDecoder(ByteSource* source, SoundType hint, int mixRate, Decoder** decoder)
{
    *decoder = nullptr;
    uint8_t magic[4] = {};
    if (source->Seek(0) != kOK || !ReadExactly(*source, magic, 4) || source->Seek(0) != kOK)
    {
        CloseSource(source);
        return kErrFormat;
    }
    // The bytes decide and the hint can only narrow the choice: a hint of WAV for data starting
    // with OggS is refused. Data with neither signature is left to the tracker's own checks.
    const bool wav = std::memcmp(magic, "RIFF", 4) == 0;
    const bool ogg = std::memcmp(magic, "OggS", 4) == 0;
    if (wav && (hint == kSoundTypeUnknown || hint == kSoundTypeWav))
        return TryDecoder<WavDecoder>(source, decoder);
    if (ogg && (hint == kSoundTypeUnknown || hint == kSoundTypeOgg))
        return TryDecoder<OggDecoder>(source, decoder);
    if (!wav && !ogg && (hint == kSoundTypeUnknown || hint == kSoundTypeTracker))
        return TryDecoder<TrackerDecoder>(source, decoder, mixRate);
    CloseSource(source);
    return kErrFormat;
}

void CloseDecoder(Decoder* decoder)
{
    if (decoder == nullptr)
        return;
    decoder->~Decoder();
    KitFree(decoder, kMemoryStreamDecode);
}

Result OpenUserDecoder(Sound* sound, const CreateSoundExInfo& info, Decoder** decoder)
{
    *decoder = nullptr;
    // These checks come before UserDecoder::Open, which divides by the frame size and calls the
    // read callback without testing either.
    if (info.pcmReadCallback == nullptr || info.numChannels < 1 || info.numChannels > 8 ||
        info.defaultFrequency <= 0 || (info.format != kFormatPCM16 && info.format != kFormatPCMFloat))
        return kErrInvalidParam;
    const unsigned frameBytes = (info.format == kFormatPCM16 ? 2u : 4u) * static_cast<unsigned>(info.numChannels);
    if (info.length < frameBytes)
        return kErrInvalidParam;
    UserDecoder* made = KitNew<UserDecoder>(kMemoryStreamDecode);
    if (made == nullptr)
        return kErrMemory;
    const Result result = made->Open(sound, info);
    if (result != kOK)
    {
        CloseDecoder(made);
        return result;
    }
    *decoder = made;
    return kOK;
}

// Reads a 12-byte header of signature, a value that must be 1 and the member count, then 8 bytes
// per member for offset and size. *count stays 0 on failure, even if some members were already
// filled in.
Result ReadBankTable(ByteSource& source, BankMember* members, unsigned capacity, unsigned* count)
{
    *count = 0;
    uint8_t header[12];
    if (source.Seek(0) != kOK || !ReadExactly(source, header, 12) || std::memcmp(header, "PLSB", 4) != 0 ||
        U32(header + 4) != 1)
        return kErrFormat;
    const uint32_t members32 = U32(header + 8);
    // Dividing the space left avoids the overflow of multiplying a count from the file: 100 bytes
    // leave room for 88 / 8 = 11 entries.
    if (members32 == 0 || members32 > capacity || members32 > (source.Size() - 12) / 8)
        return kErrFileBad;
    for (unsigned i = 0; i < members32; ++i)
    {
        uint8_t entry[8];
        if (!ReadExactly(source, entry, 8))
            return kErrFileBad;
        members[i].offset = U32(entry);
        members[i].size = U32(entry + 4);
        // Offsets count from the start of the bank. The offset is tested first so the subtraction
        // can't wrap: in 100 bytes, offset 90 with size 20 is refused.
        if (members[i].offset > source.Size() || members[i].size > source.Size() - members[i].offset)
            return kErrFileBad;
    }
    *count = members32;
    return kOK;
}
} // namespace audiokit
