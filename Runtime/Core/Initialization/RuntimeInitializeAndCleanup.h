#pragma once

// Work that needs the runtime (memory manager, file system) but must be declared by static
// initialisers: each registers an initialise and a cleanup function with an order value. The engine
// runs the initialisations in ascending order early in start-up and the cleanups in reverse at the end.

typedef void (*RuntimeInitializeFunction)(void* userData);
typedef void (*RuntimeCleanupFunction)(void* userData);

// The fixed table behind the registrations. The process has one (RegisterRuntimeInitializeAndCleanup
// uses it); tests make their own. Trivially constructible so that static initialisers of any unit can
// register into the global one before its own initialiser would have run.
class RuntimeInitializeAndCleanupTable
{
public:
    enum
    {
        kMaxRecords = 500
    };

    struct Record
    {
        int order;
        void* userData;
        RuntimeInitializeFunction initialize;
        RuntimeCleanupFunction cleanup;
        bool initialized;
    };

    // A full table logs the limit and ends the process: a lost registration would corrupt start-up.
    void Register(RuntimeInitializeFunction initialize, RuntimeCleanupFunction cleanup, int order,
                  void* userData);
    void ExecuteInitializations();
    void ExecuteCleanup();

    int GetCount() const { return m_Count; }
    const Record& GetRecord(int index) const { return m_Records[index]; }

    Record m_Records[kMaxRecords];
    int m_Count;
};

class RegisterRuntimeInitializeAndCleanup
{
public:
    // The object form a static initialiser declares.
    RegisterRuntimeInitializeAndCleanup(RuntimeInitializeFunction initialize, RuntimeCleanupFunction cleanup,
                                        int order = 0, void* userData = nullptr);

    static void Register(RuntimeInitializeFunction initialize, RuntimeCleanupFunction cleanup, int order,
                         void* userData);
    // Runs the initialisations not yet run; called early in start-up and again after module registration.
    static void ExecuteInitializations();
    static void ExecuteCleanup();

    static RuntimeInitializeAndCleanupTable& GetTable();
};
