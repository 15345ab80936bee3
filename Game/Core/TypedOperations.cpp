/*
 * Raises the exception CastCopy uses when a copy is not of the wanted class, with both class names
 * in its text.
 */
#include "Game/Core/TypedOperations.h"

#include <string>

namespace Marrowtide
{
namespace Detail
{
namespace
{
std::string FullName(const brenic::ClassRecord* klass)
{
    const std::string space = klass->namespaze;
    // The game's classes have an empty managed namespace and so print without a leading dot.
    return space.empty() ? klass->name : space + "." + klass->name;
}
} // namespace

void RaiseCopyCast(const brenic::ClassRecord* copy, const brenic::ClassRecord* wanted)
{
    const std::string text =
        "Unable to cast object of type '" + FullName(copy) + "' to type '" + FullName(wanted) + "'.";
    brenic::RaiseNew(brenic::ClassOf<System::InvalidCastException>(), text.c_str());
}
} // namespace Detail
} // namespace Marrowtide
