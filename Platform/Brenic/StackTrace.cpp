#include "Platform/Brenic/StackTrace.h"

#include "Platform/Brenic/ClassLibrary/Exceptions.h"
#include "Platform/Brenic/ClassRecord.h"
#include "Platform/Brenic/Invoke.h"
#include "Platform/Brenic/Metadata.h"
#include "Platform/Brenic/Runtime.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Utilities/StlLabelAllocator.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <link.h>
#include <string_view>
#include <unwind.h>
#include <unistd.h>
#include <vector>

namespace brenic
{
namespace
{
constexpr int kMaxFrames = 64;
// Unwound frames and the invoke records that stand for frames the optimiser removed.
constexpr int kMaxTraceFrames = 96;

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

struct NamedMethod
{
    const char* symbol; // owned by the symbol map
    const MethodRecord* method;
};

struct MethodTable
{
    Mutex mutex;
    bool built = false;
    std::vector<MethodEntry, StlLabelAllocator<MethodEntry, kMemMono>> entries;
    // By the name of the symbol at each entry, for the clones the optimiser makes of a method's code.
    std::vector<NamedMethod, StlLabelAllocator<NamedMethod, kMemMono>> byName;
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

// Both locks held; the map is loaded.
void BuildMethodTable(MethodTable& table, SymbolMap& map)
{
    // Classes that join later (generic instances) are not in the table: their methods read as
    // unnamed frames.
    table.built = true;
    ForEachClass(&AddMethodsOf, &table);
    std::sort(table.entries.begin(), table.entries.end(),
              [](const MethodEntry& a, const MethodEntry& b) { return a.address < b.address; });
    for (const MethodEntry& entry : table.entries)
    {
        const Symbol* symbol = SymbolOf(map, entry.address);
        if (symbol != nullptr && symbol->address + map.loadBias == entry.address)
            table.byName.push_back(NamedMethod{symbol->name.c_str(), entry.method});
    }
    std::stable_sort(table.byName.begin(), table.byName.end(),
                     [](const NamedMethod& a, const NamedMethod& b) { return std::strcmp(a.symbol, b.symbol) < 0; });
}

const MethodRecord* MethodNamed(const MethodTable& table, const char* symbol, size_t length)
{
    auto found = std::lower_bound(table.byName.begin(), table.byName.end(), std::string_view(symbol, length),
                                  [](const NamedMethod& entry, std::string_view name) { return entry.symbol < name; });
    return found != table.byName.end() && found->symbol == std::string_view(symbol, length) ? found->method
                                                                                              : nullptr;
}

// Both locks held, the table built.
const MethodRecord* MethodAt(const MethodTable& table, SymbolMap& map, void* returnAddress)
{
    const Symbol* symbol = SymbolOf(map, reinterpret_cast<uintptr_t>(returnAddress) - 1);
    if (symbol == nullptr)
        return nullptr;
    const uintptr_t start = symbol->address + map.loadBias;
    auto found =
        std::lower_bound(table.entries.begin(), table.entries.end(), start,
                         [](const MethodEntry& entry, uintptr_t value) { return entry.address < value; });
    if (found != table.entries.end() && found->address == start)
        return found->method;
    // "Name(Args) [clone .constprop.0]", "[clone .isra.0]", "[clone .cold]": the method's own code, moved.
    const char* clone = std::strstr(symbol->name.c_str(), " [clone ");
    return clone != nullptr ? MethodNamed(table, symbol->name.c_str(), static_cast<size_t>(clone - symbol->name.c_str()))
                            : nullptr;
}

// Takes the map's lock, then the table's, loading and building what is missing.
struct LockedTables
{
    SymbolMap& map;
    Mutex::AutoLock mapLock;
    MethodTable& table;
    Mutex::AutoLock tableLock;

    LockedTables()
        : map(GetSymbolMap()), mapLock(map.mutex), table(GetMethodTable()), tableLock(table.mutex)
    {
        if (!map.loaded)
            LoadSymbolMap(map);
        if (!table.built)
            BuildMethodTable(table, map);
    }
};

bool SameMethod(const MethodRecord* a, const MethodRecord* b)
{
    // An invoke record may hold the base's record of a virtual method whose override ran.
    return a == b || (a != nullptr && b != nullptr && a->parameterCount == b->parameterCount &&
                      std::strcmp(a->name, b->name) == 0);
}

struct UnwoundFrame
{
    void* returnAddress;
    uintptr_t frame; // the canonical frame address: the caller's stack starts there
};

struct Unwinding
{
    UnwoundFrame* frames;
    int count;
    int max;
};

_Unwind_Reason_Code CollectFrame(_Unwind_Context* context, void* user)
{
    Unwinding& unwinding = *static_cast<Unwinding*>(user);
    if (unwinding.count == unwinding.max)
        return _URC_END_OF_STACK;
    unwinding.frames[unwinding.count++] =
        UnwoundFrame{reinterpret_cast<void*>(_Unwind_GetIP(context)), static_cast<uintptr_t>(_Unwind_GetCFA(context))};
    return _URC_NO_REASON;
}
} // namespace

int CaptureManagedFrames(ManagedFrame* frames, int maxFrames)
{
    UnwoundFrame unwound[kMaxFrames];
    Unwinding unwinding{unwound, 0, kMaxFrames};
    _Unwind_Backtrace(&CollectFrame, &unwinding);

    LockedTables tables;
    const InvokeRecord* record = GetInnermostInvokeRecord();
    int count = 0;
    // The frames between one invoke record and the next inner one belong to the record's call; the
    // outermost described one among them is the method the invoker entered, unless the optimiser left
    // it no frame: then the record stands for it.
    int outermostDescribed = -1;
    auto closeRecord = [&]
    {
        if ((outermostDescribed < 0 || !SameMethod(frames[outermostDescribed].method, record->method)) &&
            count < maxFrames)
            frames[count++] = ManagedFrame{nullptr, record->method};
        outermostDescribed = -1;
        record = record->outer;
    };
    for (int i = 0; i < unwinding.count && count < maxFrames; ++i)
    {
        while (record != nullptr && unwound[i].frame > reinterpret_cast<uintptr_t>(record->callerFrame))
            closeRecord();
        if (count == maxFrames)
            break;
        const MethodRecord* method = MethodAt(tables.table, tables.map, unwound[i].returnAddress);
        if (method != nullptr)
            outermostDescribed = count;
        frames[count++] = ManagedFrame{unwound[i].returnAddress, method};
    }
    while (record != nullptr && count < maxFrames)
        closeRecord();
    return count;
}

const MethodRecord* FindMethodAt(void* returnAddress)
{
    LockedTables tables;
    return MethodAt(tables.table, tables.map, returnAddress);
}

int CopyCapturedFrames(System::Object* exception, ManagedFrame* frames, int maxFrames)
{
    if (exception == nullptr || !InheritsFrom(exception->GetClass(), ClassOf<System::Exception>()))
        return 0;
    Array<void*>* stored = static_cast<System::Exception*>(exception)->_traceFrames.Get();
    if (stored == nullptr)
        return 0;
    const int count = std::min(maxFrames, stored->GetLength() / 2);
    for (int i = 0; i < count; ++i)
        frames[i] = ManagedFrame{stored->Data()[2 * i], static_cast<const MethodRecord*>(stored->Data()[2 * i + 1])};
    return count;
}

void CaptureStackTrace(System::Object* exception)
{
    if (!InheritsFrom(exception->GetClass(), ClassOf<System::Exception>()))
        return;
    System::Exception* managed = static_cast<System::Exception*>(exception);
    if (managed->_traceFrames)
        return;
    ManagedFrame frames[kMaxTraceFrames];
    const int count = CaptureManagedFrames(frames, kMaxTraceFrames);
    Ref<Array<void*>> stored = NewArrayOf<void*>(2 * count);
    for (int i = 0; i < count; ++i)
    {
        stored->Data()[2 * i] = frames[i].returnAddress;
        stored->Data()[2 * i + 1] = const_cast<MethodRecord*>(frames[i].method);
    }
    managed->_traceFrames = stored;
}

core::string GetStackTrace(System::Object* exception)
{
    core::string trace(kMemString);
    ManagedFrame frames[kMaxTraceFrames];
    const int count = CopyCapturedFrames(exception, frames, kMaxTraceFrames);
    if (count == 0)
        return trace;
    LockedTables tables;
    for (int i = 0; i < count; ++i)
    {
        const char* name = nullptr;
        if (frames[i].returnAddress != nullptr)
        {
            // A return address points after the call: name the call itself.
            name = NameOf(tables.map, reinterpret_cast<uintptr_t>(frames[i].returnAddress) - 1);
        }
        else
        {
            for (const NamedMethod& named : tables.table.byName)
                if (named.method == frames[i].method)
                    name = named.symbol;
        }
        trace += "  at ";
        trace += name != nullptr ? name : "<unknown>";
        trace += '\n';
    }
    return trace;
}
} // namespace brenic
