#pragma once

#include "Runtime/Core/Containers/StlAllocator.h"
#include "Runtime/Core/Memory/MemoryLabels.h"

#include <cstdint>
#include <map>

class ShaderPropertySheet;

// Sheets owned by key (a property-name id), made on first use and destroyed with the map: what a render
// loop keeps for the grab passes it prepares.
class ShaderPropertySheetMap
{
public:
    explicit ShaderPropertySheetMap(MemLabelIdentifier label = kMemShader) : m_Label(label) {}
    ~ShaderPropertySheetMap();
    ShaderPropertySheetMap(const ShaderPropertySheetMap&) = delete;
    ShaderPropertySheetMap& operator=(const ShaderPropertySheetMap&) = delete;

    ShaderPropertySheet* Find(int32_t key) const;
    ShaderPropertySheet& GetOrCreate(int32_t key);
    // Takes a sheet made with the map's label (a record that extends the sheet); one already under the key
    // is destroyed.
    void Insert(int32_t key, ShaderPropertySheet* sheet);
    MemLabelIdentifier GetMemoryLabel() const { return m_Label; }
    size_t GetCount() const { return m_Sheets.size(); }

private:
    MemLabelIdentifier m_Label;
    std::map<int32_t, ShaderPropertySheet*, std::less<int32_t>,
             stl_allocator<std::pair<const int32_t, ShaderPropertySheet*>, kMemShader>>
        m_Sheets;
};
