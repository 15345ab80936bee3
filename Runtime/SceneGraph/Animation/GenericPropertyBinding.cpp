#include "Runtime/SceneGraph/Animation/GenericPropertyBinding.h"

core::string GenericPropertyBinding::PathForAttributeName(const char*) const
{
    return core::string(kMemString);
}

core::string GenericPropertyBinding::BoundPropertyPath() const
{
    return core::string(kMemString);
}
