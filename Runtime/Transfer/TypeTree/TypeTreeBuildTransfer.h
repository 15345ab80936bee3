/*
 * Runs a class's transfer routine against a sample object to record the layout and not the values.
 * Transfer opens a node, lets SerializeTraits describe the contents through this same visitor, and
 * closes the node, so nested transfers become children. Addresses serve only to work out where a
 * field lies in the object or in the second range.
 */
#pragma once

#include "Runtime/Transfer/Transfer/StreamingInfo.h"
#include "Runtime/Transfer/Transfer/TransferBase.h"
#include "Runtime/Transfer/TypeTree/TypeTree.h"

// Builds the type tree of a class from its transfer routine: one node per field in transfer order.
class TypeTreeBuildTransfer : public TransferBase
{
public:
    // objectStart and objectSize let the nodes record where their fields lie inside the object.
    TypeTreeBuildTransfer(TypeTree& tree, uint32_t flags, const void* objectStart = nullptr,
                          size_t objectSize = 0);

    // Data held outside the object (a script's managed instance); offsets into it get bit 31.
    void SetSecondRange(const void* start, size_t size)
    {
        m_SecondStart = static_cast<const uint8_t*>(start);
        m_SecondSize = size;
    }

    template <typename T>
    void Transfer(T& data, const char* name, uint32_t metaFlags = kNoTransferFlags)
    {
        TransferWithTypeString(data, name, SerializeTraits<T>::GetTypeString(), metaFlags);
    }
    template <typename T>
    void TransferWithTypeString(T& data, const char* name, const char* typeName,
                                uint32_t metaFlags = kNoTransferFlags)
    {
        BeginTransfer(name, typeName, &data, metaFlags);
        SerializeTraits<T>::Transfer(data, *this);
        EndTransfer();
    }

    template <typename T>
    void TransferBasicData(T&)
    {
        // Set on the node that the surrounding Transfer opened; EndTransfer later adds it to the
        // father.
        m_Tree->GetNode(m_Current).m_ByteSize = static_cast<int32_t>(sizeof(T));
    }

    template <typename Container>
    void TransferSTLStyleArray(Container&, uint32_t metaFlags = kNoTransferFlags)
    {
        // The container's contents are not looked at: one value-initialized element describes them
        // all, so an empty container yields the same layout as a full one. The result is an Array
        // node with the children size and data.
        typedef typename SerializeTraits<Container>::value_type Element;
        int32_t size = 0;
        BeginArrayTransfer("Array", "Array", &size, metaFlags);
        Element element{};
        Transfer(element, "data");
        EndArrayTransfer();
    }

    template <typename Reference>
    void TransferObjectReference(Reference&)
    {
        // Placeholders that only supply types; lying outside the object, they leave the byte
        // offsets at -1.
        int32_t fileID = 0;
        int64_t pathID = 0;
        Transfer(fileID, "m_FileID", kMetaHideInEditor);
        Transfer(pathID, "m_PathID", kMetaHideInEditor);
    }

    void BeginTransfer(const char* name, const char* typeName, const void* address, uint32_t metaFlags);
    void EndTransfer();
    void BeginArrayTransfer(const char* name, const char* typeName, const int32_t* sizeAddress,
                            uint32_t metaFlags);
    void EndArrayTransfer();

    void SetVersion(int version);
    void AddMetaFlag(uint32_t metaFlags);
    void Align();
    void TransferTypeless(uint32_t* byteSize, const char* name, uint32_t metaFlags = kNoTransferFlags);
    void TransferTypelessData(uint32_t byteSize, void* data, uint32_t metaFlags = kNoTransferFlags);
    void TransferStreamingInfo(StreamingInfo& info, const char* name);

private:
    TypeTree* m_Tree;
    // The innermost open node; it stays at the root after the outermost transfer ends, as the root
    // has no father.
    TypeTreeIterator m_Current;
    bool m_Started = false;
    int32_t m_NextIndex = 0;
    const uint8_t* m_ObjectStart;
    size_t m_ObjectSize;
    // While null, no address is matched against the second range.
    const uint8_t* m_SecondStart = nullptr;
    size_t m_SecondSize = 0;
    bool m_TypelessData = false;
};

// The tree of a value of type T, as a root named "Base".
template <typename T>
void GenerateTypeTree(T& data, TypeTree& tree, uint32_t flags)
{
    // The first transfer reuses the root, so nodes of an earlier build must be gone before it
    // starts.
    tree.Reset();
    TypeTreeBuildTransfer transfer(tree, flags, &data, sizeof(T));
    transfer.Transfer(data, "Base");
}
