/*
 * Collects pairs of initialise and cleanup functions in a fixed array and runs them by order
 * value. Registration appends to the array; the static functions and the constructor pass
 * everything on to the one s_Table. ExecuteInitializations sorts the array in place, and
 * ExecuteCleanup walks it backwards as it then stands, so the reverse order relies on that sort.
 */
#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"

#include "Runtime/Core/Logging/LogMessage.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace
{
// Zero-initialised storage: usable from any static initialiser, whatever the unit order.
constinit RuntimeInitializeAndCleanupTable s_Table{};
} // namespace

void RuntimeInitializeAndCleanupTable::Register(RuntimeInitializeFunction initialize,
                                                RuntimeCleanupFunction cleanup, int order, void* userData)
{
    if (m_Count >= kMaxRecords)
    {
        char message[128];
        std::snprintf(message, sizeof(message),
                      "RegisterRuntimeInitializeAndCleanup::Register has reached the limit %d MaxLimit %d",
                      m_Count, static_cast<int>(kMaxRecords));
        LogReport(kLogModeInternalError, 0, "%s", message);
        std::exit(-1);
    }
    Record& record = m_Records[m_Count++];
    record.order = order;
    record.userData = userData;
    record.initialize = initialize;
    record.cleanup = cleanup;
    record.initialized = false;
}

void RuntimeInitializeAndCleanupTable::ExecuteInitializations()
{
    // std::sort is not stable, so records of equal order may run in either sequence. The
    // initialized flag moves with its record, which lets a later call sort again without running
    // anything twice. Records added during the loop run in this pass in registration order,
    // whatever their order value.
    std::sort(m_Records, m_Records + m_Count,
              [](const Record& a, const Record& b) { return a.order < b.order; });
    // The count is read on every step: an initialisation may register further records.
    for (int i = 0; i < m_Count; ++i)
    {
        Record& record = m_Records[i];
        if (record.initialize == nullptr || record.initialized)
            continue;
        record.initialize(record.userData);
        m_Records[i].initialized = true;
    }
}

void RuntimeInitializeAndCleanupTable::ExecuteCleanup()
{
    // The initialized flag is not consulted: a record with a null initialise function is cleaned
    // up too, so cleanups must cope with work that never ran. Orders 10, -5, 0 sort to -5, 0, 10
    // and clean up as 10, 0, -5.
    for (int i = m_Count - 1; i >= 0; --i)
        if (m_Records[i].cleanup != nullptr)
            m_Records[i].cleanup(m_Records[i].userData);
}

RegisterRuntimeInitializeAndCleanup::RegisterRuntimeInitializeAndCleanup(RuntimeInitializeFunction initialize,
                                                                         RuntimeCleanupFunction cleanup,
                                                                         int order, void* userData)
{
    Register(initialize, cleanup, order, userData);
}

void RegisterRuntimeInitializeAndCleanup::Register(RuntimeInitializeFunction initialize,
                                                   RuntimeCleanupFunction cleanup, int order, void* userData)
{
    s_Table.Register(initialize, cleanup, order, userData);
}

void RegisterRuntimeInitializeAndCleanup::ExecuteInitializations()
{
    s_Table.ExecuteInitializations();
}

void RegisterRuntimeInitializeAndCleanup::ExecuteCleanup()
{
    s_Table.ExecuteCleanup();
}

RuntimeInitializeAndCleanupTable& RegisterRuntimeInitializeAndCleanup::GetTable()
{
    return s_Table;
}
