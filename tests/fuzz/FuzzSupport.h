// What every fuzz target shares: a private device root and quiet reports.
#ifndef FUZZSUPPORT_H
#define FUZZSUPPORT_H

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "DeviceRoot.h"

// Runs once per process: a device root of its own (SENSOR_ROOT, removed at
// exit) and standard output sent to /dev/null. With a debug sign text, that
// sign file is written (the default, level 7, makes every report format what
// the input gave it); with null there is none, so reports cost one existence
// test and targets that run whole operations stay fast. The root is made in
// /dev/shm when there is one, so that the module's syncs cost nothing.
DeviceRoot& fuzz_setup(DeviceRoot::Content p_eContent = DeviceRoot::Empty,
                       const char* p_szDebugSign = "7\n0\n");

// A UI style and diversity rules for the camera far smaller than the
// sample's, with a tab of each kind the rules touch, so that a target that
// starts the module for every input spends its time on the input.
extern const char* const g_szFuzzStyle;
void fuzz_small_style(const DeviceRoot& p_rRoot);

// The input followed by one zero byte, in a buffer of exactly that size, so
// that a read past the terminator is an overrun the sanitizer sees.
std::vector<char> fuzz_text(const uint8_t* p_pData, size_t p_nSize);

// Cuts an input into pieces: each is a two-byte little-endian length and that
// many bytes; the last piece takes what is left, and missing pieces are empty.
class FuzzPieces {
  public:
    FuzzPieces(const uint8_t* p_pData, size_t p_nSize) : m_pData(p_pData), m_nLeft(p_nSize) {}
    std::string next();
    std::string rest();
    bool empty() const { return 0 == m_nLeft; }

  private:
    const uint8_t* m_pData;
    size_t m_nLeft;
};

// Ends the run when a property of the module does not hold; the text names it.
void fuzz_require(bool p_bHolds, const char* p_szWhat);

#endif
