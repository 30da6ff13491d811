// Scheme parameter files: raw images of KeyVal arrays, read by place.
#define SNS_UNIT "SensorFile.cpp"
#include <limits.h>

#include "SensorFile.h"
#include "TXFile.h"
#include "diag/RegularFile.h"
#include "diag/SensorReport.h"
#include "persist/AtomicFile.h"

int keyValToFile(char* p_szFileName, KeyVal* p_pKeyVal, u32 p_nKeyValSum) {
    AtomicFile file(p_szFileName);
    file.open(SNS_SITE);
    const uint64_t nLen = static_cast<uint64_t>(sizeof(KeyVal)) * p_nKeyValSum;
    const int nSize = file.write(p_pKeyVal, nLen);
    // The caller learns whether the file now holds the records: a flush that
    // did not reach flash must not pass for saved.
    if (!SNS_CHECK(nSize >= 0 && static_cast<uint64_t>(nSize) == nLen,
                   "nSize == sizeof(KeyVal)*p_nKeyValSum",
                   "nSize(%d) sizeof(KeyVal) = %d, p_nKeyValNum(%d)\n", nSize,
                   static_cast<int>(sizeof(KeyVal)), static_cast<int>(p_nKeyValSum)))
        return -1;
    return file.commit(SNS_SITE) ? SNS_SUCCESS : -1;
}

int keyValFromFile(char* p_szFileName, KeyVal* p_pKeyVal, u32 p_nKeyValNum) {
    const char* file_name = p_szFileName ? p_szFileName : "";
    TXFile file;
    SNS_CHECK(sns_open_regular(file, p_szFileName), "file.open(file_name)", "file_name(%s)\n",
              file_name);
    // Slots behind the bytes read keep what they held.
    const uint64_t nLen = static_cast<uint64_t>(sizeof(KeyVal)) * p_nKeyValNum;
    const int nSize = nLen <= INT_MAX ? file.read(p_pKeyVal, static_cast<uint32_t>(nLen)) : -1;
    SNS_CHECK(nSize >= 0 && static_cast<uint64_t>(nSize) == nLen,
              "nSize == sizeof(KeyVal)*p_nKeyValNum",
              "file_name(%s) nSize(%d) sizeof(KeyVal) = %d, p_nKeyValNum(%d)\n", file_name, nSize,
              static_cast<int>(sizeof(KeyVal)), static_cast<int>(p_nKeyValNum));
    file.close();
    return SNS_SUCCESS;
}
