/*
 * Keeps a serialized layout as one flat pre-order list of nodes, in which the levels alone tell
 * who is whose father. Iterators are a tree and an index; they find siblings, fathers and dotted
 * paths by scanning levels. Names are stored as offsets into the common table or the tree's own
 * string buffer. Inserting a node shifts those behind it, so iterators to later nodes then point
 * at other nodes.
 */
#include "Runtime/Transfer/TypeTree/TypeTree.h"

#include "Runtime/Core/Strings/CommonTypeNameTable.h"
#include "Runtime/Transfer/Transfer/TransferFlags.h"

#include <cstring>

namespace
{
// String offset 0 does not mean unset: it resolves to the first local string once there is one, so
// a new node needs both SetType and SetName.
TypeTreeNode MakeNode(uint8_t level)
{
    TypeTreeNode node;
    node.m_Version = 1;
    node.m_Level = level;
    node.m_IsArray = 0;
    node.m_TypeStrOffset = 0;
    node.m_NameStrOffset = 0;
    node.m_ByteSize = -1;
    node.m_Index = -1;
    node.m_MetaFlag = 0;
    return node;
}
} // namespace

TypeTree::TypeTree(MemLabelIdentifier label) : m_Nodes(label), m_StringBuffer(label), m_ByteOffsets(label)
{
    m_Nodes.push_back(MakeNode(0));
}

void TypeTree::Reset()
{
    m_Nodes.clear();
    m_StringBuffer.clear();
    m_ByteOffsets.clear();
    m_Nodes.push_back(MakeNode(0));
}

TypeTreeIterator TypeTree::AddChild(const TypeTreeIterator& father)
{
    const size_t fatherIndex = father.GetIndex();
    const uint8_t fatherLevel = m_Nodes[fatherIndex].m_Level;
    // The father's descendants are the run of deeper nodes right behind it. With levels 0, 1, 2, 1
    // and the father at index 1, the scan stops at index 3, where the new node goes in with level
    // 2.
    size_t position = fatherIndex + 1;
    while (position < m_Nodes.size() && m_Nodes[position].m_Level > fatherLevel)
        ++position;
    const TypeTreeNode node = MakeNode(static_cast<uint8_t>(fatherLevel + 1));
    m_Nodes.insert(m_Nodes.begin() + position, node);
    // The offset list may be shorter than the node list, and ByteOffset answers -1 past its end,
    // so only an insertion inside it has to shift entries.
    if (position < m_ByteOffsets.size())
        m_ByteOffsets.insert(m_ByteOffsets.begin() + position, -1);
    return TypeTreeIterator(this, position);
}

uint32_t TypeTree::GetStringOffset(const char* name)
{
    if (const char* common = FindCommonTypeName(name))
        return static_cast<uint32_t>(common - GetCommonTypeNameTableBegin()) | kCommonStringOffsetBit;
    const size_t length = std::strlen(name);
    size_t offset = 0;
    // Entries lie back to back with their terminators, and only whole entries match: with "abc"
    // and "de" stored, "de" is found at 4 and a new name is appended at 7.
    while (offset < m_StringBuffer.size())
    {
        const char* entry = m_StringBuffer.data() + offset;
        const size_t entryLength = strnlen(entry, m_StringBuffer.size() - offset);
        if (entryLength == length && std::memcmp(entry, name, length) == 0)
            return static_cast<uint32_t>(offset);
        offset += entryLength + 1;
    }
    const size_t result = m_StringBuffer.size();
    m_StringBuffer.insert(m_StringBuffer.end(), name, name + length + 1);
    return static_cast<uint32_t>(result);
}

void TypeTree::SetType(const TypeTreeIterator& node, const char* name)
{
    const uint32_t offset = GetStringOffset(name);
    m_Nodes[node.GetIndex()].m_TypeStrOffset = offset;
}

void TypeTree::SetName(const TypeTreeIterator& node, const char* name)
{
    const uint32_t offset = GetStringOffset(name);
    m_Nodes[node.GetIndex()].m_NameStrOffset = offset;
}

void TypeTree::SetByteOffset(const TypeTreeIterator& node, int32_t offset)
{
    if (m_ByteOffsets.size() < m_Nodes.size())
        m_ByteOffsets.resize_initialized(m_Nodes.size(), -1);
    m_ByteOffsets[node.GetIndex()] = offset;
}

TypeTreeIterator TypeTreeIterator::Next() const
{
    const dynamic_array<TypeTreeNode>& nodes = m_Tree->GetNodes();
    const uint8_t level = nodes[m_Index].m_Level;
    for (size_t i = m_Index + 1; i < nodes.size(); ++i)
    {
        // Deeper nodes are this node's own descendants; a shallower one ends the father's range,
        // so no sibling can follow it.
        if (nodes[i].m_Level > level)
            continue;
        if (nodes[i].m_Level == level)
            return TypeTreeIterator(m_Tree, i);
        break;
    }
    return TypeTreeIterator();
}

TypeTreeIterator TypeTreeIterator::Father() const
{
    const dynamic_array<TypeTreeNode>& nodes = m_Tree->GetNodes();
    const uint8_t level = nodes[m_Index].m_Level;
    if (level == 0)
        return TypeTreeIterator();
    // In pre-order the nearest earlier node one level up is the father.
    for (size_t i = m_Index; i-- > 0;)
        if (nodes[i].m_Level == level - 1)
            return TypeTreeIterator(m_Tree, i);
    return TypeTreeIterator();
}

TypeTreeIterator TypeTreeIterator::Last() const
{
    TypeTreeIterator child = Children();
    if (child.IsNull())
        return *this;
    for (TypeTreeIterator next = child.Next(); !next.IsNull(); next = next.Next())
        child = next;
    return child;
}

int32_t TypeTreeIterator::ByteOffset() const
{
    const dynamic_array<int32_t>& offsets = m_Tree->GetByteOffsets();
    return m_Index < offsets.size() ? offsets[m_Index] : -1;
}

TypeTreeIterator TypeTreeIterator::FindPath(const char* path) const
{
    TypeTreeIterator node = *this;
    while (!node.IsNull())
    {
        const char* dot = std::strchr(path, '.');
        const size_t length = dot != nullptr ? static_cast<size_t>(dot - path) : std::strlen(path);
        TypeTreeIterator child = node.Children();
        for (; !child.IsNull(); child = child.Next())
        {
            const char* name = child.Name();
            if (std::strlen(name) == length && std::memcmp(name, path, length) == 0)
                break;
        }
        // For the path a.b the first round finds a and the second looks for b below it. The first
        // child with a matching name is taken, without trying later ones of the same name.
        if (child.IsNull() || dot == nullptr)
            return child;
        node = child;
        path = dot + 1;
    }
    // Reached only when the walk began at a null iterator.
    return node;
}

bool CompareTypeTrees(const TypeTreeIterator& a, const TypeTreeIterator& b)
{
    const TypeTreeNode& x = a.GetNode();
    const TypeTreeNode& y = b.GetNode();
    if (x.m_ByteSize != y.m_ByteSize || x.m_Version != y.m_Version ||
        ((x.m_MetaFlag ^ y.m_MetaFlag) & kMetaAlignAfter) != 0)
        return false;
    // Compared as text, because equal names can have different offsets in two trees.
    if (std::strcmp(a.Name(), b.Name()) != 0 || std::strcmp(a.Type(), b.Type()) != 0)
        return false;
    TypeTreeIterator childA = a.Children();
    TypeTreeIterator childB = b.Children();
    while (!childA.IsNull() && !childB.IsNull())
    {
        if (!CompareTypeTrees(childA, childB))
            return false;
        childA = childA.Next();
        childB = childB.Next();
    }
    // Both lists must end together; a surplus child on either side is a difference.
    return childA.IsNull() && childB.IsNull();
}
