// TinyXML for the module's own sources. Debian's tinyxml.h always includes
// <iostream>, whose static stream initialiser GCC 12 puts into every unit
// that includes it; the module writes no C++ streams, so it takes only the
// stream declarations that TinyXML's interface names.
#ifndef TINYXML_H_WRAPPER
#define TINYXML_H_WRAPPER

#include <istream>
#include <ostream>
#include <sstream>

#if defined(__GLIBCXX__) && !defined(_GLIBCXX_IOSTREAM)
// NOLINTNEXTLINE(bugprone-reserved-identifier): <iostream>'s own guard, on purpose
#define _GLIBCXX_IOSTREAM 1
#include <tinyxml.h>
#undef _GLIBCXX_IOSTREAM
#else
#include <tinyxml.h>
#endif

#endif
