// Walks a text the way TinyXML 2.6.2 parses it in UTF-8 mode, step for step,
// only to learn how deep its element recursion would go. Each function below
// consumes what the parser's function of the same role consumes and gives
// null where the parser stops with an error; nothing is built.
#include <string.h>

#include <algorithm>
#include <string_view>

#include "XmlGuard.h"

namespace {

// Bytes the parser steps over for a lead byte (its utf8ByteTable).
int sequenceLength(unsigned char p_c) {
    if (p_c >= 0xc2 && p_c <= 0xdf) return 2;
    if (p_c >= 0xe0 && p_c <= 0xef) return 3;
    if (p_c >= 0xf0 && p_c <= 0xf4) return 4;
    return 1;
}

// isspace of the C and UTF-8 locales (the host does not change its locale).
bool isWhite(char p_c) { return p_c == ' ' || (p_c >= '\t' && p_c <= '\r'); }

// Every byte from 127 up counts as a letter.
bool isAlpha(unsigned char p_c) {
    return p_c >= 127 || (p_c >= 'a' && p_c <= 'z') || (p_c >= 'A' && p_c <= 'Z');
}

bool isNameChar(unsigned char p_c) {
    return isAlpha(p_c) || (p_c >= '0' && p_c <= '9') || p_c == '_' || p_c == '-' || p_c == '.' ||
           p_c == ':';
}

bool isHexDigit(char p_c) {
    return (p_c >= '0' && p_c <= '9') || (p_c >= 'a' && p_c <= 'f') || (p_c >= 'A' && p_c <= 'F');
}

char lower(char p_c) { return p_c >= 'A' && p_c <= 'Z' ? static_cast<char>(p_c + 32) : p_c; }

bool startsWith(const char* p_p, const char* p_szTag, bool p_bIgnoreCase) {
    while (*p_p && *p_szTag &&
           (p_bIgnoreCase ? lower(*p_p) == lower(*p_szTag) : *p_p == *p_szTag)) {
        ++p_p;
        ++p_szTag;
    }
    return *p_szTag == 0;
}

// Also steps over the three byte-order-mark-like sequences, as the parser does.
const char* skipWhite(const char* p) {
    if (!p || !*p) return nullptr;
    while (*p) {
        const unsigned char* u = reinterpret_cast<const unsigned char*>(p);
        if (u[0] == 0xef &&
            ((u[1] == 0xbb && u[2] == 0xbf) || (u[1] == 0xbf && (u[2] == 0xbe || u[2] == 0xbf)))) {
            p += 3;
            continue;
        }
        if (!isWhite(*p)) break;
        ++p;
    }
    return p;
}

const char* name(const char* p) {
    if (!isAlpha(static_cast<unsigned char>(*p)) && *p != '_') return nullptr;
    while (*p && isNameChar(static_cast<unsigned char>(*p))) ++p;
    return p;
}

// A character reference runs to the first ';' if everything back to its 'x'
// or '#' is a digit, which may take the parser across quotes and markup.
// Named entities hold no markup: stepping one byte reaches the same places.
const char* entity(const char* p) {
    if (p[1] != '#' || !p[2]) return p + 1;
    const bool bHex = p[2] == 'x';
    if (bHex && !p[3]) return nullptr;
    const char* q = strchr(p + (bHex ? 3 : 2), ';');
    if (!q) return nullptr;
    for (const char* r = q - 1; *r != (bHex ? 'x' : '#'); --r)
        if (bHex ? !isHexDigit(*r) : !(*r >= '0' && *r <= '9')) return nullptr;
    return q + 1;
}

const char* character(const char* p) {
    const int nLen = sequenceLength(static_cast<unsigned char>(*p));
    if (nLen > 1) return p + nLen;
    return *p == '&' ? entity(p) : p + 1;
}

// Text up to and past `p_szEnd`; null when the text ends first or right after it.
// White space steps one byte, as a character does, so trimming changes nothing here.
const char* text(const char* p, const char* p_szEnd) {
    while (p && *p && !startsWith(p, p_szEnd, false)) p = character(p);
    if (p && *p) p += strlen(p_szEnd);
    return p && *p ? p : nullptr;
}

const char* attribute(const char* p, std::string_view& p_strName) {
    p = skipWhite(p);
    if (!p) return nullptr;
    const char* szName = p;
    p = name(p);
    if (!p || !*p) return nullptr;
    p_strName = std::string_view(szName, static_cast<size_t>(p - szName));
    p = skipWhite(p);
    if (!p || *p != '=') return nullptr;
    p = skipWhite(p + 1);
    if (!p) return nullptr;
    if (*p == '\'') return text(p + 1, "'");
    if (*p == '"') return text(p + 1, "\"");
    for (; *p && !isWhite(*p) && *p != '/' && *p != '>'; ++p)
        if (*p == '\'' || *p == '"') return nullptr;
    return p;
}

const char* comment(const char* p) {
    for (p += 4; *p && !startsWith(p, "-->", false); ++p) {
    }
    return *p ? p + 3 : p;
}

const char* cdata(const char* p) {
    for (p += 9; *p && !startsWith(p, "]]>", false); ++p) {
    }
    return text(p, "]]>");
}

const char* unknown(const char* p) {
    for (++p; *p && *p != '>'; ++p) {
    }
    return *p ? p + 1 : p;
}

const char* declaration(const char* p) {
    std::string_view strName;
    for (p += 5; p && *p;) {
        if (*p == '>') return p + 1;
        p = skipWhite(p);
        if (!p) return nullptr;
        if (startsWith(p, "version", true) || startsWith(p, "encoding", true) ||
            startsWith(p, "standalone", true)) {
            p = attribute(p, strName);
            continue;
        }
        while (*p && *p != '>' && !isWhite(*p)) ++p;
    }
    return nullptr;
}

class DepthScan {
  public:
    explicit DepthScan(int p_nLimit) : m_nLimit(p_nLimit) {}

    int run(const char* p) {
        for (p = skipWhite(p); p && *p == '<'; p = skipWhite(p)) p = node(p, 1);
        return m_nDeepest;
    }

  private:
    const char* node(const char* p, int p_nDepth) {
        if (startsWith(p, "<?xml", true)) return declaration(p);
        if (startsWith(p, "<!--", false)) return comment(p);
        if (startsWith(p, "<![CDATA[", false)) return cdata(p);
        if (startsWith(p, "<!", false)) return unknown(p);
        if (isAlpha(static_cast<unsigned char>(p[1])) || p[1] == '_') return element(p, p_nDepth);
        return unknown(p);
    }

    const char* element(const char* p, int p_nDepth) {
        m_nDeepest = std::max(m_nDeepest, p_nDepth);
        if (p_nDepth > m_nLimit) return nullptr;
        p = skipWhite(p + 1);  // past the '<' that made this an element
        if (!p) return nullptr;
        const char* szName = p;
        p = name(p);
        if (!p || !*p) return nullptr;
        const std::string_view strName(szName, static_cast<size_t>(p - szName));
        const char* szAttributes = p;
        std::string_view strAttribute;
        for (;;) {
            p = skipWhite(p);
            if (!p) return nullptr;
            if (*p == '/') return p[1] == '>' ? p + 2 : nullptr;
            if (*p == '>') return endTag(content(p + 1, p_nDepth), strName);
            const char* szThis = p;
            p = attribute(p, strAttribute);
            if (!p || !*p) return nullptr;
            // A repeated attribute ends the parse.
            if (namedBefore(szAttributes, szThis, strAttribute)) return nullptr;
        }
    }

    // True when an attribute of the start tag between the two places, which
    // were read once already, has the name.
    static bool namedBefore(const char* p, const char* p_szUntil, std::string_view p_strName) {
        std::string_view strEarlier;
        for (p = skipWhite(p); p && p < p_szUntil; p = skipWhite(p)) {
            p = attribute(p, strEarlier);
            if (strEarlier == p_strName) return true;
        }
        return false;
    }

    // "</name", white space, then '>'.
    static const char* endTag(const char* p, std::string_view p_strName) {
        if (!p || p[0] != '<' || p[1] != '/' ||
            strncmp(p + 2, p_strName.data(), p_strName.size()) != 0)
            return nullptr;
        p = skipWhite(p + 2 + p_strName.size());
        return p && *p == '>' ? p + 1 : nullptr;
    }

    const char* content(const char* p, int p_nDepth) {
        for (p = skipWhite(p); p && *p; p = skipWhite(p)) {
            if (*p != '<') {
                p = text(p, "<");
                if (p) --p;
            } else if (startsWith(p, "</", false)) {
                return p;
            } else {
                p = node(p, p_nDepth + 1);
            }
        }
        return p;
    }

    int m_nLimit;
    int m_nDeepest = 0;
};

}  // namespace

int xmlguard_depth(const char* p_pPadded, int p_nLimit) {
    return DepthScan(p_nLimit).run(p_pPadded);
}
