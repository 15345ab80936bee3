/*
 * Queues class registrations in a singly linked list during static initialisation and later hands
 * each descriptor to the registry once. The list runs through the objects themselves, so linking
 * allocates nothing and needs no registry yet.
 */
#include "Runtime/SceneGraph/Types/ClassRegistration.h"

#include "Runtime/SceneGraph/Types/TypeRegistry.h"

namespace
{
// Constant-initialised: classes queue themselves from static initialisers of any unit.
ClassRegistration* s_FirstClassRegistration = nullptr;
ClassRegistration* s_LastClassRegistration = nullptr;
} // namespace

ClassRegistration::ClassRegistration(const TypeRegistrationDescriptor& descriptor)
    : m_Descriptor(descriptor), m_Next(nullptr), m_Registered(false)
{
    // Appending at the tail keeps the order of construction.
    if (s_LastClassRegistration != nullptr)
        s_LastClassRegistration->m_Next = this;
    else
        s_FirstClassRegistration = this;
    s_LastClassRegistration = this;
}

void ClassRegistration::RegisterAll(TypeRegistry& registry)
{
    for (ClassRegistration* registration = s_FirstClassRegistration; registration != nullptr;
         registration = registration->m_Next)
        registration->Register(registry);
}

void ClassRegistration::Register(TypeRegistry& registry)
{
    // A repeated RegisterAll skips classes done earlier.
    if (m_Registered)
        return;
    m_Registered = true;
    registry.RegisterType(m_Descriptor);
}
