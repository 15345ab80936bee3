#pragma once

#include "Runtime/SceneGraph/Messages/MessageDispatchTable.h"
#include "Runtime/SceneGraph/Objects/Object.h"
#include "Runtime/SceneGraph/Types/BuiltinValueTypes.h"
#include "Runtime/SceneGraph/Types/TypeRegistry.h"

#include <gtest/gtest.h>

// The object model as the engine start makes it, for test programs that link no engine start: the classes
// the program links registered and numbered, class hooks run, messages dispatched.
class ObjectModelTestEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        TypeRegistry& registry = GetTypeRegistry();
        RegisterBuiltinValueTypes(registry);
        RegisterStaticClasses();
        registry.AssignRuntimeTypeIndices();
        GetMessageHandler().Initialize(&registry, Object::GetClassTypeRecord());
        registry.CallClassInitializers();
        registry.CallClassPostInitializers();
        GetMessageHandler().BuildSupportedBits();
    }
    void TearDown() override
    {
        GetMessageHandler().Clear();
        GetTypeRegistry().CallClassCleanups();
    }
};
