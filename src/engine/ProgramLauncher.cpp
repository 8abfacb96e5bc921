/*
 * Spawns helper programs and later collects their exits without blocking; the caller's list of
 * process ids is all that links the two steps.
 */
#include "engine/ProgramLauncher.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>

extern char** environ;

namespace engine {

bool StartProgram(const std::vector<std::string>& argv, std::vector<int>& children) {
    if (argv.empty()) return false;
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    // posix_spawnp finds the end of the arguments by this null pointer.
    args.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return false;
    children.push_back(pid);
    return true;
}

void ReapPrograms(std::vector<int>& children) {
    // waitpid gives 0 while the child still runs; a finished child or an error drops the id.
    std::erase_if(children, [](int pid) {
        int status = 0;
        return waitpid(pid, &status, WNOHANG) != 0;
    });
}

} // namespace engine
