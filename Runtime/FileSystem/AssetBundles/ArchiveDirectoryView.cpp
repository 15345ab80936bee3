/*
 * Presents a storage reader's directory as a bundle's file list, which is empty while there is no
 * reader or its directory is not ready.
 */
#include "Runtime/FileSystem/AssetBundles/ArchiveDirectoryView.h"

#include "Runtime/FileSystem/Archive/ArchiveStorageReader.h"

ArchiveDirectoryView::ArchiveDirectoryView(ArchiveStorageReader* reader) : m_Reader(reader)
{
    if (m_Reader != nullptr)
        m_Reader->AddRef();
}

ArchiveDirectoryView::~ArchiveDirectoryView()
{
    if (m_Reader != nullptr)
        m_Reader->Release();
}

bool ArchiveDirectoryView::IsDirectoryReady() const
{
    return m_Reader != nullptr && m_Reader->IsDirectoryReady();
}

size_t ArchiveDirectoryView::GetFileCount() const
{
    return IsDirectoryReady() ? m_Reader->GetDirectory().size() : 0;
}

const char* ArchiveDirectoryView::GetFileName(size_t index) const
{
    // GetFileCount is zero without a ready reader, so this check also guards the dereference.
    return index < GetFileCount() ? m_Reader->GetDirectory()[index].path.c_str() : nullptr;
}
