/*
 * Runs the managed callback of styles that have just been read; the array form goes through the
 * single form.
 */
#include "Runtime/ScriptSerialization/Streamed/ScriptFieldRows.h"

#include "Runtime/Mono/Scripting/ManagedCall.h"

void CallGUIStyleAfterDeserialize(ScriptingObjectPtr style)
{
    if (style == nullptr)
        return;
    ManagedCall call(style, "InternalOnAfterDeserialize");
    if (call.GetMethod() == nullptr)
        return;
    ScriptingObjectPtr exception = nullptr;
    call.Invoke(&exception);
}

void CallGUIStyleAfterDeserializeOnElements(ScriptingArrayPtr styles, int32_t count)
{
    // The element address is looked up anew for each index, so none is kept across a managed call.
    for (int32_t i = 0; i < count; ++i)
        CallGUIStyleAfterDeserialize(*static_cast<ScriptingObjectPtr*>(
            ScriptingArrayElementAddress(styles, i, sizeof(ScriptingObjectPtr))));
}
