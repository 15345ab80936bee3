#pragma once

#include "Runtime/Animation/Avatar/Avatar.h"
#include "Runtime/Animation/Kinevra/Transfer/ConstantTransfers.h"
#include "Runtime/SceneGraph/Tags/NamedObjectTransfer.h"
#include "Runtime/Transfer/Transfer/CoreValueTransfers.h"

#include <type_traits>

// The avatar's stored form, for the tools that write avatars as well as for its own back ends.
template <class TransferFunction>
void Avatar::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (std::is_base_of_v<ReferenceRemapTransfer, TransferFunction>)
        return; // the avatar holds no object references
    else
    {
        TRANSFER(m_AvatarSize);
        void* const previousUserData = transfer.GetUserData();
        transfer.SetUserData(static_cast<kinevra::memory::Allocator*>(&m_Allocator));
        if constexpr (kinevra::kIsTypeTreeBuild<TransferFunction>)
        {
            kinevra::AvatarConstant layout;
            transfer.Transfer(layout, "m_Avatar");
        }
        else
        {
            if constexpr (kinevra::kIsReader<TransferFunction>)
            {
                // A second read starts from a fresh constant: nothing of the old one survives in it.
                m_Allocator.Reset();
                m_Avatar = nullptr;
            }
            kinevra::AvatarConstant* constant = EnsureConstant(m_AvatarSize);
            if (constant != nullptr)
                transfer.Transfer(*constant, "m_Avatar");
            else
                kinevra::FailRead(transfer);
        }
        transfer.SetUserData(previousUserData);
        TransferStringTable(transfer, m_TOS, "m_TOS");
        if constexpr (kinevra::kIsReader<TransferFunction>)
            DropDamagedConstant();
    }
}
