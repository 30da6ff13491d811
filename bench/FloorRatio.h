// Every benchmark here prints its figure as a ratio to a floor measured in
// the same run: the module's work and the floor run alternately, each timed
// alone, so that both see the same machine, caches and load.
#ifndef FLOORRATIO_H
#define FLOORRATIO_H

#include <benchmark/benchmark.h>

#include <chrono>

namespace floor_ratio {

template <class Work>
double secondsOf(Work& p_fnWork) {
    const auto tStart = std::chrono::steady_clock::now();
    p_fnWork();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - tStart).count();
}

// The iteration time is the module's alone (register with UseManualTime);
// the counters give both per unit (a pair, a call) and the ratio.
inline void nothing() {}

// p_fnBetween runs untimed after each pair of runs (clearing a log, say).
template <class Module, class Floor, class Between = void (*)()>
void run(benchmark::State& p_objState, Module p_fnModule, Floor p_fnFloor, double p_dUnits = 1,
         Between p_fnBetween = nothing) {
    double dModule = 0, dFloor = 0;
    bool bModuleFirst = true;
    for (auto _ : p_objState) {
        double dThis = 0;
        if (bModuleFirst) {
            dThis = secondsOf(p_fnModule);
            dFloor += secondsOf(p_fnFloor);
        } else {
            dFloor += secondsOf(p_fnFloor);
            dThis = secondsOf(p_fnModule);
        }
        dModule += dThis;
        p_objState.SetIterationTime(dThis);
        bModuleFirst = !bModuleFirst;
        p_fnBetween();
    }
    const double dUnits = (double)p_objState.iterations() * p_dUnits;
    p_objState.counters["module_ns"] = dModule * 1e9 / dUnits;
    p_objState.counters["floor_ns"] = dFloor * 1e9 / dUnits;
    p_objState.counters["ratio"] = dFloor > 0 ? dModule / dFloor : 0;
}

}  // namespace floor_ratio

#endif
