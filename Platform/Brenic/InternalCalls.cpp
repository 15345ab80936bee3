#include "Platform/Brenic/InternalCalls.h"

#include "Platform/Brenic/Exceptions.h"
#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Utilities/StlLabelAllocator.h"

#include <cstring>
#include <map>

namespace brenic
{
namespace
{
struct TextLess
{
    bool operator()(const core::string& a, const core::string& b) const { return a.compare(b) < 0; }
};

typedef std::map<core::string, InternalCallFunction, TextLess,
                 StlLabelAllocator<std::pair<const core::string, InternalCallFunction>, kMemMono>>
    InternalCallTable;

// Built on first use: calls may be added before the runtime starts.
struct Table
{
    Mutex mutex;
    InternalCallTable calls;
};

Table& GetTable()
{
    static Table* table = PLIMO_NEW(Table, kMemMono);
    return *table;
}

InternalCallFunction Find(Table& table, const char* name, size_t length)
{
    auto found = table.calls.find(core::string(name, length, kMemMono));
    return found != table.calls.end() ? found->second : nullptr;
}
} // namespace

void AddInternalCall(const char* name, InternalCallFunction function)
{
    Table& table = GetTable();
    Mutex::AutoLock lock(table.mutex);
    table.calls[core::string(name, kMemMono)] = function;
}

InternalCallFunction ResolveInternalCall(const char* signature)
{
    Table& table = GetTable();
    Mutex::AutoLock lock(table.mutex);
    if (InternalCallFunction function = Find(table, signature, std::strlen(signature)))
        return function;
    const char* parenthesis = std::strchr(signature, '(');
    return parenthesis != nullptr ? Find(table, signature, static_cast<size_t>(parenthesis - signature)) : nullptr;
}

InternalCallFunction ResolveInternalCallOrRaise(const char* signature)
{
    InternalCallFunction function = ResolveInternalCall(signature);
    if (function == nullptr)
        RaiseMissingMethodException(signature);
    return function;
}
} // namespace brenic
