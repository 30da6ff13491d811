#ifndef TXLOGGER_H
#define TXLOGGER_H

#include <string>

// Appends lines to a log file. Each writeLog adds one line: the tag, one
// blank, the text, and "\n" unless the text already ends with one (an
// embedded "\n" is kept as it is). When a line would take the file past
// `maxSize` bytes, the file is first rotated: path.1 ... path.N keep the N
// latest old copies (path.1 the newest); with N = 0 the old content is
// dropped. A line longer than `maxSize` alone is cut to fit.
// Never throws: a log that cannot be written loses the line and gives false.
class TXLogger {
  public:
    TXLogger() = default;
    // Only records the settings; the file is opened by each write. False for
    // an empty path, a size below 2 or a negative number of copies.
    bool init(const char* p_szPath, int p_nMaxSize, int p_nCopies);
    bool writeLog(const char* p_szTag, const char* p_szText);

  private:
    std::string m_strPath;
    long m_nMaxSize = 0;
    int m_nCopies = 0;
};

#endif
