/*
 * Decodes LZMA data in one call, or chunk by chunk through a context. A stream goes through
 * CreateStreamContext, optionally SetStreamOutputSize, then repeated DecompressStream calls and
 * finally ReleaseStreamContext. The decoder's tables and history buffer are not made until the
 * first DecompressStream call, which reads the properties. From then on the initialised flag tells
 * the other methods that there is something to free.
 */
#include "Runtime/Core/Compression/LzmaDecompressor.h"

#include "Runtime/Core/Memory/MemoryManager.h"

#include <lzma/LzmaDec.h>

#include <cstring>
#include <new>

namespace
{
void* LzmaAlloc(void*, size_t size)
{
    if (size == 0)
        return nullptr;
    return AllocateWithLabel(size, 16, kMemFile, kAllocateOptionMayFail);
}

void LzmaFree(void*, void* address)
{
    if (address != nullptr)
        FreeWithLabel(address, kMemFile);
}

// Both functions must keep using the same label: LzmaDec_Free releases through LzmaFree the
// history buffer that AllocateStreamDecoder takes directly from LzmaAlloc.
ISzAlloc g_LzmaAllocator = {&LzmaAlloc, &LzmaFree};

struct LzmaStreamContext
{
    CLzmaDec decoder;
    // True while the decoder owns its tables and history buffer.
    bool initialised;
    // Output the stream will produce; 0 when unknown.
    uint64_t outputSize;
};

// Probability tables from the properties, and a history buffer no larger than the stream can use.
// The decoder is told the same size, so a reference further back than the buffer is a data error
// instead of a read outside it.
SRes AllocateStreamDecoder(LzmaStreamContext* context, const Byte* properties)
{
    CLzmaDec* decoder = &context->decoder;
    SRes result = LzmaDec_AllocateProbs(decoder, properties, LZMA_PROPS_SIZE, &g_LzmaAllocator);
    if (result != SZ_OK)
        return result;
    // A header claiming 1 GiB is first cut to 64 MiB. If the announced output is 10000 bytes, the
    // buffer becomes 10000; if it is 100 bytes, the floor raises it to 4096.
    uint64_t dictionarySize = decoder->prop.dicSize;
    if (dictionarySize > LzmaDecompressor::kMaxDictionarySize)
        dictionarySize = LzmaDecompressor::kMaxDictionarySize;
    if (context->outputSize != 0 && dictionarySize > context->outputSize)
        dictionarySize = context->outputSize;
    if (dictionarySize < 4096)
        dictionarySize = 4096;
    decoder->dic = static_cast<Byte*>(LzmaAlloc(nullptr, dictionarySize));
    if (decoder->dic == nullptr)
    {
        // The caller leaves initialised false on failure, so nothing later would free the tables.
        LzmaDec_FreeProbs(decoder, &g_LzmaAllocator);
        return SZ_ERROR_MEM;
    }
    decoder->dicBufSize = dictionarySize;
    // The cast loses nothing, as the size is at most 64 MiB by now.
    decoder->prop.dicSize = static_cast<UInt32>(dictionarySize);
    return SZ_OK;
}
} // namespace

bool LzmaDecompressor::Decompress(const void* source, uint64_t* sourceSize, void* destination,
                                  uint64_t* destinationSize) const
{
    // This also keeps the subtraction below from wrapping when the input is shorter than the
    // properties.
    if (*sourceSize < kPropertiesSize)
        return false;
    const Byte* input = static_cast<const Byte*>(source);
    SizeT consumed = static_cast<SizeT>(*sourceSize - kPropertiesSize);
    SizeT produced = static_cast<SizeT>(*destinationSize);
    ELzmaStatus status;
    // Finishing at the end of the output makes a stream that has more to give than the buffer holds an
    // error instead of a silent partial success; a stream that ends early still succeeds with what it
    // produced, for the caller to compare.
    const SRes result =
        LzmaDecode(static_cast<Byte*>(destination), &produced, input + kPropertiesSize, &consumed, input,
                   kPropertiesSize, LZMA_FINISH_END, &status, &g_LzmaAllocator);
    if (result != SZ_OK)
        return false;
    *sourceSize = consumed + kPropertiesSize;
    *destinationSize = produced;
    return true;
}

bool LzmaDecompressor::CreateStreamContext(void** contextPointer) const
{
    LzmaStreamContext* context = static_cast<LzmaStreamContext*>(*contextPointer);
    if (context == nullptr)
    {
        void* storage = AllocateWithLabel(sizeof(LzmaStreamContext), 16, kMemFile, kAllocateOptionsNone);
        if (storage == nullptr)
            return false;
        context = new (storage) LzmaStreamContext();
        *contextPointer = context;
    }
    else if (context->initialised)
    {
        // A reused context must free its old tables and buffer first, because LzmaDec_Construct
        // only clears the pointers to them.
        LzmaDec_Free(&context->decoder, &g_LzmaAllocator);
    }
    context->initialised = false;
    // The announced size belongs to one stream, so SetStreamOutputSize has to be called again
    // after each reset.
    context->outputSize = 0;
    LzmaDec_Construct(&context->decoder);
    return true;
}

void LzmaDecompressor::ReleaseStreamContext(void* contextPointer) const
{
    LzmaStreamContext* context = static_cast<LzmaStreamContext*>(contextPointer);
    if (context == nullptr)
        return;
    if (context->initialised)
        LzmaDec_Free(&context->decoder, &g_LzmaAllocator);
    context->~LzmaStreamContext();
    FreeWithLabel(context, kMemFile);
}

void LzmaDecompressor::SetStreamOutputSize(void* contextPointer, uint64_t totalSize) const
{
    LzmaStreamContext* context = static_cast<LzmaStreamContext*>(contextPointer);
    // Ignored once decoding has begun, because the history buffer already has its size.
    if (context != nullptr && !context->initialised)
        context->outputSize = totalSize;
}

bool LzmaDecompressor::DecompressStream(void* contextPointer, const void* source, uint64_t* sourceSize,
                                        void* destination, uint64_t* destinationSize, int finishMode) const
{
    LzmaStreamContext* context = static_cast<LzmaStreamContext*>(contextPointer);
    if (context == nullptr)
        return false;
    // A null source means no new input; the decoder still gets a valid pointer and can hand out
    // output it has pending.
    static const Byte kNoInput[1] = {0};
    const Byte* input = source != nullptr ? static_cast<const Byte*>(source) : kNoInput;
    if (source == nullptr)
        *sourceSize = 0;
    uint64_t consumed = 0;
    if (!context->initialised)
    {
        // The first call must bring all five property bytes at once, since they are not gathered
        // across calls.
        if (*sourceSize < kPropertiesSize)
            return false;
        if (AllocateStreamDecoder(context, input) != SZ_OK)
            return false;
        LzmaDec_Init(&context->decoder);
        context->initialised = true;
        consumed = kPropertiesSize;
    }

    const uint64_t capacity = *destinationSize;
    uint64_t produced = 0;
    // Each round offers the input and room that remain: with a capacity of 100 and 60 bytes
    // produced, the next step may write 40. With no room at all the loop is skipped, yet a first
    // call still reports the five property bytes as consumed.
    while (produced < capacity)
    {
        SizeT outLength = static_cast<SizeT>(capacity - produced);
        SizeT inLength = static_cast<SizeT>(*sourceSize - consumed);
        ELzmaStatus status;
        const SRes result = LzmaDec_DecodeToBuf(&context->decoder, static_cast<Byte*>(destination) + produced,
                                                &outLength, input + consumed, &inLength,
                                                static_cast<ELzmaFinishMode>(finishMode), &status);
        // On an error destinationSize keeps its entry value, though earlier rounds may already
        // have written output.
        if (result != SZ_OK)
            return false;
        consumed += inLength;
        produced += outLength;
        // Running out of input is a success: the context keeps the decoder's state, and the next
        // call goes on from there.
        if (status == LZMA_STATUS_FINISHED_WITH_MARK || status == LZMA_STATUS_NEEDS_MORE_INPUT)
            break;
        // A step that neither consumed nor produced can only repeat itself.
        if (inLength == 0 && outLength == 0)
            break;
    }
    *sourceSize = consumed;
    *destinationSize = produced;
    return true;
}
