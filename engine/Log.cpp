#include "engine/Log.h"

#include <spdlog/logger.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace engine {

Log::Log() = default;

Log::~Log() {
    if (logger_) logger_->flush();
}

void Log::Debug(std::string_view text) {
    Write(LogLevel::Debug, text);
}

void Log::Error(std::string_view text) {
    Write(LogLevel::Error, text);
}

void Log::Notify(std::string_view text) {
    Write(LogLevel::Error, text);
    bool echoed = false;
    {
        std::lock_guard lock(mutex_);
        echoed = static_cast<bool>(stderrSink_);
    }
    if (!echoed) {
        std::string line = "brannock: " + std::string(text) + "\n";
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fflush(stderr);
    }
}

void Log::Write(LogLevel level, std::string_view text) {
    std::lock_guard lock(mutex_);
    lines_.push_back(LogLine{level, std::string(text)});
    if (lines_.size() > kKeptLines) lines_.pop_front();
    if (logger_) {
        // The plain string_view overload keeps braces in the text from being read as format fields.
        logger_->log(level == LogLevel::Error ? spdlog::level::err : spdlog::level::debug,
                     spdlog::string_view_t(text.data(), text.size()));
    }
}

void Log::OpenFile(const std::filesystem::path& file) {
    std::shared_ptr<spdlog::sinks::sink> sink;
    std::string failure;
    try {
        std::error_code ignored;
        if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ignored);
        sink = std::make_shared<spdlog::sinks::basic_file_sink_mt>(file.string(), false);
    } catch (const std::exception& e) {
        failure = e.what();
    }
    if (!sink) {
        // The game goes on with whatever it already had; the line still reaches memory and stderr.
        Error("log: cannot open " + file.string() + ": " + failure);
        return;
    }
    std::lock_guard lock(mutex_);
    fileSink_ = std::move(sink);
    RebuildLogger();
}

void Log::SetVerbose(bool toStderr) {
    std::lock_guard lock(mutex_);
    if (toStderr == static_cast<bool>(stderrSink_)) return;
    stderrSink_ = toStderr ? std::make_shared<spdlog::sinks::stderr_color_sink_mt>() : nullptr;
    RebuildLogger();
}

void Log::RebuildLogger() {
    std::vector<spdlog::sink_ptr> sinks;
    if (fileSink_) sinks.push_back(fileSink_);
    if (stderrSink_) sinks.push_back(stderrSink_);
    if (logger_) logger_->flush();
    if (sinks.empty()) {
        logger_.reset();
        return;
    }
    // Kept out of spdlog's registry: this log is the game's only one and owns its sinks.
    logger_ = std::make_shared<spdlog::logger>("brannock", sinks.begin(), sinks.end());
    logger_->set_pattern("[%Y-%m-%d %H:%M:%S.%e] [%l] %v");
    logger_->set_level(spdlog::level::trace);
    // Every line reaches the file at once so that a crash leaves the lines leading up to it.
    logger_->flush_on(spdlog::level::trace);
}

const std::deque<LogLine>& Log::Lines() const {
    return lines_;
}

bool Log::Contains(std::string_view fragment) const {
    std::lock_guard lock(mutex_);
    return std::any_of(lines_.begin(), lines_.end(),
                       [&](const LogLine& line) { return line.text.find(fragment) != std::string::npos; });
}

std::size_t Log::Count(std::string_view fragment) const {
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(std::count_if(lines_.begin(), lines_.end(), [&](const LogLine& line) {
        return line.text.find(fragment) != std::string::npos;
    }));
}

void Log::Clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

Log& GetLog() {
    // Never destroyed, so that services shutting down at exit can still log.
    static Log* log = new Log();
    return *log;
}

}  // namespace engine
