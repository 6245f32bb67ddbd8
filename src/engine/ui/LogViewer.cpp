// SPDX-License-Identifier: MIT
#include "engine/ui/LogViewer.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace orv::engine {

// Mirrors recent log records into a text overlay. The sink formats and stores each record under
// its mutex, and LateUpdate compares the sink's serial with the one last shown to decide whether
// the text must be rebuilt. Create builds the inactive canvas, panel and text before it registers
// the sink, and the destructor unregisters it.
class LogViewer::Sink final : public LogSink {
 public:
  void Write(const LogRecord& record) override {
    std::lock_guard lock(mutex_);
    std::string line = std::string("[") + LogLevelName(record.level) + "] " + record.message;
    if (line.size() > 200) line = line.substr(0, 200) + "…";
    lines_.push_back(std::move(line));
    while (lines_.size() > kMaxLines) lines_.pop_front();
    // Counts records, not lines held: once the deque is full its size no longer changes, and only
    // this number tells that something new arrived.
    ++serial_;
  }
  uint64_t serial() const {
    std::lock_guard lock(mutex_);
    return serial_;
  }
  std::string Joined() const {
    std::lock_guard lock(mutex_);
    std::string out;
    for (const auto& l : lines_) {
      // Stored lines start with a bracketed level, so out is empty only before the first one.
      if (!out.empty()) out += '\n';
      out += l;
    }
    return out;
  }

 private:
  mutable std::mutex mutex_;
  std::deque<std::string> lines_;
  uint64_t serial_ = 0;
};

LogViewer* LogViewer::Create() {
  Canvas* canvas = Canvas::Create("LogViewer");
  canvas->sortingOrder = 32000;  // above every game canvas
  GameObject* root = canvas->gameObject();
  // Hidden until the boot decides; it collects lines from now on.
  root->SetActive(false);

  RectTransform* panel = RectTransform::Create("Panel", canvas->transform());
  panel->StretchToParent();
  // Raising the lower anchor after the stretch leaves the panel the top 28% of the canvas.
  panel->setAnchorMin({0.0f, 0.72f});
  auto* shade = panel->gameObject()->AddComponent<Image>();
  shade->setColor(Color{0.0f, 0.0f, 0.0f, 0.55f});
  // Neither the shade nor the text takes pointer hits, so they don't block what lies beneath.
  shade->raycastTarget = false;

  RectTransform* textRect = RectTransform::Create("Text", panel);
  textRect->StretchToParent();
  textRect->setOffsetMin({8, 4});
  textRect->setOffsetMax({-8, -4});
  auto* text = textRect->gameObject()->AddComponent<Text>();
  text->setFontSize(12);
  text->setColor(Color{0.85f, 1.0f, 0.85f, 1.0f});
  text->raycastTarget = false;

  auto* viewer = root->AddComponent<LogViewer>();
  viewer->text_ = text;
  viewer->sink_ = std::make_shared<Sink>();
  Log::AddSink(viewer->sink_);
  return viewer;
}

LogViewer* LogViewer::Find() {
  if (!Engine::Exists()) return nullptr;
  for (const auto& go : Engine::Get().objects()) {
    // The walk covers inactive objects as well, but one already destroyed or about to be doesn't
    // count.
    if (go->IsDestroyed() || go->IsDestroyPending()) continue;
    if (auto* v = go->GetComponent<LogViewer>()) return v;
  }
  return nullptr;
}

LogViewer::~LogViewer() {
  if (sink_) Log::RemoveSink(sink_);
}

void LogViewer::LateUpdate() {
  if (!sink_ || !text_) return;
  const uint64_t serial = sink_->serial();
  if (serial == shownSerial_) return;
  // The serial was read before the text. A record arriving between the two is already in the text
  // and merely causes one more redraw; in the opposite order it could stay unshown until the next
  // record.
  shownSerial_ = serial;
  text_->setText(sink_->Joined());
}


std::string LogViewer::Contents() const { return sink_ ? sink_->Joined() : std::string(); }

}  // namespace orv::engine
