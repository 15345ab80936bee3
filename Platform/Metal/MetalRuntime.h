#pragma once

// The platform object runtime's look-ups, for the Metal-shaped layer: descriptor classes by name, the
// methods a protocol declares and the properties a class has. What is missing is a per-test setting.

#include "Platform/Metal/MetalObject.h"

namespace mtl
{
class Class
{
public:
    typedef Object* (*Maker)();
    Class(const char* name, Maker maker) : m_Name(name), m_Maker(maker) {}
    const char* name() const { return m_Name; }
    // A new (+1) instance.
    Object* make() const { return m_Maker(); }

private:
    const char* m_Name;
    Maker m_Maker;
};

// The framework bundle the platform loaded: process-wide, never released.
class Bundle : public Object
{
public:
    const char* kindName() const override { return "Bundle"; }
    ~Bundle() override = default;
};
Bundle* FrameworkBundle();

// The class of that name from the framework bundle; null when the bundle lacks it.
const Class* ClassNamed(const char* name);
bool ProtocolDeclaresMethod(const char* protocol, const char* selector);
bool ClassHasProperty(const char* className, const char* property);

// Per-test settings: a class, a protocol method ("Protocol selector") or a class property
// ("Class property") the runtime then lacks. Reset brings everything back.
void SetClassMissing(const char* name, bool missing);
void SetProtocolMethodMissing(const char* protocol, const char* selector, bool missing);
void SetClassPropertyMissing(const char* className, const char* property, bool missing);
void ResetRuntimeSettings();
} // namespace mtl
