// SPDX-License-Identifier: MIT
// The in-game log viewer: an overlay listing the most recent log lines, for
// testers on a device without a console. The boot shows it when the folder
// "debugmode" exists in the persistent data folder.
//
// It keeps collecting lines while hidden (from every thread; the sink only
// appends under a lock), and redraws its text at most once a frame when
// something new arrived and it is visible.
#pragma once

#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "engine/core/Component.h"

namespace orv::engine {

class Text;
class GameObject;

class LogViewer final : public Component {
  ORV_COMPONENT(LogViewer)

 public:
  // [Limit: lines kept and shown; the panel is a strip over the top of the
  // screen, so the game stays visible under it]
  static constexpr size_t kMaxLines = 11;

  // A viewer object ("LogViewer", with its canvas, panel and text), inactive.
  static LogViewer* Create();
  // The viewer in the scene, active or not; nullptr when there is none.
  static LogViewer* Find();

  ~LogViewer() override;
  void LateUpdate() override;

  // What the viewer would show now (one line per record, oldest first).
  std::string Contents() const;

 private:
  class Sink;
  std::shared_ptr<Sink> sink_;
  Text* text_ = nullptr;
  uint64_t shownSerial_ = 0;
};

}  // namespace orv::engine
