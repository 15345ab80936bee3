/*
 * Keeps decoded archive blocks in a list of entries that concurrent readers share, and copies byte
 * ranges out of them. Copy looks for a usable entry with FindCachedBlock; failing that,
 * AcquireBlock takes over the least recently used idle entry or adds one and decodes into it
 * outside the lock, and ReleaseBlock gives it back. Two atomics per entry carry the protocol:
 * users counts readers and grows only under m_Lock, busy is the claim of whoever decodes. A block
 * decoded whole drops busy once ready and serves several readers, while a streamed one stays
 * claimed until release.
 */
#include "Runtime/FileSystem/Archive/ArchiveBlockCache.h"

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"

#include <algorithm>
#include <cstring>

namespace
{
const uint32_t kNoBlock = 0xFFFFFFFF;
} // namespace

// One slot of the cache. With users 0 and busy 0 it is idle and may be pointed at another block or
// deleted under m_Lock, so a reader must hold one of the two while it touches the fields.
struct ArchiveBlockCacheEntry
{
    // busy starts at 1 so that a new entry already belongs to the thread that made it when it
    // joins m_Entries.
    ArchiveBlockCacheEntry()
        : block(kNoBlock), windowStart(kNoBlock), output(kMemDynamicArray), users(0), busy(1), stamp(0),
          stream(nullptr), input(kMemDynamicArray), inputPosition(0), inputTotal(0)
    {
    }

    uint32_t block;
    // Offset of output[0] inside the uncompressed block; 0 for a block decoded whole.
    uint32_t windowStart;
    dynamic_array<uint8_t> output;
    std::atomic<int32_t> users;
    std::atomic<int32_t> busy;
    // m_UseCounter at the last use; among idle entries the lowest stamp is replaced first.
    int32_t stamp;
    void* stream;
    // Stored bytes of a stream carried over between windows: inputPosition marks the next
    // unconsumed one, inputTotal how many of the block's stored bytes have been read so far.
    dynamic_array<uint8_t> input;
    uint32_t inputPosition;
    uint32_t inputTotal;
};

ArchiveBlockCache::ArchiveBlockCache(const dynamic_array<ArchiveStorageBlock>& blocks,
                                     const dynamic_array<uint64_t>& storedOffsets, ArchiveStoredData& stored)
    : m_Blocks(blocks), m_StoredOffsets(storedOffsets), m_Stored(stored), m_Entries(kMemFile),
      m_UseCounter(0), m_DecodeCount(0)
{
    // GetDecompressor takes a null slot as not created yet, so the array must be cleared first.
    for (IDecompressor*& decompressor : m_Decompressors)
        decompressor = nullptr;
}

ArchiveBlockCache::~ArchiveBlockCache()
{
    // Entries go before the decompressors, because DestroyEntry needs a decompressor to release a
    // stream context.
    FreeIdle();
    for (IDecompressor*& decompressor : m_Decompressors)
    {
        DestroyDecompressor(decompressor, kMemFile);
        decompressor = nullptr;
    }
}

// A request running past the end of a whole block stops early and still returns kBlockDone, so
// callers must compare *copied with length. When no entry can be had, *copied is not written.
ArchiveBlockStatus ArchiveBlockCache::Copy(uint32_t blockIndex, uint64_t offset, uint64_t length,
                                           uint8_t* buffer, uint64_t* copied)
{
    ArchiveBlockCacheEntry* entry = FindCachedBlock(blockIndex, offset);
    if (entry == nullptr)
    {
        ArchiveBlockStatus status = kBlockDone;
        entry = AcquireBlock(blockIndex, &status);
        if (entry == nullptr)
            return status != kBlockDone ? status : kBlockDamaged;
    }

    const bool streamed = m_Blocks[blockIndex].IsStreamed();
    ArchiveBlockStatus status = kBlockDone;
    uint64_t done = 0;
    while (done < length)
    {
        const uint64_t want = offset + done;
        const uint64_t windowEnd = static_cast<uint64_t>(entry->windowStart) + entry->output.size();
        if (want >= entry->windowStart && want < windowEnd)
        {
            // With windowStart 1000 and 500 decoded bytes, offset 1200 and length 400 copy 300
            // bytes from output + 200 first; the other 100 need the next window.
            const uint64_t n = std::min(length - done, windowEnd - want);
            memcpy(buffer + done, entry->output.data() + (want - entry->windowStart), static_cast<size_t>(n));
            done += n;
            continue;
        }
        if (!streamed)
            break;
        // want is never before the window here: a cached stream is only returned if its window
        // starts at or before offset, and a new one starts at 0. Windows that end before want are
        // decoded and passed over.
        status = DecodeNextWindow(entry);
        if (status != kBlockDone)
            break;
    }
    ReleaseBlock(entry);
    *copied = done;
    // A short stream ends the copy; what was copied stands.
    return status < kBlockDone ? status : kBlockDone;
}

// Returns an entry with this reader counted in users, and for a streamed block with busy taken
// too. Null means the caller has to decode the block itself.
ArchiveBlockCacheEntry* ArchiveBlockCache::FindCachedBlock(uint32_t blockIndex, uint64_t offset)
{
    const bool streamed = m_Blocks[blockIndex].IsStreamed();
    m_Lock.Lock();
    for (ArchiveBlockCacheEntry* entry : m_Entries)
    {
        if (entry->block != blockIndex)
            continue;
        if (!streamed)
        {
            // The user is taken under the lock, so the entry cannot be chosen as a victim while this
            // reader waits for its decode.
            entry->users.fetch_add(1);
            // The wait must not hold m_Lock: a failed decode in AcquireBlock takes that lock
            // before it clears busy, so both threads would hang. Both ways out below return, so
            // the loop never goes on over a list that changed meanwhile.
            m_Lock.Unlock();
            while (entry->busy.load() != 0)
                Thread::Sleep(0.01);
            m_Lock.Lock();
            // The decode may have failed and emptied the entry.
            if (entry->block != blockIndex)
            {
                entry->users.fetch_sub(1);
                m_Lock.Unlock();
                return nullptr;
            }
            entry->stamp = m_UseCounter++;
            m_Lock.Unlock();
            return entry;
        }
        int32_t idle = 0;
        // A stream has one decoding position, so a claimed entry is passed over. The same block
        // may sit in several entries at different positions.
        if (!entry->busy.compare_exchange_strong(idle, 1))
            continue;
        const uint64_t windowStart = entry->windowStart;
        // The end is included because decoding goes on exactly there. A window of 500 bytes at
        // 1000 accepts offsets 1000 to 1500; 999 would need going back, and 1501 lies beyond the
        // next byte to decode.
        if (windowStart <= offset && offset <= windowStart + entry->output.size())
        {
            entry->users.fetch_add(1);
            entry->stamp = m_UseCounter++;
            m_Lock.Unlock();
            return entry;
        }
        entry->busy.store(0);
    }
    m_Lock.Unlock();
    return nullptr;
}

// On success the entry carries one user, and a streamed one also stays busy. On failure returns
// null with the reason in *status.
ArchiveBlockCacheEntry* ArchiveBlockCache::AcquireBlock(uint32_t blockIndex, ArchiveBlockStatus* status)
{
    m_Lock.Lock();
    ArchiveBlockCacheEntry* victim = nullptr;
    for (ArchiveBlockCacheEntry* entry : m_Entries)
    {
        if (entry->users.load() != 0)
            continue;
        int32_t idle = 0;
        if (!entry->busy.compare_exchange_strong(idle, 1))
            continue;
        if (entry->users.load() != 0)
        {
            entry->busy.store(0);
            continue;
        }
        // The best candidate so far stays claimed while the scan goes on. With stamps 7, 3 and 5,
        // the first is claimed, then given back for the second, and the third is given back at
        // once.
        if (victim == nullptr || entry->stamp < victim->stamp)
        {
            if (victim != nullptr)
                victim->busy.store(0);
            victim = entry;
        }
        else
        {
            entry->busy.store(0);
        }
    }
    // The list grows only when no entry is idle, so its length follows the number of entries in
    // use at once.
    if (victim == nullptr)
    {
        victim = PLIMO_NEW(ArchiveBlockCacheEntry, kMemFile)();
        victim->stamp = m_UseCounter++;
        m_Entries.push_back(victim);
    }
    ResetEntry(victim, blockIndex);
    // Block and user are set before the lock opens, so a reader after the same whole block finds
    // this entry and waits on busy instead of decoding it again.
    victim->users.store(1);
    m_Lock.Unlock();

    // Reading and decoding run without m_Lock, so other blocks stay reachable meanwhile; busy
    // keeps this entry from other takers.
    const bool streamed = m_Blocks[blockIndex].IsStreamed();
    const ArchiveBlockStatus result = streamed ? DecodeNextWindow(victim) : DecodeWholeBlock(victim);
    // A short stream is kept, since its first bytes can still be copied. A short whole block is
    // dropped and reported as kBlockDamaged.
    if (result < kBlockDone || (!streamed && result == kBlockShort))
    {
        m_Lock.Lock();
        // kNoBlock tells readers waiting in FindCachedBlock that the decode failed; they then turn
        // to AcquireBlock themselves.
        ResetEntry(victim, kNoBlock);
        // Waiting readers may have counted themselves in, so only this thread's user is taken off.
        victim->users.fetch_sub(1);
        victim->busy.store(0);
        m_Lock.Unlock();
        *status = result < kBlockDone ? result : kBlockDamaged;
        return nullptr;
    }
    // From here waiting readers may copy the output. A streamed entry keeps its claim, because its
    // reader may still move the window.
    if (!streamed)
        victim->busy.store(0);
    return victim;
}

void ArchiveBlockCache::ReleaseBlock(ArchiveBlockCacheEntry* entry)
{
    // Read before the user is given up: a whole-block entry without users can be taken over at
    // once, and entry->block would then name another block.
    const bool streamed = m_Blocks[entry->block].IsStreamed();
    entry->users.fetch_sub(1);
    if (streamed)
        entry->busy.store(0);
}

// Points the entry at a block, or at none with kNoBlock. The caller holds m_Lock, which guards
// m_UseCounter, and the claim on the entry.
void ArchiveBlockCache::ResetEntry(ArchiveBlockCacheEntry* entry, uint32_t blockIndex)
{
    const ArchiveStorageBlock* oldBlock = entry->block != kNoBlock ? &m_Blocks[entry->block] : nullptr;
    const ArchiveStorageBlock* newBlock = blockIndex != kNoBlock ? &m_Blocks[blockIndex] : nullptr;
    const bool newStreamed = newBlock != nullptr && newBlock->IsStreamed();
    // A context is kept only between two streamed blocks of the same compression type. It must be
    // released before entry->block changes, as the old block's type picks the decompressor that
    // made it.
    if (entry->stream != nullptr && oldBlock != nullptr &&
        !(newStreamed && newBlock->CompressionType() == oldBlock->CompressionType()))
    {
        if (IDecompressor* decompressor = GetDecompressor(oldBlock->CompressionType()))
            decompressor->ReleaseStreamContext(entry->stream);
        entry->stream = nullptr;
    }
    entry->block = blockIndex;
    // Window 0 with empty output makes DecodeNextWindow start at the block's first byte.
    entry->windowStart = 0;
    entry->output.resize_uninitialized(0);
    if (newStreamed && newBlock->CompressionType() != kCompressionNone)
    {
        // A stream left without a context is reported by DecodeNextWindow as kBlockDamaged.
        if (IDecompressor* decompressor = GetDecompressor(newBlock->CompressionType()))
        {
            if (decompressor->CreateStreamContext(&entry->stream))
                decompressor->SetStreamOutputSize(entry->stream, newBlock->uncompressedSize);
        }
    }
    entry->input.resize_uninitialized(0);
    entry->inputPosition = 0;
    entry->inputTotal = 0;
    entry->stamp = m_UseCounter++;
}

// Fills output with the complete block. AcquireBlock empties the entry on any other result than
// kBlockDone, so a partly filled output is never served.
ArchiveBlockStatus ArchiveBlockCache::DecodeWholeBlock(ArchiveBlockCacheEntry* entry)
{
    const uint32_t blockIndex = entry->block;
    const ArchiveStorageBlock& block = m_Blocks[blockIndex];
    const int code = block.CompressionType();
    IDecompressor* decompressor = GetDecompressor(code);
    if (decompressor == nullptr && code != kCompressionNone)
        return kBlockDamaged;
    const uint64_t u = block.uncompressedSize;
    const uint64_t c = block.compressedSize;
    if (u > kArchiveMaxWholeBlockSize || c > kArchiveMaxWholeBlockSize)
        return kBlockDamaged;
    // No codec expands its input beyond these ratios; a table that claims more is damaged, and its size
    // must not be allocated.
    if (code == kCompressionLZMA && u > c * 10000 + 4096)
        return kBlockDamaged;
    // 100 stored bytes may claim at most 100 * 255 + 64 = 25564 bytes here.
    if ((code == kCompressionLZ4 || code == kCompressionLZ4HC) && u > c * 255 + 64)
        return kBlockDamaged;
    if (!entry->output.resize_uninitialized(static_cast<size_t>(u)))
        return kBlockDamaged;
    m_DecodeCount.fetch_add(1, std::memory_order_relaxed);
    uint64_t got = 0;
    // Equal sizes mean the bytes are taken as they are, whatever the compression type, and read
    // straight into output.
    if (code == kCompressionNone || c == u)
    {
        if (!m_Stored.ReadStored(m_StoredOffsets[blockIndex], c, entry->output.data(), &got))
            return kBlockReadError;
        return got < c ? kBlockShort : kBlockDone;
    }
    if (!entry->input.resize_uninitialized(static_cast<size_t>(c)))
        return kBlockDamaged;
    if (!m_Stored.ReadStored(m_StoredOffsets[blockIndex], c, entry->input.data(), &got))
        return kBlockReadError;
    if (got < c)
        return kBlockShort;
    uint64_t consumed = c;
    uint64_t produced = u;
    // Both sizes go in as limits and come back as the amounts used. Anything but exactly u bytes
    // fails, since the rest of output would be uninitialized.
    if (!decompressor->Decompress(entry->input.data(), &consumed, entry->output.data(), &produced) ||
        produced != u)
        return kBlockDamaged;
    entry->windowStart = 0;
    return kBlockDone;
}

// Replaces output with the window that follows it. If the window size were 100, a block of 250
// bytes would give windows at 0, 100 and 200, the last of 50 bytes, and then kBlockShort.
ArchiveBlockStatus ArchiveBlockCache::DecodeNextWindow(ArchiveBlockCacheEntry* entry)
{
    const uint32_t blockIndex = entry->block;
    const ArchiveStorageBlock& block = m_Blocks[blockIndex];
    const int code = block.CompressionType();
    IDecompressor* decompressor = GetDecompressor(code);
    if (code != kCompressionNone && (decompressor == nullptr || entry->stream == nullptr))
        return kBlockDamaged;
    const uint64_t u = block.uncompressedSize;
    const uint64_t c = block.compressedSize;
    const uint64_t start = static_cast<uint64_t>(entry->windowStart) + entry->output.size();
    if (start >= u)
        return kBlockShort;
    const uint64_t length = std::min<uint64_t>(u - start, kArchiveStreamWindowSize);
    entry->output.resize_uninitialized(static_cast<size_t>(length));
    entry->windowStart = static_cast<uint32_t>(start);
    m_DecodeCount.fetch_add(1, std::memory_order_relaxed);

    uint64_t filled = 0;
    ArchiveBlockStatus result = kBlockDone;
    while (filled < length)
    {
        uint64_t unconsumed = entry->input.size() - entry->inputPosition;
        // New stored bytes are fetched only once the old ones are used up; leftovers from the
        // previous window come first.
        if (unconsumed == 0 && entry->inputTotal < c)
        {
            const uint64_t chunk = std::min<uint64_t>(c - entry->inputTotal, kArchiveStreamWindowSize);
            entry->input.resize_uninitialized(static_cast<size_t>(chunk));
            uint64_t got = 0;
            if (!m_Stored.ReadStored(m_StoredOffsets[blockIndex] + entry->inputTotal, chunk,
                                     entry->input.data(), &got))
            {
                result = kBlockReadError;
                break;
            }
            // Cut to what arrived, because the size of input minus inputPosition is the count of
            // unconsumed bytes.
            entry->input.resize_uninitialized(static_cast<size_t>(got));
            entry->inputPosition = 0;
            entry->inputTotal += static_cast<uint32_t>(got);
            unconsumed = got;
            if (got == 0)
            {
                result = kBlockShort;
                break;
            }
        }
        const bool last = entry->inputTotal == c && start + length == u;
        // In the last window a codec is still called without input, so that it can hand out output
        // it holds back. Raw data has nothing held back and ends here.
        if (unconsumed == 0 && (!last || code == kCompressionNone))
        {
            result = kBlockShort;
            break;
        }
        const uint8_t* input = entry->input.data() + entry->inputPosition;
        if (code == kCompressionNone)
        {
            const uint64_t n = std::min(unconsumed, length - filled);
            memcpy(entry->output.data() + filled, input, static_cast<size_t>(n));
            entry->inputPosition += static_cast<uint32_t>(n);
            filled += n;
            continue;
        }
        uint64_t consumed = unconsumed;
        uint64_t produced = length - filled;
        if (!decompressor->DecompressStream(entry->stream, unconsumed != 0 ? input : nullptr, &consumed,
                                            entry->output.data() + filled, &produced,
                                            last ? kDecompressFinishEnd : kDecompressFinishAny))
        {
            result = kBlockDamaged;
            break;
        }
        // A call that neither takes nor gives bytes would repeat forever.
        if (consumed == 0 && produced == 0)
        {
            result = kBlockShort;
            break;
        }
        entry->inputPosition += static_cast<uint32_t>(consumed);
        filled += produced;
    }
    // Only decoded bytes stay in output, as its size sets both what Copy may read and where the
    // next window starts.
    entry->output.resize_uninitialized(static_cast<size_t>(filled));
    if (result == kBlockDone && filled < length)
        result = kBlockShort;
    return result;
}

// Decompressors are created on first use, one per compression type, and shared by all entries. It
// may be called with m_Lock held, so m_Lock must never be taken while holding m_DecompressorLock.
IDecompressor* ArchiveBlockCache::GetDecompressor(int compressionType)
{
    if (compressionType <= kCompressionNone || compressionType >= kCompressionCount)
        return nullptr;
    Mutex::AutoLock lock(m_DecompressorLock);
    IDecompressor*& decompressor = m_Decompressors[compressionType];
    if (decompressor == nullptr)
        decompressor = CreateDecompressor(compressionType, kMemFile);
    return decompressor;
}

void ArchiveBlockCache::DestroyEntry(ArchiveBlockCacheEntry* entry)
{
    if (entry->stream != nullptr && entry->block != kNoBlock)
    {
        if (IDecompressor* decompressor = GetDecompressor(m_Blocks[entry->block].CompressionType()))
            decompressor->ReleaseStreamContext(entry->stream);
    }
    PLIMO_DELETE(entry, kMemFile);
}

void ArchiveBlockCache::FreeIdle()
{
    // The archive's last close frees the cache outside its file lock, so a reader that opened the
    // archive again meanwhile may already be decoding into an entry: only idle entries go.
    Mutex::AutoLock lock(m_Lock);
    // Kept entries move forward in place: with A in use, B idle and C in use, C takes B's slot and
    // kept ends at 2.
    size_t kept = 0;
    for (ArchiveBlockCacheEntry* entry : m_Entries)
    {
        if (entry->users.load() == 0 && entry->busy.load() == 0)
            DestroyEntry(entry);
        else
            m_Entries[kept++] = entry;
    }
    if (kept == 0)
        m_Entries.clear_dealloc();
    else
        m_Entries.resize_uninitialized(kept);
}

size_t ArchiveBlockCache::GetEntryCount() const
{
    Mutex::AutoLock lock(m_Lock);
    return m_Entries.size();
}
