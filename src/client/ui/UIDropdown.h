// SPDX-License-Identifier: MIT
// A dropdown that reports to script functions: every listener is called
// with the current value when `value` is written (changed or not) and each
// time the open option list closes (whether or not a new option was
// picked). A listener that fails stops the notification and its error goes
// to the caller.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/Dropdown.h"

namespace orv {

class UIDropdown : public engine::Dropdown {
  ORV_COMPONENT(UIDropdown)

 public:
  using Listener = std::function<void(int value)>;
  struct Entry {
    Listener listener;
    const void* identity = nullptr;  // what makes two registrations the same
  };

  UIDropdown() = default;
  UIDropdown(const UIDropdown& other) : engine::Dropdown(other) {}
  std::shared_ptr<engine::Component> Clone() const override { return CloneAs(*this); }

  int value() const { return engine::Dropdown::value(); }
  // Sets the engine value and notifies.
  void setValue(int v);
  // The caption's current text ("" without a caption).
  std::string captionTextString() const;
  void AddOption(const std::string& option);
  void AddSpriteOption(std::shared_ptr<engine::Sprite> option);
  // Ignored when a listener with the same identity is there already.
  void AddListener(Listener listener, const void* identity);
  const std::vector<Entry>& listeners() const { return listeners_; }
  // Calls every listener with the current value, in the order they were added.
  void Notify();

 protected:
  void OnListClosed() override;

 private:
  std::vector<Entry> listeners_;
};

}  // namespace orv
