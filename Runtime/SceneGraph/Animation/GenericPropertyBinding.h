#pragma once

#include "Runtime/SceneGraph/Animation/AnimationBinding.h"

// The binding through which animation curves drive plain numeric and boolean properties of engine
// components. Bindings of other classes take its path-text queries, which name no paths.
class GenericPropertyBinding : public IAnimationBinding
{
public:
    core::string PathForAttributeName(const char* attribute) const override;
    core::string BoundPropertyPath() const override;
};
