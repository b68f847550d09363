#pragma once

#include <cstddef>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace spdlog {
class logger;
namespace sinks {
class sink;
}
}  // namespace spdlog

namespace engine {

// How much a log line matters.
enum class LogLevel { Debug, Error };

// One line as the game wrote it, without time stamp or level prefix.
struct LogLine {
    LogLevel level;
    std::string text;
};

// The game's log: always remembers its recent lines, and also writes them to a file or stderr when asked.
class Log {
  public:
    // How many recent lines stay in memory; the oldest go first.
    static constexpr std::size_t kKeptLines = 20000;

    // Creates a log that only remembers lines.
    Log();
    // Flushes the file, if one is open.
    ~Log();
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;

    // Writes a developer diagnostic.
    void Debug(std::string_view text);
    // Writes a failure the game recovered from.
    void Error(std::string_view text);
    // Writes a failure the player must hear of (such as progress that will not be saved): an error line that
    // also goes to stderr when the log does not echo there already.
    void Notify(std::string_view text);
    // Appends every later line to this file, creating it and its folder if missing; a failure is logged.
    void OpenFile(const std::filesystem::path& file);
    // Echoes every later line to stderr as well, or stops doing so.
    void SetVerbose(bool toStderr);
    // The recent lines, oldest first; only read it while no other thread writes to the log.
    const std::deque<LogLine>& Lines() const;
    // Whether any recent line contains the fragment.
    bool Contains(std::string_view fragment) const;
    // How many recent lines contain the fragment (a line counts once).
    std::size_t Count(std::string_view fragment) const;
    // Forgets the recent lines; a file keeps what it was given.
    void Clear();

  private:
    void Write(LogLevel level, std::string_view text);
    void RebuildLogger();

    mutable std::mutex mutex_;
    std::deque<LogLine> lines_;
    std::shared_ptr<spdlog::sinks::sink> fileSink_;
    std::shared_ptr<spdlog::sinks::sink> stderrSink_;
    // Null while nothing listens, so that a line then costs no more than the ring.
    std::shared_ptr<spdlog::logger> logger_;
};

// The process's one log.
Log& GetLog();

}  // namespace engine
