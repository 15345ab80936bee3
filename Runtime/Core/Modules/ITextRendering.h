#pragma once

// The interface through which engine code reaches the text rendering module; null when the module is absent.
// Its operations are added by the module that implements it.
namespace TextRendering
{
class ITextRendering
{
public:
    virtual ~ITextRendering() = default;
};
} // namespace TextRendering
