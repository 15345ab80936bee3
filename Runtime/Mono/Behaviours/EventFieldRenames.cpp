/*
 * Registers a fixed table of field renames, one call per row, so that fields stored under an old
 * name are matched to the current one.
 */
#include "Runtime/Mono/Behaviours/EventFieldRenames.h"

#include "Runtime/Transfer/TypeTree/TypeTreeReadTransfer.h"

void RegisterEventFieldRenames()
{
    // Keyed by the declaring class: an event's group is declared by the base class of every event.
    static const struct
    {
        // Each row holds the declaring type, the stored name and the current name, in the order
        // the registration call takes them.
        const char* typeName;
        const char* oldName;
        const char* newName;
    } kRenames[] = {
        {"ListenerArguments", "objectArgument", "m_ObjectArgument"},
        {"ListenerArguments", "objectArgumentAssemblyTypeName", "m_ObjectArgumentAssemblyTypeName"},
        {"ListenerArguments", "intArgument", "m_IntArgument"},
        {"ListenerArguments", "floatArgument", "m_FloatArgument"},
        {"ListenerArguments", "stringArgument", "m_StringArgument"},
        {"PersistentListener", "instance", "m_Instance"},
        {"PersistentListener", "methodName", "m_MethodName"},
        {"PersistentListener", "mode", "m_Mode"},
        {"PersistentListener", "arguments", "m_Arguments"},
        {"PersistentListener", "enabled", "m_State"},
        {"PersistentListener", "m_Enabled", "m_State"},
        {"PersistentListenerGroup", "m_Listeners", "m_Entries"},
        {"PlimoEventBase", "m_PersistentListeners", "m_PersistentGroup"},
    };
    // Rows are independent, so one field may have several old names: both enabled and m_Enabled
    // lead to m_State.
    for (const auto& rename : kRenames)
        RegisterFieldNameConversion(rename.typeName, rename.oldName, rename.newName);
}
