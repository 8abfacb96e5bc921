#include "engine/ProgramLauncher.h"

#include <emscripten.h>

namespace engine {
namespace {

// clang-format off
// A new tab that cannot reach back into the game's page.
EM_JS(int, dragons_open_page, (const char* url), {
    if (typeof window === 'undefined' || !window.open) return 0;
    window.open(UTF8ToString(url), '_blank', 'noopener,noreferrer');
    return 1;
});
// clang-format on

} // namespace

// The opener's last argument is the page's address (Browser checked it is one).
bool StartProgram(const std::vector<std::string>& argv, std::vector<int>&) {
    if (argv.size() < 2) return false;
    return dragons_open_page(argv.back().c_str()) != 0;
}

void ReapPrograms(std::vector<int>&) {}

} // namespace engine
