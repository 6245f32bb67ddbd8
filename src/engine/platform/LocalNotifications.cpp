// SPDX-License-Identifier: MIT
#include "engine/platform/LocalNotifications.h"

#include <systemd/sd-bus.h>

#include <cstdlib>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace orv::engine {
namespace {

// The list and the sink are function-local statics, so both are constructed on first use, whatever
// the order of static initialization.
std::vector<LocalNotification>& Pending() {
  static std::vector<LocalNotification> list;
  return list;
}
LocalNotifications::Sink& CurrentSink() {
  static LocalNotifications::Sink sink;
  return sink;
}
int hookId = 0;

void EnsureHook() {
  if (!Engine::Exists()) return;
  // A hook the current engine still knows is kept, so repeated scheduling does not add another
  // Poll per frame; an id it does not know leads to a new hook.
  if (hookId && Engine::Get().HasFrameHook(hookId)) return;
  hookId = Engine::Get().AddFrameHook([] { LocalNotifications::Poll(); });
}

void Show(const LocalNotification& n) {
  if (auto& sink = CurrentSink()) return sink(n);
  if (!LocalNotifications::ShowOnDesktop(n)) Log::Info("Notification: " + n.title + " | " + n.message + " | " + n.ticker);
}

}  // namespace

void LocalNotifications::Schedule(LocalNotification n, double delaySeconds) {
  const auto now = Time::clock().WallClock();
  // A negative or NaN delay fails the comparison and counts as 0, so due equals now and the next
  // Poll takes it.
  n.due = now + std::chrono::duration_cast<std::chrono::system_clock::duration>(
                    std::chrono::duration<double>(delaySeconds > 0 ? delaySeconds : 0));
  Pending().push_back(std::move(n));
  EnsureHook();
}

void LocalNotifications::CancelAll() { Pending().clear(); }

const std::vector<LocalNotification>& LocalNotifications::pending() { return Pending(); }

void LocalNotifications::Poll() {
  auto& list = Pending();
  if (list.empty()) return;
  const auto now = Time::clock().WallClock();
  // Due entries leave the list before the first is shown, since a sink may call Schedule or
  // CancelAll and change the list. What it schedules waits for a later Poll. Entries are shown in
  // the order they were scheduled, not by due time.
  std::vector<LocalNotification> due;
  for (auto it = list.begin(); it != list.end();) {
    if (it->due <= now) {
      due.push_back(std::move(*it));
      it = list.erase(it);
    } else {
      ++it;
    }
  }
  for (const auto& n : due) Show(n);
}

void LocalNotifications::SetSink(Sink sink) { CurrentSink() = std::move(sink); }

bool LocalNotifications::ShowOnDesktop(const LocalNotification& n) {
  // Without a session bus address there is no desktop to ask (headless runs, CI).
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (!address || !*address) return false;
  sd_bus* bus = nullptr;
  if (sd_bus_open_user(&bus) < 0) return false;
  sd_bus_message* m = nullptr;
  sd_bus_message* reply = nullptr;
  sd_bus_error error = SD_BUS_ERROR_NULL;
  bool ok = false;
  // Notify(app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout)
  int r = sd_bus_message_new_method_call(bus, &m, "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                                         "org.freedesktop.Notifications", "Notify");
  // Each step runs only while r is not negative, so the first failure skips the rest and falls
  // through to the cleanup.
  if (r >= 0) r = sd_bus_message_append(m, "susss", "Orv", 0u, n.largeIcon.c_str(), n.title.c_str(), n.message.c_str());
  if (r >= 0) r = sd_bus_message_append(m, "as", 0);
  if (r >= 0) r = sd_bus_message_open_container(m, 'a', "{sv}");
  // The hints container is opened and closed even when it stays empty, because the method's
  // signature requires it.
  if (r >= 0 && !n.sound) r = sd_bus_message_append(m, "{sv}", "suppress-sound", "b", 1);
  if (r >= 0) r = sd_bus_message_close_container(m);
  if (r >= 0) r = sd_bus_message_append(m, "i", -1);
  // This blocks the caller until the reply comes, for at most two seconds (the timeout is in
  // microseconds).
  if (r >= 0) r = sd_bus_call(bus, m, 2 * 1000 * 1000, &error, &reply);
  ok = r >= 0;
  if (!ok && error.message) Log::Warning(std::string("Notification service: ") + error.message);
  sd_bus_error_free(&error);
  // Both unrefs accept null, so the cleanup also serves a message that was never created.
  sd_bus_message_unref(reply);
  sd_bus_message_unref(m);
  sd_bus_flush_close_unref(bus);
  return ok;
}

void LocalNotifications::Reset() {
  Pending().clear();
  CurrentSink() = nullptr;
  hookId = 0;
}

}  // namespace orv::engine
