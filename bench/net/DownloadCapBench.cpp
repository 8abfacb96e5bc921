// A gzip-encoded response that decodes to 1 GiB, fetched through DownLoadAsset as
// bytes: the download stops at its kind's size limit, so the process's peak memory
// grows by about that limit, not by the decoded size. Counters: the peak resident size
// before and after, and whether anything was delivered.

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include <zlib.h>

#include "engine/World.h"
#include "net/WebRequestCtrl.h"

namespace {

/// gzip of `bytes` zero bytes, compressed piece by piece so the input is never held.
std::string GzipOfZeros(uint64_t bytes) {
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
    std::vector<unsigned char> zeros(1 << 20, 0), out(1 << 16);
    std::string result;
    for (uint64_t done = 0; done < bytes;) {
        uInt n = static_cast<uInt>(std::min<uint64_t>(zeros.size(), bytes - done));
        done += n;
        z.next_in = zeros.data();
        z.avail_in = n;
        int flush = done == bytes ? Z_FINISH : Z_NO_FLUSH;
        do {
            z.next_out = out.data();
            z.avail_out = static_cast<uInt>(out.size());
            deflate(&z, flush);
            result.append(reinterpret_cast<char*>(out.data()), out.size() - z.avail_out);
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    return result;
}

/// Answers one request with the gzip body, then closes.
struct GzipServer {
    int fd = -1;
    int port = 0;
    std::thread thread;
    explicit GzipServer(std::string body) {
        fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        listen(fd, 4);
        socklen_t len = sizeof addr;
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
        port = ntohs(addr.sin_port);
        thread = std::thread([this, body = std::move(body)] {
            int client = accept(fd, nullptr, nullptr);
            if (client < 0) return;
            char request[4096];
            (void)!read(client, request, sizeof request);
            std::string head = "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: " +
                               std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
            (void)!write(client, head.data(), head.size());
            for (size_t done = 0; done < body.size();) {
                ssize_t n = write(client, body.data() + done, body.size() - done);
                if (n <= 0) break;
                done += static_cast<size_t>(n);
            }
            close(client);
        });
    }
    ~GzipServer() {
        shutdown(fd, SHUT_RDWR);
        close(fd);
        thread.join();
    }
};

double PeakMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_GzipBombThroughDownLoadAsset(benchmark::State& state) {
    const std::string body = GzipOfZeros(1ull << 30);
    double before = PeakMiB();
    bool delivered = false;
    for (auto _ : state) {
        GzipServer server(body);
        engine::World world;
        WebRequestCtrl* ctrl = WebRequestCtrl::Instance();
        ctrl->DownLoadAsset("http://127.0.0.1:" + std::to_string(server.port) + "/bomb",
                            DownloadContentType::Bytes, [&delivered](const std::any&) { delivered = true; });
        for (int frame = 0; frame < 100000 && !ctrl->assetList.empty(); ++frame) {
            world.Step();
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    }
    state.counters["wire_KiB"] = static_cast<double>(body.size()) / 1024.0;
    state.counters["peak_MiB_before"] = before;
    state.counters["peak_MiB_after"] = PeakMiB();
    state.counters["delivered"] = delivered ? 1 : 0;
}
BENCHMARK(BM_GzipBombThroughDownLoadAsset)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
