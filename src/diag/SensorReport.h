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
// number of its unit's name, not a pointer to it; the unit field is as wide
// as the list needs, so a name added here fits without another change.
#define SNS_UNIT_NAMES "ISensorController.cpp\0SensorFile.cpp\0SensorKeyVal.cpp\0sensor.cpp\0"

constexpr bool sns_same_text(const char* p_szA, const char* p_szB) {
    while (*p_szA && *p_szA == *p_szB) ++p_szA, ++p_szB;
    return *p_szA == *p_szB;
}

constexpr unsigned sns_unit_count() {
    unsigned nCount = 0;
    for (const char* szName = SNS_UNIT_NAMES; *szName; ++nCount)
        while (*szName++) {
        }
    return nCount;
}

constexpr unsigned sns_bits_for(unsigned p_nCount) {
    unsigned nBits = 1;
    while ((1u << nBits) < p_nCount) ++nBits;
    return nBits;
}

constexpr unsigned kSnsUnitBits = sns_bits_for(sns_unit_count());

// What the place builders below give for what they cannot place.
constexpr unsigned kSnsUnplaced = ~0u;

constexpr unsigned sns_unit_number(const char* p_szUnit) {
    unsigned nUnit = 0;
    for (const char* szName = SNS_UNIT_NAMES; *szName; ++nUnit) {
        if (sns_same_text(szName, p_szUnit)) return nUnit;
        while (*szName++) {
        }
    }
    return kSnsUnplaced;
}

// One field of a place number: where it starts and how many bits it holds.
struct SnsField {
    unsigned shift;
    unsigned bits;

    constexpr unsigned end() const { return shift + bits; }
    constexpr bool fits(unsigned p_nValue) const { return p_nValue < (1u << bits); }
    constexpr unsigned put(unsigned p_nValue) const { return p_nValue << shift; }
    constexpr unsigned of(unsigned p_nPlace) const {
        return (p_nPlace >> shift) & ((1u << bits) - 1);
    }
};

// The number a report made where it stands hands over: colour, kind, line,
// and its unit in the top bits, so that the first unit's sites hand over
// the smaller constant.
struct SnsHerePlace {
    static constexpr SnsField kColor{0, 6};
    static constexpr SnsField kKind{kColor.end(), 3};
    static constexpr SnsField kUnit{32 - kSnsUnitBits, kSnsUnitBits};
    static constexpr SnsField kLine{kKind.end(), kUnit.shift - kKind.end()};

    static constexpr unsigned pack(unsigned p_nUnit, unsigned p_nLine, unsigned p_nKind,
                                   unsigned p_nColor) {
        return kUnit.fits(p_nUnit) && kLine.fits(p_nLine) && kKind.fits(p_nKind) &&
                       kColor.fits(p_nColor)
                   ? kUnit.put(p_nUnit) | kLine.put(p_nLine) | kKind.put(p_nKind) |
                         kColor.put(p_nColor)
                   : kSnsUnplaced;
    }
    static SnsReportKind kind(unsigned p_nPlace) {
        return static_cast<SnsReportKind>(kKind.of(p_nPlace));
    }
};

// The number a site (SNS_SITE) or a failed check made where it stands hands
// over: unit and line, and for a check where the function's name stands in
// its signature and how long it is (a check cuts the name out of the
// signature it hands over anyway; any place of the name's text will do).
struct SnsCheckPlace {
    static constexpr SnsField kUnit{0, kSnsUnitBits};
    static constexpr SnsField kLine{kUnit.end(), 14 - kSnsUnitBits};
    static constexpr SnsField kNameAt{kLine.end(), 10};
    static constexpr SnsField kNameLen{kNameAt.end(), 32 - kNameAt.end()};

    static constexpr unsigned pack(unsigned p_nUnit, unsigned p_nLine) {
        return kUnit.fits(p_nUnit) && kLine.fits(p_nLine) ? kUnit.put(p_nUnit) | kLine.put(p_nLine)
                                                          : kSnsUnplaced;
    }
    static constexpr unsigned name(const char* p_szSignature, const char* p_szName) {
        for (unsigned nAt = 0; p_szSignature[nAt] && kNameAt.fits(nAt); ++nAt) {
            unsigned nLen = 0;
            while (p_szName[nLen] && p_szName[nLen] == p_szSignature[nAt + nLen]) ++nLen;
            if (!p_szName[nLen] && kNameLen.fits(nLen))
                return kNameAt.put(nAt) | kNameLen.put(nLen);
        }
        return kSnsUnplaced;
    }
};

// The places as constants, worked out where the unit compiles; each says
// what to do when its site cannot be placed.
template <unsigned N>
struct SnsUnitNumber {
    static_assert(N != kSnsUnplaced,
                  "SNS_UNIT names a file that SNS_UNIT_NAMES does not list: add its name there");
    // Placeable, so that the message above is the only one.
    static constexpr unsigned value = N == kSnsUnplaced ? 0 : N;
};
#define SNS_UNIT_NUMBER (SnsUnitNumber<sns_unit_number(SNS_UNIT)>::value)

template <unsigned N>
struct SnsHereConstant {
    static_assert(N != kSnsUnplaced,
                  "the report's line lies past what SnsHerePlace::kLine holds: split the file");
    static constexpr unsigned value = N;
};

template <unsigned N>
struct SnsLineConstant {
    static_assert(N != kSnsUnplaced,
                  "the site's line lies past what SnsCheckPlace::kLine holds: split the file");
    static constexpr unsigned value = N;
};

template <unsigned N>
struct SnsNameConstant {
    static_assert(N != kSnsUnplaced,
                  "the function's name does not stand early enough in its signature, or is too "
                  "long, for SnsCheckPlace: shorten the signature or the name");
    static constexpr unsigned value = N;
};

#define SNS_LINE_PLACE (SnsLineConstant<SnsCheckPlace::pack(SNS_UNIT_NUMBER, __LINE__)>::value)
#define SNS_CHECK_PLACE \
    (SNS_LINE_PLACE | SnsNameConstant<SnsCheckPlace::name(__PRETTY_FUNCTION__, __func__)>::value)

#define SNS_SITE (SnsSite{SNS_LINE_PLACE, __func__, __PRETTY_FUNCTION__})

#define SNS_PLACE_IN_UNIT(kind, color) \
    (SnsHereConstant<SnsHerePlace::pack(SNS_UNIT_NUMBER, __LINE__, kind, color)>::value)

void sns_report(const SnsSite& p_stSite, SnsReportKind p_eKind, int p_nColor, const char* p_szFmt,
                ...) __attribute__((format(printf, 4, 5)));
// The place is SNS_PLACE_IN_UNIT.
void sns_report_here(const char* p_szFunc, unsigned p_nPlace, const char* p_szFmt, ...)
    __attribute__((format(printf, 3, 4)));
void sns_plain(int p_nColor, const char* p_szFmt, ...) __attribute__((format(printf, 2, 3)));
// The two above once the level test has passed; they do not read the sign
// file again.
void sns_print_here(const char* p_szFunc, unsigned p_nPlace, const char* p_szFmt, ...)
    __attribute__((format(printf, 3, 4)));
void sns_print_plain(int p_nColor, const char* p_szFmt, ...) __attribute__((format(printf, 2, 3)));

// The format comes first among a report macro's arguments, so that a report
// without arguments needs no empty variadic part.
#define SNS_REPORT_HERE(kind, color, ...) \
    sns_report_here(__func__, SNS_PLACE_IN_UNIT(kind, color), __VA_ARGS__)

#define SNS_WARN_AT(site, ...) sns_report(site, SNS_KIND_WARN, SNS_COLOR_NORMAL, __VA_ARGS__)
#define SNS_ERR_AT(site, ...) sns_report(site, SNS_KIND_ERR, SNS_COLOR_NORMAL, __VA_ARGS__)
#define SNS_DBG_AT(site, ...) sns_report(site, SNS_KIND_DBG, SNS_COLOR_NORMAL, __VA_ARGS__)
#define SNS_INFO_AT(site, ...) sns_report(site, SNS_KIND_INFO, SNS_COLOR_NORMAL, __VA_ARGS__)

#define SNS_WARN(...) SNS_REPORT_HERE(SNS_KIND_WARN, SNS_COLOR_NORMAL, __VA_ARGS__)
#define SNS_ERR(...) SNS_REPORT_HERE(SNS_KIND_ERR, SNS_COLOR_NORMAL, __VA_ARGS__)
#define SNS_DBG(...) SNS_REPORT_HERE(SNS_KIND_DBG, SNS_COLOR_NORMAL, __VA_ARGS__)
#define SNS_DBG_C(color, ...) SNS_REPORT_HERE(SNS_KIND_DBG, color, __VA_ARGS__)
#define SNS_INFO(...) SNS_REPORT_HERE(SNS_KIND_INFO, SNS_COLOR_NORMAL, __VA_ARGS__)
#define SNS_INFO_C(color, ...) SNS_REPORT_HERE(SNS_KIND_INFO, color, __VA_ARGS__)
#define SNS_PLAIN(...) sns_plain(SNS_COLOR_NORMAL, __VA_ARGS__)
#define SNS_PLAIN_C(color, ...) sns_plain(color, __VA_ARGS__)

// The same reports for the few sites on the per-pair path: the level test is
// made in place, so that a report that prints nothing costs its sign file test
// and no call of its own, and its arguments are not evaluated.
#define SNS_DBG_INPLACE(...)                                                           \
    (sns_heard(SNS_KIND_DBG)                                                           \
         ? sns_print_here(__func__, SNS_PLACE_IN_UNIT(SNS_KIND_DBG, SNS_COLOR_NORMAL), \
                          __VA_ARGS__)                                                 \
         : (void)0)
#define SNS_PLAIN_C_INPLACE(color, ...) \
    (sns_heard(SNS_KIND_PLAIN) ? sns_print_plain(color, __VA_ARGS__) : (void)0)

// The failed-check sequence for a check macro's site whose condition did not
// hold: the expression text, then the detail format and its arguments. Yields
// false, as the check does.
bool sns_check_failed_at(const SnsSite& p_stSite, const char* p_szExpr, const char* p_szDetailFmt,
                         ...) __attribute__((format(printf, 3, 4)));
// The place is SNS_CHECK_PLACE.
bool sns_check_failed(unsigned p_nPlace, const char* p_szSignature, const char* p_szExpr,
                      const char* p_szDetailFmt, ...) __attribute__((format(printf, 4, 5)));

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
// did not. The detail format leads the variadic part.
#define SNS_CHECK_AT(site, cond, exprText, ...) \
    (static_cast<bool>(cond) || sns_check_failed_at(site, exprText, __VA_ARGS__))
#define SNS_CHECK(cond, exprText, ...) \
    (static_cast<bool>(cond) ||        \
     sns_check_failed(SNS_CHECK_PLACE, __PRETTY_FUNCTION__, exprText, __VA_ARGS__))
#define SNS_ASSERT_AT(site, cond, ...) SNS_CHECK_AT(site, cond, #cond, __VA_ARGS__)
#define SNS_ASSERT(cond, ...) SNS_CHECK(cond, #cond, __VA_ARGS__)

#endif
