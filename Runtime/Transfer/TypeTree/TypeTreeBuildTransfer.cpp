/*
 * Turns the calls of a transfer routine into type-tree nodes, using m_Current as the path into the
 * tree. Each begin call opens a node below the current one and makes it current; the matching end
 * call adds its size to the father and steps back up. Begin and end calls must therefore pair up
 * exactly, and versions, flags and alignment apply to whichever node is open at that moment.
 */
#include "Runtime/Transfer/TypeTree/TypeTreeBuildTransfer.h"

TypeTreeBuildTransfer::TypeTreeBuildTransfer(TypeTree& tree, uint32_t flags, const void* objectStart,
                                             size_t objectSize)
    : TransferBase(flags), m_Tree(&tree), m_Current(tree.Root()),
      m_ObjectStart(static_cast<const uint8_t*>(objectStart)), m_ObjectSize(objectSize)
{
}

void TypeTreeBuildTransfer::BeginTransfer(const char* name, const char* typeName, const void* address,
                                          uint32_t metaFlags)
{
    TypeTreeIterator node;
    if (!m_Started)
    {
        m_Started = true;
        node = m_Tree->Root();
        // The first transfer fills the root that the tree already has; adding a child here would
        // leave that root unnamed.
        m_Tree->GetNode(node).m_MetaFlag = metaFlags;
    }
    else
    {
        // A field takes over its father's flags, so flags on a struct reach its members. The
        // child-aligned bit is dropped because it describes the father's descendants.
        const uint32_t inherited = m_Tree->GetNode(m_Current).m_MetaFlag;
        node = m_Tree->AddChild(m_Current);
        m_Tree->GetNode(node).m_MetaFlag = (metaFlags | inherited) & ~uint32_t(kMetaChildAligned);
    }
    m_Tree->SetType(node, typeName);
    m_Tree->SetName(node, name);
    TypeTreeNode& stored = m_Tree->GetNode(node);
    // New nodes start at -1, which would mark the size as variable; the sum over the children has
    // to start at 0.
    stored.m_ByteSize = 0;
    // A field left without an index does not use up a number, so the next indexed field continues
    // the sequence.
    if ((stored.m_MetaFlag & kMetaNoIndexInTypeTree) != 0 && (m_Flags & kIgnoreIndexedFieldsInTypeTree) != 0)
        stored.m_Index = -1;
    else
        stored.m_Index = m_NextIndex++;

    const uint8_t* at = static_cast<const uint8_t*>(address);
    if (at != nullptr && m_ObjectStart != nullptr && at >= m_ObjectStart && at < m_ObjectStart + m_ObjectSize)
        m_Tree->SetByteOffset(node, static_cast<int32_t>(at - m_ObjectStart));
    else if (at != nullptr && m_SecondStart != nullptr && at >= m_SecondStart &&
             at < m_SecondStart + m_SecondSize)
        m_Tree->SetByteOffset(node, static_cast<int32_t>(uint32_t(at - m_SecondStart) | 0x80000000u));
    m_Current = node;
}

void TypeTreeBuildTransfer::EndTransfer()
{
    const TypeTreeIterator child = m_Current;
    const TypeTreeIterator father = child.Father();
    if (father.IsNull())
        return;
    const TypeTreeNode& childNode = m_Tree->GetNode(child);
    TypeTreeNode& fatherNode = m_Tree->GetNode(father);
    // A reference of a 4-byte and an 8-byte child becomes 12, while one child of size -1 makes
    // every enclosing node -1.
    if (fatherNode.m_ByteSize != -1 && childNode.m_ByteSize != -1)
        fatherNode.m_ByteSize += childNode.m_ByteSize;
    else
        fatherNode.m_ByteSize = -1;
    if ((childNode.m_MetaFlag & kMetaChildAligned) != 0)
        fatherNode.m_MetaFlag |= kMetaChildAligned;
    m_Current = father;
}

void TypeTreeBuildTransfer::BeginArrayTransfer(const char* name, const char* typeName,
                                               const int32_t* sizeAddress, uint32_t metaFlags)
{
    BeginTransfer(name, typeName, nullptr, metaFlags);
    m_Tree->GetNode(m_Current).m_IsArray = 1;
    BeginTransfer("size", "int", sizeAddress, kNoTransferFlags);
    m_Tree->GetNode(m_Current).m_ByteSize = 4;
    EndTransfer();
}

void TypeTreeBuildTransfer::EndArrayTransfer()
{
    // Replaces the sum of the size field and one sample element, since the real length varies;
    // EndTransfer then carries -1 upwards.
    m_Tree->GetNode(m_Current).m_ByteSize = -1;
    EndTransfer();
}

void TypeTreeBuildTransfer::SetVersion(int version)
{
    m_Tree->GetNode(m_Current).m_Version = static_cast<uint16_t>(version);
}

void TypeTreeBuildTransfer::AddMetaFlag(uint32_t metaFlags)
{
    m_Tree->GetNode(m_Current).m_MetaFlag |= metaFlags;
}

void TypeTreeBuildTransfer::Align()
{
    const TypeTreeIterator last = m_Current.Last();
    // Without children there is no node to carry the padding mark.
    if (last == m_Current)
        return;
    m_Tree->GetNode(last).m_MetaFlag |= kMetaAlignAfter;
    m_Tree->GetNode(m_Current).m_MetaFlag |= kMetaChildAligned;
}

void TypeTreeBuildTransfer::TransferTypeless(uint32_t*, const char* name, uint32_t metaFlags)
{
    BeginArrayTransfer(name, "TypelessData", nullptr, metaFlags);
    BeginTransfer("data", "UInt8", nullptr, kNoTransferFlags);
    m_Tree->GetNode(m_Current).m_ByteSize = 1;
    EndTransfer();
    EndArrayTransfer();
    // The array node is closed by now, so it is the last child of the current node and receives
    // the mark.
    Align();
    m_TypelessData = true;
}

void TypeTreeBuildTransfer::TransferTypelessData(uint32_t, void*, uint32_t)
{
    m_TypelessData = false;
}

void TypeTreeBuildTransfer::TransferStreamingInfo(StreamingInfo& info, const char* name)
{
    BeginTransfer(name, "StreamingInfo", &info, kNoTransferFlags);
    Transfer(info.offset, "offset");
    Transfer(info.size, "size");
    Transfer(info.path, "path");
    EndTransfer();
}
