// A quick scan for the nesting depth that TinyXML 2.6.2 reaches on a text,
// made before the parse so that a deep text never reaches its recursion.
//
// The scan steps over the text exactly as the parser does in UTF-8 mode:
// where the parser gives up, the scan stops too, since the parser goes no
// deeper after that. Stepping differently would let it miss levels: in text
// and in quoted values a UTF-8 lead byte or a numeric character reference
// swallows the bytes behind it, '<' and quotes included, and so can hide an
// end tag from the parser.
#include <ctype.h>
#include <string.h>

#include "style/XmlParse.h"

namespace {

bool isWhite(char c) { return isspace(static_cast<unsigned char>(c)) || c == '\n' || c == '\r'; }

// Bytes from 127 up count as letters, as they do for the parser.
bool isNameStart(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return u >= 127 || isalpha(u) || c == '_';
}

bool isNameChar(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return u >= 127 || isalnum(u) || c == '_' || c == '-' || c == '.' || c == ':';
}

bool isQuote(char c) { return c == '\'' || c == '"'; }

int charLen(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u >= 0xC2 && u <= 0xDF) return 2;
    if (u >= 0xE0 && u <= 0xEF) return 3;
    if (u >= 0xF0 && u <= 0xF4) return 4;
    return 1;
}

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// A numeric character reference. The parser takes everything up to the first
// ';' as the reference, '<' and quotes included, as long as the characters
// before that ';' back to the nearest 'x' (or '#') are digits; otherwise it
// gives up (null).
const char* skipCharRef(const char* p) {
    const bool bHex = p[2] == 'x';
    if (bHex && !p[3]) return nullptr;
    const char* szEnd = strchr(p + (bHex ? 3 : 2), ';');
    if (!szEnd) return nullptr;
    for (const char* q = szEnd - 1; *q != (bHex ? 'x' : '#'); --q)
        if (!(bHex ? isHexDigit(*q) : (*q >= '0' && *q <= '9'))) return nullptr;
    return szEnd + 1;
}

// One character of text or of a quoted value, as the parser reads it: a lead
// byte claims its whole sequence, whatever the following bytes are. Null where
// the parser gives up.
const char* stepChar(const char* p) {
    if (p[0] == '&' && p[1] == '#' && p[2]) return skipCharRef(p);
    return p + charLen(*p);
}

bool startsWith(const char* p, const char* p_szTag) {
    while (*p_szTag && *p == *p_szTag) ++p, ++p_szTag;
    return !*p_szTag;
}

// Case is ignored for ASCII letters only.
bool startsWithNoCase(const char* p, const char* p_szTag) {
    for (; *p_szTag; ++p, ++p_szTag) {
        const unsigned char u = static_cast<unsigned char>(*p);
        if (!*p || (u < 128 ? tolower(u) : u) != static_cast<unsigned char>(*p_szTag)) return false;
    }
    return true;
}

// White space, and the three byte-order marks the parser takes for white space.
const char* skipWhite(const char* p) {
    for (;;) {
        const unsigned char* u = reinterpret_cast<const unsigned char*>(p);
        if (u[0] == 0xEF &&
            ((u[1] == 0xBB && u[2] == 0xBF) || (u[1] == 0xBF && (u[2] == 0xBE || u[2] == 0xBF)))) {
            p += 3;
            continue;
        }
        if (!*p || !isWhite(*p)) return p;
        ++p;
    }
}

const char* skipPast(const char* p, const char* p_szEnd) {
    const char* q = strstr(p, p_szEnd);
    return q ? q + strlen(p_szEnd) : p + strlen(p);
}

const char* skipPastChar(const char* p, char c) {
    const char* q = strchr(p, c);
    return q ? q + 1 : p + strlen(p);
}

// Null where the parser gives up.
const char* readName(const char* p) {
    if (!isNameStart(*p)) return nullptr;
    while (*p && isNameChar(*p)) ++p;
    return p;
}

const char* readAttribute(const char* p) {
    p = readName(skipWhite(p));
    if (!p || !*p) return nullptr;
    p = skipWhite(p);
    if (*p != '=') return nullptr;
    p = skipWhite(p + 1);
    if (!*p) return nullptr;
    if (isQuote(*p)) {
        const char cQuote = *p++;
        while (p && *p && *p != cQuote) p = stepChar(p);
        if (!p || !*p) return nullptr;
        ++p;
        return *p ? p : nullptr;
    }
    for (; *p && !isWhite(*p) && *p != '/' && *p != '>'; ++p)
        if (isQuote(*p)) return nullptr;
    return p;
}

// From behind "<?xml" to behind its '>'. Only the three known attributes are
// read as attributes; anything else is skipped up to white space or '>'.
const char* readDeclaration(const char* p) {
    while (*p) {
        if (*p == '>') return p + 1;
        p = skipWhite(p);
        if (startsWithNoCase(p, "version") || startsWithNoCase(p, "encoding") ||
            startsWithNoCase(p, "standalone")) {
            p = readAttribute(p);
            if (!p) return nullptr;
        } else {
            while (*p && *p != '>' && !isWhite(*p)) ++p;
        }
    }
    return nullptr;
}

// From '<' to behind the start tag; *p_pbEmpty tells "<a/>" from "<a>".
const char* readStartTag(const char* p, bool* p_pbEmpty) {
    p = readName(skipWhite(p + 1));
    if (!p || !*p) return nullptr;
    while (*p) {
        p = skipWhite(p);
        if (*p == '/') {
            *p_pbEmpty = true;
            return p[1] == '>' ? p + 2 : nullptr;
        }
        if (*p == '>') {
            *p_pbEmpty = false;
            return p + 1;
        }
        p = readAttribute(p);
        if (!p || !*p) return nullptr;
    }
    return nullptr;
}

}  // namespace

int xml_nest_depth(const char* p, int p_nLimit) {
    int nDepth = 0;
    int nMax = 0;
    while (p && *p && nMax <= p_nLimit) {
        if (nDepth == 0) {
            // Outside every element the parser takes nodes only; text ends it.
            p = skipWhite(p);
            if (*p != '<') break;
        } else {
            while (p && *p && *p != '<') p = stepChar(p);
            if (!p || !*p) break;
            // Either the end tag of the open element or the parser's last step.
            if (p[1] == '/') {
                --nDepth;
                p = skipPastChar(p + 2, '>');
                continue;
            }
        }
        if (startsWithNoCase(p, "<?xml")) {
            p = readDeclaration(p + 5);
        } else if (startsWith(p, "<!--")) {
            p = skipPast(p + 4, "-->");
        } else if (startsWith(p, "<![CDATA[")) {
            p = skipPast(p + 9, "]]>");
        } else if (p[1] == '!' || !isNameStart(p[1])) {
            p = skipPastChar(p + 1, '>');
        } else {
            bool bEmpty = true;
            p = readStartTag(p, &bEmpty);
            // The element exists from its '<' on, even when its tag breaks the parse.
            if (!p || bEmpty) {
                if (nDepth + 1 > nMax) nMax = nDepth + 1;
            } else if (++nDepth > nMax) {
                nMax = nDepth;
            }
        }
    }
    return nMax;
}
