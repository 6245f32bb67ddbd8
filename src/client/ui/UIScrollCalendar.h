// SPDX-License-Identifier: MIT
// A year / month / day picker of three endless drum wheels. Each wheel
// (Controller, added to the year, month and day objects at creation) holds
// 4 x size labels spaced boundary / (2 x size) apart between -boundary and
// boundary, shows `offset` + 1 .. `offset` + NumberMax cyclically, follows a
// vertical drag (labels leaving one end come back at the other with the
// next values), fades and flattens labels away from the centre, and snaps
// the label nearest the centre to it at 0.5 units a frame once let go. The
// day wheel follows the month's length (Gregorian calendar).
#pragma once

#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/ui/EventInterfaces.h"
#include "engine/ui/Text.h"

namespace orv {

class UIScrollCalendar : public engine::Component {
  ORV_COMPONENT(UIScrollCalendar)

 public:
  static constexpr int YearMax = 100;

  // One wheel.
  class Controller : public engine::Component,
                     public engine::IBeginDragHandler,
                     public engine::IDragHandler,
                     public engine::IEndDragHandler {
    ORV_COMPONENT(Controller)

   public:
    Controller() = default;
    Controller(const Controller& other) : engine::Component(other) {}
    std::shared_ptr<engine::Component> Clone() const override { return CloneAs(*this); }

    void Initialize(std::function<void()> onChanged, int size, float boundary, int max, int start, int offset);
    void ReBuild(int max, int start, int offset);

    int Number = 0;
    int NumberMax = 1;
    int offset = 0;
    int prve = 0, next = 0;
    float accumulated = 0, tempAccumulated = 0;
    float resetPosition = 0;
    bool dragging = false;
    const std::vector<engine::Handle<engine::Text>>& labels() const { return labels_; }
    float spacing() const { return s_; }

    void OnBeginDrag(engine::PointerEventData& e) override;
    void OnDrag(engine::PointerEventData& e) override;
    void OnEndDrag(engine::PointerEventData& e) override;
    void LateUpdate() override;
    // Moves every label by dy from where they were at the drag start (or
    // the last snap step), wrapping, and renews the values of wrapped labels.
    void MoveBy(float dy);

   private:
    void Look(engine::Text* t, float y);
    float LocalY(glm::vec2 screen) const;
    void Pick();
    std::function<void()> onChanged_;
    std::vector<engine::Handle<engine::Text>> labels_;
    std::vector<float> startY_;
    std::vector<int> rebuilt_;  // each label's value after the last rebuild
    glm::vec2 originalPosition_{0.0f};
    float boundary_ = 100, s_ = 25, startLocal_ = 0;
  };

  UIScrollCalendar() = default;
  UIScrollCalendar(const UIScrollCalendar& other) : engine::Component(other) {}
  std::shared_ptr<engine::Component> Clone() const override { return CloneAs(*this); }

  engine::Handle<engine::GameObject> year, month, day;
  float bounds = 0;
  engine::Handle<Controller> yearController, monthController, dayController;
  std::function<void(int year, int month, int day)> onValueChanged;
  int nowYear = 2000;

  // Days in a month of the Gregorian calendar.
  static int DaysInMonth(int year, int month);

  void Initialize(int year, int month, int day, int size, float boundary, std::function<void(int, int, int)> fn);
  void ResetDays(int year, int month, int day);

  void Awake() override;

 private:
  void YearOrMonthChanged();
  void Changed();
  int size_ = 2;
};

}  // namespace orv
