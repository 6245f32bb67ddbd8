// SPDX-License-Identifier: MIT
// The script API held to its table (script-api.txt beside this file): every
// class scripts are given, with its members, landed or pending. And the
// annotation file: it defines every type it names, gives each parameter its
// declared name and each class and member a description, and compiles.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <cctype>
#include <cstring>
#include <set>
#include <sstream>

#include "luabind/BindingRegistry.h"
#include "luabind/ClassInfo.h"
#include "luabind/State.h"
#include "support/TestEngine.h"

using namespace orv;
using orv::lua::ClassInfo;
using orv::lua::Member;

namespace {

// Holds the script bindings to a hand-kept table and checks the annotation text generated from
// them. ReadTable turns the table into sections with entries, and the first test compares these in
// both directions with the registry, the annotations and a live Lua state. The second test tries
// assignments on constants and variables. The third reads the annotations line by line, gathering
// defined types, used types and missing descriptions, and then has Lua compile the text. The
// fixture binds one state and renders the annotations once per test.
struct Entry {
  std::string name, kind, status;
  int line = 0;
};
// One bracketed heading with the entries below it. Without landed, the class must not be exposed
// at all; strict also forbids visible members that are not listed; undocumented waives the checks
// on descriptions and parameter names. The line number is kept for failure messages.
struct Section {
  std::string name;
  bool landed = false, strict = false, outside = false, isEnum = false, undocumented = false;
  int line = 0;
  std::vector<Entry> entries;
};

// Mistakes in the table are recorded as non-fatal failures and reading goes on, so one run reports
// them together. If the file cannot be opened the result is empty.
std::vector<Section> ReadTable() {
  std::ifstream in(std::string(ORV_SOURCE_DIR) + "/tests/client/scripting/script-api.txt");
  EXPECT_TRUE(in) << "script-api.txt not found";
  std::vector<Section> out;
  std::string text;
  for (int n = 1; std::getline(in, text); ++n) {
    // Without a '#', find gives npos and substr keeps the whole line. A line holding just a
    // comment ends up without words and is skipped.
    text = text.substr(0, text.find('#'));
    std::istringstream words(text);
    std::vector<std::string> w;
    for (std::string s; words >> s;) w.push_back(s);
    if (w.empty()) continue;
    if (w[0].front() == '[') {
      Section s;
      // Drops both brackets: [Packet] has 8 characters, and 6 are taken from index 1.
      s.name = w[0].substr(1, w[0].size() - 2);
      s.line = n;
      for (size_t i = 1; i < w.size(); ++i) {
        if (w[i] == "landed") s.landed = true;
        else if (w[i] == "strict") s.strict = true;
        else if (w[i] == "outside") s.outside = true;
        else if (w[i] == "enum") s.isEnum = true;
        else if (w[i] == "undocumented") s.undocumented = true;
        else if (w[i] != "pending") ADD_FAILURE() << "line " << n << ": unknown flag " << w[i];
      }
      out.push_back(std::move(s));
      continue;
    }
    // Catches an entry before the first heading too, where out.back() would have nothing to refer
    // to.
    if (out.empty() || w.size() != 3) {
      ADD_FAILURE() << "line " << n << ": expected `name kind status` inside a section: " << text;
      continue;
    }
    static const std::set<std::string> kinds = {"new", "function", "method", "read", "readwrite", "constant", "enum"};
    // An entry with an unknown word is reported but still stored, so its name continues to count
    // as listed.
    if (!kinds.count(w[1])) ADD_FAILURE() << "line " << n << ": unknown kind " << w[1];
    if (w[2] != "landed" && w[2] != "pending") ADD_FAILURE() << "line " << n << ": unknown status " << w[2];
    out.back().entries.push_back({w[0], w[1], w[2], n});
  }
  return out;
}

// The member of a class (its own first, then its bases') under a name.
const Member* FindMember(const ClassInfo* c, const std::string& name) {
  // The nearest class wins, so a member redeclared in a derived class hides the one in its base. A
  // null class simply yields null.
  for (; c; c = c->base)
    for (const auto& m : c->members)
      if (m.name == name) return &m;
  return nullptr;
}

bool IsEnumRegistered(const std::string& name) {
  for (const auto& [n, entries] : lua::BindingRegistry::enums())
    if (n == name) return true;
  return false;
}

// What the registry says about a member, in the table's words.
std::string KindOf(const Member& m) {
  // For properties the kind depends on access: one with a setter is readwrite, one without is
  // read, and class-wide properties follow the same rule.
  switch (m.kind) {
    case Member::Kind::Method: return "method";
    case Member::Kind::Static: return "function";
    case Member::Kind::Constant: return "constant";
    case Member::Kind::Enum: return "enum";
    case Member::Kind::Property:
    case Member::Kind::StaticProperty: return m.set ? "readwrite" : "read";
  }
  return "?";
}

// The annotation block of one class: from its ---@class line to the next.
std::string ClassBlock(const std::string& api, const std::string& name) {
  const std::string head = "---@class " + name;
  size_t at = 0;
  // A name can be the start of a longer one: a search for Rect also hits RectTransform. A match
  // counts when a space or line end follows it, otherwise the search moves on past it.
  while ((at = api.find(head, at)) != std::string::npos) {
    const char after = at + head.size() < api.size() ? api[at + head.size()] : '\n';
    if (after == '\n' || after == ' ') break;
    at += head.size();
  }
  if (at == std::string::npos) return {};
  // The block runs up to the next class heading, or to the end of the text for the last class.
  const size_t end = api.find("\n---@class ", at + head.size());
  return api.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

class ScriptApiTest : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // Libraries are opened before the bindings go in. The annotations are then kept as text, so
    // the tests need no file.
    state_.OpenNativeLibraries();
    state_.Bind();
    std::ostringstream api;
    lua::BindingRegistry::WriteAnnotations(api);
    api_ = api.str();
  }
  // Runs a chunk; the error text, or "" when it ran.
  std::string Run(const std::string& code) {
    try {
      // The leading '=' makes Lua use the chunk name as it stands in messages.
      state_.DoString(code, "=probe");
      return {};
    } catch (const std::exception& e) {
      return e.what();
    }
  }

  lua::State state_;
  std::string api_;
};

TEST_F(ScriptApiTest, EveryClassAndMemberIsAsTheTableSays) {
  const auto table = ReadTable();
  ASSERT_FALSE(table.empty());
  std::set<std::string> listed;
  for (const Section& s : table) {
    SCOPED_TRACE("script-api.txt:" + std::to_string(s.line) + " [" + s.name + "]");
    listed.insert(s.name);
    const ClassInfo* c = lua::BindingRegistry::FindClass(s.name);
    // An enumeration may be registered as such or as a class; either counts as present.
    const bool present = s.isEnum ? IsEnumRegistered(s.name) || c : c != nullptr;
    if (!s.landed) {
      // A class that appears ahead of its table entry also fails, which keeps the table up to
      // date.
      EXPECT_FALSE(present) << s.name << " is exposed now: mark its section landed and list its members";
      continue;
    }
    ASSERT_TRUE(present) << s.name << " is listed as landed but scripts do not see it";
    EXPECT_EQ(Run("assert(type(" + s.name + ") == 'table', 'no global table')"), "");
    const std::string block = s.isEnum ? std::string() : ClassBlock(api_, s.name);
    if (s.isEnum) EXPECT_NE(api_.find("---@enum " + s.name + "\n"), std::string::npos) << "not annotated";
    else EXPECT_FALSE(block.empty()) << "no ---@class " << s.name << " in the annotation file";
    // A plain enumeration has no class record, so there are no members to compare.
    if (!c) continue;

    std::set<std::string> names;
    for (const Entry& e : s.entries) {
      SCOPED_TRACE("script-api.txt:" + std::to_string(e.line) + " " + s.name + "." + e.name);
      names.insert(e.name);
      // A constructor is not a member: it is looked up in the constructor list and written as New
      // in the annotations.
      const bool isNew = e.kind == "new";
      const Member* m = isNew ? nullptr : FindMember(c, e.name);
      const bool here = isNew ? !c->constructors.empty() : m != nullptr;
      if (e.status == "pending") {
        EXPECT_FALSE(here) << "present at run time: change its status to landed";
        continue;
      }
      // Has to be fatal, because the lines below dereference the member that was found.
      ASSERT_TRUE(here) << "listed as landed but not exposed";
      if (!isNew) {
        EXPECT_EQ(KindOf(*m), e.kind) << "exposed with another kind or access";
      }
      // In the annotation file.
      if (isNew) {
        EXPECT_NE(api_.find("function " + s.name + ".New("), std::string::npos);
      } else if (m->kind == Member::Kind::Method || m->kind == Member::Kind::Static) {
        // Function lines carry their owner's name, so the whole text can be searched. A colon
        // marks a method called on an object, a dot a class-wide function.
        const std::string sep = m->kind == Member::Kind::Method ? ":" : ".";
        EXPECT_NE(api_.find("function " + s.name + sep + e.name + "("), std::string::npos) << "not annotated";
      } else {
        // Field lines do not name their class, so just this class's block is searched. The
        // trailing space keeps a name from matching a longer one.
        EXPECT_NE(block.find("---@field " + e.name + " "), std::string::npos) << "not annotated";
      }
      // At run time, for class-wide members: present, and assignments allowed
      // exactly where the table says.
      const std::string path = s.name + "." + e.name;
      if (e.kind == "function") {
        EXPECT_EQ(Run("assert(type(" + path + ") == 'function')"), "");
      } else if (!isNew && m->kind != Member::Kind::Method && m->kind != Member::Kind::Property) {
        // Assigning a member to itself probes write access without changing anything. Instance
        // methods and properties are left out because they would need an object.
        const std::string err = Run(path + " = " + path);
        if (e.kind == "readwrite") {
          EXPECT_EQ(err, "") << "assigning the value back failed";
        } else {
          EXPECT_NE(err.find(path), std::string::npos) << "an assignment must raise an error naming " << path
                                                       << "; got: " << err;
        }
      }
    }
    // Strict classes: nothing reachable that the table does not list.
    if (s.strict) {
      if (!c->constructors.empty()) {
        EXPECT_TRUE(names.count("new")) << "creation of an instance is not listed";
      }
      // Looks at the class's own members; inherited ones belong to the section of the base class.
      for (const auto& m : c->members) EXPECT_TRUE(names.count(m.name)) << m.name << " is visible but not listed";
    }
  }
  // Nothing exposed that the table does not know.
  for (const ClassInfo* c : lua::BindingRegistry::classes())
    EXPECT_TRUE(listed.count(c->name)) << "class " << c->name << " is exposed but not in script-api.txt";
  for (const auto& [name, entries] : lua::BindingRegistry::enums())
    EXPECT_TRUE(listed.count(name)) << "enumeration " << name << " is exposed but not in script-api.txt";
}

TEST_F(ScriptApiTest, ConstantsAndReadOnlyValuesRefuseAssignmentsByName) {
  // The cases run in order on one state, and the checks after the loop rely on that. The message
  // must name the full path, so a script writer can see which value was refused. The text_Title
  // case is refused for its type and not because it is read-only.
  const struct {
    const char* code;
    const char* error;  // empty: the assignment is allowed
  } cases[] = {
      {"TextChecker.Digits = 'x'", "TextChecker.Digits"},
      {"RMSGlobal.ZFP_FORMAT = '.zip'", "RMSGlobal.ZFP_FORMAT"},
      {"Packet.EncodingType = {}", "Packet.EncodingType"},
      {"OrvResource.resourceVersion = '9'", "OrvResource.resourceVersion"},
      {"OrvResource.instance.text_Title = 1", "Text expected"},  // a scene reference takes only its type
      {"RMSGlobal.RESOURCES_VERSION = '1.2'", ""},
      {"ServerData.GameYear = 1999", ""},
      {"TextChecker.myOwnField = 3", ""},  // a script's own field on a class table
  };
  for (const auto& c : cases) {
    const std::string err = Run(c.code);
    if (*c.error) EXPECT_NE(err.find(c.error), std::string::npos) << c.code << " gave: " << err;
    else EXPECT_EQ(err, "") << c.code;
  }
  EXPECT_EQ(Run("assert(TextChecker.Digits ~= 'x' and RMSGlobal.ZFP_FORMAT == '.zfp')"), "")
      << "a refused assignment leaves the value";
  // Shows the other side: an allowed assignment lasts, and the refused replacement of the
  // enumeration left its values in place.
  EXPECT_EQ(Run("assert(Packet.EncodingType.Utf8 == 2 and RMSGlobal.RESOURCES_VERSION == '1.2')"), "");
}

// The type expression at the start of `text`: it ends at a space outside
// brackets that neither follows nor precedes one of , | :
std::string TypeExpr(const std::string& text) {
  // For "table<string, number> The map" the space after the comma is inside brackets and the one
  // after '>' ends the type. In "fun(a: number): boolean Called" the space before boolean follows
  // a colon, so the type goes on up to the next one. Text without such a space is returned whole.
  int depth = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    if (ch == '<' || ch == '{' || ch == '(') ++depth;
    else if (ch == '>' || ch == '}' || ch == ')') --depth;
    else if (ch == ' ' && depth == 0) {
      const size_t before = text.find_last_not_of(' ', i);
      const size_t after = text.find_first_not_of(' ', i);
      const bool joins = (before != std::string::npos && std::string(",|:").find(text[before]) != std::string::npos) ||
                         (after != std::string::npos && (text[after] == ',' || text[after] == '|'));
      if (!joins) return text.substr(0, i);
    }
  }
  return text;
}

// The types the annotation file may use without defining them.
const std::set<std::string>& BuiltinTypes() {
  // fun, self, true and false are here because TypeNames returns them like any other identifier.
  static const std::set<std::string> t = {"nil",      "any",      "boolean", "string",        "number", "integer",
                                          "function", "table",    "thread",  "userdata",      "lightuserdata",
                                          "self",     "unknown",  "fun",     "true",          "false"};
  return t;
}

bool IsIdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
// The dot counts as part of a name, so Packet.EncodingType is looked up as one type. The cast
// matters because isalnum is undefined for negative char values.
bool IsIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.'; }

// The identifiers of a type expression that name types: parameter names and
// table-literal keys (an identifier followed by ":" or "?:") are left out.
std::vector<std::string> TypeNames(const std::string& text) {
  std::vector<std::string> out;
  for (size_t i = 0; i < text.size();) {
    // The second test prevents starting in the middle of a word: in "3D" the D follows a digit and
    // is not taken as a name.
    if (!IsIdentStart(text[i]) || (i > 0 && IsIdentChar(text[i - 1]))) {
      ++i;
      continue;
    }
    size_t j = i;
    while (j < text.size() && IsIdentChar(text[j])) ++j;
    // From "fun(a: number, b?: Vector3): Color" this takes fun, number, Vector3 and Color. After a
    // name, an optional '?' and spaces are skipped before looking for the colon, which is how a
    // and b drop out.
    size_t k = j;
    if (k < text.size() && text[k] == '?') ++k;
    while (k < text.size() && text[k] == ' ') ++k;
    if (k >= text.size() || text[k] != ':') out.push_back(text.substr(i, j - i));
    i = j;
  }
  return out;
}

// "p1", "arg2": the names the writer falls back on when a bind file gave none.
bool IsPlaceholderName(const std::string& name) {
  for (const char* prefix : {"p", "arg"}) {
    const size_t n = std::strlen(prefix);
    // The rest must be digits and there must be at least one: p1 and arg2 match, while p and
    // position do not.
    if (name.size() > n && name.compare(0, n, prefix) == 0 &&
        name.find_first_not_of("0123456789", n) == std::string::npos)
      return true;
  }
  return false;
}

TEST_F(ScriptApiTest, AnnotationFileDefinesWhatItUsesAndNamesEveryParameter) {
  // Classes whose descriptions and parameter names are still owed (the
  // table's "undocumented" flag): only their types are checked.
  std::set<std::string> waived;
  for (const Section& s : ReadTable())
    if (s.undocumented) waived.insert(s.name);
  std::set<std::string> defined;
  std::istringstream lines(api_);
  std::vector<std::pair<int, std::string>> uses;
  std::vector<std::string> problems;  // of the doc block being read
  std::string line, headerClass;      // the class whose ---@class block this is
  int n = 0;
  bool described = false;  // a plain "---" line in the doc block above
  // Problems wait in a list because the owner of a doc block is known only from the code line
  // after it. The list is emptied even for a waived class, so nothing carries over to the next
  // block.
  auto report = [&](const std::string& owner) {
    if (!waived.count(owner))
      for (const auto& p : problems) ADD_FAILURE() << p;
    problems.clear();
  };
  while (std::getline(lines, line)) {
    ++n;
    const std::string at = "line " + std::to_string(n) + ": ";
    // A line that is not a doc comment closes the block: the collected problems are reported and
    // the state for the next block starts afresh.
    if (line.rfind("---", 0) != 0) {
      if (line.rfind("function ", 0) == 0) {  // function Owner.name( / Owner:name(
        if (!described) problems.push_back(at + "no description: " + line);
        // The word "function " is 9 characters long. From "function Vector3.New(x)" the head is
        // Vector3.New, and cutting at the last dot or colon leaves Vector3 as the owner.
        const std::string head = line.substr(9, line.find('(') - 9);
        report(head.substr(0, head.find_last_of(".:")));
      } else {
        report(headerClass);
      }
      described = false;
      headerClass.clear();
      continue;
    }
    if (line.rfind("---@", 0) != 0) {
      described = true;
      continue;
    }
    const size_t space = line.find(' ');
    // The tag starts after the four characters "---@". In "---@param define string" the space is
    // at index 9, so the tag has 5 characters and the rest is "define string".
    const std::string tag = line.substr(4, space == std::string::npos ? std::string::npos : space - 4);
    std::string rest = space == std::string::npos ? std::string() : line.substr(space + 1);
    if (tag == "class" || tag == "enum" || tag == "alias") {
      const std::string name = rest.substr(0, rest.find_first_of(" :"));
      defined.insert(name);
      if (tag == "class") {
        headerClass = name;
        // For a class the description has to stand above its tag, since the flag is looked at
        // right here; for functions it is looked at when the block ends.
        if (!described) problems.push_back(at + "no description: " + line);
      }
      continue;
    }
    if (tag == "field" || tag == "param") {  // name, type, description
      const size_t gap = rest.find(' ');
      const std::string name = rest.substr(0, gap);
      rest = gap == std::string::npos ? std::string() : rest.substr(gap + 1);
      const std::string type = TypeExpr(rest);
      if (tag == "field") {  // a description beyond the access notes the writer adds
        // What follows the type is the description. A field with nothing but "(read-only)" is
        // therefore reported, while "The object's transform. (read-only)" passes.
        std::string desc = rest.substr(type.size());
        for (const char* note : {"(class-wide)", "(read-only)", "(constant)"})
          if (const size_t pos = desc.find(note); pos != std::string::npos) desc.erase(pos, std::strlen(note));
        if (desc.find_first_not_of(' ') == std::string::npos) problems.push_back(at + "no description: " + line);
      }
      if (tag == "param" && IsPlaceholderName(name))
        problems.push_back(at + "a parameter without its declared name: " + line);
      rest = type;
    } else if (tag == "return") {
      rest = TypeExpr(rest);
    } else if (tag == "operator") {
      // Cuts off the operator's name so that it is not taken for a type; the operand and result
      // types remain.
      const size_t pos = rest.find_first_of("(:");
      rest = pos == std::string::npos ? std::string() : rest.substr(pos);
    } else if (tag == "overload") {
      for (size_t pos = rest.find("fun(") + 4; pos != std::string::npos && pos < rest.size();) {
        const size_t colon = rest.find(':', pos);
        if (colon == std::string::npos) break;
        // Goes from one parameter to the next. In "fun(a: number, p2: string)" the first name is
        // a; the search then moves past the comma, and " p2" loses its space and is reported as a
        // placeholder.
        std::string name = rest.substr(pos, colon - pos);
        name.erase(0, name.find_first_not_of(" ,("));
        if (!name.empty() && name.back() == '?') name.pop_back();
        if (IsPlaceholderName(name)) problems.push_back(at + "an overload without declared parameter names: " + line);
        pos = rest.find_first_of(",)", colon);
        if (pos == std::string::npos || rest[pos] == ')') break;
        ++pos;
      }
    } else if (tag != "type" && tag != "meta") {
      // Tags that name no types are passed over.
      continue;
    }
    uses.emplace_back(n, rest);
  }
  // The text may end inside a block with no code line after it, so what was collected last is
  // reported here.
  report(headerClass);
  // Uses are compared after the whole text has been read, because a type may be named before the
  // line that defines it.
  for (const auto& [at, text] : uses)
    for (const std::string& t : TypeNames(text))
      if (!BuiltinTypes().count(t) && !defined.count(t))
        ADD_FAILURE() << "line " << at << ": type " << t << " is used but not defined: " << text;
  // These belong to the Lua side and native libraries, and the annotations have to describe them
  // too.
  for (const char* module : {"Vector3", "Quaternion", "Color", "Vector2", "Rect", "structlib", "pblib", "lpeglib",
                             "cjsonlib", "Beat"})
    EXPECT_TRUE(defined.count(module)) << module;
  // The file is Lua: it compiles.
  lua::State probe;
  // Wrapping the text in a function compiles it without running its body. The opening stands on
  // the first line so that line numbers in errors stay right, and the line break before end keeps
  // a closing comment from swallowing it.
  EXPECT_NO_THROW(probe.DoString("return function() " + api_ + "\nend", "=api")) << "the annotation file does not compile";
}

}  // namespace
