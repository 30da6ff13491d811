#include "FuzzSupport.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "DeviceRoot.h"

void fuzz_setup() {
    static bool bDone = false;
    if (bDone) return;
    bDone = true;
    // Destroyed at exit, which also removes the folder.
    static DeviceRoot objRoot;
    // Level 7 passes every report; the abort switch stays off, as on a camera.
    objRoot.setDebugSign("7\n0\n");
    fflush(stdout);
    const int nNull = open("/dev/null", O_WRONLY);
    if (nNull >= 0) {
        dup2(nNull, STDOUT_FILENO);
        close(nNull);
    }
}

std::vector<char> fuzz_text(const uint8_t* p_pData, size_t p_nSize) {
    std::vector<char> vecText(p_nSize + 1, '\0');
    if (p_nSize) memcpy(vecText.data(), p_pData, p_nSize);
    return vecText;
}

void fuzz_require(bool p_bHolds, const char* p_szWhat) {
    if (p_bHolds) return;
    fprintf(stderr, "fuzz property broken: %s\n", p_szWhat);
    abort();
}
