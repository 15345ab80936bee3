#pragma once

#include "Runtime/Core/Strings/CoreString.h"

#include <cstdint>

class Component;
class GameObject;
struct TypeRecord;

// Adding components under the engine's rules. An error text, when given, receives the refusal; without
// one refusals are silent. Nothing is attached unless the whole addition (with the components it
// requires) is accepted.
Component* AddComponent(GameObject& gameObject, const TypeRecord* type, void* scriptClass = nullptr,
                        core::string* error = nullptr);
// By class name ("PlimoEngine." is ignored in front), else by script class name.
Component* AddComponentByClassName(GameObject& gameObject, const char* name, core::string* error = nullptr);
// Each name in order; failures are logged. The list ends with null.
void AddComponentsByName(GameObject& gameObject, const char* firstName, ...);
// No rule checks: produced, attached and woken.
Component* AttachComponentDirect(GameObject& gameObject, const TypeRecord* type);

// Component names end with null.
GameObject* NewGameObjectWithComponents(const char* name, const char* firstComponent, ...);
GameObject* NewGameObjectWithHideFlags(const char* name, bool activate, uint32_t hideFlags,
                                       const char* firstComponent, ...);
