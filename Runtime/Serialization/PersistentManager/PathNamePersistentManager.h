#pragma once

#include "Runtime/Serialization/PersistentManager/PersistentManager.h"

#include <map>

// Serialized files known by path name: each path ever asked for keeps one global file index for the
// run. Paths differing only in the case of A-Z are the same file; the form first given is kept.
class PathNamePersistentManager : public PersistentManager
{
public:
    explicit PathNamePersistentManager(MemLabelIdentifier label);
    ~PathNamePersistentManager() override;

    int32_t FindOrAddFileReference(const ExternalFileEntry& entry, bool create) override;
    int32_t FindOrAddPath(const core::string& path, bool create) override;
    core::string PathForIndex(int32_t index) const override;
    ExternalFileEntry FileReferenceForIndex(int32_t index) const override;

private:
    std::map<core::string, int32_t, std::less<core::string>,
             stl_allocator<std::pair<const core::string, int32_t>, kMemManager, 16>>
        m_PathIndex;
    dynamic_array<core::string> m_Paths;
};
