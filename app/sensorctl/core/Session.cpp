/*
 * Runs one sensor module on one device root, from choosing the root to taking the module down.
 * open prepares the root, loads the simulated sensor and scene, finds the module record, sets the
 * clock, rolls back a cut import and only then starts the controller, because its init reads what
 * those steps put in place. The video stream, frame source and language table are attached after a
 * successful init, and close undoes this in a fixed order. The clock, the time scale and
 * SENSOR_ROOT belong to the whole process, not to one Session object.
 */
#include "Session.h"

#include <stdlib.h>

#include <filesystem>

#include "Journal.h"
#include "Numbers.h"
#include "SystemInfoParser.h"
#include "TalvexTime.h"
#include "DeviceRootPath.h"
#include "host_sim.h"
#include "isp_scene_file.h"
#include "isp_sim_file.h"

namespace sensorctl {

namespace {

// What the simulated camera looks at, laid out with the sensor description.
constexpr const char* kSceneFile = "/sim/scene.xml";

// The machine information gives the hardware model and code, which select the records in
// moduleConfig.xml; the first match is used. A given detail replaces that record's own, or, when
// there is no record, is set on the module as the caller passed it in. Only with neither does this
// fail.
bool findModule(const std::optional<std::string>& p_optDetail, ModuleConfigure& p_objModule,
                std::vector<std::string>& p_vecNotes, std::string& p_strError) {
    MachineInfo objInfo;
    std::vector<ModuleConfigure> vecModules;
    const bool bFound =
        SystemInfoParser::parseMachineInfo(
            sns_path("/mnt/mtd/code/factory_setting/machineinfo.ini").c_str(), objInfo) &&
        ModuleConfigureParser::parse(sns_path("/hd1/moduleConfig/moduleConfig.xml").c_str(),
                                     objInfo.getHardwareModel(), objInfo.getHardwareCode(),
                                     vecModules) &&
        !vecModules.empty();
    if (bFound) {
        p_objModule = vecModules.front();
    } else if (p_optDetail) {
        p_vecNotes.push_back("no module record for this hardware; using the given detail");
    } else {
        p_strError =
            "no module record for this hardware in the device root (give one with --detail)";
        return false;
    }
    if (p_optDetail) p_objModule.setDetail(*p_optDetail);
    return true;
}

}  // namespace

bool parseClock(const std::string& p_strText, ClockTime& p_stTime, Reason& p_stWhy) {
    std::vector<std::string> vecParts;
    size_t nStart = 0;
    // Each turn takes the part before a colon, and the rest is added after the loop. "12:"
    // therefore gives "12" and an empty part, which passes the count but is refused below.
    for (size_t nColon; (nColon = p_strText.find(':', nStart)) != std::string::npos;
         nStart = nColon + 1)
        vecParts.push_back(p_strText.substr(nStart, nColon - nStart));
    vecParts.push_back(p_strText.substr(nStart));
    if (vecParts.size() < 2 || vecParts.size() > 3) {
        p_stWhy = because(Why::NotTime, {{"text", p_strText}});
        return false;
    }
    const int64_t kMax[] = {23, 59, 59};
    // Seconds that are not given stay 0: "7:05" becomes 07:05:00. "24:00" fails on the limit of
    // 23.
    int64_t nFields[3] = {0, 0, 0};
    for (size_t i = 0; i < vecParts.size(); ++i) {
        // Only digits: parseNumber would also take a sign or 0x here.
        if (vecParts[i].empty() ||
            vecParts[i].find_first_not_of("0123456789") != std::string::npos ||
            !parseNumber(vecParts[i], 0, kMax[i], nFields[i], p_stWhy)) {
            // This replaces parseNumber's own reason, so that the message shows the whole text and
            // not one field of it.
            p_stWhy = because(Why::NotTimeOfDay, {{"text", p_strText}});
            return false;
        }
    }
    p_stTime = ClockTime{(int)nFields[0], (int)nFields[1], (int)nFields[2]};
    return true;
}

std::string formatClock(const ClockTime& p_stTime) {
    char szText[16];
    snprintf(szText, sizeof szText, "%02d:%02d:%02d", p_stTime.hour, p_stTime.minute,
             p_stTime.second);
    return szText;
}

const char* const Session::kNoRoot = "no device root: give --root DIR or set SENSOR_ROOT";

// The option goes before the environment; an empty result means that no root was given.
std::string Session::chooseRoot(const SessionOptions& p_stOptions) {
    if (!p_stOptions.root.empty()) return p_stOptions.root;
    const char* szEnvRoot = getenv("SENSOR_ROOT");
    return szEnvRoot ? szEnvRoot : "";
}

std::string Session::rootPath(const SessionOptions& p_stOptions) {
    std::error_code ec;
    // The path is tidied as text only, so the folder need not exist and links are not followed:
    // "a/../cam" in /work gives /work/cam.
    return std::filesystem::absolute(chooseRoot(p_stOptions), ec).lexically_normal().string();
}

Session::~Session() { close(); }

bool Session::open(const SessionOptions& p_stOptions, std::vector<std::string>& p_vecNotes,
                   std::string& p_strError) {
    // A session that is still open is taken down first, so open can be called again on the same
    // object.
    close();
    const std::string strRoot = chooseRoot(p_stOptions);
    if (strRoot.empty()) {
        p_strError = kNoRoot;
        return false;
    }
    LayoutRequest stRequest{strRoot, p_stOptions.dataDir, p_stOptions.deviceGiven,
                            p_stOptions.device, p_stOptions.fresh};
    LayoutResult stLayout;
    if (!prepareRoot(stRequest, stLayout, p_strError)) return false;
    p_vecNotes.insert(p_vecNotes.end(), stLayout.notes.begin(), stLayout.notes.end());
    m_strRoot = rootPath(p_stOptions);
    m_eDevice = stLayout.device;
    // The absolute path replaces an inherited value, so a later change of working directory does
    // not move the root. A later open without a root option finds this one again through
    // chooseRoot.
    setenv("SENSOR_ROOT", m_strRoot.c_str(), 1);

    isp_sim::reset();
    m_strSensorFile =
        !p_stOptions.sensorFile.empty()
            ? p_stOptions.sensorFile
            : sns_path(m_eDevice == Device::Dome ? "/sim/sensor_dome.xml" : "/sim/sensor.xml");
    if (!isp_sim::loadSensorFile(m_strSensorFile, p_strError)) return false;
    auto pScene = std::make_shared<isp_picture::Scene>();
    if (!isp_picture::loadSceneFile(sns_path(kSceneFile), *pScene, p_strError)) return false;

    // Starting from an empty record keeps the module of an earlier open from showing through when
    // findModule sets nothing but the detail.
    m_objModule = ModuleConfigure();
    if (!findModule(p_stOptions.detail, m_objModule, p_vecNotes, p_strError)) return false;

    // init's own turn need not sleep its second: the clock is already where it should be.
    host_sim::setTimeScale(0);
    // The clock is set before init, and the else branch matters too: a clock fixed by an earlier
    // session would otherwise stay in force.
    if (p_stOptions.clock)
        setClock(*p_stOptions.clock);
    else
        useRealClock();

    // A cut import is rolled back before the module reads its scheme files.
    std::string strNote;
    const presets::Recovery eRecovery = presets::recoverImport(strNote);
    if (eRecovery == presets::Recovery::Failed) {
        p_strError = strNote;
        return false;
    }
    if (!strNote.empty()) p_vecNotes.push_back(strNote);

    // The callback holds this, so the session must stay where it is while the controller can reach
    // m_objVideo; close detaches it.
    m_objVideo.setNotify([this](int p_nKey, int p_nValue) {
        m_objVideoLog.add(p_nKey, p_nValue);
        return 0;
    });
    m_pCtrl = std::make_unique<ISensorController>();
    if (!m_pCtrl->init(m_objModule)) {
        // A failed init is still followed by uinit, and the pointer is dropped so that close sees
        // no running module.
        m_pCtrl->uinit();
        m_pCtrl.reset();
        p_strError = "the sensor module did not start (its reports above say why)";
        return false;
    }
    m_pCtrl->setVideoStreamModule(&m_objVideo);
    m_objStyle.forget();
    // The frame source takes over the scene and gets the time as seconds since midnight, so the
    // picture follows a fixed clock too if the device time does: 01:02:03.500 gives 3723.5.
    m_pFrames = std::make_unique<media::FrameSource>(std::move(pScene), [] {
        const DeviceTime stNow = TXDeviceTime::getCurrentTime();
        return stNow.hour * 3600.0 + stNow.minute * 60 + stNow.second + stNow.millisecond / 1000.0;
    });
    // init leaves the table empty; the host fills it, as a camera's application does.
    m_objLanguages.load(sns_path(kLanguageDir), p_vecNotes);
    m_objLanguages.install();
    host_sim::setTimeScale(1);
    return true;
}

// Calling this twice, or without a successful open, does no harm: the frame source goes first and
// the rest is skipped when there is no controller. The video module is detached before uinit, and
// the language table is removed only once the controller is gone.
void Session::close() {
    m_pFrames.reset();
    if (!m_pCtrl) return;
    // The sensor thread's turn in progress ends at once instead of sleeping its second out.
    host_sim::setTimeScale(0);
    m_pCtrl->setVideoStreamModule(nullptr);
    m_pCtrl->uinit();
    m_pCtrl.reset();
    m_objLanguages.uninstall();
}

void Session::setClock(const ClockTime& p_stTime) {
    host_sim::setClock(p_stTime.hour, p_stTime.minute, p_stTime.second);
}

void Session::useRealClock() { host_sim::useRealClock(); }

// Answers only for a fixed clock, which is how schemeReport tells a simulated time from the real
// one; now() gives a time in both cases.
std::optional<ClockTime> Session::clock() const {
    ClockTime stTime;
    if (!host_sim::fixedClock(stTime.hour, stTime.minute, stTime.second)) return std::nullopt;
    return stTime;
}

ClockTime Session::now() const {
    DeviceTime stNow = TXDeviceTime::getCurrentTime();
    return ClockTime{stNow.hour, stNow.minute, stNow.second};
}

}  // namespace sensorctl
