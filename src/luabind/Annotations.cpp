// SPDX-License-Identifier: MIT
// The annotation file of the script API (orv-client --emit-lua-api): Lua
// language-server annotations for everything a script can reach, so that an
// editor completes names and checks calls. The reference pages of docs/api
// (orv-client --emit-api-docs) are written from the same descriptions.
//
// The prelude (value types, beats, script routines) and the native modules
// are written in Lua, so their annotations are written here by hand, next to
// the writer; every class exposed through Class<T> is written from its
// description in the registry, with the descriptions and parameter names its
// bind file gave (Class::Doc). The file defines every type it names.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>

#include "luabind/BindingRegistry.h"
#include "engine/core/TypeInfo.h"
#include "luabind/ClassInfo.h"
#include "luabind/FieldProperties.h"

namespace orv::lua {

namespace {

const char* const kPreludeAnnotations = R"LUA(
-- Value types: plain tables sharing one metatable per type (Vector3(1, 2, 3), v.x, v + w).

---A 2D vector or point.
---@class Vector2
---@field x number horizontal component
---@field y number vertical component
---@field magnitude number length (read-only)
---@field sqrMagnitude number squared length (read-only)
---@field normalized Vector2 the vector scaled to length 1 (read-only)
---@field zero Vector2 class-wide (0, 0)
---@field one Vector2 class-wide (1, 1)
---@field up Vector2 class-wide (0, 1)
---@field down Vector2 class-wide (0, -1)
---@field left Vector2 class-wide (-1, 0)
---@field right Vector2 class-wide (1, 0)
---@operator add(Vector2): Vector2
---@operator sub(Vector2): Vector2
---@operator mul(number): Vector2
---@operator div(number): Vector2
---@operator unm: Vector2
---@overload fun(x?: number, y?: number): Vector2
Vector2 = {}
---A new vector (missing components are 0).
---@param x? number
---@param y? number
---@return Vector2
function Vector2.New(x, y) end
---The dot product of two vectors.
---@param a Vector2
---@param b Vector2
---@return number
function Vector2.Dot(a, b) end
---The length of a vector.
---@param a Vector2
---@return number
function Vector2.Magnitude(a) end
---The squared length of a vector.
---@param a Vector2
---@return number
function Vector2.SqrMagnitude(a) end
---The distance between two points.
---@param a Vector2
---@param b Vector2
---@return number
function Vector2.Distance(a, b) end
---The vector scaled to length 1 (zero for a very short one).
---@param a Vector2
---@return Vector2
function Vector2.Normalize(a) end
---Linear interpolation, t clamped to 0..1.
---@param a Vector2
---@param b Vector2
---@param t number
---@return Vector2
function Vector2.Lerp(a, b, t) end
---Sets the components in place and returns the vector.
---@param x? number
---@param y? number
---@return Vector2
function Vector2:Set(x, y) end
---A copy of the vector.
---@return Vector2
function Vector2:Clone() end
---The components as two numbers.
---@return number x
---@return number y
function Vector2:Get() end

---A 3D vector or point.
---@class Vector3
---@field x number x component
---@field y number y component
---@field z number z component
---@field magnitude number length (read-only)
---@field sqrMagnitude number squared length (read-only)
---@field normalized Vector3 the vector scaled to length 1 (read-only)
---@field zero Vector3 class-wide (0, 0, 0)
---@field one Vector3 class-wide (1, 1, 1)
---@field up Vector3 class-wide (0, 1, 0)
---@field down Vector3 class-wide (0, -1, 0)
---@field left Vector3 class-wide (-1, 0, 0)
---@field right Vector3 class-wide (1, 0, 0)
---@field forward Vector3 class-wide (0, 0, 1)
---@field back Vector3 class-wide (0, 0, -1)
---@operator add(Vector3): Vector3
---@operator sub(Vector3): Vector3
---@operator mul(number): Vector3
---@operator div(number): Vector3
---@operator unm: Vector3
---@overload fun(x?: number, y?: number, z?: number): Vector3
Vector3 = {}
---A new vector (missing components are 0).
---@param x? number
---@param y? number
---@param z? number
---@return Vector3
function Vector3.New(x, y, z) end
---The dot product of two vectors.
---@param a Vector3
---@param b Vector3
---@return number
function Vector3.Dot(a, b) end
---The cross product of two vectors.
---@param a Vector3
---@param b Vector3
---@return Vector3
function Vector3.Cross(a, b) end
---The length of a vector.
---@param a Vector3
---@return number
function Vector3.Magnitude(a) end
---The squared length of a vector.
---@param a Vector3
---@return number
function Vector3.SqrMagnitude(a) end
---The distance between two points.
---@param a Vector3
---@param b Vector3
---@return number
function Vector3.Distance(a, b) end
---The vector scaled to length 1 (zero for a very short one).
---@param a Vector3
---@return Vector3
function Vector3.Normalize(a) end
---Linear interpolation, t clamped to 0..1.
---@param a Vector3
---@param b Vector3
---@param t number
---@return Vector3
function Vector3.Lerp(a, b, t) end
---The component-wise product.
---@param a Vector3
---@param b Vector3
---@return Vector3
function Vector3.Scale(a, b) end
---Sets the components in place and returns the vector.
---@param x? number
---@param y? number
---@param z? number
---@return Vector3
function Vector3:Set(x, y, z) end
---A copy of the vector.
---@return Vector3
function Vector3:Clone() end
---The components as three numbers.
---@return number x
---@return number y
---@return number z
function Vector3:Get() end

---A colour with red, green, blue and alpha from 0 to 1.
---@class Color
---@field r number red
---@field g number green
---@field b number blue
---@field a number alpha (1 is opaque)
---@field white Color class-wide
---@field black Color class-wide
---@field clear Color class-wide, transparent black
---@field red Color class-wide
---@field green Color class-wide
---@field blue Color class-wide
---@field yellow Color class-wide
---@field gray Color class-wide
---@operator add(Color): Color
---@operator sub(Color): Color
---@operator mul(number): Color
---@overload fun(r?: number, g?: number, b?: number, a?: number): Color
Color = {}
---A new colour (missing channels are 0, alpha 1).
---@param r? number
---@param g? number
---@param b? number
---@param a? number
---@return Color
function Color.New(r, g, b, a) end
---Linear interpolation between two colours, t clamped to 0..1.
---@param x Color
---@param y Color
---@param t number
---@return Color
function Color.Lerp(x, y, t) end
---A copy of the colour.
---@return Color
function Color:Clone() end

---A rotation.
---@class Quaternion
---@field x number x component
---@field y number y component
---@field z number z component
---@field w number w component
---@field identity Quaternion class-wide, no rotation
---@operator mul(Quaternion): Quaternion
---@overload fun(x?: number, y?: number, z?: number, w?: number): Quaternion
Quaternion = {}
---A new rotation from its four components (w defaults to 1).
---@param x? number
---@param y? number
---@param z? number
---@param w? number
---@return Quaternion
function Quaternion.New(x, y, z, w) end
---The dot product of two rotations.
---@param a Quaternion
---@param b Quaternion
---@return number
function Quaternion.Dot(a, b) end
---The rotation by angles in degrees about z, then x, then y.
---@param x number
---@param y number
---@param z number
---@return Quaternion
function Quaternion.Euler(x, y, z) end
---The rotation by an angle in degrees about an axis.
---@param angle number
---@param axis Vector3
---@return Quaternion
function Quaternion.AngleAxis(angle, axis) end
---The angle in degrees between two rotations.
---@param a Quaternion
---@param b Quaternion
---@return number
function Quaternion.Angle(a, b) end
---The opposite rotation.
---@param q Quaternion
---@return Quaternion
function Quaternion.Inverse(q) end
---A copy of the rotation.
---@return Quaternion
function Quaternion:Clone() end

---An axis-aligned rectangle.
---@class Rect
---@field x number left edge
---@field y number bottom edge
---@field width number width
---@field height number height
---@field xMin number read-only
---@field yMin number read-only
---@field xMax number read-only
---@field yMax number read-only
---@field center Vector2 read-only
---@field size Vector2 read-only
---@field position Vector2 read-only
---@field zero Rect class-wide
---@overload fun(x?: number, y?: number, width?: number, height?: number): Rect
Rect = {}
---A new rectangle.
---@param x? number
---@param y? number
---@param width? number
---@param height? number
---@return Rect
function Rect.New(x, y, width, height) end
---Whether a point lies inside.
---@param point Vector2
---@return boolean
function Rect:Contains(point) end
---Whether two rectangles overlap.
---@param other Rect
---@return boolean
function Rect:Overlaps(other) end

-- Per-frame beats and script routines.

---A list of functions called once per frame (or fixed step), in the order they were added.
---@class Beat
local Beat = {}
---Adds a listener; with an owner it is called as fn(owner).
---@param fn function
---@param owner? any
function Beat:Add(fn, owner) end
---Removes a listener added with the same function and owner.
---@param fn function
---@param owner? any
function Beat:Remove(fn, owner) end
---Removes every listener.
function Beat:Clear() end

---Called every frame.
---@type Beat
UpdateBeat = {}
---Called every frame after UpdateBeat.
---@type Beat
LateUpdateBeat = {}
---Called every fixed step.
---@type Beat
FixedUpdateBeat = {}

---Starts a script routine; it runs at once up to its first wait. Errors are logged with a traceback.
---@param fn function
---@param ... any
---@return thread
function coroutine.start(fn, ...) end
---Waits for a number of seconds of game time.
---@param seconds number
---@param co? thread
function coroutine.wait(seconds, co) end
---Waits for a number of frames (1 when left out).
---@param frames? integer
---@param co? thread
function coroutine.step(frames, co) end
---Waits for the next fixed step.
---@param co? thread
function coroutine.waitfixed(co) end
---Stops a waiting routine.
---@param co thread
function coroutine.stop(co) end

---True for nil and for engine objects that have been destroyed.
---@param value any
---@return boolean
function IsNull(value) end

-- Native modules.

---Binary records to and from strings. Format letters: < little endian, > big endian, = native,
---!n alignment, x padding byte, b/B int8/uint8, h/H int16/uint16, l/L and i/I (in[n], 1 to 8
---bytes, default 4) integers, T size_t, f float, d double, s zero-terminated text, c[n] n bytes.
---Integers out of range wrap modulo the item size.
---@class structlib
struct = {}
---Packs the values into a string.
---@param fmt string
---@param ... number|string
---@return string
function struct.pack(fmt, ...) end
---Unpacks values from a string, starting at byte i (1); returns them and the next position.
---@param fmt string
---@param data string
---@param i? integer
---@return any ...
function struct.unpack(fmt, data, i) end
---The size in bytes of a format (it must not contain s or c0).
---@param fmt string
---@return integer
function struct.size(fmt) end

---Protocol-buffer messages to and from tables, driven by descriptor sets.
---@class pblib
pb = {}
---Loads a serialized FileDescriptorSet (protoc --descriptor_set_out --include_imports).
---@param descriptorSet string
---@return boolean
function pb.load(descriptorSet) end
---Encodes a table as a message of the named type.
---@param typeName string
---@param message table
---@return string
function pb.encode(typeName, message) end
---Decodes bytes as a message of the named type (enums as names; 64-bit integers exact up to 2^53).
---@param typeName string
---@param data string
---@return table
function pb.decode(typeName, data) end

---A parsing expression grammar pattern.
---@class lpeg.Pattern
---@operator add(lpeg.Pattern): lpeg.Pattern
---@operator mul(lpeg.Pattern): lpeg.Pattern
---@operator pow(integer): lpeg.Pattern
---@operator div(any): lpeg.Pattern
---@operator unm: lpeg.Pattern
---@operator len: lpeg.Pattern
---@operator sub(lpeg.Pattern): lpeg.Pattern

---Parsing expression grammars.
---@class lpeglib
---@field P fun(value: any): lpeg.Pattern a pattern from a string, number, boolean, table (grammar) or function
---@field R fun(...: string): lpeg.Pattern a character range such as "az"
---@field S fun(set: string): lpeg.Pattern any character of a set
---@field V fun(name: string): lpeg.Pattern a grammar rule
---@field B fun(pattern: lpeg.Pattern): lpeg.Pattern look behind
---@field C fun(pattern: lpeg.Pattern): lpeg.Pattern capture the match
---@field Carg fun(n: integer): lpeg.Pattern capture an extra match argument
---@field Cb fun(name: string): lpeg.Pattern back capture
---@field Cc fun(...: any): lpeg.Pattern constant capture
---@field Cf fun(pattern: lpeg.Pattern, fn: function): lpeg.Pattern folding capture
---@field Cg fun(pattern: lpeg.Pattern, name?: string): lpeg.Pattern group capture
---@field Cmt fun(pattern: lpeg.Pattern, fn: function): lpeg.Pattern match-time capture
---@field Cp fun(): lpeg.Pattern position capture
---@field Cs fun(pattern: lpeg.Pattern): lpeg.Pattern substitution capture
---@field Ct fun(pattern: lpeg.Pattern): lpeg.Pattern table capture
---@field match fun(pattern: lpeg.Pattern|string, subject: string, init?: integer, ...: any): any matches at the start
---@field locale fun(t?: table): table character classes of the current locale
---@field type fun(value: any): string|nil "pattern" for a pattern
---@field version fun(): string the library version
---@field setmaxstack fun(max: integer) the backtrack stack limit
lpeg = {}

---JSON to and from Lua values: require("cjson") or require("cjson.safe") (errors become nil, message).
---@class cjsonlib
---@field null lightuserdata the JSON null
---@field encode fun(value: any): string a value as JSON text
---@field decode fun(text: string): any JSON text as a value
---@field new fun(): cjsonlib an independent instance with its own settings
---@field encode_sparse_array fun(convert?: boolean, ratio?: integer, safe?: integer): boolean, integer, integer how sparse arrays are encoded
---@field encode_max_depth fun(depth?: integer): integer nesting limit of encode
---@field decode_max_depth fun(depth?: integer): integer nesting limit of decode
---@field encode_number_precision fun(precision?: integer): integer significant digits of numbers
---@field encode_keep_buffer fun(keep?: boolean): boolean reuse the encode buffer
---@field encode_invalid_numbers fun(setting?: boolean|string): boolean|string how NaN and infinity are encoded
---@field decode_invalid_numbers fun(setting?: boolean): boolean whether NaN and infinity are accepted
)LUA";

std::string FieldNote(const Member& m) {
  std::string note = m.description.empty() && m.field ? m.field->description : m.description;
  auto add = [&note](const char* what) {
    if (!note.empty()) note += " ";
    note += what;
  };
  if (m.kind == Member::Kind::StaticProperty) add("(class-wide)");
  if (m.kind == Member::Kind::Constant || m.kind == Member::Kind::Enum) add("(constant)");
  else if (!m.set) add("(read-only)");
  return note;
}

// The name of parameter i: the declaration's, or "arg<i>" when the bind file
// gave none (the annotation check reports those).
std::string ParamName(const Overload& o, size_t i) {
  if (i < o.paramNames.size() && !o.paramNames[i].empty()) return o.paramNames[i];
  return "arg" + std::to_string(i + 1);
}

void Description(std::ostream& out, const std::string& text) {
  if (!text.empty()) out << "---" << text << "\n";
}

// fun(name: type, ...): result, for @overload lines.
std::string FunType(const Overload& o, const std::string* self) {
  std::string s = "fun(";
  bool first = true;
  if (self) {
    s += "self: " + *self;
    first = false;
  }
  for (size_t i = 0; i < o.params.size(); ++i) {
    if (!first) s += ", ";
    first = false;
    s += ParamName(o, i) + ": " + o.params[i]();
  }
  s += ")";
  if (o.returns) s += ": " + std::string(o.returns());
  return s;
}

// One function: the first overload as the definition, the others as @overload.
void WriteFunction(std::ostream& out, const std::string& owner, const std::string& name, bool method,
                   const std::string& description, const std::vector<Overload>& overloads, const char* returns) {
  if (overloads.empty()) return;
  Description(out, description);
  const Overload& o = overloads[0];
  for (size_t i = 0; i < o.params.size(); ++i) out << "---@param " << ParamName(o, i) << " " << o.params[i]() << "\n";
  if (returns) out << "---@return " << returns << "\n";
  else if (o.returns) out << "---@return " << o.returns() << "\n";
  for (size_t k = 1; k < overloads.size(); ++k) {
    std::string t = FunType(overloads[k], method ? &owner : nullptr);
    if (returns) t = t.substr(0, t.rfind(')') + 1) + ": " + returns;
    out << "---@overload " << t << "\n";
  }
  out << "function " << owner << (method ? ":" : ".") << name << "(";
  for (size_t i = 0; i < o.params.size(); ++i) out << (i ? ", " : "") << ParamName(o, i);
  out << ") end\n\n";
}

void WriteEnum(std::ostream& out, const std::string& name, const std::vector<std::pair<std::string, int64_t>>& entries,
               const std::string& description) {
  Description(out, description);
  out << "---@enum " << name << "\n" << name << " = {\n";
  for (const auto& [k, v] : entries) out << "  " << k << " = " << v << ",\n";
  out << "}\n\n";
}

}  // namespace

void BindingRegistry::WriteAnnotations(std::ostream& out) {
  Describe();
  out << "---@meta\n-- Script API of the client, written by orv-client --emit-lua-api.\n";
  out << kPreludeAnnotations << "\n-- Classes of the engine and of the client.\n\n";
  std::vector<ClassInfo*> sorted = classes();
  std::sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) { return a->name < b->name; });
  for (ClassInfo* c : sorted) {
    Description(out, c->description);
    out << "---@class " << c->name;
    if (c->base && c->base->registered) out << " : " << c->base->name;
    out << "\n";
    for (const auto& m : c->members) {
      switch (m.kind) {
        case Member::Kind::Property:
        case Member::Kind::StaticProperty:
        case Member::Kind::Constant:
          out << "---@field " << m.name << " " << (m.field ? LuaTypeOfField(*m.field) : m.type ? m.type() : "any")
              << (FieldNote(m).empty() ? "" : " ") << FieldNote(m) << "\n";
          break;
        case Member::Kind::Enum:
          out << "---@field " << m.name << " " << c->name << "." << m.name << " " << FieldNote(m) << "\n";  // never empty
          break;
        default: break;
      }
    }
    for (const auto& o : c->constructors) out << "---@overload " << FunType(o, nullptr).substr(0, FunType(o, nullptr).rfind(')') + 1) << ": " << c->name << "\n";
    out << c->name << " = {}\n\n";
    WriteFunction(out, c->name, "New", false, "A new " + c->name + ".", c->constructors, c->name.c_str());
    for (const auto& m : c->members)
      if (m.kind == Member::Kind::Method || m.kind == Member::Kind::Static)
        WriteFunction(out, c->name, m.name, m.kind == Member::Kind::Method, m.description, m.overloads, nullptr);
    for (const auto& m : c->members)
      if (m.kind == Member::Kind::Enum) WriteEnum(out, c->name + "." + m.name, m.entries, m.description);
  }
  for (const auto& [name, entries] : enums()) WriteEnum(out, name, entries, EnumDescription(name));
}

namespace {

const char* const kReferenceMarker = "<!-- Written by orv-client --emit-api-docs; do not edit. -->";

// "a: number, b?: string" as the reference shows a call.
std::string Signature(const Overload& o) {
  std::string s;
  for (size_t i = 0; i < o.params.size(); ++i) s += (i ? ", " : "") + ParamName(o, i) + ": " + o.params[i]();
  return s;
}

// Table cells may not hold a bare "|" or a line break.
std::string Cell(std::string text) {
  std::string out;
  for (char ch : text) {
    if (ch == '|') out += "\\|";
    else if (ch == '\n') out += ' ';
    else out += ch;
  }
  return out;
}

std::string PageName(const std::string& className) { return className + ".md"; }

void WritePage(std::ostream& out, const ClassInfo& c) {
  out << kReferenceMarker << "\n\n# " << c.name << "\n\n";
  if (!c.description.empty()) out << c.description << "\n\n";
  if (c.base && c.base->registered) out << "Derives from [" << c.base->name << "](" << PageName(c.base->name) << ").\n\n";
  out << "| Member | Kind | Type | What it does |\n|---|---|---|---|\n";
  for (const auto& o : c.constructors)
    out << "| `" << c.name << ".New(" << Cell(Signature(o)) << ")` | constructor | `" << c.name << "` | A new " << c.name
        << ". |\n";
  for (const auto& m : c.members) {
    switch (m.kind) {
      case Member::Kind::Property:
      case Member::Kind::StaticProperty:
      case Member::Kind::Constant: {
        const char* kind = m.kind == Member::Kind::Constant ? "constant"
                           : m.kind == Member::Kind::StaticProperty ? (m.set ? "class-wide property" : "class-wide, read-only")
                           : (m.set ? "property" : "read-only property");
        std::string type = m.field ? LuaTypeOfField(*m.field) : m.type ? m.type() : "any";
        std::string what = m.description.empty() && m.field ? m.field->description : m.description;
        out << "| `" << m.name << "` | " << kind << " | `" << Cell(type) << "` | " << Cell(what) << " |\n";
        break;
      }
      case Member::Kind::Enum: {
        std::string values;
        for (const auto& [k, v] : m.entries) values += (values.empty() ? "" : ", ") + k + " = " + std::to_string(v);
        out << "| `" << m.name << "` | enumeration | " << Cell(values) << " | " << Cell(m.description) << " |\n";
        break;
      }
      case Member::Kind::Method:
      case Member::Kind::Static:
        for (const auto& o : m.overloads)
          out << "| `" << (m.kind == Member::Kind::Method ? "obj:" : c.name + ".") << m.name << "(" << Cell(Signature(o))
              << ")` | " << (m.kind == Member::Kind::Method ? "method" : "function") << " | `"
              << (o.returns ? Cell(o.returns()) : std::string("nil")) << "` | " << Cell(m.description) << " |\n";
        break;
    }
  }
}

bool WriteFile(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::path tmp = path;
  tmp += ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out.flush()) return false;
  }
  std::error_code ec;
  std::filesystem::rename(tmp, path, ec);
  return !ec;
}

}  // namespace

bool BindingRegistry::WriteReference(const std::filesystem::path& dir) {
  namespace fs = std::filesystem;
  Describe();
  std::error_code ec;
  fs::create_directories(dir, ec);
  // Pages of classes that are gone: only the ones written here.
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    if (entry.path().extension() != ".md") continue;
    std::ifstream in(entry.path());
    std::string first;
    std::getline(in, first);
    if (first == kReferenceMarker) fs::remove(entry.path(), ec);
  }
  std::vector<ClassInfo*> sorted = classes();
  std::sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) { return a->name < b->name; });
  std::ostringstream index;
  index << kReferenceMarker << "\n\n# Script API reference\n\n"
        << "Every class a script can reach, one page each, written from the same descriptions as the annotation "
           "file (`orv-client --emit-lua-api api.lua`). The value types (`Vector2`, `Vector3`, `Color`, ...), the "
           "script routines and the native modules (`struct`, `pb`, `lpeg`, `cjson`) are described in "
           "[../scripting.md](../scripting.md) and in the annotation file.\n\n"
        << "| Class | What it is |\n|---|---|\n";
  for (ClassInfo* c : sorted) {
    std::ostringstream page;
    WritePage(page, *c);
    if (!WriteFile(dir / PageName(c->name), page.str())) return false;
    index << "| [" << c->name << "](" << PageName(c->name) << ") | " << Cell(c->description) << " |\n";
  }
  if (!enums().empty()) {
    index << "\n## Enumerations\n\n| Name | Values | What it is |\n|---|---|---|\n";
    for (const auto& [name, entries] : enums()) {
      std::string values;
      for (const auto& [k, v] : entries) values += (values.empty() ? "" : ", ") + k + " = " + std::to_string(v);
      index << "| `" << name << "` | " << Cell(values) << " | " << Cell(EnumDescription(name)) << " |\n";
    }
  }
  return WriteFile(dir / "README.md", index.str());
}

}  // namespace orv::lua
