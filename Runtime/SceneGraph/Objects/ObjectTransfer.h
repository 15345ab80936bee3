/*
 * Connects an object's virtual transfer operations to the one templated Transfer of its class.
 * TransferObjectData is the way in: the static type of the transfer picks either the generic
 * template, which goes straight to the object, or one of the two overloads that put a root node
 * around it. The virtual call then reaches the override made by the macro, where Transfer is
 * instantiated for that concrete back end. The macro therefore has to be expanded where the body
 * of the class's Transfer template is visible.
 */
#pragma once

#include "Runtime/SceneGraph/Objects/Object.h"
#include "Runtime/Transfer/Transfer/BlockReadTransfer.h"
#include "Runtime/Transfer/Transfer/BlockWriteTransfer.h"
#include "Runtime/Transfer/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/TypeTree/TypeTreeBuildTransfer.h"
#include "Runtime/Transfer/TypeTree/TypeTreeReadTransfer.h"

// Wires an object class's member template Transfer to the object's six virtual transfer operations.
// In the class:   PLIMO_DECLARE_OBJECT_SERIALIZE();   and   template <class T> void Transfer(T&);
// In its source:  PLIMO_IMPLEMENT_OBJECT_SERIALIZE(ClassName)   (after including this header).
#define PLIMO_IMPLEMENT_OBJECT_SERIALIZE(Class)                                                              \
    void Class::VirtualRedirectTransfer(BlockWriteTransfer& transfer)                                        \
    {                                                                                                        \
        Transfer(transfer);                                                                                  \
    }                                                                                                        \
    void Class::VirtualRedirectTransfer(BlockReadTransferNative& transfer)                                   \
    {                                                                                                        \
        Transfer(transfer);                                                                                  \
    }                                                                                                        \
    void Class::VirtualRedirectTransfer(ReferenceRemapTransfer& transfer)                                    \
    {                                                                                                        \
        Transfer(transfer);                                                                                  \
    }                                                                                                        \
    void Class::VirtualRedirectTransfer(TypeTreeBuildTransfer& transfer)                                     \
    {                                                                                                        \
        Transfer(transfer);                                                                                  \
    }                                                                                                        \
    void Class::VirtualRedirectTransfer(BlockReadTransferSwapped& transfer)                                  \
    {                                                                                                        \
        Transfer(transfer);                                                                                  \
    }                                                                                                        \
    void Class::VirtualRedirectTransfer(TypeTreeReadTransfer& transfer)                                      \
    {                                                                                                        \
        Transfer(transfer);                                                                                  \
    }

// The streamed back ends have no node for the object itself.
template <class TransferFunction>
inline void TransferObjectData(Object& object, TransferFunction& transfer)
{
    // Taken when neither overload below fits. For the two type tree transfers the template would
    // match equally well, but a non-template function wins over a template on an equal match, so
    // they get their root node.
    object.VirtualRedirectTransfer(transfer);
}

// The tree-building and tree-reading back ends see the object as the root node "Base" of its class.
inline void TransferObjectData(Object& object, TypeTreeBuildTransfer& transfer)
{
    // The begin and end calls bracket the object's own transfer, so the fields it visits fall
    // inside the root. The root's type name comes from the object at run time, so a derived object
    // passed as Object& is named after its real class.
    transfer.BeginTransfer("Base", object.GetClassName(), &object, kNoTransferFlags);
    object.VirtualRedirectTransfer(transfer);
    transfer.EndTransfer();
}

inline void TransferObjectData(Object& object, TypeTreeReadTransfer& transfer)
{
    // A result of 0 from BeginTransfer ends the read before the object is touched: its fields keep
    // the values they had, and EndTransfer is not called. EndTransfer thus pairs only with a begin
    // that gave a nonzero result. The caller is not told which of the two happened, since the
    // function returns nothing.
    ConversionFunction conversion;
    if (transfer.BeginTransfer("Base", object.GetClassName(), &conversion, true) == 0)
        return;
    object.VirtualRedirectTransfer(transfer);
    transfer.EndTransfer();
}
