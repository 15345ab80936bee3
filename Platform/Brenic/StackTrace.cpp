#include "Platform/Brenic/StackTrace.h"

#include "Platform/Brenic/ClassLibrary/Exceptions.h"
#include "Platform/Brenic/Metadata.h"
#include "Platform/Brenic/Runtime.h"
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

const char* NameOf(SymbolMap& map, uintptr_t address)
{
    const uintptr_t offset = address - map.loadBias;
    auto after = std::upper_bound(map.symbols.begin(), map.symbols.end(), offset,
                                  [](uintptr_t value, const Symbol& symbol) { return value < symbol.address; });
    if (after == map.symbols.begin())
        return nullptr;
    return (after - 1)->name.c_str();
}
} // namespace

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
