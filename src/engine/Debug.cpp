/*
 * Passes each log line through Write, which drops it while logging is off and otherwise echoes it
 * to stderr and then calls the listeners. The switch, the echo flag and the listeners are one
 * state shared by the whole process. LogCapture is such a listener, so it records nothing while
 * logging is off.
 */
#include "engine/Debug.h"

#include <cstdio>
#include <utility>

namespace engine {
namespace {

// The process's log: it outlives every world (lines are written before the first and
// after the last), so a listener ends with its Subscription, not with a world.
struct LogState {
    bool enabled = true;
    bool echo = true;
    ListenerList<Debug::Listener> listeners;
};

// Built on first use, so code that runs during static initialisation can already log.
LogState& State() {
    static LogState state;
    return state;
}

const char* Prefix(LogType type) {
    switch (type) {
    case LogType::Error:
        return "error: ";
    case LogType::Assert:
        return "assert: ";
    case LogType::Warning:
        return "warning: ";
    case LogType::Exception:
        return "exception: ";
    case LogType::Log:
        break;
    }
    return "";
}

} // namespace

void Debug::Log(std::string_view message) {
    Write(LogType::Log, message);
}
void Debug::LogWarning(std::string_view message) {
    Write(LogType::Warning, message);
}
void Debug::LogError(std::string_view message) {
    Write(LogType::Error, message);
}
void Debug::LogException(std::string_view message) {
    Write(LogType::Exception, message);
}
void Debug::LogAssert(std::string_view message) {
    Write(LogType::Assert, message);
}

void Debug::SetLogEnabled(bool enabled) {
    State().enabled = enabled;
}
bool Debug::IsLogEnabled() {
    return State().enabled;
}
void Debug::SetEcho(bool echo) {
    State().echo = echo;
}

Connection Debug::AddListener(Listener listener) {
    return State().listeners.Add(std::move(listener));
}

void Debug::Write(LogType type, std::string_view message) {
    auto& s = State();
    if (!s.enabled) return;
    // A view need not end in a null, which the %s below requires, and listeners take a
    // std::string.
    std::string text(message);
    if (s.echo) std::fprintf(stderr, "%s%s\n", Prefix(type), text.c_str());
    // The stack trace handed to listeners is an empty string for each line.
    s.listeners.Invoke(text, std::string(), type);
}

LogCapture::LogCapture() {
    // Captures may nest if they end in reverse order: the inner one saves false and puts false
    // back, and the outer one restores the first value.
    previousEcho_ = State().echo;
    State().echo = false;
    subscription_ = Debug::AddListener([this](const std::string& text, const std::string&, LogType type) {
        lines_.push_back({type, text});
    });
}

LogCapture::~LogCapture() {
    // The listener points at this object, so it is removed before anything else.
    subscription_.Reset();
    State().echo = previousEcho_;
}

std::vector<std::string> LogCapture::Errors() const {
    std::vector<std::string> out;
    // Assert lines are not counted as errors.
    for (const auto& l : lines_)
        if (l.type == LogType::Error || l.type == LogType::Exception) out.push_back(l.text);
    return out;
}

std::vector<std::string> LogCapture::Texts() const {
    std::vector<std::string> out;
    for (const auto& l : lines_)
        out.push_back(l.text);
    return out;
}

// Compares whole lines, not parts of them, and without the prefix that the echo adds.
bool LogCapture::Contains(std::string_view text) const {
    for (const auto& l : lines_)
        if (l.text == text) return true;
    return false;
}

} // namespace engine
