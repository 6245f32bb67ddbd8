// SPDX-License-Identifier: MIT
// UIScrollCalendar as scripts see it: Initialize with a script function
// called with (year, month, day) on every change, ResetDays, and the three
// wheel objects.
#include <stdexcept>

#include "client/ui/UIScrollCalendar.h"
#include "luabind/Callback.h"
#include "luabind/Class.h"

namespace {

using orv::UIScrollCalendar;
using orv::lua::Callback;
using orv::lua::Value;

void Initialize(UIScrollCalendar& self, int year, int month, int day, int size, float boundary, Callback fn) {
  fn.SetOwner(&self);
  self.Initialize(year, month, day, size, boundary, [fn](int y, int m, int d) {
    if (fn) fn.Invoke({Value(y), Value(m), Value(d)});
  });
}

}  // namespace

ORV_LUA_BINDING(UIScrollCalendar) {
  orv::lua::Class<UIScrollCalendar>("UIScrollCalendar")
      .Base<orv::engine::Component>()
      .Doc("A year / month / day picker of three endless drum wheels.")
      .Method("Initialize", &Initialize)
      .Doc("Shows a date (a year after this one becomes this one) and sets the function told of changes.",
           {"year", "month", "day", "size", "boundary", "luaFunction"})
      .Method("ResetDays", &UIScrollCalendar::ResetDays)
      .Doc("Shows another date.", {"year", "month", "day"});
}
