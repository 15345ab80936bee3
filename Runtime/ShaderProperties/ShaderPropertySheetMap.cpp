/*
 * Owns sheets through raw pointers: one enters by first request or handover and stays until it is
 * replaced or the map dies.
 */
#include "Runtime/ShaderProperties/ShaderPropertySheetMap.h"

#include "Runtime/ShaderProperties/ShaderPropertySheet.h"

ShaderPropertySheetMap::~ShaderPropertySheetMap()
{
    for (const auto& entry : m_Sheets)
        PLIMO_DELETE(entry.second, m_Label);
}

ShaderPropertySheet* ShaderPropertySheetMap::Find(int32_t key) const
{
    const auto found = m_Sheets.find(key);
    return found != m_Sheets.end() ? found->second : nullptr;
}

ShaderPropertySheet& ShaderPropertySheetMap::GetOrCreate(int32_t key)
{
    // A new key gets a null entry here, which the next test fills.
    ShaderPropertySheet*& sheet = m_Sheets[key];
    if (sheet == nullptr)
        sheet = PLIMO_NEW(ShaderPropertySheet, m_Label)(m_Label);
    return *sheet;
}

void ShaderPropertySheetMap::Insert(int32_t key, ShaderPropertySheet* sheet)
{
    ShaderPropertySheet*& slot = m_Sheets[key];
    // Inserting the sheet already stored here must not destroy it.
    if (slot != nullptr && slot != sheet)
        PLIMO_DELETE(slot, m_Label);
    slot = sheet;
}
