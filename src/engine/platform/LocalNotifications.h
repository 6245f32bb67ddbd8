// SPDX-License-Identifier: MIT
// Local notifications on the desktop: scheduled ones are kept in the
// process and shown when they fall due (checked once per frame against the
// wall clock), through the freedesktop notification service on the session
// D-Bus (org.freedesktop.Notifications.Notify) when there is one, otherwise
// as the log line "Notification: <title> | <message> | <ticker>".
//
// Tests install a sink (SetSink) in place of the desktop. Main thread only.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace orv::engine {

struct LocalNotification {
  int32_t id = 0;
  std::string title;
  std::string message;
  std::string ticker;
  std::string largeIcon;
  bool sound = true, vibrate = true, lights = true;
  std::chrono::system_clock::time_point due;
};

class LocalNotifications {
 public:
  // Schedules one; it shows `delaySeconds` from now (0 or less: next frame).
  static void Schedule(LocalNotification n, double delaySeconds);
  // Cancels every scheduled notification not shown yet.
  static void CancelAll();
  static const std::vector<LocalNotification>& pending();

  // Shows due notifications; the engine's frame hook calls it.
  static void Poll();

  // How a due notification is shown; nullptr puts the desktop back.
  using Sink = std::function<void(const LocalNotification&)>;
  static void SetSink(Sink sink);
  // Shows one on the desktop now: true when the notification service took it.
  static bool ShowOnDesktop(const LocalNotification& n);

  static void Reset();
};

}  // namespace orv::engine
