#include "LineAhead.h"

namespace line_ahead {
namespace {

// More files than this read by lines at once fall back to single bytes.
Buffer g_aBuffers[16];

}  // namespace

Buffer* find(int p_nFd) {
    if (p_nFd < 0) return nullptr;
    for (Buffer& stBuf : g_aBuffers)
        if (stBuf.nFd.load(std::memory_order_acquire) == p_nFd) return &stBuf;
    return nullptr;
}

void lend(int p_nFd) {
    if (p_nFd < 0 || find(p_nFd)) return;
    for (Buffer& stBuf : g_aBuffers) {
        int nFree = -1;
        if (stBuf.nFd.compare_exchange_strong(nFree, p_nFd, std::memory_order_acq_rel)) {
            stBuf.nPos = stBuf.nLen = 0;
            return;
        }
    }
}

void giveBack(int p_nFd) {
    if (Buffer* pBuf = find(p_nFd)) pBuf->nFd.store(-1, std::memory_order_release);
}

}  // namespace line_ahead
