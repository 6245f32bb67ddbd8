// SPDX-License-Identifier: MIT
// The engine log. Every subsystem writes through this facade; the sinks behind
// it are spdlog's console and file sinks, plus any number of extra sinks (the
// tests' capturing sink, the in-game log viewer).
//
// Levels follow what the client expects of its engine: log, warning, error and
// exception. Messages are written exactly as given: the client's texts are
// quoted literally elsewhere and tests compare them byte for byte.
//
// Thread-safe: the socket's receive thread logs too.
#pragma once

#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace orv::engine {

enum class LogLevel { Log = 0, Warning = 1, Error = 2, Exception = 3 };

const char* LogLevelName(LogLevel level);

struct LogRecord {
  LogLevel level;
  std::string message;
};

class LogSink {
 public:
  virtual ~LogSink() = default;
  // Called under the log's lock, from whatever thread logged.
  virtual void Write(const LogRecord& record) = 0;
};

// Keeps every record it sees; tests read them back.
class CapturingLogSink : public LogSink {
 public:
  void Write(const LogRecord& record) override;

  std::vector<LogRecord> Records() const;
  // Messages of one level, in order.
  std::vector<std::string> Messages(LogLevel level) const;
  // True when some record of `level` contains `fragment`.
  bool Contains(LogLevel level, std::string_view fragment) const;
  // Number of records of `level` containing `fragment` (all records when empty).
  int Count(LogLevel level, std::string_view fragment = {}) const;
  void Clear();

 private:
  mutable std::mutex mutex_;
  std::vector<LogRecord> records_;
};

class Log {
 public:
  static void Info(std::string_view message);
  static void Warning(std::string_view message);
  static void Error(std::string_view message);
  // Writes the exception's type-independent message at exception level.
  static void Exception(const std::exception& e);
  static void Exception(std::string_view message);
  static void Write(LogLevel level, std::string_view message);

  static void AddSink(std::shared_ptr<LogSink> sink);
  static void RemoveSink(const std::shared_ptr<LogSink>& sink);

  // Console output on or off (on by default; quiet tools turn it off).
  static void SetConsole(bool enabled);
  // Also append every line to this file (empty path: no file). Lines of
  // warning level and above are on disk when the call that wrote them
  // returns; the others follow within a second, so the file survives a
  // killed process.
  static void SetFile(const std::string& path);
};

}  // namespace orv::engine
