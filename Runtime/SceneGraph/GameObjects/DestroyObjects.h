#pragma once

#include "Runtime/Core/Strings/CoreString.h"

#include <cstdint>

class BatchDeleteObserver;
class Component;
class GameObject;
class Object;

// While alive, immediate destruction is refused (physics contacts, animation events and the like).
class ScopedDisallowedCalls
{
public:
    ScopedDisallowedCalls();
    ~ScopedDisallowedCalls();
    ScopedDisallowedCalls(const ScopedDisallowedCalls&) = delete;
    ScopedDisallowedCalls& operator=(const ScopedDisallowedCalls&) = delete;

private:
    uint32_t m_Saved;
};

bool CheckDestroyAllowed(Object* object);
// Whether the component may leave its game object; the refusal goes into the error text.
bool CheckRemovable(Component& component, core::string* error);
// Force skips the removability check of components.
void DestroyObjectImmediateChecked(Object* object, bool force);
// The game object, its components and all its descendants, freed in batches; observer, when given,
// sees every batch.
void DestroyGameObjectHierarchy(GameObject& gameObject, BatchDeleteObserver* observer = nullptr);
