// SPDX-License-Identifier: MIT
// struct: binary records to and from Lua strings.
//
//   struct.pack(fmt, v1, v2, ...)  -> string
//   struct.unpack(fmt, s [, i])    -> v1, v2, ..., next position
//   struct.size(fmt)               -> bytes
//
// Format: "<" little endian, ">" big endian, "=" native, "!n" align items to
// at most n bytes (a power of two; "!" alone: the native alignment), "x" one
// padding byte, "b"/"B" signed/unsigned char, "h"/"H" short, "l"/"L" long,
// "T" size_t, "i[n]"/"I[n]" integer of n bytes (1..8, default int), "f"
// float, "d" double, "s" zero-terminated string, "c[n]" n bytes ("c0": the
// whole string when packing, the length unpacked just before when unpacking),
// spaces are ignored. Errors are Lua errors naming the problem.
//
// Written as plain C on the Lua API: nothing here owns memory outside Lua, so
// an error (longjmp) never skips a destructor.
#include <cstdint>
#include <cstring>

#include "luabind/LuaApi.h"
#include "luabind/Modules.h"

namespace orv::lua {

namespace {

constexpr int kMaxIntSize = 8;
constexpr size_t kMaxSize = 0x7fffffff;

struct Header {
  bool little;
  size_t align;
};

bool NativeLittle() {
  const uint16_t one = 1;
  uint8_t b;
  std::memcpy(&b, &one, 1);
  return b == 1;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads a decimal count after an option; `fallback` when there is none.
size_t ReadCount(lua_State* L, const char** fmt, size_t fallback) {
  if (!IsDigit(**fmt)) return fallback;
  size_t a = 0;
  while (IsDigit(**fmt)) {
    a = a * 10 + static_cast<size_t>(*((*fmt)++) - '0');
    if (a > kMaxSize) luaL_error(L, "struct: size in the format is too large");
  }
  return a;
}

// The size of one option (advancing past its count); 0 for options that take
// no room ('<', '>', ...). Sets *opt to the option letter.
size_t OptionSize(lua_State* L, char opt, const char** fmt) {
  switch (opt) {
    case 'B': case 'b': return 1;
    case 'H': case 'h': return sizeof(short);
    case 'L': case 'l': return sizeof(long);
    case 'T': return sizeof(size_t);
    case 'f': return sizeof(float);
    case 'd': return sizeof(double);
    case 'x': return 1;
    case 'c': return ReadCount(L, fmt, 1);
    case 'i': case 'I': {
      size_t sz = ReadCount(L, fmt, sizeof(int));
      if (sz < 1 || sz > kMaxIntSize) luaL_error(L, "struct: integral size %d is out of limits [1,%d]", static_cast<int>(sz), kMaxIntSize);
      return sz;
    }
    default: return 0;
  }
}

size_t ToAlign(lua_State* L, size_t len, const Header& h, char opt, size_t size) {
  size_t align = size;
  if (align <= 1 || opt == 'c' || opt == 's') return 0;
  if (align > h.align) align = h.align;
  if (align & (align - 1)) luaL_error(L, "struct: alignment must be a power of 2");
  return (align - (len & (align - 1))) & (align - 1);
}

// Handles the options that only change the header; false for other options.
bool Control(lua_State* L, char opt, const char** fmt, Header* h) {
  switch (opt) {
    case ' ': return true;
    case '>': h->little = false; return true;
    case '<': h->little = true; return true;
    case '=': h->little = NativeLittle(); return true;
    case '!': {
      size_t a = ReadCount(L, fmt, 8);
      if (a == 0 || (a & (a - 1))) luaL_error(L, "struct: alignment %d must be a power of 2", static_cast<int>(a));
      h->align = a;
      return true;
    }
    default: return false;
  }
}

bool IsDataOption(char opt) { return std::strchr("bBhHlLTiIfdxsc", opt) != nullptr && opt != '\0'; }

void PutInteger(luaL_Buffer* b, lua_State* L, int arg, lua_Number n, bool little, size_t size) {
  // Range check first: converting a double outside the integer range is
  // undefined. Anything from -2^63 up to (not including) 2^64 is taken and
  // wraps to the field's size; -2^63 itself is the smallest int64.
  if (!(n >= -9223372036854775808.0 && n < 18446744073709551616.0))
    luaL_argerror(L, arg, "number out of the range of a packed integer");
  uint64_t v = n < 0 ? static_cast<uint64_t>(static_cast<int64_t>(n)) : static_cast<uint64_t>(n);
  char buf[kMaxIntSize];
  for (size_t i = 0; i < size; ++i) {
    buf[little ? i : size - 1 - i] = static_cast<char>(v & 0xff);
    v >>= 8;
  }
  luaL_addlstring(b, buf, size);
}

void PutSwapped(luaL_Buffer* b, const void* p, size_t size, bool little) {
  char buf[8];
  std::memcpy(buf, p, size);
  if (little != NativeLittle())
    for (size_t i = 0; i < size / 2; ++i) {
      char t = buf[i];
      buf[i] = buf[size - 1 - i];
      buf[size - 1 - i] = t;
    }
  luaL_addlstring(b, buf, size);
}

int Pack(lua_State* L) {
  Header h{NativeLittle(), 1};
  const char* fmt = luaL_checkstring(L, 1);
  int arg = 2;
  size_t total = 0;
  luaL_Buffer b;
  luaL_buffinit(L, &b);
  while (*fmt != '\0') {
    const char opt = *fmt++;
    if (Control(L, opt, &fmt, &h)) continue;
    if (!IsDataOption(opt)) luaL_error(L, "struct: invalid format option '%c'", opt);
    size_t size = OptionSize(L, opt, &fmt);
    size_t pad = ToAlign(L, total, h, opt, size);
    total += pad;
    while (pad-- > 0) luaL_addchar(&b, '\0');
    switch (opt) {
      case 'b': case 'B': case 'h': case 'H': case 'l': case 'L': case 'T': case 'i': case 'I':
        PutInteger(&b, L, arg, luaL_checknumber(L, arg), h.little, size);
        ++arg;
        break;
      case 'x':
        luaL_addchar(&b, '\0');
        break;
      case 'f': {
        float f = static_cast<float>(luaL_checknumber(L, arg++));
        PutSwapped(&b, &f, sizeof f, h.little);
        break;
      }
      case 'd': {
        double d = luaL_checknumber(L, arg++);
        PutSwapped(&b, &d, sizeof d, h.little);
        break;
      }
      case 'c': case 's': {
        size_t l = 0;
        const char* s = luaL_checklstring(L, arg, &l);
        if (opt == 's' && std::memchr(s, '\0', l)) luaL_argerror(L, arg, "string for 's' holds a zero byte");
        if (opt == 'c' && size == 0) size = l;
        else if (opt == 'c') luaL_argcheck(L, l >= size, arg, "string shorter than the 'c' size");
        else size = l;
        luaL_addlstring(&b, s, size);
        if (opt == 's') {
          luaL_addchar(&b, '\0');
          ++size;
        }
        ++arg;
        break;
      }
      default: break;
    }
    total += size;
  }
  luaL_pushresult(&b);
  return 1;
}

lua_Number GetInteger(const char* p, bool little, bool isSigned, size_t size) {
  uint64_t v = 0;
  for (size_t i = 0; i < size; ++i) {
    v <<= 8;
    v |= static_cast<uint8_t>(p[little ? size - 1 - i : i]);
  }
  if (isSigned && size < 8) {
    const uint64_t mask = uint64_t(1) << (size * 8 - 1);
    if (v & mask) v |= ~((mask << 1) - 1);
  }
  return isSigned ? static_cast<lua_Number>(static_cast<int64_t>(v)) : static_cast<lua_Number>(v);
}

int Unpack(lua_State* L) {
  Header h{NativeLittle(), 1};
  const char* fmt = luaL_checkstring(L, 1);
  size_t ld = 0;
  const char* data = luaL_checklstring(L, 2, &ld);
  const lua_Number start = luaL_optnumber(L, 3, 1);
  luaL_argcheck(L, start >= 1 && start <= static_cast<lua_Number>(ld) + 1, 3, "initial position out of the string");
  size_t pos = static_cast<size_t>(start) - 1;
  int n = 0;  // values pushed
  while (*fmt != '\0') {
    const char opt = *fmt++;
    if (Control(L, opt, &fmt, &h)) continue;
    if (!IsDataOption(opt)) luaL_error(L, "struct: invalid format option '%c'", opt);
    size_t size = OptionSize(L, opt, &fmt);
    pos += ToAlign(L, pos, h, opt, size);
    if (pos > ld) luaL_error(L, "struct: data string too short");
    luaL_checkstack(L, 2, "struct: too many results");
    switch (opt) {
      case 'b': case 'B': case 'h': case 'H': case 'l': case 'L': case 'T': case 'i': case 'I':
        luaL_argcheck(L, size <= ld - pos, 2, "data string too short");
        lua_pushnumber(L, GetInteger(data + pos, h.little, opt == 'b' || opt == 'h' || opt == 'l' || opt == 'i', size));
        ++n;
        break;
      case 'x':
        luaL_argcheck(L, size <= ld - pos, 2, "data string too short");
        break;
      case 'f': case 'd': {
        luaL_argcheck(L, size <= ld - pos, 2, "data string too short");
        char buf[8];
        std::memcpy(buf, data + pos, size);
        if (h.little != NativeLittle())
          for (size_t i = 0; i < size / 2; ++i) {
            char t = buf[i];
            buf[i] = buf[size - 1 - i];
            buf[size - 1 - i] = t;
          }
        if (opt == 'f') {
          float f;
          std::memcpy(&f, buf, sizeof f);
          lua_pushnumber(L, f);
        } else {
          double d;
          std::memcpy(&d, buf, sizeof d);
          lua_pushnumber(L, d);
        }
        ++n;
        break;
      }
      case 'c': {
        if (size == 0) {
          if (n == 0 || !lua_isnumber(L, -1)) luaL_error(L, "struct: format 'c0' needs a previous size");
          lua_Number len = lua_tonumber(L, -1);
          lua_pop(L, 1);
          --n;
          if (!(len >= 0 && len <= static_cast<lua_Number>(ld - pos))) luaL_argerror(L, 2, "data string too short");
          size = static_cast<size_t>(len);
        }
        luaL_argcheck(L, size <= ld - pos, 2, "data string too short");
        lua_pushlstring(L, data + pos, size);
        ++n;
        break;
      }
      case 's': {
        const void* e = std::memchr(data + pos, '\0', ld - pos);
        if (!e) luaL_argerror(L, 2, "unfinished string in data");
        size = static_cast<size_t>(static_cast<const char*>(e) - (data + pos)) + 1;
        lua_pushlstring(L, data + pos, size - 1);
        ++n;
        break;
      }
      default: break;
    }
    pos += size;
  }
  lua_pushnumber(L, static_cast<lua_Number>(pos + 1));
  return n + 1;
}

int Size(lua_State* L) {
  Header h{NativeLittle(), 1};
  const char* fmt = luaL_checkstring(L, 1);
  size_t pos = 0;
  while (*fmt != '\0') {
    const char opt = *fmt++;
    if (Control(L, opt, &fmt, &h)) continue;
    if (!IsDataOption(opt)) luaL_error(L, "struct: invalid format option '%c'", opt);
    size_t size = OptionSize(L, opt, &fmt);
    pos += ToAlign(L, pos, h, opt, size);
    if (opt == 's') luaL_argerror(L, 1, "option 's' has no fixed size");
    if (opt == 'c' && size == 0) luaL_argerror(L, 1, "option 'c0' has no fixed size");
    pos += size;
    if (pos > kMaxSize) luaL_argerror(L, 1, "format size too large");
  }
  lua_pushnumber(L, static_cast<lua_Number>(pos));
  return 1;
}

const luaL_Reg kFunctions[] = {{"pack", Pack}, {"unpack", Unpack}, {"size", Size}, {nullptr, nullptr}};

}  // namespace

int luaopen_struct(lua_State* L) {
  luaL_register(L, "struct", kFunctions);
  return 1;
}

}  // namespace orv::lua
