// A folder made full: a one-page tmpfs mounted over it and filled, so that
// writing there fails with ENOSPC, as on a camera's full /tmp or flash.
#ifndef FULLFOLDER_H
#define FULLFOLDER_H

#include <string>

class FullFolder {
  public:
    // Mounting needs the right to; without it nothing changes and mounted()
    // is false, so the test can skip.
    explicit FullFolder(const std::string& p_strDir);
    ~FullFolder();
    FullFolder(const FullFolder&) = delete;
    FullFolder& operator=(const FullFolder&) = delete;

    bool mounted() const { return m_bMounted; }

  private:
    std::string m_strDir;
    bool m_bMounted = false;
};

#endif
