#ifndef TXFILE_H
#define TXFILE_H

#include <stdint.h>

#include <string>

// A file over a POSIX descriptor. Every operation on a file that is not open
// moves no bytes and touches no memory.
class TXFile {
  public:
    enum { modeRead = 1, modeWrite = 2, modeTruncate = 64 };

    TXFile() = default;
    ~TXFile();
    TXFile(const TXFile&) = delete;
    TXFile& operator=(const TXFile&) = delete;

    // Non-zero on success. modeWrite creates the file (mode 0644) when missing.
    int open(const char* p_szPath, int p_nMode = modeRead);
    // Byte counts moved, or -1 when not open or on an error.
    int read(void* p_pBuf, uint32_t p_nLen);
    int write(const void* p_pBuf, uint32_t p_nLen);
    // Size in bytes; -1 when not open.
    int64_t getLength();
    // Pushes written data to the medium; false when not open or on an error.
    bool sync();
    void close();
    int getFileHandle() const { return m_nFd; }

    // The next line without its line end; empty at end of file or for a bad
    // handle. A line holding only a line end also reads as empty.
    static std::string ReadOneLine(int p_nHandle);
    // Renames a file over another one and syncs the folder; false on error.
    static bool rename(const char* p_szFrom, const char* p_szTo);

  private:
    int m_nFd = -1;
};

#endif
