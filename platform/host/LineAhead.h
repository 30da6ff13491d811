// Read-ahead for TXFile::ReadOneLine: a few fixed buffers, each lent to one
// open handle from the time TXFile hands the handle out until the file
// closes. A handle that holds no buffer is read a byte at a time.
#ifndef LINEAHEAD_H
#define LINEAHEAD_H

#include <stdint.h>

#include <atomic>

namespace line_ahead {

struct Buffer {
    std::atomic<int> nFd{-1};
    // Only the thread that uses the handle touches the rest.
    uint32_t nPos = 0;
    uint32_t nLen = 0;
    char aData[256];

    uint32_t unread() const { return nLen - nPos; }
};

// The buffer lent to the handle, or null.
Buffer* find(int p_nFd);
// Lends a free buffer to the handle unless it holds one; with none free it gets none.
void lend(int p_nFd);
// Before the handle closes.
void giveBack(int p_nFd);

}  // namespace line_ahead

#endif
