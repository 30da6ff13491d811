// A file written so that a power cut leaves the old content or the new one,
// never a mix: the bytes go to a temporary file of a name no other writer
// uses, "<target>.tmp.<process>-<count>" in the target's folder, created
// exclusively (never through a link or over anything planted there), which
// is pushed to the medium, closed and renamed over the target. Until the
// rename the target keeps its old content; a temporary file that was not
// renamed is removed when the object goes. Each failed step is a failed
// check at the caller's site, naming the target.
#ifndef ATOMICFILE_H
#define ATOMICFILE_H

#include <stdint.h>
#include <sys/types.h>

#include <string>
#include <string_view>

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
    // Pushes the bytes to the medium and closes the file.
    bool sync();
    // Renames over the target.
    bool rename();
    // The last steps, each a check of its own: the data reached the medium,
    // the temporary file took the target's place, and the target is now the
    // regular file just written. True when the target holds the new data.
    bool commit(const SnsSite& p_stSite);

    // The target's name when p_strName is the name of a temporary file of
    // this writer (the older fixed "<target>.tmp" included), otherwise empty.
    static std::string_view targetOfTemporary(std::string_view p_strName);

  private:
    bool isTargetWritten() const;

    TXFile m_objFile;
    std::string m_strTarget;
    std::string m_strTmp;
    dev_t m_nDev = 0;
    ino_t m_nIno = 0;
    bool m_bCreated = false;
    bool m_bRenamed = false;
};

#endif
