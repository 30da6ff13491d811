// `sensorctl start` and `stop`: an owner of the root that runs on in the
// background, as the camera's application does, so that one-shot commands
// attach to it and what they set stays.
#ifndef SENSORCTL_BACKGROUND_H
#define SENSORCTL_BACKGROUND_H

#include <ostream>
#include <string>
#include <vector>

#include "LocalApi.h"
#include "Options.h"

namespace sensorctl {

// start: forks the owner to be. True in that child, which goes on to own
// the root with p_stOptions turned into what it runs (serve or the hold);
// false in the caller with p_nStatus its exit status, once the owner
// answers or has ended.
bool detachOwner(Options& p_stOptions, int& p_nStatus);

// stop: ends the owner that start or serve runs on the root, reports what
// it lost, and waits until its lock is free. Gives the exit status.
int stopOwner(const Options& p_stOptions);

// The background owner without the page: holds the camera until SIGTERM or SIGINT.
int runHeld(LocalApi& p_objApi, const std::vector<std::string>& p_vecArgs, std::ostream& p_out);

}  // namespace sensorctl

#endif
