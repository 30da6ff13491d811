// Parses XML text into TinyXML documents by one of two routes and prints nodes back to text.
// xml_load_mem sends a text through the guard unless its address equals the one held in
// g_pPrinted, in which case it goes straight to TinyXML. That address is the only state kept
// between calls.
#define SNS_UNIT "SensorFile.cpp"
#include "style/XmlParse.h"

#include <string.h>
#include "TinyXml.h"

#include <atomic>
#include <utility>

#include "XmlGuard.h"
#include "diag/SensorReport.h"

namespace {

static_assert(XML_PRINTED_PAD >= XMLGUARD_PAD, "printed texts are padded as the guard pads");

// The one printed text parsed without the guard; only ever compared, never read.
std::atomic<const char*> g_pPrinted{nullptr};

bool parseError(const SnsSite& p_stSite, const TiXmlDocument& p_objDoc) {
    SNS_DBG_AT(p_stSite, "xml parse error: %s, row(%d) col(%d)\n", p_objDoc.ErrorDesc(),
               p_objDoc.ErrorRow(), p_objDoc.ErrorCol());
    return false;
}

}  // namespace

bool xml_load_mem(TiXmlDocument& p_objDoc, const char* p_szText) {
    // Addresses are compared, not contents, so an equal text elsewhere still takes the guarded
    // route. Null is tested first because an empty slot is null too and would match.
    if (p_szText && p_szText == g_pPrinted.load()) return xml_load_printed(p_objDoc, p_szText);
    const char* szText = p_szText ? p_szText : "";
    switch (xmlguard_parse(szText, strlen(szText), p_objDoc)) {
        case XMLGUARD_PARSED:
            return true;
        case XMLGUARD_TOO_DEEP:
            SNS_WARN("xml text nested deeper than %d levels, refused\n", XMLGUARD_MAX_DEPTH);
            return false;
        case XMLGUARD_PARSE_ERROR:
            break;
    }
    return parseError(SNS_SITE, p_objDoc);
}

bool xml_load_printed(TiXmlDocument& p_objDoc, const char* p_szText) {
    // Parse adds to the nodes a document already holds, so those of an earlier parse go first.
    p_objDoc.Clear();
    p_objDoc.ClearError();
    p_objDoc.Parse(p_szText ? p_szText : "", nullptr, TIXML_ENCODING_UTF8);
    return p_objDoc.Error() ? parseError(SNS_SITE, p_objDoc) : true;
}

void xml_remember_printed(const char* p_szText) { g_pPrinted.store(p_szText); }

void xml_forget_printed(const char* p_szText) {
    // Clears the slot only while it still holds this address, so forgetting an older text leaves a
    // newer one remembered.
    g_pPrinted.compare_exchange_strong(p_szText, nullptr);
}

std::string xml_get_string(const TiXmlNode& p_objNode) {
    TiXmlPrinter objPrinter;
    p_objNode.Accept(&objPrinter);
    // The printer is done with its buffer: the text moves out instead of being copied.
    return std::move(const_cast<std::string&>(objPrinter.Str()));
}
