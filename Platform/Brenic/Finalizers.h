#pragma once

namespace System
{
class Object;
}

namespace brenic
{
// The collector queues the object once it finds it unreachable; DrainFinalizers (Runtime.h) runs it.
void RegisterForFinalization(System::Object* object);
} // namespace brenic
