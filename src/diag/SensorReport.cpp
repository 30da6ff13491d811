// <assert.h> declares the C library's assertion routine only without NDEBUG,
// and the abort switch needs it in every build.
#undef NDEBUG
#include "diag/SensorReport.h"

#include <assert.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "TXLogger.h"
#include "diag/DebugSign.h"
#include "diag/DevicePath.h"
#include "sensor.h"

namespace {

const char* const kAssertTag = "[sensor assert]";

bool assertEnabled() { return __atomic_load_n(&g_bEnAssert, __ATOMIC_RELAXED); }

const char* tagOf(SnsReportKind p_eKind) {
    switch (p_eKind) {
        case SNS_KIND_ASSERT:
            return kAssertTag;
        case SNS_KIND_WARN:
            return "[sensor warn]";
        case SNS_KIND_ERR:
            return "[sensor err]";
        case SNS_KIND_DBG:
            return "[sensor dbg]";
        case SNS_KIND_INFO:
            return "[sensor info]";
    }
    return "";
}

bool isLogged(SnsReportKind p_eKind) {
    return p_eKind == SNS_KIND_ASSERT || p_eKind == SNS_KIND_WARN;
}

// The normal attribute is always selected first, then the report's colour.
void printColour(int p_nColor) { printf("\33[%dm\33[%dm", 0, p_nColor); }

void printEnd() {
    printf("\33[0m");
    fflush(stdout);
}

// One logger per logged report; the log path under the device root.
bool openLog(TXLogger& p_objLogger) {
    char szPath[PATH_MAX];
    if (!sns_resolve_path("/mnt/mtd/log/SensorError.log", szPath, sizeof(szPath))) return false;
    p_objLogger.init(szPath, 10240, 3);
    return true;
}

// vsnprintf keeps every log text within its buffer, cutting a longer one.
void logText(TXLogger& p_objLogger, const char* p_szTag, const char* p_szFmt, va_list p_vaArgs) {
    char szText[SNS_LOG_TEXT_LEN];
    vsnprintf(szText, sizeof(szText), p_szFmt, p_vaArgs);
    p_objLogger.writeLog(p_szTag, szText);
}

void logFormat(TXLogger& p_objLogger, const char* p_szTag, const char* p_szFmt, ...)
    __attribute__((format(printf, 3, 4)));
void logFormat(TXLogger& p_objLogger, const char* p_szTag, const char* p_szFmt, ...) {
    va_list vaArgs;
    va_start(vaArgs, p_szFmt);
    logText(p_objLogger, p_szTag, p_szFmt, vaArgs);
    va_end(vaArgs);
}

// The detail line of a failed check: red, no header, logged alone.
void assertDetail(bool p_bLog, const char* p_szFmt, va_list p_vaArgs) {
    if (!sns_heard(SNS_KIND_ASSERT)) return;
    va_list vaLog;
    va_copy(vaLog, p_vaArgs);
    printColour(SNS_COLOR_RED);
    vprintf(p_szFmt, p_vaArgs);
    printEnd();
    TXLogger objLogger;
    if (p_bLog && openLog(objLogger)) logText(objLogger, kAssertTag, p_szFmt, vaLog);
    va_end(vaLog);
}

// A place that logged during the current host call, and how often it came again.
struct FoldedSite {
    const char* tag;
    const char* unit;
    const char* func;
    unsigned funcLen;
    int line;
    unsigned repeats;
};

// More places than this in one call are logged as they come.
const unsigned kFoldedSitesMax = 64;

// The places of one call, taken from the heap at its first logged report and
// given back at its end: a thread holds only its depth and a pointer, however
// many threads the host runs, and needs no exit handler.
struct FoldedSites {
    unsigned count;
    FoldedSite sites[kFoldedSitesMax];
};

struct CallFold {
    int depth;
    FoldedSites* seen;
};

thread_local CallFold t_stFold;

FoldedSite* seenInCall(const char* p_szTag, const SnsSite& p_stSite) {
    if (0 == t_stFold.depth || !t_stFold.seen) return nullptr;
    for (unsigned i = 0; i < t_stFold.seen->count; ++i) {
        FoldedSite& stSeen = t_stFold.seen->sites[i];
        if (stSeen.line == p_stSite.nLine && stSeen.tag == p_szTag &&
            stSeen.funcLen == p_stSite.nFuncLen &&
            0 == memcmp(stSeen.func, p_stSite.szFunc, stSeen.funcLen) &&
            0 == strcmp(stSeen.unit, p_stSite.szUnit))
            return &stSeen;
    }
    return nullptr;
}

// False when the place has already logged in this call: the repeat is counted.
bool firstAtSite(const char* p_szTag, const SnsSite& p_stSite) {
    if (0 == t_stFold.depth) return true;
    if (FoldedSite* pSeen = seenInCall(p_szTag, p_stSite)) {
        ++pSeen->repeats;
        return false;
    }
    // Without room the places are logged as they come, as beyond the last one.
    if (!t_stFold.seen) t_stFold.seen = static_cast<FoldedSites*>(calloc(1, sizeof(FoldedSites)));
    FoldedSites* pSites = t_stFold.seen;
    if (pSites && pSites->count < kFoldedSitesMax)
        pSites->sites[pSites->count++] = {p_szTag,           p_stSite.szUnit, p_stSite.szFunc,
                                          p_stSite.nFuncLen, p_stSite.nLine,  0};
    return true;
}

const char kUnitNames[] = SNS_UNIT_NAMES;

// A name cut out of a signature is shorter than this.
const unsigned kFuncNameMax = 1u << SnsCheckPlace::kNameLen.bits;

// A site's function name as a string that ends, in p_szBuf when it has to be
// cut out of its signature.
const char* funcName(const char* p_szFunc, unsigned p_nLen, char (&p_szBuf)[kFuncNameMax]) {
    if ('\0' == p_szFunc[p_nLen]) return p_szFunc;
    memcpy(p_szBuf, p_szFunc, p_nLen);
    p_szBuf[p_nLen] = '\0';
    return p_szBuf;
}

// The name of a unit from its number, as a site hands it over.
const char* unitName(unsigned p_nUnit) {
    const char* szName = kUnitNames;
    while (p_nUnit--) szName += strlen(szName) + 1;
    return szName;
}

}  // namespace

SnsSite::SnsSite(const char* p_szUnit, const char* p_szFunc, unsigned p_nFuncLen, int p_nLine,
                 const char* p_szSignature)
    : szUnit(p_szUnit),
      szFunc(p_szFunc),
      nLine(p_nLine),
      szSignature(p_szSignature),
      nFuncLen(p_nFuncLen) {}

SnsSite::SnsSite(const char* p_szUnit, const char* p_szFunc, int p_nLine, const char* p_szSignature)
    : SnsSite(p_szUnit, p_szFunc, strlen(p_szFunc), p_nLine, p_szSignature) {}

SnsSite::SnsSite(unsigned p_nPlace, const char* p_szFunc, const char* p_szSignature)
    : SnsSite(unitName(SnsCheckPlace::kUnit.of(p_nPlace)), p_szFunc,
              (int)SnsCheckPlace::kLine.of(p_nPlace), p_szSignature) {}

SnsReportCall::SnsReportCall() { ++t_stFold.depth; }

SnsReportCall::~SnsReportCall() {
    if (0 != --t_stFold.depth) return;
    FoldedSites* pSites = t_stFold.seen;
    t_stFold.seen = nullptr;
    if (!pSites) return;
    TXLogger objLogger;
    if (openLog(objLogger)) {
        char szFunc[kFuncNameMax];
        for (unsigned i = 0; i < pSites->count; ++i)
            if (const FoldedSite& stSeen = pSites->sites[i]; 0 != stSeen.repeats)
                logFormat(objLogger, stSeen.tag, "file:%s fun:%s line:%d ... repeated %u times\n",
                          stSeen.unit, funcName(stSeen.func, stSeen.funcLen, szFunc), stSeen.line,
                          stSeen.repeats);
    }
    free(pSites);
}

namespace {

// A report that passed its level test; out of line, so that the callers'
// test of the level stays small.
__attribute__((noinline)) void printReport(const SnsSite& p_stSite, SnsReportKind p_eKind,
                                           int p_nColor, const char* p_szFmt, va_list p_vaArgs) {
    const char* szTag = tagOf(p_eKind);
    va_list vaLog;
    va_copy(vaLog, p_vaArgs);
    char szFuncBuf[kFuncNameMax];
    const char* szFunc = funcName(p_stSite.szFunc, p_stSite.nFuncLen, szFuncBuf);
    printColour(p_nColor);
    printf("%s file:%s fun:%s line:%d\n", szTag, p_stSite.szUnit, szFunc, p_stSite.nLine);
    vprintf(p_szFmt, p_vaArgs);
    printEnd();
    if (isLogged(p_eKind) && firstAtSite(szTag, p_stSite)) {
        TXLogger objLogger;
        if (openLog(objLogger)) {
            logFormat(objLogger, szTag, "file:%s fun:%s line:%d\n", p_stSite.szUnit, szFunc,
                      p_stSite.nLine);
            logText(objLogger, szTag, p_szFmt, vaLog);
        }
    }
    va_end(vaLog);
}

void assertReport(const SnsSite& p_stSite, const char* p_szFmt, ...) {
    va_list vaArgs;
    va_start(vaArgs, p_szFmt);
    printReport(p_stSite, SNS_KIND_ASSERT, SNS_COLOR_RED, p_szFmt, vaArgs);
    va_end(vaArgs);
}

void checkFailedV(const SnsSite& p_stSite, const char* p_szExpr, const char* p_szDetailFmt,
                  va_list p_vaArgs) {
    // The detail belongs to the check: a repeated check logs neither.
    const bool bRepeat = nullptr != seenInCall(kAssertTag, p_stSite);
    if (sns_heard(SNS_KIND_ASSERT)) assertReport(p_stSite, "%s   ~~~Assertion failed.\n", p_szExpr);
    assertDetail(!bRepeat, p_szDetailFmt, p_vaArgs);
    // "bRet" names the outcome flag of the check, as the abort message shows it.
    if (assertEnabled())
        __assert_fail("bRet", p_stSite.szUnit, p_stSite.nLine, p_stSite.szSignature);
}

// A report made where it stands, its level test passed: unit, line, kind and
// colour come in one number.
void printHere(const char* p_szFunc, unsigned p_nPlace, const char* p_szFmt, va_list p_vaArgs) {
    const SnsSite stSite = {unitName(SnsHerePlace::kUnit.of(p_nPlace)), p_szFunc,
                            (int)SnsHerePlace::kLine.of(p_nPlace), nullptr};
    printReport(stSite, SnsHerePlace::kind(p_nPlace), (int)SnsHerePlace::kColor.of(p_nPlace),
                p_szFmt, p_vaArgs);
}

void printPlain(int p_nColor, const char* p_szFmt, va_list p_vaArgs) {
    printColour(p_nColor);
    vprintf(p_szFmt, p_vaArgs);
    printEnd();
}

}  // namespace

void sns_report(const SnsSite& p_stSite, SnsReportKind p_eKind, int p_nColor, const char* p_szFmt,
                ...) {
    if (!sns_heard(p_eKind)) return;
    va_list vaArgs;
    va_start(vaArgs, p_szFmt);
    printReport(p_stSite, p_eKind, p_nColor, p_szFmt, vaArgs);
    va_end(vaArgs);
}

void sns_report_here(const char* p_szFunc, unsigned p_nPlace, const char* p_szFmt, ...) {
    if (!sns_heard(SnsHerePlace::kind(p_nPlace))) return;
    va_list vaArgs;
    va_start(vaArgs, p_szFmt);
    printHere(p_szFunc, p_nPlace, p_szFmt, vaArgs);
    va_end(vaArgs);
}

void sns_print_here(const char* p_szFunc, unsigned p_nPlace, const char* p_szFmt, ...) {
    va_list vaArgs;
    va_start(vaArgs, p_szFmt);
    printHere(p_szFunc, p_nPlace, p_szFmt, vaArgs);
    va_end(vaArgs);
}

void sns_plain(int p_nColor, const char* p_szFmt, ...) {
    if (!sns_heard(SNS_KIND_PLAIN)) return;
    va_list vaArgs;
    va_start(vaArgs, p_szFmt);
    printPlain(p_nColor, p_szFmt, vaArgs);
    va_end(vaArgs);
}

void sns_print_plain(int p_nColor, const char* p_szFmt, ...) {
    va_list vaArgs;
    va_start(vaArgs, p_szFmt);
    printPlain(p_nColor, p_szFmt, vaArgs);
    va_end(vaArgs);
}

bool sns_check_failed_at(const SnsSite& p_stSite, const char* p_szExpr, const char* p_szDetailFmt,
                         ...) {
    va_list vaArgs;
    va_start(vaArgs, p_szDetailFmt);
    checkFailedV(p_stSite, p_szExpr, p_szDetailFmt, vaArgs);
    va_end(vaArgs);
    return false;
}

bool sns_check_failed(unsigned p_nPlace, const char* p_szSignature, const char* p_szExpr,
                      const char* p_szDetailFmt, ...) {
    const SnsSite stSite(unitName(SnsCheckPlace::kUnit.of(p_nPlace)),
                         p_szSignature + SnsCheckPlace::kNameAt.of(p_nPlace),
                         SnsCheckPlace::kNameLen.of(p_nPlace),
                         (int)SnsCheckPlace::kLine.of(p_nPlace), p_szSignature);
    va_list vaArgs;
    va_start(vaArgs, p_szDetailFmt);
    checkFailedV(stSite, p_szExpr, p_szDetailFmt, vaArgs);
    va_end(vaArgs);
    return false;
}
