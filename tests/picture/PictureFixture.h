// A camera session in process with the command language over it, and its
// snapshot statistics as JSON, as a script reads them.
#ifndef PICTUREFIXTURE_H
#define PICTUREFIXTURE_H

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "CameraOptions.h"
#include "Commands.h"
#include "DeviceRoot.h"
#include "LocalApi.h"
#include "host_sim.h"
#include "isp_sim.h"

class PictureCamera {
  public:
    PictureCamera() {
        host_sim::reset();
        isp_sim::reset();
        std::vector<std::string> vecNotes;
        std::string strError;
        opened = session.open(cameraOptions(root.dir() + "/camera"), vecNotes, strError);
        EXPECT_TRUE(opened) << strError;
        if (!opened) return;
        api = std::make_unique<sensorctl::LocalApi>(session, "commands");
        commands = std::make_unique<sensorctl::Commands>(*api);
    }
    ~PictureCamera() {
        commands.reset();
        api.reset();
        session.close();
    }

    // Runs command lines; each must succeed.
    void run(const std::vector<std::string>& p_vecLines) {
        for (const std::string& strLine : p_vecLines) {
            std::ostringstream out, err;
            EXPECT_EQ(commands->run(strLine, out, err), sensorctl::Outcome::Ok)
                << strLine << ": " << err.str();
        }
    }

    // The statistics of a small snapshot: the settling and the statistics
    // behave the same at any size.
    nlohmann::json stats(const std::string& p_strSize = "320x180") {
        std::ostringstream out, err;
        EXPECT_EQ(commands->run("snapshot " + p_strSize + " --stats", out, err),
                  sensorctl::Outcome::Ok)
            << err.str();
        return nlohmann::json::parse(out.str(), nullptr, false);
    }

    bool opened = false;
    DeviceRoot root;
    sensorctl::Session session;
    std::unique_ptr<sensorctl::LocalApi> api;
    std::unique_ptr<sensorctl::Commands> commands;
};

// One statistic of one zone ("frame" for the whole picture); NaN when the zone
// does not show.
inline double stat(const nlohmann::json& p_stats, const std::string& p_strZone,
                   const std::string& p_strName) {
    const nlohmann::json& zones = p_stats["zones"];
    if (!zones.contains(p_strZone)) return std::numeric_limits<double>::quiet_NaN();
    return zones[p_strZone][p_strName].get<double>();
}

#endif
