// The session held for one operation of the owner's API, the style brought up
// to date first. Shared by the files of LocalApi.
#ifndef SENSORCTL_LOCALAPIHELD_H
#define SENSORCTL_LOCALAPIHELD_H

#include <mutex>

#include "LocalApi.h"

namespace sensorctl {

struct LocalApi::Held {
    explicit Held(LocalApi& p_objApi) : guard(p_objApi.m_objSession.mutex()) { p_objApi.refresh(); }
    std::lock_guard<std::mutex> guard;
};

}  // namespace sensorctl

#endif
