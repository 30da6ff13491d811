// Whole files as one block of bytes, and their length.
#define SNS_UNIT "SensorFile.cpp"
#include "SensorFile.h"
#include "TXFile.h"
#include "diag/RegularFile.h"
#include "diag/SensorReport.h"
#include "persist/AtomicFile.h"

// The count written when the target now holds all the data, otherwise 0: a
// short write, a failed flush or a failed rename leave the old file in place.
int saveToFile(char* p_szFileName, char* p_pData, INT64 p_nLen) {
    AtomicFile file(p_szFileName);
    file.open(SNS_SITE);
    // One write call moves the length's low 32 bits.
    const int nSize = file.write(p_pData, static_cast<uint32_t>(p_nLen));
    if (!SNS_CHECK(p_nLen >= 0 && p_nLen == static_cast<INT64>(nSize),
                   "file_len == (nSize=file.write(data, file_len))", "file_len(%d)\n",
                   static_cast<int>(p_nLen)))
        return 0;
    return file.commit(SNS_SITE) ? nSize : 0;
}

int loadFromFile(const char* p_szFileName, char* p_pBuf, INT64 p_nLen) {
    SNS_DBG_C(SNS_COLOR_WHITE, "open file:%s\n", p_szFileName ? p_szFileName : "");
    TXFile file;
    if (!sns_open_regular(file, p_szFileName)) return -1;
    // A negative length (a failed getFileLen) would read 4 GiB into the buffer.
    if (p_nLen < 0) return -1;
    // One read call moves the length's low 32 bits.
    const int nSize = file.read(p_pBuf, static_cast<uint32_t>(p_nLen));
    if (static_cast<INT64>(nSize) != p_nLen) return -1;
    file.close();
    return nSize;
}

INT64 getFileLen(const char* p_szFileName) {
    TXFile file;
    SNS_CHECK(sns_open_regular(file, p_szFileName), "file.open(file_name)", "file_name(%s)",
              p_szFileName ? p_szFileName : "");
    return file.getLength();
}
