// SPDX-License-Identifier: MIT
// The binding layer against a real Lua 5.1 state: calls in both directions,
// errors at the boundary, class exposure, engine handles, value types.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include <sstream>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "luabind/Callback.h"
#include "luabind/Class.h"
#include "luabind/LuaApi.h"
#include "luabind/State.h"
#include "support/ScriptTests.h"
#include "support/TestEngine.h"

using namespace orv;
using orv::engine::LogLevel;

namespace {

// A small class exposed for the tests.
class Counter {
 public:
  // The numbers are written out because scripts see them: the class test compares Counter.Mode.Up
  // with 1 and Counter.Mode.Down with 2.
  enum class Mode { Up = 1, Down = 2 };
  Counter() = default;
  explicit Counter(int start) : value(start) {}
  // In Down mode the number is subtracted, which is how a script test can see that SetMode worked:
  // a value of 3 becomes 2 after Add(1).
  int Add(int n) { return value += (mode == Mode::Up ? n : -n); }
  // The sum is cut to an integer after adding, so 1.5 and 1.5 add 3, not 2. The mode plays no part
  // in this form.
  double Add(double a, double b) { return value += static_cast<int>(a + b); }  // second form, by count
  std::string Describe(const std::string& prefix) const { return prefix + std::to_string(value); }
  void Fail() { throw std::runtime_error("native failure"); }
  int get() const { return value; }
  static int Twice(int n) { return 2 * n; }
  int value = 0;
  Mode mode = Mode::Up;
  // Shared by the whole process and not reset between tests. The constructors leave it alone; it
  // is there to show a script writing a native static.
  static int created;
};
int Counter::created = 0;

// The leading Counter& takes the object before the colon in a script call. The separate names also
// avoid taking the address of the overloaded Counter::Add, which would be ambiguous in the binding
// below.
int AddOne(Counter& c, int n) { return c.Add(n) + 0; }
int AddTwoNumbers(Counter& c, double a, double b) { return static_cast<int>(c.Add(a, b)); }
void SetMode(Counter& c, Counter::Mode m) { c.mode = m; }
glm::vec3 Shift(glm::vec3 v) { return v + glm::vec3(1, 2, 3); }
// Called from a script with the single table {1, 2, 3} it returns 3, so a table handed to an Args
// parameter is spread into its elements.
int ArgCount(lua::Args args) { return static_cast<int>(args.size()); }

// Registering Add twice makes two forms that are told apart by the number of arguments; a call
// with three fits neither and raises an error. A property bound to a member pointer can be
// written, while one bound to a getter alone, such as current, is read-only.
ORV_LUA_BINDING(TestCounter) {
  lua::Class<Counter>("Counter")
      .Constructor<>()
      .Constructor<int>()
      .Method("Add", &AddOne)
      .Method("Add", &AddTwoNumbers)
      .Method("Describe", &Counter::Describe)
      .Method("Fail", &Counter::Fail)
      .Method("SetMode", &SetMode)
      .Property("value", &Counter::value)
      .Property("current", &Counter::get)
      .Static("Twice", &Counter::Twice)
      .Static("Shift", &Shift)
      .Static("ArgCount", &ArgCount)
      .StaticVariable("created", &Counter::created)
      .Constant("LIMIT", 10)
      .Constant("NAME", "counter")
      .Enum<Counter::Mode>("Mode", {{"Up", Counter::Mode::Up}, {"Down", Counter::Mode::Down}});
}

// A component whose script face names no base and no property: both come
// from its registry entry.
class Widget : public engine::Component {
  ORV_COMPONENT(Widget)

 public:
  int size = 0;
  glm::vec2 span{0};
  // A plain pointer that does not own the transform. Scripts set it to null by assigning nil.
  engine::Transform* anchor = nullptr;
  std::vector<std::string> tags;
  // The check comes before the assignment, so a refused number leaves the old size in place. The
  // exception text reaches the script as the error message.
  void setSize(int n) {
    if (n < 0) throw std::runtime_error("size below zero");
    size = n;
  }
};
// Writes to size go through setSize and so through its check; the other fields are read and
// written directly. The type of each field also supplies the name used in error messages and
// annotations, such as integer or string[].
ORV_TYPE(Widget, engine::Component) {
  type.Field("size", [](const Widget& w) { return w.size; }, &Widget::setSize)
      .Field("span", &Widget::span)
      .Field("anchor", &Widget::anchor)
      .Field("tags", &Widget::tags);
}
ORV_LUA_BINDING(TestWidget) { lua::Class<Widget>("Widget"); }

class BindingTest : public orv::test::LuaStateTest {
 protected:
  // CallResults finds functions by name, so the expression is first stored in a global and then
  // returned by a small global function. The first result is kept, and no result at all reads as
  // nil. Both helper globals are overwritten on each use.
  lua::Value Eval(const std::string& expr) {
    state->DoString("__r = " + expr + " function __get() return __r end", "=test");
    auto r = state->CallResults("__get");
    return r && !r->empty() ? (*r)[0] : lua::Value();
  }
  std::string Error(const std::string& code) {
    try {
      state->DoString(code, "=test");
    } catch (const lua::ScriptError& e) {
      return e.what();
    }
    // This text matches none of the expected fragments, so code that wrongly succeeds makes the
    // test fail with a readable message.
    return "(no error)";
  }
};

TEST_F(BindingTest, CallsGlobalFunctionsByDottedNameWithArgumentsAndResults) {
  Run("M = {} function M.sum(a, b, c) return a + b, c, nil end");
  // Comparing the stack height before and after shows whether a call leaves values behind, on
  // success as well as for names that lead nowhere.
  const int top = state->GetTop();
  auto r = state->CallResults("M.sum", {2, 3, "x"});
  ASSERT_TRUE(r);
  // The trailing nil counts as a result, so there are three: 2 + 3 = 5, 'x' and nil.
  ASSERT_EQ(r->size(), 3u);
  EXPECT_EQ((*r)[0].asNumber(), 5);
  EXPECT_EQ((*r)[1].asString(), "x");
  EXPECT_TRUE((*r)[2].isNil());
  EXPECT_EQ(state->GetTop(), top);
  // Missing functions and modules, and non-functions: nothing, no error, no log.
  Run("N = 5 M.notfn = {}");
  // The names fail in different places: a missing module, a missing member, a lookup inside a
  // number, a table that is not a function, and a lookup inside a function.
  for (const char* name : {"Nope.f", "M.nope", "N.f", "M.notfn", "M.sum.x"}) {
    EXPECT_FALSE(state->Call(name)) << name;
    EXPECT_FALSE(state->CallResults(name)) << name;
  }
  EXPECT_EQ(state->GetTop(), top);
  EXPECT_EQ(log().Count(LogLevel::Error), 0);
}

TEST_F(BindingTest, ScriptErrorsCarryFileLineAndTraceback) {
  // A chunk name starting with @ is taken by Lua as a file name, which is why the message reads
  // Logic/Boom.lua:1: without quotes or brackets.
  state->DoString("function boom() local x = nil; return x.y end", "@Logic/Boom.lua");
  try {
    state->Call("boom");
    FAIL() << "no error";
  } catch (const lua::ScriptError& e) {
    std::string msg = e.what();
    EXPECT_NE(msg.find("Logic/Boom.lua:1:"), std::string::npos) << msg;
    EXPECT_NE(msg.find("stack traceback:"), std::string::npos) << msg;
  }
  EXPECT_EQ(state->GetTop(), 0);
}

TEST_F(BindingTest, RefsTurnInvalidWhenTheStateCloses) {
  Run("function f() return 1 end");
  lua_getglobal(state->L(), "f");
  // Pop takes the function that lua_getglobal has just pushed, so the stack is level again.
  lua::Ref ref = lua::Ref::Pop(state->L());
  ASSERT_TRUE(ref.valid());
  lua::Ref copy = ref;
  lua::Callback cb(ref);
  EXPECT_TRUE(cb.valid());
  // Closes the state while three holders of the function still exist. Each must notice this by
  // itself, and Invoke must return false instead of reaching into the closed state.
  state.reset();
  EXPECT_FALSE(ref.valid());
  EXPECT_FALSE(copy.valid());
  EXPECT_FALSE(cb.Invoke());
  ref.reset();  // no crash after the close
}

TEST_F(BindingTest, CallbacksCallScriptsWithBoundArgumentsAndLogWhatTheyRaise) {
  Run("got = nil function keep(a, b, c) got = a .. b .. c end function bad() error('oops') end");
  lua_getglobal(state->L(), "keep");
  // Bound arguments come after those of the call: Invoke with 'a' and 'b' passes 'a', 'b', 'c', so
  // the script builds 'abc'.
  lua::Callback keep = lua::Callback(lua::Ref::Pop(state->L())).WithArgs({"c"});
  EXPECT_TRUE(keep.Invoke({"a", "b"}));
  EXPECT_EQ(Eval("got").asString(), "abc");

  lua_getglobal(state->L(), "bad");
  lua::Callback bad(lua::Ref::Pop(state->L()));
  // The script error does not pass through Invoke: it is logged with its traceback and the caller
  // gets false.
  EXPECT_FALSE(bad.Invoke());
  EXPECT_TRUE(log().Contains(LogLevel::Exception, "oops"));
  EXPECT_TRUE(log().Contains(LogLevel::Exception, "stack traceback"));

  // Owned by an object: dead with it.
  auto* owner = engine::GameObject::Create("owner");
  keep.SetOwner(owner);
  EXPECT_TRUE(keep.valid());
  engine().Destroy(owner);
  // The callback is checked after a full frame, not straight after Destroy; code that uses an
  // owner should count on no more than that.
  runFrames(1);
  EXPECT_FALSE(keep.valid());
  EXPECT_FALSE(keep.Invoke({"x", "y"}));

  int calls = 0;
  lua::Callback native([&](const lua::Args& a) { calls += static_cast<int>(a.size()); });
  // Two arguments from the call and one bound argument arrive together, which makes 3. Native
  // functions get the bound ones in the same way as scripts.
  EXPECT_TRUE(native.WithArgs({1}).Invoke({1, 2}));
  EXPECT_EQ(calls, 3);
}

TEST_F(BindingTest, ClassesExposeConstructorsOverloadsPropertiesStaticsConstantsAndEnums) {
  // The value runs through the whole script, so the order of the lines matters: 5 + 2 = 7, then +
  // 3 = 10, set to 3, down to 2, and up to 3 again. SetMode is called once with a name and once
  // with a number, and both must work.
  Run(R"(
    c = Counter(5)
    d = Counter.New()
    assert(c:Add(2) == 7, 'add by one number')
    assert(c:Add(1.5, 1.5) == 10, 'add by two numbers')
    assert(c.value == 10 and c.current == 10)
    c.value = 3
    assert(c:Describe('v=') == 'v=3')
    assert(Counter.Twice(21) == 42)
    assert(Counter.LIMIT == 10 and Counter.NAME == 'counter')
    assert(Counter.Mode.Up == 1 and Counter.Mode.Down == 2)
    c:SetMode('Down'); assert(c:Add(1) == 2)
    c:SetMode(Counter.Mode.Up); assert(c:Add(1) == 3)
    Counter.created = 7
    assert(Counter.created == 7)
    assert(Counter.ArgCount({1, 2, 3}) == 3)
    assert(c == c and c ~= d)
  )");
  EXPECT_EQ(Counter::created, 7);
  EXPECT_EQ(state->GetTop(), 0);
}

TEST_F(BindingTest, BadArgumentsAndNativeExceptionsBecomeLuaErrors) {
  // The counter is a global because each snippet below runs as its own chunk and could not see a
  // local.
  Run("c = Counter(1)");
  struct Case {
    const char* code;
    const char* fragment;
  } cases[] = {
      {"c:Add('x')", "number expected"},
      {"c:Add(1, 2, 3)", "no form of Add takes 3 arguments"},
      {"c:SetMode('Sideways')", "Up Down"},
      {"c.Add(5)", "Counter expected"},
      {"c:Fail()", "native failure"},
      {"c.nosuch = 1", "has no property 'nosuch'"},
      {"c.current = 1", "read-only"},
      {"Counter.LIMIT2 = nil; return Counter.Twice()", "number expected"},
  };
  // Only a fragment of each message is compared, so file positions and tracebacks around it do not
  // matter. In c.Add(5) the dot passes 5 as the object, hence the complaint that a Counter was
  // expected.
  for (const auto& k : cases) {
    std::string err = Error(k.code);
    EXPECT_NE(err.find(k.fragment), std::string::npos) << k.code << " -> " << err;
  }
  // pcall sees them as ordinary errors, the state goes on.
  Run("local ok, msg = pcall(c.Fail, c); assert(not ok and msg:find('native failure'))");
  EXPECT_EQ(state->GetTop(), 0);
}

TEST_F(BindingTest, EngineObjectsReadAsNilOnceDestroyed) {
  auto* go = engine::GameObject::Create("Hero");
  auto* child = engine::GameObject::Create("Sword");
  child->transform()->SetParent(go->transform());
  state->Call("print", {});  // keeps the stack balanced
  Run("function keep(o) hero = o end");
  // The object is handed over as a plain engine::Object pointer, yet the script reaches GameObject
  // members such as transform, so the script face follows the real type of the object.
  state->Call("keep", {lua::Value(static_cast<engine::Object*>(go))});
  Run(R"(
    assert(hero.name == 'Hero')
    local t = hero.transform
    assert(t.childCount == 1 and t:GetChild(0).gameObject.name == 'Sword')
    assert(t:Find('Sword') == t:GetChild(0), 'one userdata per object')
    assert(hero:GetComponent('Transform') == t)
    t.position = Vector3(1, 2, 3)
    local p = t.position
    assert(type(p) == 'table' and getmetatable(p) == Vector3 and p == Vector3(1, 2, 3))
    assert(GameObject.Find('Hero') == hero)
    copy = Object.Instantiate(hero)
    assert(copy.name == 'Hero(Clone)')
    local cam = copy:AddComponent('Camera')
    assert(cam ~= nil and cam.orthographicSize == 3 and cam.gameObject == copy, 'AddComponent by type name')
    cam.orthographicSize = 5
    assert(copy:GetComponent('Camera').orthographicSize == 5)
    assert(copy:AddComponent('NoSuchComponent') == nil)
    Object.Destroy(hero)
  )");
  runFrames(1);
  // The script still holds its reference, but the object behind it is gone. Reading a property
  // gives nil, while calling a method raises an error that says so. The clone is an object of its
  // own and stays alive.
  Run(R"(
    assert(hero.name == nil and hero.transform == nil, 'destroyed reads as nil')
    assert(IsNull(hero) and not IsNull(copy) and IsNull(nil))
    assert(tostring(hero) == 'null')
    assert(GameObject.Find('Hero') == nil)
    local ok, msg = pcall(function() return hero:SetActive(false) end)
    assert(not ok and msg:find('destroyed'), msg)
  )");
}

TEST_F(BindingTest, RegistryFieldsAndBasesMakeTheScriptFace) {
  Run(R"(
    local go = GameObject.New('w')
    local w = go:AddComponent('Widget')
    assert(w.gameObject == go and w.enabled == true, 'Component members through the registry base')
    w.size = 3
    w.span = Vector2(1, 2)
    w.anchor = go.transform
    w.tags = {'a', 'b'}
    assert(w.size == 3 and w.span == Vector2(1, 2) and w.anchor == go.transform)
    assert(#w.tags == 2 and w.tags[2] == 'b')
    w.anchor = nil
    assert(w.anchor == nil)
    w.enabled = false
    assert(go:GetComponent('Component') == go.transform and go:GetComponent('Widget') == w)
    local cam = go:AddComponent('Camera')
    cam.backgroundColor = Color(1, 0, 0, 1)
    assert(cam.backgroundColor == Color(1, 0, 0, 1) and cam.depth == 0)
  )");
  struct Case {
    const char* code;
    const char* fragment;
  } cases[] = {
      {"w.size = 'x'", "bad value for size (integer expected, got string)"},
      {"w.size = -1", "size below zero"},
      {"w.anchor = GameObject.New('x')", "bad value for anchor (Transform expected"},
      {"w.tags = {1}", "bad value for tags (string[] expected"},
  };
  // The first script kept the widget in a local, so it is looked up again and stored in a global
  // for the snippets.
  Run("w = GameObject.Find('w'):GetComponent('Widget')");
  for (const auto& k : cases) {
    std::string err = Error(k.code);
    EXPECT_NE(err.find(k.fragment), std::string::npos) << k.code << " -> " << err;
  }
  // Size was set to 3 by the first script. Neither the wrong type nor the negative number may have
  // changed it.
  EXPECT_EQ(Eval("w.size").asInt(), 3) << "a refused value changes nothing";
  EXPECT_EQ(state->GetTop(), 0);
  std::ostringstream api;
  // The annotations are written from the same registered fields the scripts use, so a renamed
  // field or a changed type shows up here as a missing line.
  lua::BindingRegistry::WriteAnnotations(api);
  for (const char* line : {"---@class Widget : Component\n", "---@field size integer\n", "---@field span Vector2\n",
                           "---@field anchor Transform\n", "---@field tags string[]\n",
                           "---@field backgroundColor Color The colour it clears to.\n"})
    EXPECT_NE(api.str().find(line), std::string::npos) << line;
}

TEST_F(BindingTest, ValueTypesCrossAsPlainTables) {
  // Shift adds (1, 2, 3) to (1, 1, 1), which gives (2, 3, 4). Turning forward by 90 degrees about
  // up must end at right; the small tolerance allows for rounding in the sine and cosine.
  Run(R"(
    local v = Counter.Shift(Vector3(1, 1, 1))
    assert(getmetatable(v) == Vector3 and v.x == 2 and v.y == 3 and v.z == 4)
    assert((Vector3.one * 2).x == 2 and Vector3.zero.magnitude == 0)
    assert(Vector3.Cross(Vector3.right, Vector3.up) == Vector3.forward)
    assert(tostring(Vector2(1, 2)) == '(1.00, 2.00)')
    assert(Color.red.r == 1 and Rect(0, 0, 2, 2):Contains(Vector2(1, 1)))
    local q = Quaternion.AngleAxis(90, Vector3.up)
    local r = q * Vector3.forward
    assert(math.abs(r.x - 1) < 1e-5 and math.abs(r.z) < 1e-5)
  )");
  lua::Value v = Eval("Vector3(1, 2, 3)");
  // On the way back the table is recognised as a vector instead of arriving as a general table.
  EXPECT_EQ(v.kind(), lua::Value::Kind::Vector3);
  EXPECT_EQ(v.asVector3(), glm::vec3(1, 2, 3));
}

TEST_F(BindingTest, NativeLibrariesAreOpenAndRequireable) {
  // The pattern takes letters and stops at the digit, so 'abc1' yields 'abc'. The safe form of
  // cjson returns nil for bad input where the plain form would raise an error.
  Run(R"(
    assert(type(pb.encode) == 'function' and type(struct.pack) == 'function')
    assert(lpeg.match(lpeg.C(lpeg.R('az')^1), 'abc1') == 'abc')
    local cjson = require('cjson')
    assert(cjson.decode('{"a":[1,2]}').a[2] == 2)
    local safe = require('cjson.safe')
    assert(safe.decode('{bad') == nil)
    assert(require('struct') == struct and require('pb') == pb)
    assert(package.loadlib == nil)
  )");
}

TEST_F(BindingTest, MemoryLimitGivesALuaErrorNotACrash) {
  // A second state with a limit of 4 MiB (4 << 20 bytes) leaves the fixture's own state untouched.
  // The loop asks for ten million strings of more than 100 bytes, far beyond that limit.
  lua::State small(4 << 20);
  EXPECT_THROW(small.DoString("local t = {} for i = 1, 1e7 do t[i] = string.rep('x', 100) .. i end"), lua::ScriptError);
  // The big table was a local of the failed chunk, so its memory can be collected and the same
  // state must go on working.
  EXPECT_NO_THROW(small.DoString("x = 1"));
}

}  // namespace
