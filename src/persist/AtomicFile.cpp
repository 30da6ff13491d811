#include "persist/AtomicFile.h"

#include <limits.h>
#include <unistd.h>

#include "diag/SensorReport.h"

AtomicFile::AtomicFile(const char* p_szTarget) {
    if (!p_szTarget || !*p_szTarget) return;
    m_strTarget = p_szTarget;
    m_strTmp = m_strTarget + ".tmp";
}

AtomicFile::~AtomicFile() {
    m_objFile.close();
    if (m_bCreated && !m_bRenamed) unlink(m_strTmp.c_str());
}

bool AtomicFile::open(const SnsSite& p_stSite) {
    m_bCreated = !m_strTarget.empty() &&
                 m_objFile.open(m_strTmp.c_str(), TXFile::modeWrite | TXFile::modeTruncate) != 0;
    return SNS_CHECK_AT(p_stSite, m_bCreated,
                        "file.open(file_name, TXFile::modeWrite | TXFile::modeTruncate)",
                        "file_name(%s)\n", m_strTarget.c_str());
}

int AtomicFile::write(const void* p_pData, uint64_t p_nLen) {
    if (p_nLen > INT_MAX) return -1;
    return m_objFile.write(p_pData, static_cast<uint32_t>(p_nLen));
}

bool AtomicFile::sync() {
    const bool bSynced = m_objFile.sync();
    const bool bClosed = m_objFile.close();
    return bSynced && bClosed;
}

bool AtomicFile::rename() {
    m_bRenamed = m_bCreated && TXFile::rename(m_strTmp.c_str(), m_strTarget.c_str());
    return m_bRenamed;
}

bool AtomicFile::commit(const SnsSite& p_stSite) {
    return SNS_CHECK_AT(p_stSite, sync(), "file.sync()", "file_name(%s)\n", m_strTarget.c_str()) &&
           SNS_CHECK_AT(p_stSite, rename(), "TXFile::rename(tmp_name, file_name)",
                        "tmp_name(%s) file_name(%s)\n", m_strTmp.c_str(), m_strTarget.c_str());
}
