// The module prints its reports to standard output, in colour. Here they go to
// standard error instead, so that standard output holds the results alone,
// and lose their colour sequences when standard error is not a terminal.
#ifndef SENSORCTL_MODULEOUTPUT_H
#define SENSORCTL_MODULEOUTPUT_H

#include <thread>

namespace sensorctl {

class ModuleOutput {
  public:
    // Gives the descriptor that now leads to the real standard output, or -1.
    int start();
    // Lets the last reports through; standard output then leads nowhere.
    void stop();

  private:
    void pass(int p_nFd);
    std::thread m_thrFilter;
};

}  // namespace sensorctl

#endif
