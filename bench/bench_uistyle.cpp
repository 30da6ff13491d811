// The UI style request against a plain TinyXML parse and print of the same
// merged style: what the dynamic ranges and the controller add on top.
#include <benchmark/benchmark.h>
#include <tinyxml.h>

#include <string>
#include <vector>

#include "DeviceRoot.h"
#include "ISensorController.h"
#include "ModuleConfigureParser.h"
#include "SystemInfoParser.h"
#include "sensor.h"

namespace {

ModuleConfigure sampleModule(const DeviceRoot& p_objRoot) {
    MachineInfo objInfo;
    std::vector<ModuleConfigure> vecModules;
    if (SystemInfoParser::parseMachineInfo(
            p_objRoot.path("/mnt/mtd/code/factory_setting/machineinfo.ini").c_str(), objInfo) &&
        ModuleConfigureParser::parse(p_objRoot.path("/hd1/moduleConfig/moduleConfig.xml").c_str(),
                                     objInfo.getHardwareModel(), objInfo.getHardwareCode(),
                                     vecModules) &&
        !vecModules.empty())
        return vecModules.front();
    return ModuleConfigure();
}

// One initialised controller on the sample device for the whole run.
struct SampleCamera {
    DeviceRoot root{DeviceRoot::Sample};
    ISensorController ctrl;
    SampleCamera() { ctrl.init(sampleModule(root)); }
    ~SampleCamera() { ctrl.uinit(); }
};

SampleCamera& camera() {
    static SampleCamera s_objCamera;
    return s_objCamera;
}

void BM_GetUIStyleFile(benchmark::State& p_rState) {
    ISensorController& ctrl = camera().ctrl;
    if (!g_stSysConf.szUIStyle) p_rState.SkipWithError("no merged style after init");
    for (auto _ : p_rState) benchmark::DoNotOptimize(ctrl.getUIStyleFile());
}
BENCHMARK(BM_GetUIStyleFile);

void BM_PlainParseAndPrint(benchmark::State& p_rState) {
    camera();
    const char* szStyle = g_stSysConf.szUIStyle;
    if (!szStyle) p_rState.SkipWithError("no merged style after init");
    for (auto _ : p_rState) {
        TiXmlDocument objDoc;
        objDoc.Parse(szStyle, nullptr, TIXML_ENCODING_UTF8);
        TiXmlPrinter objPrinter;
        objDoc.Accept(&objPrinter);
        std::string strOut = objPrinter.Str();
        benchmark::DoNotOptimize(strOut);
    }
}
BENCHMARK(BM_PlainParseAndPrint);

}  // namespace

BENCHMARK_MAIN();
