#pragma once

#include "Platform/Brenic/ClassRecord.h"

// A static method without arguments combined into, or removed from, the navigation system's pre-update
// event, as the surfaces and links follow their objects.
namespace Marrowtide::Navigation
{
void SubscribePreUpdate(brenic::ClassRecord* klass, const char* method);
void UnsubscribePreUpdate(brenic::ClassRecord* klass, const char* method);
} // namespace Marrowtide::Navigation
