#pragma once

#include <cstddef>
#include <cstdint>

// Records the start of every live block at a 16-byte granule so that ownership tests are exact.
// An address picks a 4 GiB window by its upper 32 bits, then descends a four-level radix tree whose
// tables are made when first needed and freed when they empty. Windows are kept in a growable list,
// so blocks anywhere in the address space can be recorded.
// Not thread-safe: the owning allocator serialises access.
class AddressRegistry
{
public:
    AddressRegistry() = default;
    ~AddressRegistry();

    AddressRegistry(const AddressRegistry&) = delete;
    AddressRegistry& operator=(const AddressRegistry&) = delete;

    // False only when the system refused memory for a table; the block is then not recorded.
    bool Add(const void* p);
    // Removes the block's record; false when it had none.
    bool Remove(const void* p);
    bool Contains(const void* p) const;

    // Bytes held by the tables and the window list.
    size_t GetOverheadBytes() const { return m_OverheadBytes; }

private:
    struct Window
    {
        uint32_t upperBits;
        struct RootTable* root;
    };

    Window* FindWindow(uint32_t upperBits) const;
    Window* AddWindow(uint32_t upperBits);
    void RemoveWindow(Window* window);
    void* AllocateTable(size_t bytes);
    void FreeTable(void* table, size_t bytes);

    Window* m_Windows = nullptr;
    int m_WindowCount = 0;
    int m_WindowCapacity = 0;
    size_t m_OverheadBytes = 0;
};
