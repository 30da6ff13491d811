// What attaching costs: one operation of the typed API sent by an attached
// client over the owner's socket, against the same operation called in the
// owner's process.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include "CameraOptions.h"
#include "DeviceRoot.h"
#include "FloorRatio.h"
#include "LocalApi.h"
#include "OwnerServer.h"
#include "RemoteApi.h"
#include "host_sim.h"

namespace {

using namespace sensorctl;

// Holds both ends in one process: the server is given the same LocalApi that the floor calls
// directly, and the remote attaches under this process's own pid.
struct Owner {
    Owner() {
        std::vector<std::string> vecNotes;
        std::string strError;
        if (!session.open(cameraOptions(root.dir() + "/camera"), vecNotes, strError)) abort();
        local = std::make_unique<LocalApi>(session, "bench");
        server = std::make_unique<OwnerServer>(*local);
        if (!server->listen(session.root(), strError) ||
            remote.attach(session.root(), getpid(), strError) != RemoteApi::Attach::Attached)
            abort();
    }
    ~Owner() { server->stop(false); }

    // Order matters: members are destroyed in reverse, so the remote and the server go before the
    // LocalApi, and that before the session it was built on.
    DeviceRoot root;
    Session session;
    std::unique_ptr<LocalApi> local;
    std::unique_ptr<OwnerServer> server;
    RemoteApi remote;
};

void BM_AttachedSet(benchmark::State& p_objState) {
    Owner objOwner;
    // Both lambdas advance this one counter, so no call repeats the value set just before it: the
    // remote sets 1, the local 2, then with the order swapped the local 3, the remote 4; after 99
    // comes 0.
    int nValue = 0;
    floor_ratio::run(
        p_objState,
        [&] {
            objOwner.remote.set({{given("brightness"), given(++nValue % 100)}}, true);
        },
        [&] {
            objOwner.local->set({{given("brightness"), given(++nValue % 100)}}, true);
        });
}
BENCHMARK(BM_AttachedSet)->UseManualTime();

void BM_AttachedStatus(benchmark::State& p_objState) {
    Owner objOwner;
    floor_ratio::run(
        p_objState, [&] { benchmark::DoNotOptimize(objOwner.remote.status()); },
        [&] { benchmark::DoNotOptimize(objOwner.local->status()); });
}
BENCHMARK(BM_AttachedStatus)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
