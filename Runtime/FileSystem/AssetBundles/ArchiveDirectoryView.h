#pragma once

#include "Runtime/FileSystem/AssetBundles/AssetBundleManager.h"

class ArchiveStorageReader;

// A bundle's archive as the registry sees it: the directory of its storage reader. Holds a reference
// on the reader for as long as it exists.
class ArchiveDirectoryView : public AssetBundleArchiveView
{
public:
    explicit ArchiveDirectoryView(ArchiveStorageReader* reader);
    ~ArchiveDirectoryView() override;
    ArchiveDirectoryView(const ArchiveDirectoryView&) = delete;
    ArchiveDirectoryView& operator=(const ArchiveDirectoryView&) = delete;

    bool IsDirectoryReady() const override;
    size_t GetFileCount() const override;
    const char* GetFileName(size_t index) const override;

private:
    ArchiveStorageReader* m_Reader;
};
