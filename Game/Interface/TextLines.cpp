/*
 * The managed string made from the key serves both as the lookup name and as the answer when the
 * front, its table or the entry is absent.
 */
#include "Game/Interface/TextLines.h"

#include "Game/Interface/LocalizedTable.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide::TextLines
{
Ref<System::String> Get(const char* key)
{
    Ref<LocalizedTable> front = LocalizedTable::get_Instance();
    Ref<System::String> name = brenic::Strings::FromUtf8(key);
    if (PE::Object::op_Implicit(front) && PE::Object::op_Implicit(front->table))
        if (Ref<System::String> line = front->table->Get(brenic::Strings::FromUtf8(kSection), name))
            return line;
    return name;
}
} // namespace Marrowtide::TextLines
