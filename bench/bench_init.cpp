// init + uinit on the sample camera with instant waits, against the floor of
// what a warm init must do, each step through the platform calls the module
// makes:
//   1. the machine information through SystemInfoParser;
//   2. the style and diversity files read whole (TXFile: open, regular files
//      only, length, read) and parsed;
//   3. the merged style and the dynamic style each parsed and printed (the
//      dynamic style from the merged one, the factory set from the dynamic);
//   4. the merged style's copy saved under a new name and renamed over;
//   5. the version file and every scheme file read whole, the version written
//      atomically (temporary file, sync, rename);
//   6. every report's read of the sign file: one TXFile open, which fails
//      on a camera without one;
//   7. the ISP sets of the first switch;
//   8. the sensor thread started and stopped in its first wait.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <tinyxml.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "CountedOpen.h"
#include "DeviceRoot.h"
#include "FloorRatio.h"
#include "GThread.h"
#include "ISensorController.h"
#include "SampleModule.h"
#include "SystemInfoParser.h"
#include "TXFile.h"
#include "TalvexTime.h"
#include "WarmCamera.h"
#include "host_sim.h"
#include "isp_sim.h"
#include "sensor.h"

namespace {

// A device file read whole; the host's open takes regular files only.
std::string readWhole(const std::string& p_strPath) {
    TXFile objFile;
    if (!objFile.open(p_strPath.c_str(), TXFile::modeRead)) return std::string();
    std::string strText((size_t)std::max<int64_t>(0, objFile.getLength()), '\0');
    objFile.read(&strText[0], (uint32_t)strText.size());
    return strText;
}

void parseAndPrint(const std::string& p_strText, bool p_bPrint) {
    TiXmlDocument objDoc;
    objDoc.Parse(p_strText.c_str(), nullptr, TIXML_ENCODING_UTF8);
    if (!p_bPrint) return;
    TiXmlPrinter objPrinter;
    objDoc.Accept(&objPrinter);
    benchmark::DoNotOptimize(objPrinter.Str());
}

// As the merged style's copy in /tmp is saved: a new name, then renamed over.
void saveMergeFile(const std::string& p_strTarget, const std::string& p_strText) {
    std::string strName = p_strTarget + ".XXXXXX";
    const int nFd = mkostemp(&strName[0], O_CLOEXEC);
    if (nFd < 0) return;
    fchmod(nFd, 0644);
    benchmark::DoNotOptimize(write(nFd, p_strText.data(), p_strText.size()));
    close(nFd);
    rename(strName.c_str(), p_strTarget.c_str());
}

// As a parameter or version file is written: a temporary file flushed to
// flash, then renamed over the target and its folder synced.
void writeAtomic(const std::string& p_strTarget, const void* p_pData, uint32_t p_nLen) {
    const std::string strTmp = p_strTarget + ".tmp";
    TXFile objFile;
    if (!objFile.open(strTmp.c_str(), TXFile::modeWrite | TXFile::modeTruncate)) return;
    objFile.write(p_pData, p_nLen);
    objFile.sync();
    objFile.close();
    TXFile::rename(strTmp.c_str(), p_strTarget.c_str());
}

// What one warm init of the sample camera must do, learnt from a real one.
struct InitFloor {
    explicit InitFloor(const DeviceRoot& p_objRoot, ISensorController& p_objCtrl) {
        const std::string strStyleDir = "/hd1/moduleConfig/sensorConfig/";
        strMachineInfo = p_objRoot.path("/mnt/mtd/code/factory_setting/machineinfo.ini");
        strStyle = p_objRoot.path(strStyleDir + "style/Style.xml");
        strDiversity = p_objRoot.path(strStyleDir + "styleDiversity/StyleDiversity.xml");
        strVersion = p_objRoot.path("/mnt/mtd/code/config_file/snsversion.cfg");
        strMergeFile = p_objRoot.path("/tmp/merge_style.xml");
        strSign = p_objRoot.path("/mnt/mtd/sign/Debug.sign");

        isp_sim::clearCalls();
        nReports = counted_open::opensOf(strSign.c_str(), [&] { p_objCtrl.init(sampleModule()); });
        for (const isp_sim::Call& stCall : isp_sim::calls())
            if (IA_CMD_OPT_SET == stCall.opt) vecIspSets.push_back(stCall.cmd);
        strMerged = g_stSysConf.szUIStyle ? g_stSysConf.szUIStyle : "";
        strDynamic = p_objCtrl.getUIStyleFile();
        for (u32 i = 0; i < g_stSysConf.nSchemeSum; ++i)
            vecSchemes.push_back(
                p_objRoot.path("/mnt/mtd/code/config_file/sensor" + std::to_string(i) + ".cfg"));
        p_objCtrl.uinit();
    }

    void run() const {
        MachineInfo objInfo;
        SystemInfoParser::parseMachineInfo(strMachineInfo.c_str(), objInfo);
        const std::string strStyleText = readWhole(strStyle);
        const std::string strDiversityText = readWhole(strDiversity);
        parseAndPrint(strStyleText, false);
        parseAndPrint(strDiversityText, false);
        parseAndPrint(strMerged, true);
        parseAndPrint(strDynamic, true);
        saveMergeFile(strMergeFile, strMerged);
        benchmark::DoNotOptimize(readWhole(strVersion));
        for (const std::string& strScheme : vecSchemes)
            benchmark::DoNotOptimize(readWhole(strScheme));
        const u32 nVersion = 8;
        writeAtomic(strVersion, &nVersion, sizeof(nVersion));
        counted_open::openAgain(strSign.c_str(), nReports);
        for (u32 nCmd : vecIspSets) {
            u32 nValue = 0;
            ia_ioctrl((ia_cmd_e)nCmd, IA_CMD_OPT_SET, &nValue);
        }
        GThread objThread([] { TalvexTime::wait(TalvexTime(1, 0)); }, "SensorThread",
                          GThread::emptyFun, GThread::emptyFun);
        objThread.start();
        objThread.stop();
    }

    std::string strMachineInfo, strStyle, strDiversity, strVersion, strMergeFile, strSign;
    std::string strMerged, strDynamic;
    std::vector<std::string> vecSchemes;
    std::vector<u32> vecIspSets;
    long nReports = 0;
};

// Every start after the first finds its scheme files and the version.
void BM_InitWarm(benchmark::State& p_objState) {
    WarmCamera objCamera;
    ISensorController& objCtrl = objCamera.ctrl;
    const InitFloor objFloor(objCamera.root, objCtrl);
    floor_ratio::run(
        p_objState,
        [&] {
            objCtrl.init(sampleModule());
            objCtrl.uinit();
        },
        [&] { objFloor.run(); }, 1, [] { isp_sim::clearCalls(); });
    p_objState.counters["reports"] = (double)objFloor.nReports;
    p_objState.counters["isp_sets"] = (double)objFloor.vecIspSets.size();
}
BENCHMARK(BM_InitWarm)->UseManualTime()->Unit(benchmark::kMillisecond);

// A first start: the removal of the old files, and every scheme file written.
void BM_InitFirstStart(benchmark::State& p_objState) {
    DeviceRoot objRoot(DeviceRoot::Sample);
    host_sim::reset();
    host_sim::setTimeScale(0);
    isp_sim::reset();
    ISensorController objCtrl;
    for (auto _ : p_objState) {
        p_objState.PauseTiming();
        objRoot.remove("/mnt/mtd/code/config_file/snsversion.cfg");
        isp_sim::clearCalls();
        p_objState.ResumeTiming();
        objCtrl.init(sampleModule());
        objCtrl.uinit();
    }
}
BENCHMARK(BM_InitFirstStart)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
