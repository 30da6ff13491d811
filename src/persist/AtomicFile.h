// A file written so that a power cut leaves the old content or the new one,
// never a mix: the bytes go to "<target>.tmp" in the target's folder, which
// is pushed to the medium, closed and renamed over the target. Until the
// rename the target keeps its old content; a temporary file that was not
// renamed is removed when the object goes.
#ifndef ATOMICFILE_H
#define ATOMICFILE_H

#include <stdint.h>

#include <string>

#include "TXFile.h"

class AtomicFile {
  public:
    explicit AtomicFile(const char* p_szTarget);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Creates the temporary file, empty.
    bool open();
    // The byte count written, or -1 (not open, or more than one call moves).
    int write(const void* p_pData, uint64_t p_nLen);
    // Pushes the bytes to the medium, closes and renames over the target.
    bool sync();
    bool rename();
    const char* tmpName() const { return m_strTmp.c_str(); }

  private:
    TXFile m_objFile;
    std::string m_strTarget;
    std::string m_strTmp;
    bool m_bCreated = false;
    bool m_bRenamed = false;
};

// The last two steps of a write, each a failed check of its own in the
// caller's name: the data reached the medium, and the temporary file took
// the target's place. True when the target now holds the new data.
#define ATOMIC_FILE_COMMIT(file, file_name)                                   \
    (SNS_CHECK((file).sync(), "file.sync()", "file_name(%s)\n", file_name) && \
     SNS_CHECK((file).rename(), "TXFile::rename(tmp_name, file_name)",        \
               "tmp_name(%s) file_name(%s)\n", (file).tmpName(), file_name))

#endif
