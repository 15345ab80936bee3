#include "Runtime/Mono/Bindings/GUIBindingSupport.h"

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Mono/Bindings/BindingSupport.h"
#include "Runtime/PlayerLoop/IMGUI/GUIContent.h"

namespace
{
GUIContent s_ScratchContent;
GUIContent s_PrefixLabelContent;

template <typename T>
T FieldAt(ScriptingObjectPtr object, int offset)
{
    return *reinterpret_cast<T*>(reinterpret_cast<char*>(object) + offset);
}

void BorrowText(UTF16String& text, System::String* managed)
{
    if (managed == nullptr)
        text.AssignManaged(nullptr, 0);
    else
        text.AssignManaged(managed->GetChars(), managed->GetLength());
}
} // namespace

bool IsGUIRecordAddress(const void* address, const char* what)
{
    if (address != nullptr)
        return true;
    LogReport(kLogModeAssert, 0, "Null %s record passed to a GUI call", what);
    return false;
}

GUIContent& ConvertContent(ScriptingObjectPtr managed, GUIContent& native)
{
    if (managed == nullptr)
    {
        LogReport(kLogModeWarning, 0, "GUIContent is null. Use GUIContent.none.");
        BorrowText(native.m_Text, nullptr);
        BorrowText(native.m_Tooltip, nullptr);
        native.m_Image = 0;
        return native;
    }
    BorrowText(native.m_Text, FieldAt<System::String*>(managed, kGUIContentTextOffset));
    BorrowText(native.m_Tooltip, FieldAt<System::String*>(managed, kGUIContentTooltipOffset));
    native.m_Image = Scripting::GetInstanceIDFromScriptingWrapper(
        FieldAt<ScriptingObjectPtr>(managed, kGUIContentImageOffset));
    return native;
}

GUIContent& ConvertContentToTemp(ScriptingObjectPtr managed)
{
    return ConvertContent(managed, s_ScratchContent);
}

GUIContent& GetScratchGUIContent()
{
    return s_ScratchContent;
}

GUIContent& GetPrefixLabelGUIContent()
{
    return s_PrefixLabelContent;
}
