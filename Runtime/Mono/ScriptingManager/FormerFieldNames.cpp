/*
 * Collects the old names that script fields declare through an attribute and registers each as a
 * rename to the field's current name. It visits the runtime's classes one by one, creates the
 * attribute objects of each marked field and reads the old name straight out of their memory.
 */
#include "Runtime/Mono/ScriptingManager/FormerFieldNames.h"

#include "Platform/Brenic/Metadata.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Mono/Scripting/ScriptingClass.h"
#include "Runtime/Mono/Scripting/ScriptingObject.h"
#include "Runtime/Mono/ScriptingManager/CoreScriptingClasses.h"
#include "Runtime/Transfer/TypeTree/TypeTreeReadTransfer.h"

#include <cstring>

namespace
{
void RegisterClassFormerNames(brenic::ClassRecord* klass, void* user)
{
    ScriptingClassPtr attribute = static_cast<ScriptingClassPtr>(user);
    ScriptingFieldPtr previousName = ScriptingClassGetField(attribute, "previousName");
    if (previousName == nullptr)
        return;
    dynamic_array<ScriptingFieldPtr> fields(kMemTempAlloc);
    ScriptingClassGetFields(klass, fields);
    for (ScriptingFieldPtr field : fields)
    {
        if (!ScriptingFieldHasAttribute(field, attribute))
            continue;
        // A field may carry the attribute several times. With two declarations, occurrences 0 and
        // 1 give objects and 2 gives null, which ends the loop.
        for (int occurrence = 0;; ++occurrence)
        {
            ScriptingObjectPtr declared = ScriptingFieldNewAttribute(field, attribute, occurrence);
            if (declared == nullptr)
                break;
            ScriptingStringPtr name;
            // The field holds a reference to a string, so one pointer is copied, from the field's
            // offset counted from the start of the object.
            std::memcpy(&name,
                        reinterpret_cast<const char*>(declared) + ScriptingFieldGetOffset(previousName),
                        sizeof(name));
            const core::string text = ScriptingStringToCpp(name);
            // In a class Enemy, a field health with the former name "hp" registers "Enemy", "hp",
            // "health". An empty former name is skipped.
            if (!text.empty())
                RegisterFieldNameConversionCopy(ScriptingClassGetName(klass), text.c_str(),
                                                ScriptingFieldGetName(field));
        }
    }
}
} // namespace

void RegisterFormerFieldNames()
{
    ScriptingClassPtr attribute = GetCoreScriptingClasses().formerlySerializedAsAttribute;
    if (attribute != nullptr)
        brenic::ForEachClass(&RegisterClassFormerNames, attribute);
}
