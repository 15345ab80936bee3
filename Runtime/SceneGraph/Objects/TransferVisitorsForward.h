#pragma once

// The transfer visitors every serializable class is passed through. They belong to the serialization
// layer; the object model only names them for its virtual transfer operations.
class BlockWriteTransfer;
class BlockReadTransferNative;
class BlockReadTransferSwapped;
class ReferenceRemapTransfer;
class TypeTreeBuildTransfer;
class TypeTreeReadTransfer;
