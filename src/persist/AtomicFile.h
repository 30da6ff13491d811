// A file written so that a power cut leaves the old content or the new one,
// never a mix: the bytes go to "<target>.tmp" in the target's folder, which
// is pushed to the medium, closed and renamed over the target. Until the
// rename the target keeps its old content; a temporary file that was not
// renamed is removed when the object goes. Each failed step is a failed
// check at the caller's site, naming the target.
#ifndef ATOMICFILE_H
#define ATOMICFILE_H

#include <stdint.h>

#include <string>

#include "TXFile.h"

struct SnsSite;

class AtomicFile {
  public:
    explicit AtomicFile(const char* p_szTarget);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Creates the temporary file, empty.
    bool open(const SnsSite& p_stSite);
    // The byte count written, or -1 (not open, or more than one call moves).
    int write(const void* p_pData, uint64_t p_nLen);
    // Pushes the bytes to the medium, closes and renames over the target.
    bool sync();
    bool rename();
    // The last two steps, each a check of its own: the data reached the
    // medium, and the temporary file took the target's place. True when the
    // target now holds the new data.
    bool commit(const SnsSite& p_stSite);

  private:
    TXFile m_objFile;
    std::string m_strTarget;
    std::string m_strTmp;
    bool m_bCreated = false;
    bool m_bRenamed = false;
};

#endif
