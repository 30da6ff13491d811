// A sensorctl session opened on a device root as it stands, at noon on the
// simulated clock. Header only: the suites that include it link sensorctl_core.
#ifndef SENSORCTLSESSION_H
#define SENSORCTLSESSION_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Session.h"
#include "host_sim.h"
#include "isp_sim.h"

// The notes sensorctl would print on standard error, joined by line feeds.
inline std::string openSensorctlSession(sensorctl::Session& p_objSession,
                                        const std::string& p_strRoot) {
    host_sim::reset();
    isp_sim::reset();
    sensorctl::SessionOptions stOptions;
    stOptions.root = p_strRoot;
    stOptions.clock = sensorctl::ClockTime{12, 0, 0};
    std::vector<std::string> vecNotes;
    std::string strError;
    EXPECT_TRUE(p_objSession.open(stOptions, vecNotes, strError)) << strError;
    std::string strNotes;
    for (const std::string& strNote : vecNotes) strNotes += strNote + "\n";
    return strNotes;
}

#endif
