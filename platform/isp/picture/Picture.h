// The picture the simulated ISP draws: each frame a pure function of the scene,
// the ISP's values, the moment and the frames before it (exposure and temporal
// noise reduction carry over), in I420.
#ifndef ISP_PICTURE_PICTURE_H
#define ISP_PICTURE_PICTURE_H

#include <stdint.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Scene.h"

namespace isp_picture {

// When a frame is taken: the time of day (seconds since midnight) lights the
// scene; `elapsed` (seconds, never going back) times the shake, the day/night
// switch delay and the automatic loops.
struct Moment {
    double timeOfDay = 12 * 3600;
    double elapsed = 0;
};

// The day/night setting: mode 0 automatic, 1 day, 2 night, 3 by the time of
// day; levels 0 to 100; the delay in seconds; times in minutes of the day.
struct DayNightRule {
    int mode = 0;
    int toNight = 30, toDay = 70, delay = 5;
    int nightStart = 18 * 60, dayStart = 6 * 60;
};

// The ISP's day/night decision, shared by every picture of one camera. It
// compares the measured level with the thresholds; the renderer hands the
// outcome on as the day/night status the module reads (0 day, 1 night).
class DayNight {
  public:
    // The state after `level` was measured at `moment`; true at night. The
    // automatic mode switches once the level has stayed past its threshold
    // for the delay.
    bool update(const DayNightRule& p_stRule, int p_nLevel, const Moment& p_stMoment);
    bool night() const;

  private:
    mutable std::mutex m_mutex;
    bool m_bNight = false;
    bool m_bPending = false;
    double m_dSince = 0;
};

// One frame in I420 with full-range BT.601 values, as JPEG takes them: the Y
// plane width x height, then U and V at half width and half height.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> data;
    uint8_t* plane(int p_nIndex);
    const uint8_t* plane(int p_nIndex) const;
    int stride(int p_nIndex) const { return p_nIndex == 0 ? width : width / 2; }
};

class Renderer {
  public:
    // Width and height are even, at least 16 x 16.
    Renderer(std::shared_ptr<const Scene> p_pScene, int p_nWidth, int p_nHeight);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Draws the next frame at `moment` from the ISP's current values.
    void render(const Moment& p_stMoment, DayNight& p_objDayNight, Image& p_stOut);

    int width() const;
    int height() const;
    // The zone of every pixel of the last frame (index into zoneNames()).
    const std::vector<uint8_t>& zoneMap() const;
    const std::vector<std::string>& zoneNames() const;
    // The level the last frame measured, 0 to 100, for the day/night thresholds.
    int measuredLevel() const;

    struct Impl;

  private:
    std::unique_ptr<Impl> m_pImpl;
};

}  // namespace isp_picture

#endif
