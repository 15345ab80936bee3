#pragma once

#include "Runtime/Shaders/ShaderVariantCollection.h"

// A variant collection made through the type registry as loaded ones are, destroyed at the end of its
// scope.
class TestVariantCollection
{
public:
    TestVariantCollection()
        : m_Collection(static_cast<ShaderVariantCollection*>(
              Object::CreateObjectOfType(ShaderVariantCollection::GetClassTypeRecord(), 0, kMemShader)))
    {
    }
    ~TestVariantCollection() { Object::DestroyAndFree(m_Collection); }
    TestVariantCollection(const TestVariantCollection&) = delete;
    TestVariantCollection& operator=(const TestVariantCollection&) = delete;

    ShaderVariantCollection* operator->() const { return m_Collection; }
    ShaderVariantCollection& operator*() const { return *m_Collection; }

private:
    ShaderVariantCollection* m_Collection;
};
