// sensorctl: a camera host in miniature. It finds the module's configuration
// the way the camera application does, brings the sensor controller up, and
// drives it with commands from the command line or an interactive shell.
#include <stdio.h>
#include <stdlib.h>

#include <iostream>
#include <string>
#include <vector>

#include "HostCommands.h"
#include "ISensorController.h"
#include "ModuleConfigureParser.h"
#include "SystemInfoParser.h"
#include "VideoStreamModule.h"
#include "isp_sim.h"

namespace {

std::string devicePath(const char* p_szFixed) {
    const char* szRoot = getenv("SENSOR_ROOT");
    return (szRoot && *szRoot) ? std::string(szRoot) + p_szFixed : std::string(p_szFixed);
}

// The module record the camera application would hand over for this hardware.
ModuleConfigure findModuleConfigure() {
    MachineInfo objInfo;
    std::vector<ModuleConfigure> vecModules;
    if (SystemInfoParser::parseMachineInfo(
            devicePath("/mnt/mtd/code/factory_setting/machineinfo.ini").c_str(), objInfo) &&
        ModuleConfigureParser::parse(devicePath("/hd1/moduleConfig/moduleConfig.xml").c_str(),
                                     objInfo.getHardwareModel(), objInfo.getHardwareCode(),
                                     vecModules) &&
        !vecModules.empty())
        return vecModules.front();
    fprintf(stderr, "sensorctl: no module record for this hardware, using four schemes\n");
    ModuleConfigure objDefault;
    objDefault.setDetail("(max_scheme=4)");
    return objDefault;
}

// What this PC's simulated sensor can do, as a real ISP library reports it:
// no sodium-lamp white balance, and digital WDR only.
void describeSimulatedSensor() {
    isp_sim::setDynamicParams({
        {16, 0, {0, 1, 2, 3}},
        {768, 0, {0, 1, 2, 3, 4}},
        {2368, 1, {0, 1}},
    });
}

const char* const kDemo[] = {
    "status",
    "get (34,2337,2353,2384)",
    "set (34,70)(2384,1)",
    "get (34,2384)",
    "preview (34,20)",
    "restore 34",
    "flush",
    "zoom in",
    "mode 0",
    "scheme 1",
    "status",
    "last",
};

}  // namespace

int main(int argc, char** argv) {
    bool bInteractive = argc > 1 && std::string(argv[1]) == "-i";

    VideoStreamModule objVideo;
    objVideo.setNotify([](int p_nKey, int p_nValue) {
        printf("video: key %d value %d\n", p_nKey, p_nValue);
        return 0;
    });

    describeSimulatedSensor();
    ISensorController objCtrl;
    objCtrl.init(findModuleConfigure());
    objCtrl.setVideoStreamModule(&objVideo);

    if (bInteractive) {
        std::string strLine;
        printf("sensorctl: type help for the commands\n");
        while (printf("sensor> "), fflush(stdout), std::getline(std::cin, strLine))
            if (!runHostCommand(objCtrl, strLine)) break;
    } else if (argc > 1) {
        for (int i = 1; i < argc; ++i)
            if (!runHostCommand(objCtrl, argv[i])) break;
    } else {
        for (const char* szLine : kDemo) runHostCommand(objCtrl, szLine);
    }

    objCtrl.setVideoStreamModule(nullptr);
    objCtrl.uinit();
    return 0;
}
