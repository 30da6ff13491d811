#ifndef TXLOGGER_H
#define TXLOGGER_H

#include <string>

// Appends "tag text" lines to a log file. When a write would take the file past
// `maxSize` bytes, the file is rotated: path.1 ... path.N keep the N latest
// old copies (path.1 the newest).
class TXLogger {
  public:
    TXLogger() = default;
    bool init(const char* p_szPath, int p_nMaxSize, int p_nCopies);
    bool writeLog(const char* p_szTag, const char* p_szText);

  private:
    std::string m_strPath;
    long m_nMaxSize = 0;
    int m_nCopies = 0;
};

#endif
