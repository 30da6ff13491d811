// The commands on the camera itself: the lens, the logs, the debug level, status.
#include <fstream>
#include <iomanip>
#include <sstream>

#include "CallLogs.h"
#include "CommandCall.h"
#include "Json.h"
#include "Numbers.h"
#include "Reports.h"
#include "DeviceRootPath.h"
#include "isp_sim.h"

namespace sensorctl {

Outcome Commands::lens(Call& p_call) {
    if (p_call.args.size() != 1) return p_call.usage("takes one argument");
    ISensorController& objCtrl = m_objSession.controller();
    const std::string& strArg = p_call.args[0];
    const isp_sim::Lens stLens = isp_sim::lens();
    bool bOk = false;
    auto position = [&](uint32_t p_nMin, uint32_t p_nMax, bool (ISensorController::*p_fnSet)(int)) {
        int64_t nPos = 0;
        std::string strWhy;
        if (!parseNumber(strArg, p_nMin, p_nMax, nPos, strWhy)) return p_call.fail(strWhy), false;
        return (objCtrl.*p_fnSet)((int)nPos);
    };
    if (p_call.name == "zoom") {
        if (strArg == "in")
            bOk = objCtrl.zoomIn();
        else if (strArg == "out")
            bOk = objCtrl.zoomOut();
        else if (!(bOk =
                       position(stLens.zoomMin, stLens.zoomMax, &ISensorController::setZoomValue)))
            return Outcome::Failed;
        int nPos = 0, nRatio = 0;
        if (bOk && objCtrl.getZoomValue(nPos, nRatio))
            p_call.out << "zoom=" << nPos << " (x" << std::fixed << std::setprecision(2)
                       << nRatio / 1000.0 << ")\n"
                       << std::defaultfloat;
    } else if (p_call.name == "focus") {
        if (strArg == "near")
            bOk = objCtrl.focusNear();
        else if (strArg == "far")
            bOk = objCtrl.focusFar();
        else if (!(bOk = position(stLens.focusMin, stLens.focusMax,
                                  &ISensorController::setFocusValue)))
            return Outcome::Failed;
        int nPos = 0;
        if (bOk && objCtrl.getFocusValue(nPos)) p_call.out << "focus=" << nPos << "\n";
    } else {
        if (strArg == "up")
            bOk = objCtrl.irisUp();
        else if (strArg == "down")
            bOk = objCtrl.irisDown();
        else
            return p_call.usage("\"" + strArg + "\" is neither up nor down");
        if (bOk) p_call.out << "iris " << strArg << "\n";
    }
    return bOk ? Outcome::Ok : p_call.fail("the ISP refused " + strArg);
}

Outcome Commands::ae(Call& p_call) {
    if (!p_call.args.empty()) return p_call.usage("takes no arguments");
    if (!m_objSession.controller().restoreAeMode())
        return p_call.fail("the stored modes could not be put back");
    p_call.out << "exposure and focus modes put back\n";
    return Outcome::Ok;
}

Outcome Commands::follow(Call& p_call, const std::function<void(std::ostream&)>& p_fnPrintNew) {
    if (!p_call.args.empty()) return p_call.usage("takes no arguments");
    if (p_call.cleared && p_call.followed)
        return p_call.usage("--clear and --follow do not go together");
    if (p_call.cleared) {
        std::ostringstream discard;
        p_fnPrintNew(discard);
        return Outcome::Ok;
    }
    if (p_call.followed && !m_fnFollow) return p_call.usage("--follow needs the interactive shell");
    p_fnPrintNew(p_call.out);
    if (!p_call.followed) return Outcome::Ok;
    while (m_fnFollow()) p_fnPrintNew(p_call.out);
    return Outcome::Ok;
}

Outcome Commands::ispLog(Call& p_call) {
    return follow(p_call, [&](std::ostream& p_out) {
        uint64_t nDropped = 0;
        std::vector<isp_sim::Call> vecCalls = takeIspCalls(nDropped);
        if (nDropped) p_out << "(" << nDropped << " earlier calls dropped)\n";
        for (const isp_sim::Call& stCall : vecCalls)
            p_out << describeIspCall(stCall, names()) << "\n";
        p_out.flush();
    });
}

Outcome Commands::videoLog(Call& p_call) {
    return follow(p_call, [&](std::ostream& p_out) {
        uint64_t nDropped = 0;
        std::vector<VideoNote> vecNotes = m_objSession.videoLog().take(nDropped);
        if (nDropped) p_out << "(" << nDropped << " earlier notes dropped)\n";
        for (const VideoNote& stNote : vecNotes)
            p_out << describeVideoNote(stNote, names()) << "\n";
        p_out.flush();
    });
}

Outcome Commands::debug(Call& p_call) {
    if (p_call.args.empty() || p_call.args.size() > 2 ||
        (p_call.args.size() == 2 && p_call.args[1] != "abort"))
        return p_call.usage("takes a level and perhaps abort");
    int64_t nLevel = 0;
    std::string strWhy;
    if (!parseNumber(p_call.args[0], 0, 7, nLevel, strWhy)) return p_call.fail(strWhy);
    const std::string strPath = sns_path("/mnt/mtd/sign/Debug.sign");
    std::ofstream file(strPath, std::ios::trunc);
    file << nLevel << "\n" << (p_call.args.size() == 2 ? 1 : 0) << "\n";
    if (!file.flush()) return p_call.fail("cannot write " + strPath);
    p_call.out << "debug level " << nLevel
               << (p_call.args.size() == 2 ? ", abort on a failed check" : "") << "\n";
    return Outcome::Ok;
}

Outcome Commands::status(Call& p_call) {
    if (!p_call.args.empty()) return p_call.usage("takes no arguments");
    StatusReport stRep = statusReport(m_objSession);
    if (p_call.json) {
        p_call.out << toJson(stRep).dump() << "\n";
        return Outcome::Ok;
    }
    p_call.out << "root " << stRep.root << " (" << stRep.device << ")\n"
               << "module: sensor type " << stRep.sensorType << ", "
               << (stRep.started ? "started" : "not started") << ", detail " << stRep.detail << "\n"
               << "sensor: " << stRep.version << " from " << stRep.sensorFile << "\n"
               << "day/night mode " << stRep.dnMode << ", zoom " << stRep.zoomPosition << "\n"
               << "mode " << (stRep.schemes.automatic ? "auto" : "fixed") << ", scheme "
               << stRep.schemes.current << ", time " << formatClock(stRep.schemes.time) << "\n"
               << stRep.schemes.reason << "\n";
    return Outcome::Ok;
}
}  // namespace sensorctl
