// The per-frame download pass with 100 operations in flight: time per pass and heap
// allocations made by the pass itself (counted by replacing the global allocator).

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "engine/World.h"
#include "net/WebRequestCtrl.h"

namespace {
std::atomic<long> g_allocations{0};
}

void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

/// A server that accepts connections into its backlog and never answers, so every
/// request stays in flight.
struct SilentServer {
    int fd = -1;
    int port = 0;
    SilentServer() {
        fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        listen(fd, 512);
        socklen_t len = sizeof addr;
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
        port = ntohs(addr.sin_port);
    }
    ~SilentServer() { close(fd); }
};

/// Starts 100 downloads from the silent server and lets them connect and send.
WebRequestCtrl* StartHundred(engine::World& world, const SilentServer& server) {
    WebRequestCtrl* ctrl = WebRequestCtrl::Instance();
    for (int i = 0; i < 100; ++i)
        ctrl->DownLoadAsset("http://127.0.0.1:" + std::to_string(server.port) + "/file" + std::to_string(i),
                            DownloadContentType::Bytes, [](const std::any&) {});
    for (int i = 0; i < 10; ++i)
        world.Step();
    return ctrl;
}

void BM_DownloadPass100InFlight(benchmark::State& state) {
    SilentServer server;
    engine::World world;
    WebRequestCtrl* ctrl = StartHundred(world, server);
    long before = g_allocations.load();
    for (auto _ : state)
        ctrl->OnUpdaten();
    long allocations = g_allocations.load() - before;
    state.counters["in_flight"] = static_cast<double>(ctrl->assetList.size());
    state.counters["allocs_per_pass"] =
        static_cast<double>(allocations) / static_cast<double>(std::max<int64_t>(1, state.iterations()));
}
BENCHMARK(BM_DownloadPass100InFlight)->Unit(benchmark::kMicrosecond);

/// The engine's own step of the same 100 transfers (curl's multi interface), for scale.
void BM_EngineStep100InFlight(benchmark::State& state) {
    SilentServer server;
    engine::World world;
    StartHundred(world, server);
    for (auto _ : state)
        engine::WebRequest::StepAll();
    state.counters["in_flight"] = static_cast<double>(engine::WebRequest::InFlightCount());
}
BENCHMARK(BM_EngineStep100InFlight)->Unit(benchmark::kMicrosecond);

} // namespace
