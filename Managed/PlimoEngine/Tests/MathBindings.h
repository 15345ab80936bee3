#pragma once

// The engine's own bindings for the math value types and Random, registered for the interface's cases,
// and a frame time the cases set.
namespace PlimoEngineTesting
{
void RegisterMathBindings();
void SetTestDeltaTime(float seconds);
} // namespace PlimoEngineTesting
