/*
 * Paces contended lock attempts: tries 0 to 63 return quickly, later ones yield the processor.
 */
#include "Runtime/Core/Threads/SpinReaderWriterLock.h"

#include <thread>

void SpinReaderWriterLock::Backoff(int tries)
{
    if (tries < kSpinsBeforeYield)
    {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
        return;
    }
    std::this_thread::yield();
}
