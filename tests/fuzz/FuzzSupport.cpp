#include "FuzzSupport.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

DeviceRoot& fuzz_setup(DeviceRoot::Content p_eContent, const char* p_szDebugSign) {
    static DeviceRoot* s_pRoot = nullptr;
    if (s_pRoot) return *s_pRoot;
    struct stat st;
    const char* szBase = stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode) ? "/dev/shm" : "/tmp";
    // Destroyed at exit, which also removes the folder.
    static DeviceRoot objRoot(p_eContent, szBase);
    s_pRoot = &objRoot;
    // The abort switch stays off, as on a camera.
    if (p_szDebugSign) objRoot.setDebugSign(p_szDebugSign);
    fflush(stdout);
    const int nNull = open("/dev/null", O_WRONLY);
    if (nNull >= 0) {
        dup2(nNull, STDOUT_FILENO);
        close(nNull);
    }
    return objRoot;
}

std::vector<char> fuzz_text(const uint8_t* p_pData, size_t p_nSize) {
    std::vector<char> vecText(p_nSize + 1, '\0');
    if (p_nSize) memcpy(vecText.data(), p_pData, p_nSize);
    return vecText;
}

std::string FuzzPieces::next() {
    if (m_nLeft < 2) return rest();
    size_t nLen = (size_t)m_pData[0] | ((size_t)m_pData[1] << 8);
    m_pData += 2;
    m_nLeft -= 2;
    if (nLen > m_nLeft) nLen = m_nLeft;
    std::string strPiece(reinterpret_cast<const char*>(m_pData), nLen);
    m_pData += nLen;
    m_nLeft -= nLen;
    return strPiece;
}

std::string FuzzPieces::rest() {
    std::string strPiece(reinterpret_cast<const char*>(m_pData), m_nLeft);
    m_pData += m_nLeft;
    m_nLeft = 0;
    return strPiece;
}

void fuzz_require(bool p_bHolds, const char* p_szWhat) {
    if (p_bHolds) return;
    fprintf(stderr, "fuzz property broken: %s\n", p_szWhat);
    abort();
}
