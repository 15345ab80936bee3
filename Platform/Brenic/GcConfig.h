#pragma once

// The collector's header as the runtime uses it: thread support on, with threads registered by hand
// (no redirection of pthread_create).
#define GC_THREADS 1
#define GC_NO_THREAD_REDIRECTS 1
#include <gc/gc.h>
