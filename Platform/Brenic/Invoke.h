#pragma once

#include "Platform/Brenic/ClassRecord.h"

namespace brenic
{
// Runs the method. Target: the object for instance methods (the payload's address for methods of
// value types), null for static ones. One argument pointer per parameter: a value's address, an
// object itself, or for by-reference parameters the caller's variable. The exception slot is cleared,
// then receives whatever the method raised (foreign C++ exceptions become managed ones), and the
// result is null then. Results: null for void, the object, or a new box for values.
System::Object* InvokeMethod(const MethodRecord* method, void* target, void** arguments,
                             System::Object** exception);
} // namespace brenic
