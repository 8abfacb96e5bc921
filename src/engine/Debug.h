#pragma once
// The engine log: error, warning and info lines, the logger switch, and the
// log-message event that the diagnostics overlay and tests listen to.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ListenerList.h"

namespace engine {

enum class LogType { Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4 };

class Debug {
public:
    using Listener = std::function<void(const std::string& message, const std::string& stackTrace, LogType)>;

    static void Log(std::string_view message);
    static void LogWarning(std::string_view message);
    static void LogError(std::string_view message);
    static void LogException(std::string_view message);
    static void LogAssert(std::string_view message);

    /// The logger switch: when off, nothing is written and no event is raised.
    static void SetLogEnabled(bool enabled);
    static bool IsLogEnabled();

    /// Whether lines are echoed to stderr (tests and headless runs may silence them).
    static void SetEcho(bool echo);

    /// Subscribes to every written line until the connection's Subscription goes.
    [[nodiscard]] static Connection AddListener(Listener listener);

private:
    static void Write(LogType type, std::string_view message);
};

/// Records every line written while it lives; tests assert exact texts with it.
class LogCapture {
public:
    struct Line {
        LogType type;
        std::string text;
    };

    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<Line>& Lines() const { return lines_; }
    std::vector<std::string> Errors() const;
    std::vector<std::string> Texts() const;
    bool Contains(std::string_view text) const;
    void Clear() { lines_.clear(); }

private:
    std::vector<Line> lines_;
    Subscription subscription_;
    bool previousEcho_ = true;
};

} // namespace engine
