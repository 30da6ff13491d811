#ifndef VIDEOSTREAMMODULE_H
#define VIDEOSTREAMMODULE_H

#include <functional>

// The host's video pipeline as the sensor module sees it.
class VideoStreamModule {
  public:
    using Notify = std::function<int(int, int)>;

    void setNotify(Notify p_fn) { m_fnNotify = std::move(p_fn); }
    // 0 when the pipeline accepted the setting; 0 as well when no receiver is set.
    int notifySensorParam(int p_nKey, int p_nValue) const {
        return m_fnNotify ? m_fnNotify(p_nKey, p_nValue) : 0;
    }

  private:
    Notify m_fnNotify;
};

#endif
