/*
 * Backs a cache writer with separately allocated fixed-size blocks, which ResizeBlocks adds or
 * frees at the end of the list to reach a given count.
 */
#include "Runtime/SceneGraph/Cloning/BlockMemoryCacheWriter.h"

#include "Runtime/Core/Memory/MemoryManager.h"

BlockMemoryCacheWriter::BlockMemoryCacheWriter(MemLabelIdentifier label) : m_Label(label), m_Blocks(label)
{
    m_Blocks.reserve(256);
}

BlockMemoryCacheWriter::~BlockMemoryCacheWriter()
{
    ResizeBlocks(0);
}

void BlockMemoryCacheWriter::ResizeBlocks(size_t count)
{
    while (m_Blocks.size() > count)
    {
        FreeWithLabel(m_Blocks.back(), m_Label);
        m_Blocks.pop_back();
    }
    while (m_Blocks.size() < count)
        m_Blocks.push_back(
            static_cast<uint8_t*>(AllocateWithLabel(kBlockSize, 16, m_Label, kAllocateOptionsNone)));
}

bool BlockMemoryCacheWriter::CompleteWriting(uint64_t finalSize)
{
    m_WrittenSize = finalSize;
    // One block more than the full ones, so a partial tail has room: 600 bytes give 600 / 256 + 1
    // = 3 blocks, 256 give 2 and 0 gives 1.
    ResizeBlocks(static_cast<size_t>(finalSize / kBlockSize) + 1);
    return true;
}

void BlockMemoryCacheWriter::LockCacheBlock(int64_t block, uint8_t** begin, uint8_t** end)
{
    // Growing may move the pointer array but not the blocks, so ranges locked earlier stay valid.
    if (m_Blocks.size() < static_cast<size_t>(block) + 1)
        ResizeBlocks(static_cast<size_t>(block) + 1);
    *begin = m_Blocks[static_cast<size_t>(block)];
    *end = *begin + kBlockSize;
    ++m_LockCount;
}

void BlockMemoryCacheWriter::UnlockCacheBlock(int64_t)
{
    --m_LockCount;
}

core::string BlockMemoryCacheWriter::GetPathName() const
{
    return core::string("MemoryStream", kMemString);
}
