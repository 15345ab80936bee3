#pragma once

#include <cstdint>

// A property of the animation and playable systems named by a 32-bit identifier; 0 is no name.
struct PropertyName
{
    int32_t id;

    static const char* GetTypeString() { return "PropertyName"; }

    // The identifier and a pad to 4 bytes.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(id, "id");
        transfer.Align();
    }

    bool operator==(const PropertyName& other) const { return id == other.id; }
};
