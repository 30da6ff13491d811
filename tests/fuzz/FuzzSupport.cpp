/*
 * Gives the fuzz targets their common ground: a process-wide device root, a compact style with its
 * diversity rules, input cutting and the property check. A target calls fuzz_setup first, because
 * the root it returns is what fuzz_small_style writes into. The text and piece helpers copy from
 * the input, so their results outlive it.
 */
#include "FuzzSupport.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

DeviceRoot& fuzz_setup(DeviceRoot::Content p_eContent, const char* p_szDebugSign) {
    static DeviceRoot* s_pRoot = nullptr;
    // Later calls get the existing root and their arguments are ignored: after a first call with
    // Sample and null, a plain fuzz_setup() still returns the sample root without a sign file.
    if (s_pRoot) return *s_pRoot;
    struct stat st;
    const char* szBase = stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode) ? "/dev/shm" : "/tmp";
    // Destroyed at exit, which also removes the folder.
    static DeviceRoot objRoot(p_eContent, szBase);
    s_pRoot = &objRoot;
    // The abort switch stays off, as on a camera.
    if (p_szDebugSign) objRoot.setDebugSign(p_szDebugSign);
    // Text already buffered must leave before the descriptor is replaced, or it would end up in
    // /dev/null.
    fflush(stdout);
    const int nNull = open("/dev/null", O_WRONLY);
    if (nNull >= 0) {
        // dup2 makes standard output its own copy of the descriptor, so nNull can be closed.
        dup2(nNull, STDOUT_FILENO);
        close(nNull);
    }
    return objRoot;
}

const char* const g_szFuzzStyle =
    "<style device=\"camera\">"
    "<tab key=\"scheme\"><param id=\"8000\" value=\"0\"><item index=\"0\"/><item index=\"1\"/>"
    "</param><param id=\"8001\" value=\"0\"/><param id=\"8002\" value=\"0\"/>"
    "<param id=\"8003\" value=\"24\"/><param id=\"8004\" value=\"0\"/></tab>"
    "<tab key=\"image\"><param id=\"34\" value=\"50\"/><param id=\"2384\" value=\"0\">"
    "<item index=\"0\"/><item index=\"1\"/><item index=\"2\"/></param>"
    "<param id=\"2385\" value=\"0\"/></tab>"
    "<tab key=\"daynight\"><param id=\"145\" value=\"30\"/><param id=\"146\" value=\"70\"/>"
    "<param id=\"149\" value=\"18\"/><param id=\"150\" value=\"0\"/>"
    "<param id=\"151\" value=\"6\"/><param id=\"152\" value=\"0\"/></tab>"
    "<tab key=\"ir\"><param id=\"160\" value=\"1\"/></tab>"
    "<tab key=\"wdr\"><param id=\"2368\" value=\"0\"/></tab>"
    "<tab key=\"lens\"><param id=\"1536\" value=\"0\"/></tab>"
    "</style>";

void fuzz_small_style(const DeviceRoot& p_rRoot) {
    p_rRoot.write("/hd1/moduleConfig/sensorConfig/style/Style.xml", g_szFuzzStyle);
    p_rRoot.write("/hd1/moduleConfig/sensorConfig/styleDiversity/StyleDiversity.xml",
                  "<rule ir=\"0\"><Delete tab_key=\"ir\"/></rule>"
                  "<rule wdr=\"0\"><Modify tab_key=\"wdr\"><tab key=\"wdr\">"
                  "<param id=\"112\" value=\"0\"/></tab></Modify></rule>"
                  "<rule lens=\"0\"><Delete tab_key=\"lens\"/></rule>"
                  "<rule lens=\"2\"><AddAfter tab_key=\"lens\"><tab key=\"iris\">"
                  "<param id=\"82\" value=\"0\"/></tab></AddAfter></rule>");
}

std::vector<char> fuzz_text(const uint8_t* p_pData, size_t p_nSize) {
    std::vector<char> vecText(p_nSize + 1, '\0');
    // An empty input may come with a null pointer, which memcpy must not be given; the result is
    // then the lone terminator.
    if (p_nSize) memcpy(vecText.data(), p_pData, p_nSize);
    return vecText;
}

std::string FuzzPieces::next() {
    // Fewer than two bytes cannot hold a length, so a single leftover byte becomes the piece
    // itself.
    if (m_nLeft < 2) return rest();
    size_t nLen = (size_t)m_pData[0] | ((size_t)m_pData[1] << 8);
    m_pData += 2;
    m_nLeft -= 2;
    // A length beyond the input is cut to what is left: bytes 03 00 41 42 ask for 3, have 2, and
    // give "AB".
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
    // Goes to stderr because fuzz_setup has silenced standard output.
    fprintf(stderr, "fuzz property broken: %s\n", p_szWhat);
    abort();
}
