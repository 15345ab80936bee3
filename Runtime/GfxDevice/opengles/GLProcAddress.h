#pragma once

// GL functions by name, looked up at run time.

// The running program first (with the GL library opened into it), then the context kit's own query for
// the names the library does not export. Null when neither knows the name.
void* GetGLProcAddress(const char* name);
// The same lookup; the loader's first pass uses this name.
void* GetGLCoreProcAddress(const char* name);

// Where the loader looks names up: by default the two functions above; tests give a table of the names
// a driver has.
struct GLProcResolver
{
    void* (*lookup)(const char* name, void* user) = nullptr;
    void* user = nullptr;
};
