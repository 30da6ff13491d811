// The one report channel: coloured console lines, the error log and failed
// checks, all governed by the debug sign file.
//
// A unit defines SNS_UNIT (the file name it reports under, one of
// SNS_UNIT_NAMES, e.g. "SensorFile.cpp") before it includes this header; the
// reports name it as their source.
//
// A report names a place: the unit, the function and the line, and a failed
// check's abort names the function's signature too. A report made where it
// stands hands these over as the function's own name and one number for
// unit, line, kind and colour; a failed check hands over the signature and,
// in its number, where the name stands in it: no record per site in data and
// nothing to relocate.
//
// SNS_SITE takes a place where it stands. A public function hands its site to
// the helpers it calls, and their reports through the _AT forms read byte for
// byte as if made where the site was taken, so splitting a function changes
// nothing in the output.
//
// A failed check prints the text of its condition. SNS_ASSERT stringifies the
// condition itself, so text and code cannot drift; SNS_CHECK carries a text
// written beside the condition, for the sites whose text the module's output
// pins (every one is listed in tests/diag/PinnedCheckTest.cpp).
#ifndef SENSORREPORT_H
#define SENSORREPORT_H

#include <stdarg.h>

#include "diag/DebugSign.h"

enum SnsReportKind {
    SNS_KIND_ASSERT,
    SNS_KIND_WARN,
    SNS_KIND_ERR,
    SNS_KIND_DBG,
    SNS_KIND_INFO,
    // Plain reports print at the level of debug reports.
    SNS_KIND_PLAIN = SNS_KIND_DBG,
};

// Whether a report of the kind prints at the level.
inline bool sns_passes(SnsReportKind p_eKind, int p_nLevel) {
    switch (p_eKind) {
        case SNS_KIND_ASSERT:
            return p_nLevel >= 0;
        case SNS_KIND_WARN:
            return p_nLevel > 3;
        case SNS_KIND_ERR:
        case SNS_KIND_DBG:
            return p_nLevel > 5;
        case SNS_KIND_INFO:
            return p_nLevel > 6;
    }
    return false;
}

// Every report reads the sign file first, also one that then prints nothing.
inline __attribute__((always_inline)) bool sns_heard(SnsReportKind p_eKind) {
    sns_update_debug_level();
    return sns_passes(p_eKind, __atomic_load_n(&g_nDebugLevel, __ATOMIC_RELAXED));
}

#define SNS_COLOR_NORMAL 0
#define SNS_COLOR_RED 31
#define SNS_COLOR_GREEN 32
#define SNS_COLOR_MAGENTA 35
#define SNS_COLOR_WHITE 37

#define SNS_LOG_TEXT_LEN 500

struct SnsSite {
    SnsSite(const char* p_szUnit, const char* p_szFunc, int p_nLine, const char* p_szSignature);
    // A site taken where it stands, its line and unit number in one number
    // (SNS_LINE_PLACE). Out of line on purpose: such a site is built by a
    // call, where a constant the compiler folded would be a record in data
    // with a relocation for each of its texts.
    __attribute__((noinline))
    SnsSite(unsigned p_nPlace, const char* p_szFunc, const char* p_szSignature);
    SnsSite(const char* p_szUnit, const char* p_szFunc, unsigned p_nFuncLen, int p_nLine,
            const char* p_szSignature);

    const char* szUnit;
    // The function's name: its first nFuncLen characters. Only the site of a
    // failed check made where it stands, which is cut out of its signature,
    // does not end there.
    const char* szFunc;
    int nLine;
    const char* szSignature;
    unsigned nFuncLen;
};

// The names reports give as their unit, one after another: the module's
// units report under the files they were split from. A site hands over the
// number of its unit's name in SNS_UNIT_BITS bits, not a pointer to it.
#define SNS_UNIT_NAMES "ISensorController.cpp\0SensorFile.cpp\0SensorKeyVal.cpp\0sensor.cpp\0"
#define SNS_UNIT_BITS 2

// Not constexpr: a site's constant that calls it does not compile, as for a
// unit whose name is not listed or a number that does not fit its bits.
unsigned sns_no_constant();

constexpr bool sns_same_text(const char* p_szA, const char* p_szB) {
    while (*p_szA && *p_szA == *p_szB) ++p_szA, ++p_szB;
    return *p_szA == *p_szB;
}

constexpr unsigned sns_unit_number(const char* p_szUnit) {
    const char* szName = SNS_UNIT_NAMES;
    for (unsigned n = 0; *szName && n < (1u << SNS_UNIT_BITS); ++n) {
        if (sns_same_text(szName, p_szUnit)) return n;
        while (*szName++) {
        }
    }
    return sns_no_constant();
}

// Its number as a constant, worked out where the unit compiles.
template <unsigned N>
struct SnsConstant {
    static constexpr unsigned value = N;
};
#define SNS_UNIT_NUMBER (SnsConstant<sns_unit_number(SNS_UNIT)>::value)

// Line and unit number of a site or check made where it stands, in one number
// of SNS_LINE_PLACE_BITS bits.
#define SNS_LINE_PLACE_BITS 14
constexpr unsigned sns_line_place(unsigned p_nLine, unsigned p_nUnit) {
    return p_nLine < (1u << (SNS_LINE_PLACE_BITS - SNS_UNIT_BITS))
               ? p_nLine << SNS_UNIT_BITS | p_nUnit
               : sns_no_constant();
}
#define SNS_LINE_PLACE (SnsConstant<sns_line_place(__LINE__, SNS_UNIT_NUMBER)>::value)

// Where the function's name stands in its signature, in SNS_NAME_AT_BITS bits,
// and its length above: a failed check cuts the name out of the signature it
// hands over anyway. Any place where the signature holds the name's text
// will do.
#define SNS_NAME_AT_BITS 10
#define SNS_NAME_LEN_BITS (32 - SNS_LINE_PLACE_BITS - SNS_NAME_AT_BITS)
constexpr unsigned sns_name_place(const char* p_szSignature, const char* p_szName) {
    for (unsigned nAt = 0; p_szSignature[nAt] && nAt < (1u << SNS_NAME_AT_BITS); ++nAt) {
        unsigned nLen = 0;
        while (p_szName[nLen] && p_szName[nLen] == p_szSignature[nAt + nLen]) ++nLen;
        if (!p_szName[nLen] && nLen < (1u << SNS_NAME_LEN_BITS))
            return nAt | nLen << SNS_NAME_AT_BITS;
    }
    return sns_no_constant();
}
#define SNS_CHECK_PLACE                                                                 \
    (SNS_LINE_PLACE | SnsConstant<sns_name_place(__PRETTY_FUNCTION__, __func__)>::value \
                          << SNS_LINE_PLACE_BITS)

#define SNS_SITE (SnsSite{SNS_LINE_PLACE, __func__, __PRETTY_FUNCTION__})

// Line, kind and colour of a report made where it stands, in one number.
#define SNS_PLACE_BITS 9
#define SNS_PLACE(kind, color) ((__LINE__ << SNS_PLACE_BITS) | ((kind) << 6) | (color))

// The same with the unit's number in the top bits: the sites of the first
// unit hand over the smaller constant.
#define SNS_UNIT_SHIFT (32 - SNS_UNIT_BITS)
#define SNS_PLACE_IN_UNIT(kind, color) \
    (SNS_PLACE(kind, color) | (SNS_UNIT_NUMBER << SNS_UNIT_SHIFT))

void sns_report(const SnsSite& p_stSite, SnsReportKind p_eKind, int p_nColor, const char* p_szFmt,
                ...) __attribute__((format(printf, 4, 5)));
void sns_report_here(const char* p_szFunc, unsigned p_nPlace, const char* p_szFmt, ...)
    __attribute__((format(printf, 3, 4)));
void sns_plain(int p_nColor, const char* p_szFmt, ...) __attribute__((format(printf, 2, 3)));
// The two above once the level test has passed; they do not read the sign
// file again.
void sns_print_here(const char* p_szUnit, const char* p_szFunc, unsigned p_nPlace,
                    const char* p_szFmt, ...) __attribute__((format(printf, 4, 5)));
void sns_print_plain(int p_nColor, const char* p_szFmt, ...) __attribute__((format(printf, 2, 3)));

#define SNS_REPORT_HERE(kind, color, fmt, ...) \
    sns_report_here(__func__, SNS_PLACE_IN_UNIT(kind, color), fmt, ##__VA_ARGS__)

#define SNS_WARN_AT(site, fmt, ...) \
    sns_report(site, SNS_KIND_WARN, SNS_COLOR_NORMAL, fmt, ##__VA_ARGS__)
#define SNS_ERR_AT(site, fmt, ...) \
    sns_report(site, SNS_KIND_ERR, SNS_COLOR_NORMAL, fmt, ##__VA_ARGS__)
#define SNS_DBG_AT(site, fmt, ...) \
    sns_report(site, SNS_KIND_DBG, SNS_COLOR_NORMAL, fmt, ##__VA_ARGS__)
#define SNS_INFO_AT(site, fmt, ...) \
    sns_report(site, SNS_KIND_INFO, SNS_COLOR_NORMAL, fmt, ##__VA_ARGS__)

#define SNS_WARN(fmt, ...) SNS_REPORT_HERE(SNS_KIND_WARN, SNS_COLOR_NORMAL, fmt, ##__VA_ARGS__)
#define SNS_ERR(fmt, ...) SNS_REPORT_HERE(SNS_KIND_ERR, SNS_COLOR_NORMAL, fmt, ##__VA_ARGS__)
#define SNS_DBG(fmt, ...) SNS_REPORT_HERE(SNS_KIND_DBG, SNS_COLOR_NORMAL, fmt, ##__VA_ARGS__)
#define SNS_DBG_C(color, fmt, ...) SNS_REPORT_HERE(SNS_KIND_DBG, color, fmt, ##__VA_ARGS__)
#define SNS_INFO(fmt, ...) SNS_REPORT_HERE(SNS_KIND_INFO, SNS_COLOR_NORMAL, fmt, ##__VA_ARGS__)
#define SNS_INFO_C(color, fmt, ...) SNS_REPORT_HERE(SNS_KIND_INFO, color, fmt, ##__VA_ARGS__)
#define SNS_PLAIN(fmt, ...) sns_plain(SNS_COLOR_NORMAL, fmt, ##__VA_ARGS__)
#define SNS_PLAIN_C(color, fmt, ...) sns_plain(color, fmt, ##__VA_ARGS__)

// The same reports for the few sites on the per-pair path: the level test is
// made in place, so that a report that prints nothing costs its sign file test
// and no call of its own, and its arguments are not evaluated.
#define SNS_DBG_INPLACE(fmt, ...)                                                             \
    (sns_heard(SNS_KIND_DBG)                                                                  \
         ? sns_print_here(SNS_UNIT, __func__, SNS_PLACE(SNS_KIND_DBG, SNS_COLOR_NORMAL), fmt, \
                          ##__VA_ARGS__)                                                      \
         : (void)0)
#define SNS_PLAIN_C_INPLACE(color, fmt, ...) \
    (sns_heard(SNS_KIND_PLAIN) ? sns_print_plain(color, fmt, ##__VA_ARGS__) : (void)0)

// The failed-check sequence for a check macro's site whose condition did not
// hold; it hands its expression text and detail format over as one string,
// SNS_CHECK_TEXTS: one pointer less at every site. Yields false, as the check
// does.
bool sns_check_failed_at(const SnsSite& p_stSite, const char* p_szTexts, ...);
// The place is SNS_CHECK_PLACE.
bool sns_check_failed(unsigned p_nPlace, const char* p_szSignature, const char* p_szTexts, ...);

// Never called: a call of it in an unevaluated operand checks a detail format
// against its arguments, as the texts joined in one string cannot be.
void sns_format_probe(const char* p_szFmt, ...) __attribute__((format(printf, 1, 2)));
#define SNS_CHECK_TEXTS(exprText, detailFmt, ...) \
    ((void)sizeof(sns_format_probe(detailFmt, ##__VA_ARGS__), 0), exprText "\0" detailFmt)

// One host call: while the outermost of these lives on a thread, a logged
// report made again from the same place goes to the error log once, and its
// end writes "... repeated N times" for each such place, so that one bad
// request cannot rotate the log's earlier evidence away. The console still
// shows every report.
class SnsReportCall {
  public:
    SnsReportCall();
    ~SnsReportCall();
    SnsReportCall(const SnsReportCall&) = delete;
    SnsReportCall& operator=(const SnsReportCall&) = delete;
};

// Each evaluates `cond` once and yields whether it held, so callers can act on
// it; the failed-check sequence, and the detail's arguments, run only when it
// did not.
#define SNS_CHECK_AT(site, cond, exprText, detailFmt, ...)                          \
    (static_cast<bool>(cond) ||                                                     \
     sns_check_failed_at(site, SNS_CHECK_TEXTS(exprText, detailFmt, ##__VA_ARGS__), \
                         ##__VA_ARGS__))
#define SNS_CHECK(cond, exprText, detailFmt, ...)           \
    (static_cast<bool>(cond) ||                             \
     sns_check_failed(SNS_CHECK_PLACE, __PRETTY_FUNCTION__, \
                      SNS_CHECK_TEXTS(exprText, detailFmt, ##__VA_ARGS__), ##__VA_ARGS__))
#define SNS_ASSERT_AT(site, cond, detailFmt, ...) \
    SNS_CHECK_AT(site, cond, #cond, detailFmt, ##__VA_ARGS__)
#define SNS_ASSERT(cond, detailFmt, ...) SNS_CHECK(cond, #cond, detailFmt, ##__VA_ARGS__)

#endif
