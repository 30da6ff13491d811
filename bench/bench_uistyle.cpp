// The UI style request against its floor, with 0, 3 and 16 dynamic
// parameters reported by the ISP. The floor is what the request must do:
//   1. the ISP queries: the list of dynamic commands, then each one's range;
//   2. a TinyXML parse of the merged style and a print of the document;
//   3. every report's read of the sign file: one TXFile open, which fails on
//      a camera without one.
#include <benchmark/benchmark.h>
#include <tinyxml.h>

#include <string>
#include <vector>

#include "CountedOpen.h"
#include "DeviceRoot.h"
#include "FloorRatio.h"
#include "ISensorController.h"
#include "SampleModule.h"
#include "ia_ctrl.h"
#include "isp_sim.h"
#include "sensor.h"

namespace {

// One initialised controller on the sample device for the whole run.
struct SampleCamera {
    DeviceRoot root{DeviceRoot::Sample};
    ISensorController ctrl;
    // Real waits: the sensor thread takes its turn once a second, as on a camera.
    SampleCamera() { ctrl.init(sampleModule()); }
    ~SampleCamera() { ctrl.uinit(); }
};

SampleCamera& camera() {
    static SampleCamera s_objCamera;
    return s_objCamera;
}

// Parameters of the merged style that offer choices, in the style's order.
void collectChoiceParams(const TiXmlElement* p_pElement, std::vector<uint32_t>& p_vecIds) {
    for (; p_pElement; p_pElement = p_pElement->NextSiblingElement()) {
        int nId = 0;
        if (p_pElement->Attribute("id", &nId) && p_pElement->FirstChildElement())
            p_vecIds.push_back((uint32_t)nId);
        else
            collectChoiceParams(p_pElement->FirstChildElement(), p_vecIds);
    }
}

// The ISP reports the first Arg(0) of them, each keeping its first two choices.
bool reportDynamicParams(size_t p_nCount) {
    TiXmlDocument objDoc;
    objDoc.Parse(g_stSysConf.szUIStyle, nullptr, TIXML_ENCODING_UTF8);
    std::vector<uint32_t> vecIds;
    collectChoiceParams(objDoc.RootElement(), vecIds);
    if (vecIds.size() < p_nCount) return false;
    std::vector<isp_sim::DynamicParam> vecParams;
    for (size_t i = 0; i < p_nCount; ++i) vecParams.push_back({vecIds[i], 1, {0, 1}});
    isp_sim::setDynamicParams(vecParams);
    return true;
}

void BM_GetUIStyleFile(benchmark::State& p_objState) {
    ISensorController& ctrl = camera().ctrl;
    if (!g_stSysConf.szUIStyle || !reportDynamicParams((size_t)p_objState.range(0))) {
        p_objState.SkipWithError("no merged style, or too few parameters with choices");
        return;
    }
    const char* szStyle = g_stSysConf.szUIStyle;
    const std::string strSign = camera().root.path("/mnt/mtd/sign/Debug.sign");
    isp_sim::clearCalls();
    const long nReports = counted_open::opensOf(
        strSign.c_str(), [&] { benchmark::DoNotOptimize(ctrl.getUIStyleFile()); });
    const std::vector<isp_sim::Call> vecQueries = isp_sim::calls();
    floor_ratio::run(
        p_objState,
        [&] {
            std::string strStyle = ctrl.getUIStyleFile();
            benchmark::DoNotOptimize(strStyle);
        },
        [&] {
            TiXmlDocument objDoc;
            objDoc.Parse(szStyle, nullptr, TIXML_ENCODING_UTF8);
            TiXmlPrinter objPrinter;
            objDoc.Accept(&objPrinter);
            std::string strStyle = objPrinter.Str();
            benchmark::DoNotOptimize(strStyle);
            for (const isp_sim::Call& stCall : vecQueries) {
                ia_dynamic_params_attr_st stAnswer = {};
                ia_ioctrl((ia_cmd_e)stCall.cmd, stCall.opt, &stAnswer);
            }
            counted_open::openAgain(strSign.c_str(), nReports);
        },
        1, [] { isp_sim::clearCalls(); });
    p_objState.counters["dynamic_params"] = (double)p_objState.range(0);
    p_objState.counters["reports"] = (double)nReports;
    p_objState.counters["isp_calls"] = (double)vecQueries.size();
}
BENCHMARK(BM_GetUIStyleFile)->ArgName("dynamic")->Arg(0)->Arg(3)->Arg(16)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
