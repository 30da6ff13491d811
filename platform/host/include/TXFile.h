#ifndef TXFILE_H
#define TXFILE_H

#include <stdint.h>

#include <string>
#include <vector>

// A file over a POSIX descriptor (opened close-on-exec). Every operation on a
// file that is not open moves no bytes and touches no memory.
class TXFile {
  public:
    // modeRead alone reads; modeWrite writes from the start of the file,
    // creating it (mode 0644) when missing; modeTruncate, only with modeWrite,
    // empties it first. modeRead | modeWrite reads and writes.
    // modeCreateNew, only with modeWrite, creates the file and fails when
    // anything, a link included, already has the name. modeNoFollow fails
    // when the path's last name is a symbolic link.
    enum {
        modeRead = 1,
        modeWrite = 2,
        modeTruncate = 64,
        modeCreateNew = 128,
        modeNoFollow = 256
    };

    TXFile() = default;
    ~TXFile();
    TXFile(const TXFile&) = delete;
    TXFile& operator=(const TXFile&) = delete;

    // Non-zero on success, 0 on failure or for an unknown mode. Only regular
    // files open: a FIFO, device or folder in the path's place is refused
    // without blocking. An open file is closed first. On failure errno is
    // ENOENT (or ENOTDIR) only when nothing stands at the path.
    int open(const char* p_szPath, int p_nMode = modeRead);
    // Byte counts moved, or -1 when not open, on an error or for a count above
    // INT_MAX. Both go on until all bytes are moved; read stops early only at
    // the end of the file.
    int read(void* p_pBuf, uint32_t p_nLen);
    int write(const void* p_pBuf, uint32_t p_nLen);
    // Size in bytes; -1 when not open.
    int64_t getLength();
    // Pushes written data to the medium; false when not open or on an error.
    bool sync();
    // False when the system reports an error (the data written may then be
    // lost); closing a closed file does nothing and gives true.
    bool close();
    // The handle also reads ahead for ReadOneLine from now until the file closes.
    int getFileHandle() const;

    // The next line without its line end ("\n" or "\r\n"); empty at end of
    // file or for a bad handle. A line holding only a line end also reads as
    // empty. A handle from getFileHandle reads ahead into a buffer of its own;
    // the next ReadOneLine, read or write on the file still starts just behind
    // the line. Any other handle is read byte by byte.
    static std::string ReadOneLine(int p_nHandle);
    // Renames a file over another one and syncs the target's folder; false
    // when either step fails.
    static bool rename(const char* p_szFrom, const char* p_szTo);
    // Removes a name: a file, a link (never what it points to) or an empty
    // folder, and syncs its folder. False, with errno set, when either fails.
    static bool remove(const char* p_szPath);
    // The names in a folder (links to folders followed), "." and ".." left
    // out, in no set order. False when the path is no folder or cannot be read.
    static bool listFolder(const char* p_szDir, std::vector<std::string>& p_vecNames);

  private:
    int m_nFd = -1;
    std::string m_strPath;
};

#endif
