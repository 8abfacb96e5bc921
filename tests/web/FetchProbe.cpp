// A page program for tests/web/fetch_test.js: sends web requests through the browser's
// transport to the page's own server and reports how each ended, as one JSON line in
// window.dragonsProbe once every request is done.
#include <emscripten.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/WebRequest.h"

namespace {

struct Probe {
    std::vector<std::pair<std::string, std::unique_ptr<engine::WebRequest>>> requests;
};

// clang-format off
EM_JS(void, dragons_probe_report, (const char* json), { window.dragonsProbe = UTF8ToString(json); });
// clang-format on

void Step(void* user) {
    auto& probe = *static_cast<Probe*>(user);
    engine::WebRequest::StepAll();
    for (const auto& [name, request] : probe.requests)
        if (!request->isDone()) return;
    nlohmann::json out = nlohmann::json::object();
    for (const auto& [name, request] : probe.requests) {
        const auto* handler = request->downloadHandler();
        out[name] = {{"result", static_cast<int>(request->result())},
                     {"code", request->responseCode()},
                     {"error", request->error()},
                     {"body", handler ? handler->text().substr(0, 64) : ""},
                     {"size", handler ? handler->data().size() : 0}};
    }
    emscripten_cancel_main_loop();
    dragons_probe_report(out.dump().c_str());
}

} // namespace

int main() {
    auto* probe = new Probe(); // lives as long as the page
    auto add = [&](std::string name, std::unique_ptr<engine::WebRequest> request) {
        request->SendWebRequest();
        probe->requests.emplace_back(std::move(name), std::move(request));
    };
    // The page's address is where the probe was loaded from; its server serves the folder.
    const std::string base = emscripten_run_script_string("location.origin + '/probe/'");
    add("page", engine::WebRequest::Get(base + "fetch_probe.html"));
    add("missing", engine::WebRequest::Get(base + "nothing-here.txt"));
    add("post", engine::WebRequest::Post(base + "fetch_probe.html", {{"a", "b c"}}));
    auto limited = engine::WebRequest::Get(base + "fetch_probe.wasm");
    limited->SetMaxBytes(1024);
    add("limited", std::move(limited));
    add("refused", engine::WebRequest::Get("http://127.0.0.1:9/"));
    add("scheme", engine::WebRequest::Get("ftp://127.0.0.1/x"));
    emscripten_set_main_loop_arg(Step, probe, 0, false);
    return 0;
}
