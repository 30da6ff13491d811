// The one report channel: coloured console lines, the error log and failed
// checks, all governed by the debug sign file.
//
// A unit defines SNS_UNIT (its file name, e.g. "SensorFile.cpp") before it
// includes this header; the reports name it as their source.
//
// A report names a place: the unit, the function and the line, and a failed
// check's abort names the function's signature too. SNS_SITE takes that place
// where it stands. A public function hands its site to the helpers it calls,
// and their reports through the _AT forms read byte for byte as if made where
// the site was taken, so splitting a function changes nothing in the output.
#ifndef SENSORREPORT_H
#define SENSORREPORT_H

#include <stdarg.h>

enum SnsReportKind {
    SNS_KIND_ASSERT,
    SNS_KIND_WARN,
    SNS_KIND_ERR,
    SNS_KIND_DBG,
    SNS_KIND_INFO,
};

#define SNS_COLOR_NORMAL 0
#define SNS_COLOR_RED 31
#define SNS_COLOR_GREEN 32
#define SNS_COLOR_MAGENTA 35
#define SNS_COLOR_WHITE 37

#define SNS_LOG_TEXT_LEN 500

struct SnsSite {
    const char* szUnit;
    const char* szFunc;
    int nLine;
    const char* szSignature;
};

#define SNS_SITE (SnsSite{SNS_UNIT, __func__, __LINE__, __PRETTY_FUNCTION__})

void sns_report(const SnsSite& p_stSite, SnsReportKind p_eKind, int p_nColor, const char* p_szFmt,
                ...) __attribute__((format(printf, 4, 5)));
void sns_plain(int p_nColor, const char* p_szFmt, ...) __attribute__((format(printf, 2, 3)));

#define SNS_WARN_AT(site, fmt, ...) \
    sns_report(site, SNS_KIND_WARN, SNS_COLOR_NORMAL, fmt, ##__VA_ARGS__)
#define SNS_ERR_AT(site, fmt, ...) \
    sns_report(site, SNS_KIND_ERR, SNS_COLOR_NORMAL, fmt, ##__VA_ARGS__)
#define SNS_DBG_AT(site, fmt, ...) \
    sns_report(site, SNS_KIND_DBG, SNS_COLOR_NORMAL, fmt, ##__VA_ARGS__)
#define SNS_INFO_AT(site, fmt, ...) \
    sns_report(site, SNS_KIND_INFO, SNS_COLOR_NORMAL, fmt, ##__VA_ARGS__)

#define SNS_WARN(fmt, ...) SNS_WARN_AT(SNS_SITE, fmt, ##__VA_ARGS__)
#define SNS_ERR(fmt, ...) SNS_ERR_AT(SNS_SITE, fmt, ##__VA_ARGS__)
#define SNS_DBG(fmt, ...) SNS_DBG_AT(SNS_SITE, fmt, ##__VA_ARGS__)
#define SNS_DBG_C(color, fmt, ...) sns_report(SNS_SITE, SNS_KIND_DBG, color, fmt, ##__VA_ARGS__)
#define SNS_INFO(fmt, ...) SNS_INFO_AT(SNS_SITE, fmt, ##__VA_ARGS__)
#define SNS_INFO_C(color, fmt, ...) sns_report(SNS_SITE, SNS_KIND_INFO, color, fmt, ##__VA_ARGS__)
#define SNS_PLAIN(fmt, ...) sns_plain(SNS_COLOR_NORMAL, fmt, ##__VA_ARGS__)
#define SNS_PLAIN_C(color, fmt, ...) sns_plain(color, fmt, ##__VA_ARGS__)

// Evaluates `cond` once; when false runs the failed-check sequence with the
// given expression text and detail. Yields the outcome, so callers can act on
// it. The detail's arguments are evaluated either way.
bool sns_check(const SnsSite& p_stSite, bool p_bOk, const char* p_szExpr, const char* p_szDetailFmt,
               ...) __attribute__((format(printf, 4, 5)));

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

#define SNS_CHECK_AT(site, cond, exprText, detailFmt, ...) \
    sns_check(site, static_cast<bool>(cond), exprText, detailFmt, ##__VA_ARGS__)
#define SNS_CHECK(cond, exprText, detailFmt, ...) \
    SNS_CHECK_AT(SNS_SITE, cond, exprText, detailFmt, ##__VA_ARGS__)

#endif
