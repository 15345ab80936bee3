#pragma once

// The transfer visitors every serializable class is passed through. They belong to the serialization
// layer; the object model only names them for its virtual transfer operations.
class BlockWriteTransfer;
class BlockReadTransferNative;
class BlockReadTransferSwapped;
class ReferenceRemapTransfer;
class TypeTreeBuildTransfer;
class TypeTreeReadTransfer;

// Declares the six transfer operations of a class; ObjectTransfer.h implements them over its Transfer.
#define PLIMO_DECLARE_OBJECT_SERIALIZE()                                                                     \
    void VirtualRedirectTransfer(BlockWriteTransfer& transfer) override;                                     \
    void VirtualRedirectTransfer(BlockReadTransferNative& transfer) override;                                \
    void VirtualRedirectTransfer(ReferenceRemapTransfer& transfer) override;                                 \
    void VirtualRedirectTransfer(TypeTreeBuildTransfer& transfer) override;                                  \
    void VirtualRedirectTransfer(BlockReadTransferSwapped& transfer) override;                               \
    void VirtualRedirectTransfer(TypeTreeReadTransfer& transfer) override
