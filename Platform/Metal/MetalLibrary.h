#pragma once

// Shader libraries of the Metal-shaped layer. The layer cannot compile the shading language: it finds the
// functions a source declares, so function look-ups answer as a device would.

#include "Platform/Metal/MetalObject.h"

#include <string>
#include <vector>

namespace mtl
{
class CompileOptions : public Object
{
public:
    void setFastMathEnabled(bool enabled) { m_FastMath = enabled; }
    bool fastMathEnabled() const { return m_FastMath; }
    const char* kindName() const override { return "CompileOptions"; }

private:
    bool m_FastMath = true;
};

enum FunctionType : uint32_t
{
    kFunctionTypeVertex = 1,
    kFunctionTypeFragment = 2,
    kFunctionTypeKernel = 3,
};

class Function : public Object
{
public:
    Function(std::string name, FunctionType type) : m_Name(std::move(name)), m_Type(type) {}
    const std::string& name() const { return m_Name; }
    FunctionType functionType() const { return m_Type; }
    const char* kindName() const override { return "Function"; }

private:
    std::string m_Name;
    FunctionType m_Type;
};

class Library : public Object
{
public:
    // The functions a source declares: each name that follows a "vertex", "fragment" or "kernel" word and
    // its return type.
    explicit Library(const std::string& source);
    // A new (+1) function, or null when the library has none of that name.
    Function* newFunctionWithName(const String* name) const;
    const std::vector<std::pair<std::string, FunctionType>>& functions() const { return m_Functions; }
    const char* kindName() const override { return "Library"; }

private:
    std::vector<std::pair<std::string, FunctionType>> m_Functions;
};
} // namespace mtl
