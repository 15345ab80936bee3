#include "Platform/Brenic/StackTrace.h"

#include "Platform/Brenic/ClassLibrary/Exceptions.h"
#include "Platform/Brenic/ClassRecord.h"
#include "Platform/Brenic/Metadata.h"
#include "Platform/Brenic/Runtime.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Utilities/StlLabelAllocator.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <execinfo.h>
#include <link.h>
#include <unistd.h>
#include <vector>

namespace brenic
{
namespace
{
constexpr int kMaxFrames = 64;

struct Symbol
{
    uintptr_t address;
    core::string name;
};

struct SymbolMap
{
    Mutex mutex;
    bool loaded = false;
    uintptr_t loadBias = 0;
    std::vector<Symbol, StlLabelAllocator<Symbol, kMemMono>> symbols;
};

SymbolMap& GetSymbolMap()
{
    static SymbolMap* map = PLIMO_NEW(SymbolMap, kMemMono);
    return *map;
}

int FirstObjectBias(dl_phdr_info* info, size_t, void* user)
{
    *static_cast<uintptr_t*>(user) = info->dlpi_addr;
    return 1; // the program itself comes first
}

// "<address> <type> <name>" lines of nm -C, kept for code symbols.
void LoadSymbolMap(SymbolMap& map)
{
    map.loaded = true;
    dl_iterate_phdr(&FirstObjectBias, &map.loadBias);
    char program[4096];
    const ssize_t length = readlink("/proc/self/exe", program, sizeof program - 16);
    if (length <= 0)
        return;
    std::memcpy(program + length, ".symbols", 9);
    FILE* file = std::fopen(program, "r");
    if (file == nullptr)
        return;
    char line[4096];
    while (std::fgets(line, sizeof line, file) != nullptr)
    {
        char* end = nullptr;
        const unsigned long long address = std::strtoull(line, &end, 16);
        if (end == line || end[0] != ' ' || end[1] == '\0' || end[2] != ' ')
            continue;
        const char type = end[1];
        if (type != 't' && type != 'T' && type != 'W' && type != 'w')
            continue;
        char* name = end + 3;
        name[std::strcspn(name, "\r\n")] = '\0';
        map.symbols.push_back(Symbol{static_cast<uintptr_t>(address), core::string(name, kMemMono)});
    }
    std::fclose(file);
    std::sort(map.symbols.begin(), map.symbols.end(),
              [](const Symbol& a, const Symbol& b) { return a.address < b.address; });
}

const Symbol* SymbolOf(SymbolMap& map, uintptr_t address)
{
    const uintptr_t offset = address - map.loadBias;
    auto after = std::upper_bound(map.symbols.begin(), map.symbols.end(), offset,
                                  [](uintptr_t value, const Symbol& symbol) { return value < symbol.address; });
    if (after == map.symbols.begin())
        return nullptr;
    return &*(after - 1);
}

const char* NameOf(SymbolMap& map, uintptr_t address)
{
    const Symbol* symbol = SymbolOf(map, address);
    return symbol != nullptr ? symbol->name.c_str() : nullptr;
}

struct MethodEntry
{
    uintptr_t address;
    const MethodRecord* method;
};

struct MethodTable
{
    Mutex mutex;
    bool built = false;
    std::vector<MethodEntry, StlLabelAllocator<MethodEntry, kMemMono>> entries;
};

MethodTable& GetMethodTable()
{
    static MethodTable* table = PLIMO_NEW(MethodTable, kMemMono);
    return *table;
}

// Where a described method's code starts: a function pointer, or a member pointer (Itanium layout:
// the address, or one plus the virtual table offset, then the this-adjustment); virtual ones are read
// from the table of an instance the class's constructor lays out.
uintptr_t EntryOf(const MethodRecord* method)
{
    uintptr_t pointer;
    std::memcpy(&pointer, method->callable, sizeof pointer);
    if ((method->flags & kMethodStatic) || (pointer & 1) == 0)
        return pointer;
    const ClassRecord* klass = method->declaringClass;
    if (klass->construct == nullptr || klass->instanceSize < static_cast<int32_t>(sizeof(void*)))
        return 0;
    ptrdiff_t adjustment;
    std::memcpy(&adjustment, method->callable + sizeof pointer, sizeof adjustment);
    void* probe = AllocateWithLabel(static_cast<size_t>(klass->instanceSize), 16, kMemMono);
    std::memset(probe, 0, static_cast<size_t>(klass->instanceSize));
    klass->construct(probe);
    void* const* table =
        *reinterpret_cast<void* const* const*>(static_cast<unsigned char*>(probe) + adjustment);
    const uintptr_t entry = reinterpret_cast<uintptr_t>(table[(pointer - 1) / sizeof(void*)]);
    FreeWithLabel(probe, kMemMono);
    return entry;
}

void AddMethodsOf(ClassRecord* klass, void* user)
{
    MethodTable& table = *static_cast<MethodTable*>(user);
    for (int32_t i = 0; i < klass->methodCount; ++i)
        if (const uintptr_t entry = EntryOf(klass->methods[i]))
            table.entries.push_back(MethodEntry{entry, klass->methods[i]});
}
} // namespace

int CaptureReturnAddresses(void** addresses, int maxAddresses)
{
    return backtrace(addresses, maxAddresses);
}

const MethodRecord* FindMethodAt(void* returnAddress)
{
    SymbolMap& map = GetSymbolMap();
    uintptr_t start;
    {
        Mutex::AutoLock lock(map.mutex);
        if (!map.loaded)
            LoadSymbolMap(map);
        const Symbol* symbol = SymbolOf(map, reinterpret_cast<uintptr_t>(returnAddress) - 1);
        if (symbol == nullptr)
            return nullptr;
        start = symbol->address + map.loadBias;
    }
    MethodTable& table = GetMethodTable();
    Mutex::AutoLock lock(table.mutex);
    if (!table.built)
    {
        // Classes that join later (generic instances) are not in the table: their methods read as
        // unnamed frames.
        table.built = true;
        ForEachClass(&AddMethodsOf, &table);
        std::sort(table.entries.begin(), table.entries.end(),
                  [](const MethodEntry& a, const MethodEntry& b) { return a.address < b.address; });
    }
    auto found =
        std::lower_bound(table.entries.begin(), table.entries.end(), start,
                         [](const MethodEntry& entry, uintptr_t value) { return entry.address < value; });
    return found != table.entries.end() && found->address == start ? found->method : nullptr;
}

void CaptureStackTrace(System::Object* exception)
{
    if (!InheritsFrom(exception->GetClass(), ClassOf<System::Exception>()))
        return;
    System::Exception* managed = static_cast<System::Exception*>(exception);
    if (managed->_traceIPs)
        return;
    void* frames[kMaxFrames];
    const int count = backtrace(frames, kMaxFrames);
    Ref<Array<void*>> ips = NewArrayOf<void*>(count);
    std::memcpy(ips->Data(), frames, static_cast<size_t>(count) * sizeof(void*));
    managed->_traceIPs = ips;
}

core::string GetStackTrace(System::Object* exception)
{
    core::string trace(kMemString);
    if (exception == nullptr || !InheritsFrom(exception->GetClass(), ClassOf<System::Exception>()))
        return trace;
    Array<void*>* ips = static_cast<System::Exception*>(exception)->_traceIPs.Get();
    if (ips == nullptr)
        return trace;
    SymbolMap& map = GetSymbolMap();
    Mutex::AutoLock lock(map.mutex);
    if (!map.loaded)
        LoadSymbolMap(map);
    for (int32_t i = 0; i < ips->GetLength(); ++i)
    {
        // A return address points after the call: name the call itself.
        const char* name = NameOf(map, reinterpret_cast<uintptr_t>(ips->Data()[i]) - 1);
        trace += "  at ";
        trace += name != nullptr ? name : "<unknown>";
        trace += '\n';
    }
    return trace;
}
} // namespace brenic
