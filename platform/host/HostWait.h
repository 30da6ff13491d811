// The one condition that every TalvexTime::wait sleeps on. A wait ends at its
// deadline, at once when its thread's GThread is stopped, and looks at the
// time scale again when the test controls set a new one.
#ifndef HOSTWAIT_H
#define HOSTWAIT_H

#include <atomic>

namespace host_wait {

// Every wait under way looks at its stop flag and the time scale again.
void wakeAll();
// The stop flag of the GThread whose body runs on the calling thread.
void setThreadStop(const std::atomic<bool>* p_pStop);

}  // namespace host_wait

#endif
