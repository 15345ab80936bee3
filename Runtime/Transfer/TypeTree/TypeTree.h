#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Memory/MemoryLabels.h"
#include "Runtime/Core/Strings/CommonTypeNameTable.h"

#include <cstddef>
#include <cstdint>

// One field of a serialized layout; the same 24 bytes in memory and in a file's blob form.
struct TypeTreeNode
{
    uint16_t m_Version;
    uint8_t m_Level;
    uint8_t m_IsArray;
    uint32_t m_TypeStrOffset;
    uint32_t m_NameStrOffset;
    int32_t m_ByteSize;
    int32_t m_Index;
    uint32_t m_MetaFlag;
};
static_assert(sizeof(TypeTreeNode) == 24, "node layout is part of the file format");

// String offsets with this bit point into the common type-name table.
enum : uint32_t
{
    kCommonStringOffsetBit = 0x80000000u
};

class TypeTree;

// A node of a tree; a null tree stands for no node.
class TypeTreeIterator
{
public:
    TypeTreeIterator() = default;
    TypeTreeIterator(const TypeTree* tree, size_t index) : m_Tree(tree), m_Index(index) {}

    bool IsNull() const { return m_Tree == nullptr; }
    explicit operator bool() const { return m_Tree != nullptr; }

    TypeTreeIterator Children() const;
    TypeTreeIterator Next() const;
    TypeTreeIterator Father() const;
    // The last child, or the node itself when it has none.
    TypeTreeIterator Last() const;
    const TypeTreeNode& GetNode() const;
    const char* Type() const;
    const char* Name() const;
    int32_t ByteOffset() const;
    // Follows a dotted path of field names through the children.
    TypeTreeIterator FindPath(const char* path) const;

    const TypeTree* GetTree() const { return m_Tree; }
    size_t GetIndex() const { return m_Index; }

    friend bool operator==(const TypeTreeIterator& a, const TypeTreeIterator& b)
    {
        return a.m_Tree == b.m_Tree && (a.m_Tree == nullptr || a.m_Index == b.m_Index);
    }

private:
    const TypeTree* m_Tree = nullptr;
    size_t m_Index = 0;
};

// The serialized layout of one class: nodes in pre-order, a local string buffer for names that are
// not in the common table, and the in-object byte offset of each node's field (-1 when unknown).
class TypeTree
{
public:
    explicit TypeTree(MemLabelIdentifier label = kMemTypeTree);

    TypeTreeIterator Root() const { return TypeTreeIterator(this, 0); }
    // A new last node one level below the father, after the father's existing descendants.
    TypeTreeIterator AddChild(const TypeTreeIterator& father);
    void SetType(const TypeTreeIterator& node, const char* name);
    void SetName(const TypeTreeIterator& node, const char* name);
    void SetByteOffset(const TypeTreeIterator& node, int32_t offset);
    TypeTreeNode& GetNode(const TypeTreeIterator& node) { return m_Nodes[node.GetIndex()]; }
    // Common-table offset with the top bit, else the offset of an equal local string, else appended.
    uint32_t GetStringOffset(const char* name);
    // The text of a string offset; an empty string for an offset outside both buffers.
    const char* GetString(uint32_t offset) const;

    size_t GetNodeCount() const { return m_Nodes.size(); }
    const dynamic_array<TypeTreeNode>& GetNodes() const { return m_Nodes; }
    dynamic_array<TypeTreeNode>& GetNodes() { return m_Nodes; }
    const dynamic_array<char>& GetStringBuffer() const { return m_StringBuffer; }
    dynamic_array<char>& GetStringBuffer() { return m_StringBuffer; }
    const dynamic_array<int32_t>& GetByteOffsets() const { return m_ByteOffsets; }
    // Back to a lone root.
    void Reset();

private:
    dynamic_array<TypeTreeNode> m_Nodes;
    dynamic_array<char> m_StringBuffer;
    dynamic_array<int32_t> m_ByteOffsets;
};

// Read for every field a reader looks up: inline.
inline const TypeTreeNode& TypeTreeIterator::GetNode() const
{
    return m_Tree->GetNodes()[m_Index];
}

inline const char* TypeTree::GetString(uint32_t offset) const
{
    if ((offset & kCommonStringOffsetBit) != 0)
    {
        const uint32_t common = offset & ~kCommonStringOffsetBit;
        return common < kCommonTypeNameTableSize ? GetCommonTypeNameTableBegin() + common
                                                 : GetCommonTypeName(kCommonStringEmpty);
    }
    // Read trees are checked to end their buffer with a terminator.
    return offset < m_StringBuffer.size() ? m_StringBuffer.data() + offset
                                          : GetCommonTypeName(kCommonStringEmpty);
}

inline const char* TypeTreeIterator::Type() const
{
    return m_Tree->GetString(GetNode().m_TypeStrOffset);
}

inline const char* TypeTreeIterator::Name() const
{
    return m_Tree->GetString(GetNode().m_NameStrOffset);
}

inline TypeTreeIterator TypeTreeIterator::Children() const
{
    const dynamic_array<TypeTreeNode>& nodes = m_Tree->GetNodes();
    if (m_Index + 1 < nodes.size() && nodes[m_Index + 1].m_Level == nodes[m_Index].m_Level + 1)
        return TypeTreeIterator(m_Tree, m_Index + 1);
    return TypeTreeIterator();
}

// Same sizes, versions, names, types and align-after bits, node by node; index and other flags are
// not compared.
bool CompareTypeTrees(const TypeTreeIterator& a, const TypeTreeIterator& b);
