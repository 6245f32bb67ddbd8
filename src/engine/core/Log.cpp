// SPDX-License-Identifier: MIT
#include "engine/core/Log.h"

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace orv::engine {

namespace {

// Sends each message to the console, an optional file and the registered sinks, in that order,
// under one mutex for the whole process. The calls of Log share a single state that is created on
// first use. A file line below warning level only marks the file dirty, and a background thread
// started by the first successful SetFile flushes it later. CapturingLogSink has a mutex of its
// own, because its records can be read while another thread logs; it is taken inside the log's
// lock during Write.
struct LogState {
  std::mutex mutex;
  std::vector<std::shared_ptr<LogSink>> sinks;
  std::shared_ptr<spdlog::logger> console;
  std::shared_ptr<spdlog::logger> file;
  bool fileDirty = false;  // lines below warning level not flushed yet
  bool flusherStarted = false;
  bool consoleEnabled = true;
};

// How long a line below warning level may wait in the file's buffer. Warning
// and above are flushed before Write returns, so what explains a crash or a
// kill is on disk; the rest is flushed by a background thread, at most this
// late, so a chatty log does not pay a system call per line.
constexpr auto kFlushInterval = std::chrono::milliseconds(250);

LogState& State() {
  // Initialisation of a local static is thread-safe, so threads that log first at the same moment
  // get the same state.
  static LogState* state = [] {
    auto* s = new LogState();  // never destroyed: logging from static destructors stays safe
    s->console = std::make_shared<spdlog::logger>(
        "orv", std::make_shared<spdlog::sinks::stderr_color_sink_mt>());
    s->console->set_pattern("%^[%L]%$ %v");
    // The lowest threshold, so the logger itself filters nothing out.
    s->console->set_level(spdlog::level::trace);
    return s;
  }();
  return *state;
}

spdlog::level::level_enum ToSpd(LogLevel level) {
  switch (level) {
    case LogLevel::Log: return spdlog::level::info;
    case LogLevel::Warning: return spdlog::level::warn;
    case LogLevel::Error: return spdlog::level::err;
    case LogLevel::Exception: return spdlog::level::critical;
  }
  // Reached only by a value outside the enumeration.
  return spdlog::level::info;
}

}  // namespace

const char* LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Log: return "log";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
    case LogLevel::Exception: return "exception";
  }
  return "?";
}

void CapturingLogSink::Write(const LogRecord& record) {
  std::lock_guard lock(mutex_);
  records_.push_back(record);
}

std::vector<LogRecord> CapturingLogSink::Records() const {
  // The copy is made under the lock, so the caller can walk it while other threads keep logging.
  std::lock_guard lock(mutex_);
  return records_;
}

std::vector<std::string> CapturingLogSink::Messages(LogLevel level) const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  for (const auto& r : records_)
    if (r.level == level) out.push_back(r.message);
  return out;
}

bool CapturingLogSink::Contains(LogLevel level, std::string_view fragment) const {
  return Count(level, fragment) > 0;
}

int CapturingLogSink::Count(LogLevel level, std::string_view fragment) const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(std::count_if(records_.begin(), records_.end(), [&](const LogRecord& r) {
    return r.level == level && r.message.find(fragment) != std::string::npos;
  }));
}

void CapturingLogSink::Clear() {
  std::lock_guard lock(mutex_);
  records_.clear();
}

void Log::Write(LogLevel level, std::string_view message) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  // The message is passed as an argument, not as the format, so braces in it are written
  // literally.
  if (s.consoleEnabled) s.console->log(ToSpd(level), "{}", message);
  if (s.file) {
    s.file->log(ToSpd(level), "{}", message);
    // Relies on the enumerators being ordered by severity.
    if (level >= LogLevel::Warning) {
      s.file->flush();
      // The flush also wrote out any earlier buffered lines, so nothing is left for the background
      // thread.
      s.fileDirty = false;
    } else {
      s.fileDirty = true;
    }
  }
  if (!s.sinks.empty()) {
    LogRecord record{level, std::string(message)};
    // The mutex is held and not recursive, so a sink must not log or add and remove sinks from its
    // Write.
    for (const auto& sink : s.sinks) sink->Write(record);
  }
}

void Log::Info(std::string_view message) { Write(LogLevel::Log, message); }
void Log::Warning(std::string_view message) { Write(LogLevel::Warning, message); }
void Log::Error(std::string_view message) { Write(LogLevel::Error, message); }
void Log::Exception(std::string_view message) { Write(LogLevel::Exception, message); }
void Log::Exception(const std::exception& e) { Write(LogLevel::Exception, e.what()); }

void Log::AddSink(std::shared_ptr<LogSink> sink) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  // Duplicates are not checked: a sink added twice gets each record twice, until RemoveSink drops
  // both entries.
  s.sinks.push_back(std::move(sink));
}

void Log::RemoveSink(const std::shared_ptr<LogSink>& sink) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  s.sinks.erase(std::remove(s.sinks.begin(), s.sinks.end(), sink), s.sinks.end());
}

void Log::SetConsole(bool enabled) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  s.consoleEnabled = enabled;
}

void Log::SetFile(const std::string& path) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  if (path.empty()) {
    // Releasing the logger closes its file. fileDirty may stay set, which is why the flusher also
    // tests file.
    s.file.reset();
    return;
  }
  // The false argument appends instead of truncating. If the file cannot be opened, spdlog throws
  // before the assignment and the previous file stays in use.
  s.file = std::make_shared<spdlog::logger>(
      "orv-file", std::make_shared<spdlog::sinks::basic_file_sink_mt>(path, false));
  s.file->set_pattern("%Y-%m-%d %H:%M:%S.%e [%l] %v");
  s.file->set_level(spdlog::level::trace);
  // Later calls reuse the one thread, which looks up the current file on each pass.
  if (!s.flusherStarted) {
    s.flusherStarted = true;
    // Lives as long as the process, like the state it flushes (never destroyed).
    std::thread([] {
      auto& st = State();
      for (;;) {
        // Sleeps before taking the lock, so writers are not held up while it waits.
        std::this_thread::sleep_for(kFlushInterval);
        std::lock_guard lock(st.mutex);
        if (st.file && st.fileDirty) {
          st.file->flush();
          st.fileDirty = false;
        }
      }
    }).detach();
  }
}

}  // namespace orv::engine
