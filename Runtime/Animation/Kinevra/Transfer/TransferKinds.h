#pragma once

#include "Runtime/Animation/Kinevra/Memory/Allocator.h"
#include "Runtime/Transfer/Transfer/BlockReadTransfer.h"
#include "Runtime/Transfer/Transfer/BlockWriteTransfer.h"
#include "Runtime/Transfer/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/TypeTree/TypeTreeBuildTransfer.h"
#include "Runtime/Transfer/TypeTree/TypeTreeReadTransfer.h"

#include <type_traits>

namespace kinevra
{
// Which back end a transfer routine runs in; the constants differ per back end only in mechanics.
template <class TransferFunction>
constexpr bool kIsTypeTreeBuild = std::is_base_of_v<TypeTreeBuildTransfer, TransferFunction>;
template <class TransferFunction>
constexpr bool kIsTypeTreeRead = std::is_base_of_v<TypeTreeReadTransfer, TransferFunction>;
template <class TransferFunction>
constexpr bool kIsStreamedRead = std::is_base_of_v<BlockReadTransfer<false>, TransferFunction> ||
                                 std::is_base_of_v<BlockReadTransfer<true>, TransferFunction>;
template <class TransferFunction>
constexpr bool kIsSwappedRead = std::is_base_of_v<BlockReadTransfer<true>, TransferFunction>;
template <class TransferFunction>
constexpr bool kIsStreamedWrite = std::is_base_of_v<BlockWriteTransfer, TransferFunction>;
template <class TransferFunction>
constexpr bool kIsReader = kIsTypeTreeRead<TransferFunction> || kIsStreamedRead<TransferFunction>;

// The allocator the owner of the constant set as the transfer's user data.
inline memory::Allocator* GetTransferAllocator(const TransferBase& transfer)
{
    return static_cast<memory::Allocator*>(transfer.GetUserData());
}

// Puts a reader in its failed state: damaged data it must not build on.
template <class TransferFunction>
void FailRead(TransferFunction& transfer)
{
    if constexpr (kIsReader<TransferFunction>)
    {
        BlockCacheReader& cache = transfer.GetCacheReader();
        if (!cache.HasError())
            cache.CheckBounds(cache.GetPosition(), UINT64_MAX);
    }
}
} // namespace kinevra
