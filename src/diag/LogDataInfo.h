#pragma once
// One log message as the diagnostics overlay captured it.

#include <string>

#include "engine/Debug.h"

struct LogDataInfo {
    std::string log;
    engine::LogType logType = engine::LogType::Log;
    std::string logStrace;
};
