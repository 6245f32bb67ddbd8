// SPDX-License-Identifier: MIT
#include "client/ui/UIScrollCalendar.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/RectTransform.h"

namespace orv {

using Controller = UIScrollCalendar::Controller;

namespace {
// Runs a date picker made of three cyclic number wheels. A drag goes from OnBeginDrag to OnDrag,
// where MoveBy places and renumbers the labels and Pick then reads the centre one into Number and
// fires the wheel's callback. That callback lands in the calendar, which may rebuild the day wheel
// before it reports the date through onValueChanged. Once the drag ends, LateUpdate reuses MoveBy
// to glide the picked label to the centre. Label values are worked out from the last ReBuild, so
// rebuilt_, prve, next and accumulated have to be renewed together.
int Mod(int a, int m) { return m > 0 ? ((a % m) + m) % m : 0; }

// A label's place: the anchored position of a UI label (its local position
// follows that one), the local position otherwise.
glm::vec2 PlaceOf(engine::Transform* t) {
  if (auto* rt = dynamic_cast<engine::RectTransform*>(t)) return rt->anchoredPosition();
  return glm::vec2(t->localPosition());
}
void Place(engine::Transform* t, glm::vec2 p) {
  if (auto* rt = dynamic_cast<engine::RectTransform*>(t))
    rt->setAnchoredPosition(p);
  else
    t->setLocalPosition({p.x, p.y, t->localPosition().z});
}
}  // namespace

void Controller::Initialize(std::function<void()> onChanged, int size, float boundary, int max, int start, int off) {
  onChanged_ = std::move(onChanged);
  boundary_ = boundary > 0 ? boundary : 1;
  size = std::max(1, size);
  s_ = boundary_ / (2.0f * static_cast<float>(size));
  if (labels_.empty()) {
    engine::Text* tpl = gameObject()->GetComponentInChildren<engine::Text>(true);
    if (!tpl) return;
    originalPosition_ = PlaceOf(tpl->transform());
    labels_.emplace_back(tpl);
    // With the template this makes 2 x boundary / spacing labels: boundary 100 and size 2 give s_
    // = 25, so 200 / 25 - 1 = 7 copies and 8 labels.
    const int copies = static_cast<int>(2.0f * boundary_ / s_) - 1;
    for (int i = 0; i < copies && engine::Engine::Exists(); ++i) {
      engine::GameObject* go = engine::Engine::Get().Instantiate(tpl->gameObject(), tpl->transform()->parent());
      labels_.emplace_back(go->GetComponent<engine::Text>());
    }
  }
  ReBuild(max, start, off);
}

void Controller::ReBuild(int max, int start, int off) {
  offset = off;
  NumberMax = std::max(1, max);
  const int n = static_cast<int>(labels_.size());
  // The slot that gets start at y = 0. With 8 labels half is 3 and the places run from 75 down to
  // -100; 100 stays free because on the loop it is the same place as -100.
  const int half = (n - 2) / 2;
  rebuilt_.assign(static_cast<size_t>(n), 0);
  for (int i = 0; i < n; ++i) {
    engine::Text* t = labels_[static_cast<size_t>(i)].get();
    // With start 1, NumberMax 12 and half 3, label 0 gets Mod(0 + 12 + 0 - 3, 12) + 1 = 10, and
    // the 8 labels read 10, 11, 12, 1, 2, 3, 4, 5.
    const int v = Mod(start - 1 + NumberMax + i - half, NumberMax) + 1;
    rebuilt_[static_cast<size_t>(i)] = v;
    if (i == 0) prve = v;
    if (i == n - 1) next = v;
    if (!t) continue;
    const float y = s_ * static_cast<float>(half - i);
    Place(t->transform(), {originalPosition_.x, y});
    t->setText(std::to_string(v + offset));
    Look(t, y);
  }
  accumulated = tempAccumulated = 0;
  resetPosition = 0;
  // Set without calling onChanged_, so a rebuild reports nothing by itself. start is stored
  // unwrapped and must lie in 1 .. max to agree with the centre label.
  Number = offset + start;
}

void Controller::Look(engine::Text* t, float y) {
  // k falls from 1 at the centre to 0 at the edge: y = 75 with boundary 100 gives 0.25, and
  // log10(2.5) is about 0.4.
  const float k = 1.0f - std::fabs(y) / boundary_;
  // log10(10 k) falls below 0 for k < 0.1: such a label is simply gone.
  const float f = k > 0 ? std::clamp(std::log10(10.0f * k), 0.0f, 1.0f) : 0.0f;
  glm::vec3 scale = t->transform()->localScale();
  scale.y = f;
  t->transform()->setLocalScale(scale);
  engine::Color c = t->color();
  c.a = f;
  t->setColor(c);
}

float Controller::LocalY(glm::vec2 screen) const {
  return (transform()->worldToLocalMatrix() * glm::vec4(screen, 0.0f, 1.0f)).y;
}

void Controller::OnBeginDrag(engine::PointerEventData& e) {
  if (e.button != engine::PointerEventData::InputButton::Left) return;
  startLocal_ = LocalY(e.position);
  startY_.clear();
  for (const auto& h : labels_) startY_.push_back(h ? PlaceOf(h->transform()).y : 0.0f);
  tempAccumulated = accumulated;
  dragging = true;
  resetPosition = 0;
}

void Controller::OnDrag(engine::PointerEventData& e) {
  if (!dragging || e.button != engine::PointerEventData::InputButton::Left) return;
  // The distance is measured from the drag start, not from the last event, so rounding does not
  // add up. MoveBy must come first because Pick reads the places and texts it writes.
  MoveBy(LocalY(e.position) - startLocal_);
  Pick();
}

void Controller::OnEndDrag(engine::PointerEventData& e) {
  if (e.button != engine::PointerEventData::InputButton::Left) return;
  dragging = false;
}

void Controller::Pick() {
  // The label nearest the centre (the first on ties) is the choice.
  engine::Text* best = nullptr;
  float bestY = 0;
  for (const auto& h : labels_) {
    engine::Text* t = h.get();
    if (!t) continue;
    const float y = PlaceOf(t->transform()).y;
    if (!best || std::fabs(y) < std::fabs(bestY)) {
      best = t;
      bestY = y;
    }
  }
  if (!best) return;
  resetPosition = bestY;
  int v = 0;
  try {
    size_t used = 0;
    v = std::stoi(best->text(), &used);
    if (used != best->text().size()) v = 0;
  } catch (const std::exception&) {
    v = 0;
  }
  if (v != Number) {
    Number = v;
    if (onChanged_) onChanged_();
  }
}

void Controller::MoveBy(float dy) {
  const int n = static_cast<int>(labels_.size());
  if (n == 0) return;
  accumulated = tempAccumulated + dy;
  const float period = 2.0f * boundary_;
  for (int i = 0; i < n; ++i) {
    engine::Text* t = labels_[static_cast<size_t>(i)].get();
    if (!t) continue;
    const float from = i < static_cast<int>(startY_.size()) ? startY_[static_cast<size_t>(i)] : 0.0f;
    // fmod keeps the sign of its first operand, hence the added period below: a label at -100
    // moved by -1 gives fmod(-1, 200) = -1, then 199, and ends at y = 99.
    float y = std::fmod(from + dy + boundary_, period);
    if (y < 0) y += period;
    y -= boundary_;
    Place(t->transform(), {originalPosition_.x, y});
    Look(t, y);
  }
  const int k = static_cast<int>(std::trunc(accumulated / s_));
  std::vector<int> value = rebuilt_;
  if (accumulated >= 0) {
    // Each whole spacing travelled upwards sends one more label from the top to the bottom, where
    // it continues after next: with next 5 and NumberMax 12, label 0 becomes Mod(0 + 5, 12) + 1 =
    // 6.
    for (int i = 0; i < k; ++i) value[static_cast<size_t>(Mod(i, n))] = Mod(i + next, NumberMax) + 1;
  } else {
    // One more than the whole steps, because the last label starts right on the lower edge and
    // wraps at the slightest move down: accumulated -1 gives k = 0 and w = 1, and with prve 10
    // that label becomes 9.
    const int w = 1 - k;
    for (int j = 0; j < w; ++j) value[static_cast<size_t>(Mod(n - 1 - j, n))] = Mod(prve - 1 - j - 1, NumberMax) + 1;
  }
  for (int i = 0; i < n; ++i)
    if (engine::Text* t = labels_[static_cast<size_t>(i)].get()) t->setText(std::to_string(value[static_cast<size_t>(i)] + offset));
}

void Controller::LateUpdate() {
  if (dragging || resetPosition == 0) return;
  startY_.clear();
  for (const auto& h : labels_) startY_.push_back(h ? PlaceOf(h->transform()).y : 0.0f);
  // Takes the present state as the new baseline, so MoveBy is given just this frame's step. A
  // label 1.2 above the centre comes down by 0.5, 0.5 and 0.2 in three frames.
  tempAccumulated = accumulated;
  if (std::fabs(resetPosition) <= 0.5f) {
    MoveBy(-resetPosition);
    resetPosition = 0;
  } else {
    const float step = resetPosition > 0 ? 0.5f : -0.5f;
    MoveBy(-step);
    resetPosition -= step;
  }
}

int UIScrollCalendar::DaysInMonth(int y, int m) {
  static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Keeps the table index in range: month 0 counts as January and 13 as December.
  m = std::clamp(m, 1, 12);
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return m == 2 && leap ? 29 : days[m - 1];
}

void UIScrollCalendar::Awake() {
  nowYear = engine::Time::Now().year;
  auto add = [](engine::GameObject* go) -> Controller* {
    if (!go) return nullptr;
    if (auto* c = go->GetComponent<Controller>()) return c;
    return go->AddComponent<Controller>();
  };
  yearController = add(year.get());
  monthController = add(month.get());
  dayController = add(day.get());
}

void UIScrollCalendar::Initialize(int y, int m, int d, int size, float boundary, std::function<void(int, int, int)> fn) {
  if (!yearController || !monthController || !dayController) Awake();
  Controller* yc = yearController.get();
  Controller* mc = monthController.get();
  Controller* dc = dayController.get();
  if (!yc || !mc || !dc) return;
  size_ = size;
  bounds = boundary;
  if (y > nowYear) y = nowYear;
  // The wheel covers the YearMax years ending at nowYear. With nowYear 2000 the offset is 1900, so
  // y = 1990 gives start 90 and Number 1990.
  yc->Initialize([this] { YearOrMonthChanged(); }, size, boundary, YearMax, y - nowYear + YearMax, nowYear - YearMax);
  mc->Initialize([this] { YearOrMonthChanged(); }, size, boundary, 12, m, 0);
  dc->Initialize([this] { Changed(); }, size, boundary, DaysInMonth(y, m), d, 0);
  onValueChanged = std::move(fn);
}

void UIScrollCalendar::ResetDays(int y, int m, int d) {
  Controller* yc = yearController.get();
  Controller* mc = monthController.get();
  Controller* dc = dayController.get();
  if (!yc || !mc || !dc) return;
  yc->ReBuild(YearMax, y - nowYear + YearMax, nowYear - YearMax);
  mc->ReBuild(12, m, 0);
  dc->ReBuild(DaysInMonth(y, m), d, 0);
}

void UIScrollCalendar::YearOrMonthChanged() {
  Controller* yc = yearController.get();
  Controller* mc = monthController.get();
  Controller* dc = dayController.get();
  if (!yc || !mc || !dc) return;
  const int days = DaysInMonth(yc->Number, mc->Number);
  // Going from 31 January to February of a common year gives min(28, 31) = 28. The rebuild has to
  // precede Changed, which reads the day from Number.
  if (days != dc->NumberMax) dc->ReBuild(days, std::min(days, dc->Number), 0);
  Changed();
}

void UIScrollCalendar::Changed() {
  if (onValueChanged && yearController && monthController && dayController)
    onValueChanged(yearController->Number, monthController->Number, dayController->Number);
}

ORV_TYPE(UIScrollCalendar::Controller, engine::Component) {}

ORV_TYPE(UIScrollCalendar, engine::Component) {
  type.Field("year", &UIScrollCalendar::year)
      .Doc("The year wheel's object.")
      .Field("month", &UIScrollCalendar::month)
      .Doc("The month wheel's object.")
      .Field("day", &UIScrollCalendar::day)
      .Doc("The day wheel's object.");
}

}  // namespace orv
