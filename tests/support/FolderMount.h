// A small tmpfs mounted over a folder of a device root, to make it full
// (writes fail with ENOSPC) or read-only (EROFS, which root's writes to a
// folder without write permission would not meet).
#ifndef FOLDERMOUNT_H
#define FOLDERMOUNT_H

#include <string>

class FolderMount {
  public:
    enum Kind { Full, ReadOnly };

    // The folder's files are copied onto the mount first, so they read as
    // before. Mounting needs the right to; without it nothing changes and
    // mounted() is false, so the test can skip.
    FolderMount(const std::string& p_strDir, Kind p_eKind);
    // Unmounts: the folder holds again what it held before.
    ~FolderMount();
    FolderMount(const FolderMount&) = delete;
    FolderMount& operator=(const FolderMount&) = delete;

    bool mounted() const { return m_bMounted; }

  private:
    std::string m_strDir;
    bool m_bMounted = false;
};

#endif
