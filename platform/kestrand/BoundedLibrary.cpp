/*
 * Replaces a set of Lua library functions (string find, match, gmatch, gsub and rep; table insert,
 * remove, move, concat, unpack and sort; and the globals collectgarbage, xpcall and setmetatable)
 * with versions that charge their work to the script's budget. Each call gathers its work in an
 * SWork, hands it to ChargeScriptWork in batches, and raises through RaiseBudgetError when the
 * budget refuses. Loops whose length is known in advance are charged whole before they start. The
 * pattern functions carry their own backtracking matcher in an SMatchState that holds the counts,
 * the captures and a recursion limit. InstallBoundedLibrary needs the string, table and base
 * libraries already open, and writes the replacements into them with raw sets.
 */
#include "kestrand/BoundedLibrary.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "kestrand/Exception.h"
#include "kestrand/LuaState.h"

// Everything here runs as plain Lua C functions and raises with luaL_error, which unwinds with
// longjmp: no frame of this file holds an object with a destructor.

namespace NKestrand {
namespace {

// ---------------------------------------------------------------------------------------
// Counting

// Work counted locally and handed to the budget in batches.
struct SWork {
  // The state whose budget is charged, and the state in which a refusal raises.
  lua_State* L;
  // The name that appears in the budget error.
  const char* function;
  // Work counted but not charged yet; Count flushes it once it reaches kBatch, so between calls it
  // stays below kBatch.
  int64_t pending;
};

// One budget call per 1024 counted units, not one per matching step.
constexpr int64_t kBatch = 1024;
// More than any budget: a count beyond it is refused at once without overflowing the total.
constexpr int64_t kMaxCount = int64_t{1} << 60;

// Clears pending before charging, so the raise (a longjmp) leaves nothing behind to charge twice.
// A count of zero makes no call.
void Flush(SWork& work) {
  const int64_t n = work.pending;
  work.pending = 0;
  if (n > 0 && !ChargeScriptWork(work.L, n)) RaiseBudgetError(work.L, work.function);
}

// Each addition is capped at 2^60 and pending is below kBatch before it, so the sum is at most
// 1023 + 2^60 and never overflows int64.
void Count(SWork& work, int64_t n) {
  work.pending += std::min(n, kMaxCount);
  if (work.pending >= kBatch) Flush(work);
}

// Counts the elements a loop is about to visit before it starts.
void CountUpFront(lua_State* L, const char* function, lua_Unsigned n) {
  // Charged and flushed at once, so a loop the budget cannot pay for raises before it visits any
  // element.
  SWork work{L, function, 0};
  Count(work, n > static_cast<lua_Unsigned>(kMaxCount) ? kMaxCount : static_cast<int64_t>(n));
  Flush(work);
}

// The elements from first to last (first <= last), at most the largest count: the whole range
// of integers has one more element than an integer holds.
lua_Unsigned RangeCount(lua_Integer first, lua_Integer last) {
  // Unsigned subtraction gives the distance even when it overflows lua_Integer: first = -2 and
  // last = 3 give 5, plus one is 6. For the full range the distance is all ones, and adding one
  // would wrap to 0, so it is kept.
  const lua_Unsigned n = static_cast<lua_Unsigned>(last) - static_cast<lua_Unsigned>(first);
  return n == ~lua_Unsigned{0} ? n : n + 1u;
}

// Bytes that the C library compares or scans (memchr, memcmp, strcoll) count one instruction
// per kScriptBytesPerInstruction; bytes that a loop of ours walks one by one cost more.
int64_t ByteCost(size_t bytes) { return static_cast<int64_t>(bytes / kScriptBytesPerInstruction); }
// One instruction per 8 bytes walked: 100 bytes cost 12, and fewer than 8 cost nothing.
int64_t WalkCost(size_t bytes) { return static_cast<int64_t>(bytes / 8); }

// ---------------------------------------------------------------------------------------
// Patterns: Lua's pattern language, matched by backtracking as Lua does, with every step
// counted.

constexpr int kMaxCaptures = 32;
// Nested Match calls allowed before "pattern too complex"; this bounds the C stack the
// backtracking uses.
constexpr int kMaxMatchDepth = 200;
// Held in SCapture::len while the capture's ')' has not been reached.
constexpr ptrdiff_t kCapUnfinished = -1;
// Held in SCapture::len for "()", which yields a 1-based position instead of text.
constexpr ptrdiff_t kCapPosition = -2;
constexpr char kEsc = '%';

// init points into the subject; len is the captured byte count or one of the two markers above.
struct SCapture {
  const char* init;
  ptrdiff_t len;
};

// One call's match state. level counts the captures opened so far, and depth is the recursion
// still allowed. work lives across every start position of the call, so failed attempts are
// charged too.
struct SMatchState {
  SWork work;
  const char* srcInit;
  const char* srcEnd;
  const char* patEnd;
  int level;
  int depth;
  SCapture capture[kMaxCaptures];
};

// ctype functions and range tests need 0 to 255, but a plain char may be negative.
unsigned char Byte(const char* p) { return static_cast<unsigned char>(*p); }

// The captures are not cleared: each reader compares its index with level first.
void Prepare(SMatchState& ms, lua_State* L, const char* function, const char* s, size_t ls, const char* p,
             size_t lp) {
  ms.work = SWork{L, function, 0};
  ms.srcInit = s;
  ms.srcEnd = s + ls;
  ms.patEnd = p + lp;
  ms.level = 0;
  ms.depth = kMaxMatchDepth;
}

// Runs before each start position. It resets the captures and the depth but keeps work.
void Reprepare(SMatchState& ms) {
  ms.level = 0;
  ms.depth = kMaxMatchDepth;
}

// The pattern byte at p, or 0 at its end (Lua's strings end in a zero byte too).
char PatternAt(const SMatchState& ms, const char* p) { return p < ms.patEnd ? *p : '\0'; }

// Returns the pattern position just past one single-byte class: past the escaped byte for '%x',
// past the closing ']' of a set, or else past one byte. Inside a set the first byte after '[' or
// '[^' is consumed before ']' is looked for, so "[]]" is a set holding ']'.
const char* ClassEnd(SMatchState& ms, const char* p) {
  const char c = *p++;
  if (c == kEsc) {
    if (p >= ms.patEnd) luaL_error(ms.work.L, "malformed pattern (ends with '%%')");
    return p + 1;
  }
  if (c == '[') {
    if (PatternAt(ms, p) == '^') ++p;
    do {
      // The pattern ended before the set was closed.
      if (p >= ms.patEnd) luaL_error(ms.work.L, "malformed pattern (missing ']')");
      if (*p++ == kEsc && p < ms.patEnd) ++p;  // an escape, such as "%]"
    } while (PatternAt(ms, p) != ']');
    return p + 1;
  }
  return p;
}

// cl is the byte after '%'. A lowercase class letter tests c and its uppercase form negates the
// test, so %D means not a digit. Any other byte, such as '.' in "%.", matches only itself.
bool MatchClass(int c, int cl) {
  bool result;
  switch (std::tolower(cl)) {
    case 'a': result = std::isalpha(c); break;
    case 'c': result = std::iscntrl(c); break;
    case 'd': result = std::isdigit(c); break;
    case 'g': result = std::isgraph(c); break;
    case 'l': result = std::islower(c); break;
    case 'p': result = std::ispunct(c); break;
    case 's': result = std::isspace(c); break;
    case 'u': result = std::isupper(c); break;
    case 'w': result = std::isalnum(c); break;
    case 'x': result = std::isxdigit(c); break;
    case 'z': result = c == 0; break;  // Lua keeps it, though deprecated
    default: return cl == c;
  }
  return std::isupper(cl) ? !result : result;
}

// p is the '[' of a set, end its ']'.
bool MatchBracketClass(int c, const char* p, const char* end) {
  bool found = true;
  if (p[1] == '^') {
    found = false;
    ++p;
  }
  while (++p < end) {
    if (*p == kEsc) {
      ++p;
      if (MatchClass(c, Byte(p))) return found;
    } else if (p[1] == '-' && p + 2 < end) {
      p += 2;
      if (Byte(p - 2) <= c && c <= Byte(p)) return found;
    } else if (Byte(p) == c) {
      return found;
    }
  }
  return !found;
}

// False past the subject's end, which is where repetitions stop. ep - 1 is a set's closing ']'.
bool SingleMatch(const SMatchState& ms, const char* s, const char* p, const char* ep) {
  if (s >= ms.srcEnd) return false;
  const int c = Byte(s);
  switch (*p) {
    case '.': return true;
    case kEsc: return MatchClass(c, Byte(p + 1));
    case '[': return MatchBracketClass(c, p, ep - 1);
    default: return Byte(p) == c;
  }
}

const char* Match(SMatchState& ms, const char* s, const char* p);

// %bxy: s must start with x. Nesting is counted up to the matching y and the result points past
// it, or nullptr when the subject ends first. The walk is charged in one sum, whether it succeeds
// or fails. The close test comes first, so with x equal to y ("%b''") the match ends at the next
// such byte.
const char* MatchBalance(SMatchState& ms, const char* s, const char* p) {
  // Both delimiter bytes must lie inside the pattern.
  if (p + 1 >= ms.patEnd) luaL_error(ms.work.L, "malformed pattern (missing arguments to '%%b')");
  if (s >= ms.srcEnd || *s != *p) return nullptr;
  const char open = p[0], close = p[1];
  int depth = 1;
  const char* const start = s;
  while (++s < ms.srcEnd) {
    if (*s == close) {
      if (--depth == 0) {
        Count(ms.work, WalkCost(static_cast<size_t>(s - start)));
        return s + 1;
      }
    } else if (*s == open) {
      ++depth;
    }
  }
  Count(ms.work, WalkCost(static_cast<size_t>(s - start)));
  return nullptr;
}

// Greedy '*' or '+'. Counts the run of bytes in the class, one unit each, then tries the rest of
// the pattern from the longest run down to none. With "a*b" on "aaac", i reaches 3, and Match then
// tries offsets 3, 2, 1 and 0, all of which fail.
const char* MaxExpand(SMatchState& ms, const char* s, const char* p, const char* ep) {
  ptrdiff_t i = 0;
  while (SingleMatch(ms, s + i, p, ep)) {
    ++i;
    Count(ms.work, 1);
  }
  // Then the longest first: as few as possible taken back.
  for (; i >= 0; --i)
    if (const char* result = Match(ms, s + i, ep + 1)) return result;
  return nullptr;
}

// Lazy '-'. Tries the rest of the pattern first, and takes one more byte only when that fails and
// the byte fits the class.
const char* MinExpand(SMatchState& ms, const char* s, const char* p, const char* ep) {
  for (;;) {
    if (const char* result = Match(ms, s, ep + 1)) return result;
    if (!SingleMatch(ms, s, p, ep)) return nullptr;
    ++s;
  }
}

// Opens capture number level, with len set to what, and matches the rest. On failure the level is
// dropped, so an alternative tried by backtracking sees the captures as they were. A 33rd capture
// raises.
const char* StartCapture(SMatchState& ms, const char* s, const char* p, ptrdiff_t what) {
  if (ms.level >= kMaxCaptures) luaL_error(ms.work.L, "too many captures");
  ms.capture[ms.level] = SCapture{s, what};
  ++ms.level;
  const char* result = Match(ms, s, p);
  if (!result) --ms.level;
  return result;
}

// Closes the innermost open capture; a ')' with none open raises. On failure the capture is opened
// again, because backtracking may close it somewhere else.
const char* EndCapture(SMatchState& ms, const char* s, const char* p) {
  int open = ms.level - 1;
  while (open >= 0 && ms.capture[open].len != kCapUnfinished) --open;
  if (open < 0) luaL_error(ms.work.L, "invalid pattern capture");
  ms.capture[open].len = s - ms.capture[open].init;
  const char* result = Match(ms, s, p);
  if (!result) ms.capture[open].len = kCapUnfinished;
  return result;
}

// A back-reference: the text of a closed capture must appear again at s. '0' gives index -1 and
// raises.
const char* MatchCapture(SMatchState& ms, const char* s, int digit) {
  const int index = digit - '1';
  if (index < 0 || index >= ms.level || ms.capture[index].len == kCapUnfinished)
    luaL_error(ms.work.L, "invalid capture index %%%d", index + 1);
  const ptrdiff_t len = ms.capture[index].len;
  // A position capture has no text: it never matches.
  if (len < 0 || ms.srcEnd - s < len) return nullptr;
  Count(ms.work, ByteCost(static_cast<size_t>(len)));
  return std::memcmp(ms.capture[index].init, s, static_cast<size_t>(len)) == 0 ? s + len : nullptr;
}

// Returns the end of the match of p at s, or nullptr. Steps on a single path advance s and p
// inside the loop. Steps that may backtrack (captures, repetitions, '?') go through Match, so the
// depth limit holds. Each turn of the loop counts one unit.
const char* DoMatch(SMatchState& ms, const char* s, const char* p) {
  for (;;) {
    Count(ms.work, 1);
    // The whole pattern matched, and s is where the match ends.
    if (p == ms.patEnd) return s;
    switch (*p) {
      case '(':
        if (PatternAt(ms, p + 1) == ')') return StartCapture(ms, s, p + 2, kCapPosition);
        return StartCapture(ms, s, p + 1, kCapUnfinished);
      case ')':
        return EndCapture(ms, s, p + 1);
      case '$':
        // '$' anchors only as the last pattern byte; anywhere else it is an ordinary byte.
        if (p + 1 == ms.patEnd) return s == ms.srcEnd ? s : nullptr;
        break;
      case kEsc: {
        const char next = PatternAt(ms, p + 1);
        if (next == 'b') {
          s = MatchBalance(ms, s, p + 2);
          if (!s) return nullptr;
          // Skips '%', 'b' and the two delimiters.
          p += 4;
          continue;
        }
        if (next == 'f') {
          p += 2;
          if (PatternAt(ms, p) != '[') luaL_error(ms.work.L, "missing '[' after '%%f' in pattern");
          const char* ep = ClassEnd(ms, p);
          // %f[set] matches where the previous byte is outside the set and the current one inside;
          // the subject's start and end count as byte 0. For %f[%a] at the 'x' of " x", ' ' is
          // outside, 'x' is inside, and nothing is consumed.
          const int previous = s == ms.srcInit ? 0 : Byte(s - 1);
          const int current = s < ms.srcEnd ? Byte(s) : 0;
          if (MatchBracketClass(previous, p, ep - 1) || !MatchBracketClass(current, p, ep - 1)) return nullptr;
          p = ep;
          continue;
        }
        if (next >= '0' && next <= '9') {
          s = MatchCapture(ms, s, next);
          if (!s) return nullptr;
          p += 2;
          continue;
        }
        break;
      }
      default:
        break;
    }
    // A single character class, perhaps with a repetition.
    const char* ep = ClassEnd(ms, p);
    const char repetition = PatternAt(ms, ep);
    if (!SingleMatch(ms, s, p, ep)) {
      // The class failed, but these repetitions allow zero occurrences, so matching goes on after
      // the repetition byte.
      if (repetition == '*' || repetition == '?' || repetition == '-') {
        p = ep + 1;
        continue;
      }
      return nullptr;
    }
    switch (repetition) {
      case '?':
        // '?' tries with the byte taken first, then without it.
        if (const char* result = Match(ms, s + 1, ep + 1)) return result;
        p = ep + 1;
        continue;
      // One byte has already matched, so expansion starts after it.
      case '+': return MaxExpand(ms, s + 1, p, ep);
      case '*': return MaxExpand(ms, s, p, ep);
      case '-': return MinExpand(ms, s, p, ep);
      default:
        // Without a repetition exactly one byte is used, and the loop goes on without recursion.
        ++s;
        p = ep;
        continue;
    }
  }
}

// Each entry spends one level and gives it back on return. A raise skips the restore, but Prepare
// or Reprepare sets the depth again before the next attempt.
const char* Match(SMatchState& ms, const char* s, const char* p) {
  if (ms.depth == 0) luaL_error(ms.work.L, "pattern too complex");
  --ms.depth;
  const char* result = DoMatch(ms, s, p);
  ++ms.depth;
  return result;
}

// Capture i as a string (or a position, pushed); i 0 without captures is the whole match.
ptrdiff_t GetCapture(SMatchState& ms, int i, const char* s, const char* e, const char** text) {
  if (i >= ms.level) {
    if (i != 0) luaL_error(ms.work.L, "invalid capture index %%%d", i + 1);
    *text = s;
    return e - s;
  }
  const ptrdiff_t len = ms.capture[i].len;
  *text = ms.capture[i].init;
  if (len == kCapUnfinished) luaL_error(ms.work.L, "unfinished capture");
  if (len == kCapPosition) lua_pushinteger(ms.work.L, (ms.capture[i].init - ms.srcInit) + 1);
  return len;
}

void PushCapture(SMatchState& ms, int i, const char* s, const char* e) {
  const char* text;
  const ptrdiff_t len = GetCapture(ms, i, s, e, &text);
  if (len != kCapPosition) lua_pushlstring(ms.work.L, text, static_cast<size_t>(len));
}

// The captures, or the whole match when there are none and s is given.
int PushCaptures(SMatchState& ms, const char* s, const char* e) {
  // find passes nullptr, so with no captures nothing is pushed, because its positions are already
  // the result. match and gmatch pass the match, so the match becomes the one value.
  const int count = ms.level == 0 && s ? 1 : ms.level;
  luaL_checkstack(ms.work.L, count, "too many captures");
  for (int i = 0; i < count; ++i) PushCapture(ms, i, s, e);
  return count;
}

// A plain search: the first place of the needle, counting the bytes it looks at (every
// candidate as if it compared the whole needle).
const char* FindPlain(SWork& work, const char* s, size_t ls, const char* needle, size_t ln) {
  // memchr finds the needle's first byte among the places where the whole needle still fits, then
  // memcmp checks the rest. For "ab" in "xxab": starts is 3, memchr finds 'a' at offset 2,
  // ByteCost(4) + 1 is charged, memcmp matches and offset 2 is returned.
  if (ln == 0) return s;
  if (ln > ls) return nullptr;
  const char first = *needle;
  const char* rest = needle + 1;
  const size_t restLength = ln - 1;
  size_t starts = ls - restLength;  // the places the needle can begin
  while (starts > 0) {
    const char* hit = static_cast<const char*>(std::memchr(s, first, starts));
    if (!hit) {
      Count(work, ByteCost(starts) + 1);
      return nullptr;
    }
    ++hit;
    Count(work, ByteCost(static_cast<size_t>(hit - s) + restLength) + 1);
    if (std::memcmp(hit, rest, restLength) == 0) return hit - 1;
    // Goes on after the failed first byte. starts shrinks by the same amount, so memchr never
    // looks where the needle cannot fit.
    starts -= static_cast<size_t>(hit - s);
    s = hit;
  }
  return nullptr;
}

// A pattern without special bytes matches only itself, so find can search plainly. Zero bytes are
// skipped because strchr would match the string's terminator.
bool NoSpecials(const char* p, size_t lp) {
  for (size_t i = 0; i < lp; ++i)
    if (p[i] != '\0' && std::strchr("^$*+?.([%-", p[i])) return false;
  return true;
}

// A position of the subject from the script's argument (negative from the end), 1-based.
size_t RelativePosition(lua_Integer pos, size_t length) {
  if (pos > 0) return static_cast<size_t>(pos);
  if (pos == 0) return 1;
  if (pos < -static_cast<lua_Integer>(length)) return 1;
  return length + static_cast<size_t>(pos) + 1;
}

// init is a 0-based offset. An offset past the end gives nil, but an offset equal to the length
// still tries an empty match at the end.
int FindOrMatch(lua_State* L, bool find) {
  size_t ls, lp;
  const char* s = luaL_checklstring(L, 1, &ls);
  const char* p = luaL_checklstring(L, 2, &lp);
  const size_t init = RelativePosition(luaL_optinteger(L, 3, 1), ls) - 1;
  const char* function = find ? "string.find" : "string.match";
  if (init > ls) {
    lua_pushnil(L);
    return 1;
  }
  if (find && (lua_toboolean(L, 4) || NoSpecials(p, lp))) {
    SWork work{L, function, WalkCost(lp)};
    const char* at = FindPlain(work, s + init, ls - init, p, lp);
    Flush(work);
    if (at) {
      lua_pushinteger(L, (at - s) + 1);
      // The end is 1-based and inclusive: "ab" found at offset 2 gives 3 and 4.
      lua_pushinteger(L, static_cast<lua_Integer>((at - s) + static_cast<ptrdiff_t>(lp)));
      return 2;
    }
  } else {
    SMatchState ms;
    const char* s1 = s + init;
    // A leading '^' anchors the match at init, so the loop tries only the first start.
    const bool anchor = lp > 0 && *p == '^';
    if (anchor) {
      ++p;
      --lp;
    }
    Prepare(ms, L, function, s, ls, p, lp);
    // Start positions run up to and including the subject's end, so an empty pattern can match
    // there.
    do {
      Reprepare(ms);
      if (const char* end = Match(ms, s1, p)) {
        Flush(ms.work);
        if (find) {
          lua_pushinteger(L, (s1 - s) + 1);
          lua_pushinteger(L, end - s);
          // find returns the positions and then the captures, without the whole match.
          return PushCaptures(ms, nullptr, nullptr) + 2;
        }
        return PushCaptures(ms, s1, end);
      }
    } while (s1++ < ms.srcEnd && !anchor);
    // Every start failed, and the work counted is still charged.
    Flush(ms.work);
  }
  lua_pushnil(L);
  return 1;
}

int StringFind(lua_State* L) { return FindOrMatch(L, true); }
int StringMatch(lua_State* L) { return FindOrMatch(L, false); }

// The iterator of gmatch. Upvalues: the subject, the pattern, where the next search starts
// and where the last match ended (-1 before the first), as offsets into the subject.
int GMatchNext(lua_State* L) {
  size_t ls, lp;
  const char* s = lua_tolstring(L, lua_upvalueindex(1), &ls);
  const char* p = lua_tolstring(L, lua_upvalueindex(2), &lp);
  const lua_Integer from = lua_tointeger(L, lua_upvalueindex(3));
  const lua_Integer last = lua_tointeger(L, lua_upvalueindex(4));
  SMatchState ms;
  Prepare(ms, L, "string.gmatch", s, ls, p, lp);
  for (const char* src = s + from; src <= ms.srcEnd; ++src) {
    Reprepare(ms);
    const char* end = Match(ms, src, p);
    if (end && (last < 0 || end != s + last)) {
      Flush(ms.work);
      lua_pushinteger(L, end - s);
      // The copy leaves the end on the stack, and lua_replace then pops it into upvalue 4.
      lua_copy(L, -1, lua_upvalueindex(3));
      lua_replace(L, lua_upvalueindex(4));
      return PushCaptures(ms, src, end);
    }
  }
  Flush(ms.work);
  lua_pushinteger(L, static_cast<lua_Integer>(ls) + 1);
  lua_replace(L, lua_upvalueindex(3));
  return 0;
}

// Only the argument types are checked here; matching, charging and pattern errors happen on each
// call of the iterator. A start past the end becomes length + 1, so the iterator's loop does not
// run.
int StringGMatch(lua_State* L) {
  size_t ls;
  luaL_checklstring(L, 1, &ls);
  luaL_checkstring(L, 2);
  size_t init = RelativePosition(luaL_optinteger(L, 3, 1), ls) - 1;
  if (init > ls) init = ls + 1;
  // Drops extra arguments so the two strings become upvalues 1 and 2.
  lua_settop(L, 2);
  lua_pushinteger(L, static_cast<lua_Integer>(init));
  lua_pushinteger(L, -1);
  lua_pushcclosure(L, GMatchNext, 4);
  return 1;
}

// The replacement string with "%0" to "%9" and "%%".
void AddReplacement(SMatchState& ms, luaL_Buffer* b, const char* s, const char* e) {
  lua_State* L = ms.work.L;
  size_t length;
  const char* text = lua_tolstring(L, 3, &length);
  Count(ms.work, ByteCost(length) + 1);
  const char* p;
  while ((p = static_cast<const char*>(std::memchr(text, kEsc, length))) != nullptr) {
    luaL_addlstring(b, text, static_cast<size_t>(p - text));
    ++p;
    if (*p == kEsc) {
      luaL_addchar(b, *p);
    } else if (*p == '0') {
      luaL_addlstring(b, s, static_cast<size_t>(e - s));
    } else if (std::isdigit(Byte(p))) {
      const char* capture;
      const ptrdiff_t captureLength = GetCapture(ms, *p - '1', s, e, &capture);
      if (captureLength == kCapPosition)
        luaL_addvalue(b);
      else
        luaL_addlstring(b, capture, static_cast<size_t>(captureLength));
    } else {
      luaL_error(L, "invalid use of '%c' in replacement string", kEsc);
    }
    // Drops the copied text, the '%' and the byte after it.
    length -= static_cast<size_t>(p + 1 - text);
    text = p + 1;
  }
  luaL_addlstring(b, text, length);
}

// Adds the replacement of the match s..e; false when the original text stays.
bool AddValue(SMatchState& ms, luaL_Buffer* b, const char* s, const char* e, int type) {
  lua_State* L = ms.work.L;
  switch (type) {
    case LUA_TFUNCTION: {
      lua_pushvalue(L, 3);
      const int n = PushCaptures(ms, s, e);
      lua_call(L, n, 1);
      break;
    }
    case LUA_TTABLE:
      PushCapture(ms, 0, s, e);
      lua_gettable(L, 3);
      break;
    default:
      AddReplacement(ms, b, s, e);
      return true;
  }
  if (!lua_toboolean(L, -1)) {
    lua_pop(L, 1);
    luaL_addlstring(b, s, static_cast<size_t>(e - s));
    return false;
  }
  if (!lua_isstring(L, -1)) luaL_error(L, "invalid replacement value (a %s)", luaL_typename(L, -1));
  luaL_addvalue(b);
  return true;
}

// A match whose end equals the previous match's end is refused. After "x*" has matched "xx", the
// empty match just after it is not counted and the byte there is copied instead. maxCount defaults
// to the length + 1, which is enough for an empty match at every position.
int StringGSub(lua_State* L) {
  size_t ls, lp;
  const char* src = luaL_checklstring(L, 1, &ls);
  const char* p = luaL_checklstring(L, 2, &lp);
  const char* lastMatch = nullptr;
  const int type = lua_type(L, 3);
  const lua_Integer maxCount = luaL_optinteger(L, 4, static_cast<lua_Integer>(ls) + 1);
  luaL_argexpected(L, type == LUA_TNUMBER || type == LUA_TSTRING || type == LUA_TFUNCTION || type == LUA_TTABLE, 3,
                   "string/function/table");
  const bool anchor = lp > 0 && *p == '^';
  if (anchor) {
    ++p;
    --lp;
  }
  lua_Integer n = 0;
  bool changed = false;
  SMatchState ms;
  luaL_Buffer b;
  luaL_buffinit(L, &b);
  Prepare(ms, L, "string.gsub", src, ls, p, lp);
  while (n < maxCount) {
    Reprepare(ms);
    const char* end = Match(ms, src, p);
    if (end && end != lastMatch) {
      ++n;
      changed = AddValue(ms, &b, src, end, type) || changed;
      src = lastMatch = end;
    } else if (src < ms.srcEnd) {
      luaL_addchar(&b, *src++);
    } else {
      break;
    }
    // An anchored pattern is tried only at the first position.
    if (anchor) break;
  }
  Flush(ms.work);
  // Nothing was replaced, so the subject argument itself is returned.
  if (!changed) {
    lua_pushvalue(L, 1);
  } else {
    // Appends the subject from the last position reached.
    luaL_addlstring(&b, src, static_cast<size_t>(ms.srcEnd - src));
    luaL_pushresult(&b);
  }
  lua_pushinteger(L, n);
  return 2;
}

// An empty string and separator never make the loop long whatever the count; otherwise the
// loop writes the result, whose memory the caps and the budget bound.
int StringRep(lua_State* L) {
  size_t length, separatorLength;
  const char* s = luaL_checklstring(L, 1, &length);
  const lua_Integer n = luaL_checkinteger(L, 2);
  const char* separator = luaL_optlstring(L, 3, "", &separatorLength);
  // n <= 0, or both strings empty, gives "" without further checks.
  if (n <= 0 || length + separatorLength == 0) {
    lua_pushliteral(L, "");
    return 1;
  }
  const size_t count = static_cast<size_t>(n);
  // The first test catches the sum overflowing. The second keeps count * (length + separator)
  // within SIZE_MAX / 2, so total below cannot overflow.
  if (length + separatorLength < length || length + separatorLength > (SIZE_MAX / 2) / count)
    luaL_error(L, "resulting string too large");
  // "ab", 3 and "," give 3 * 2 + 2 * 1 = 8 bytes: "ab,ab,ab".
  const size_t total = count * length + (count - 1) * separatorLength;
  luaL_Buffer b;
  // The whole result is reserved once and filled with memcpy, with no separator after the last
  // copy.
  char* out = luaL_buffinitsize(L, &b, total);
  for (size_t i = 0; i < count; ++i) {
    std::memcpy(out, s, length);
    out += length;
    if (i + 1 < count && separatorLength > 0) {
      std::memcpy(out, separator, separatorLength);
      out += separatorLength;
    }
  }
  luaL_pushresultsize(&b, total);
  return 1;
}

// ---------------------------------------------------------------------------------------
// Tables

constexpr int kTabRead = 1;
constexpr int kTabWrite = 2;
constexpr int kTabLength = 4;

// The metatable sits n slots down once the key is pushed. lua_rawget replaces the key with its
// value, and the value stays for CheckTable to pop.
bool HasField(lua_State* L, const char* key, int n) {
  lua_pushstring(L, key);
  return lua_rawget(L, -n) != LUA_TNIL;
}

// A table, or a value whose metatable gives what the function needs.
void CheckTable(lua_State* L, int arg, int what) {
  if (lua_type(L, arg) == LUA_TTABLE) return;
  int n = 1;
  if (lua_getmetatable(L, arg) && (!(what & kTabRead) || HasField(L, "__index", ++n)) &&
      (!(what & kTabWrite) || HasField(L, "__newindex", ++n)) && (!(what & kTabLength) || HasField(L, "__len", ++n)))
    lua_pop(L, n);
  else
    luaL_checktype(L, arg, LUA_TTABLE);
}

// luaL_len goes through __len and raises when the length is not an integer.
lua_Integer Length(lua_State* L, int arg, int what) {
  CheckTable(L, arg, what | kTabLength);
  return luaL_len(L, arg);
}

int TableInsert(lua_State* L) {
  // Unsigned, so a length of LUA_MAXINTEGER wraps instead of overflowing.
  const lua_Integer end = static_cast<lua_Integer>(static_cast<lua_Unsigned>(Length(L, 1, kTabRead | kTabWrite)) + 1u);
  lua_Integer pos;
  switch (lua_gettop(L)) {
    case 2:
      pos = end;
      break;
    case 3:
      pos = luaL_checkinteger(L, 2);
      // pos must lie in 1..end, tested with a single comparison: pos 0 wraps to the maximum and
      // fails. With #t = 3, end is 4 and pos 1 to 4 pass.
      luaL_argcheck(L, static_cast<lua_Unsigned>(pos) - 1u < static_cast<lua_Unsigned>(end), 2, "position out of bounds");
      CountUpFront(L, "table.insert", static_cast<lua_Unsigned>(end) - static_cast<lua_Unsigned>(pos));
      // Shifts from the top down, so each element is read before its slot is overwritten.
      for (lua_Integer i = end; i > pos; --i) {
        lua_geti(L, 1, i - 1);
        lua_seti(L, 1, i);
      }
      break;
    default:
      return luaL_error(L, "wrong number of arguments to 'insert'");
  }
  // Stores the value on top of the stack, which is argument 2 or 3.
  lua_seti(L, 1, pos);
  return 0;
}

// pos defaults to #t, and any other pos must lie in 1..#t + 1. t[pos] is read first and returned,
// the elements after it move down one place (charged before they move), and the last slot is set
// to nil.
int TableRemove(lua_State* L) {
  const lua_Integer size = Length(L, 1, kTabRead | kTabWrite);
  lua_Integer pos = luaL_optinteger(L, 2, size);
  // Lua names the first argument here.
  if (pos != size)
    luaL_argcheck(L, static_cast<lua_Unsigned>(pos) - 1u <= static_cast<lua_Unsigned>(size), 1, "position out of bounds");
  if (pos < size) CountUpFront(L, "table.remove", static_cast<lua_Unsigned>(size) - static_cast<lua_Unsigned>(pos));
  lua_geti(L, 1, pos);
  for (; pos < size; ++pos) {
    lua_geti(L, 1, pos + 1);
    lua_seti(L, 1, pos);
  }
  lua_pushnil(L);
  lua_seti(L, 1, pos);
  return 1;
}

// Copies first..last of argument 1 to to.. of the target, which is argument 5 or argument 1
// itself. When the ranges overlap in one table with to inside (first, last], copying runs
// backwards: moving 1..3 to 2 writes slots 4, 3 and 2 in that order.
int TableMove(lua_State* L) {
  const lua_Integer first = luaL_checkinteger(L, 2);
  const lua_Integer last = luaL_checkinteger(L, 3);
  const lua_Integer to = luaL_checkinteger(L, 4);
  const int target = lua_isnoneornil(L, 5) ? 1 : 5;
  CheckTable(L, 1, kTabRead);
  CheckTable(L, target, kTabWrite);
  if (last >= first) {
    // With first > 0, last - first cannot overflow; otherwise last < LUA_MAXINTEGER + first keeps
    // n representable.
    luaL_argcheck(L, first > 0 || last < LUA_MAXINTEGER + first, 3, "too many elements to move");
    const lua_Integer n = last - first + 1;
    // Keeps to + n - 1 within lua_Integer.
    luaL_argcheck(L, to <= LUA_MAXINTEGER - n + 1, 4, "destination wrap around");
    CountUpFront(L, "table.move", static_cast<lua_Unsigned>(n));
    // A separate target is compared with LUA_OPEQ, which may call __eq.
    if (to > last || to <= first || (target != 1 && !lua_compare(L, 1, target, LUA_OPEQ))) {
      for (lua_Integer i = 0; i < n; ++i) {
        lua_geti(L, 1, first + i);
        lua_seti(L, target, to + i);
      }
    } else {
      for (lua_Integer i = n - 1; i >= 0; --i) {
        lua_geti(L, 1, first + i);
        lua_seti(L, target, to + i);
      }
    }
  }
  lua_pushvalue(L, target);
  return 1;
}

void AddField(lua_State* L, luaL_Buffer* b, lua_Integer i) {
  lua_geti(L, 1, i);
  if (!lua_isstring(L, -1))
    luaL_error(L, "invalid value (%s) at index %I in table for 'concat'", luaL_typename(L, -1), static_cast<LUAI_UACINT>(i));
  luaL_addvalue(b);
}

// The range defaults to 1..#t. RangeCount keeps the charge right even at extreme bounds, and an
// empty range charges nothing and gives "".
int TableConcat(lua_State* L) {
  lua_Integer last = Length(L, 1, kTabRead);
  size_t separatorLength;
  const char* separator = luaL_optlstring(L, 2, "", &separatorLength);
  lua_Integer i = luaL_optinteger(L, 3, 1);
  last = luaL_optinteger(L, 4, last);
  if (i <= last) CountUpFront(L, "table.concat", RangeCount(i, last));
  luaL_Buffer b;
  luaL_buffinit(L, &b);
  // Stopping before last and adding it separately means i never steps past LUA_MAXINTEGER.
  for (; i < last; ++i) {
    AddField(L, &b, i);
    luaL_addlstring(&b, separator, separatorLength);
  }
  if (i == last) AddField(L, &b, i);
  luaL_pushresult(&b);
  return 1;
}

// n is taken unsigned so a huge span does not overflow, and is refused at INT_MAX or when the
// stack cannot grow. i = 2 and last = 4 give n = 2, which becomes 3 inside the test, so three
// values are returned.
int TableUnpack(lua_State* L) {
  lua_Integer i = luaL_optinteger(L, 2, 1);
  const lua_Integer last = lua_isnoneornil(L, 3) ? luaL_len(L, 1) : luaL_checkinteger(L, 3);
  if (i > last) return 0;
  lua_Unsigned n = static_cast<lua_Unsigned>(last) - static_cast<lua_Unsigned>(i);
  if (n >= static_cast<unsigned int>(INT_MAX) || !lua_checkstack(L, static_cast<int>(++n)))
    return luaL_error(L, "too many results to unpack");
  CountUpFront(L, "table.unpack", n);
  for (; i < last; ++i) lua_geti(L, 1, i);
  lua_geti(L, 1, last);
  return static_cast<int>(n);
}

// Whether t[a] sorts before t[b]: by the script's function (argument 2) or by "<". Comparing
// two strings also counts their length.
bool SortLess(SWork& work, lua_Integer a, lua_Integer b) {
  lua_State* L = work.L;
  Count(work, 1);
  if (lua_isnil(L, 2)) {
    lua_geti(L, 1, a);
    lua_geti(L, 1, b);
    if (lua_type(L, -2) == LUA_TSTRING && lua_type(L, -1) == LUA_TSTRING)
      Count(work, ByteCost(std::min(lua_rawlen(L, -2), lua_rawlen(L, -1))));
    const bool less = lua_compare(L, -2, -1, LUA_OPLT) != 0;
    lua_pop(L, 2);
    return less;
  }
  lua_pushvalue(L, 2);
  lua_geti(L, 1, a);
  lua_geti(L, 1, b);
  lua_call(L, 2, 1);
  const bool less = lua_toboolean(L, -1) != 0;
  lua_pop(L, 1);
  return less;
}

// Pushes t[a], then t[b], then stores the top (old t[b]) at a and the next (old t[a]) at b.
void SortSwap(SWork& work, lua_Integer a, lua_Integer b) {
  Count(work, 1);
  lua_geti(work.L, 1, a);
  lua_geti(work.L, 1, b);
  lua_seti(work.L, 1, a);
  lua_seti(work.L, 1, b);
}

// A 1-based heap: the children of root are 2 * root and 2 * root + 1. root moves down while a
// child sorts after it. Because n < INT_MAX, 2 * root cannot overflow.
void SiftDown(SWork& work, lua_Integer root, lua_Integer end) {
  for (;;) {
    lua_Integer child = 2 * root;
    if (child > end) return;
    if (child < end && SortLess(work, child, child + 1)) ++child;
    if (!SortLess(work, root, child)) return;
    SortSwap(work, root, child);
    root = child;
  }
}

// A heap sort in place: n log n comparisons whatever the order or the comparison function.
int TableSort(lua_State* L) {
  const lua_Integer n = Length(L, 1, kTabRead | kTabWrite);
  if (n > 1) {
    luaL_argcheck(L, n < INT_MAX, 1, "array too big");
    if (!lua_isnoneornil(L, 2)) luaL_checktype(L, 2, LUA_TFUNCTION);
    // Argument 2 becomes the comparator or nil, which SortLess tests.
    lua_settop(L, 2);
    SWork work{L, "table.sort", 0};
    for (lua_Integer start = n / 2; start >= 1; --start) SiftDown(work, start, n);
    for (lua_Integer end = n; end > 1; --end) {
      SortSwap(work, 1, end);
      SiftDown(work, 1, end - 1);
    }
    Flush(work);
  }
  return 0;
}

// ---------------------------------------------------------------------------------------
// Base functions

// Upvalue 1: the base library's own setmetatable.
int SetMetatable(lua_State* L) {
  // Only a metatable given as a table is checked for a raw __gc. Anything else, including nil or a
  // wrong type, goes to the original function, which checks the arguments.
  if (lua_type(L, 2) == LUA_TTABLE) {
    lua_pushliteral(L, "__gc");
    const bool finalizer = lua_rawget(L, 2) != LUA_TNIL;
    lua_pop(L, 1);
    if (finalizer) return luaL_error(L, "setmetatable - a script's table cannot have a finalizer (__gc)");
  }
  return lua_tocfunction(L, lua_upvalueindex(1))(L);
}

// Upvalue 1: the script's message handler. Lua runs a message handler inside the error it
// handles, and for an error of the count hook with hooks off: once the call is stopped the
// error passes as it stands, so a handler that loops or fails for ever cannot hold the call.
int GuardedMessageHandler(lua_State* L) {
  if (ScriptCallStopped(L)) return 1;
  // The script's handler is moved below the arguments and called with them, and its one result is
  // returned.
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, lua_gettop(L) - 1, 1);
  return 1;
}

// xpcall (f, handler, ...) as Lua's own, with the handler guarded.
int XPCall(lua_State* L) {
  const int n = lua_gettop(L);
  luaL_checktype(L, 2, LUA_TFUNCTION);
  lua_pushvalue(L, 2);
  lua_pushcclosure(L, GuardedMessageHandler, 1);
  lua_replace(L, 2);
  lua_pushboolean(L, 1);
  lua_pushvalue(L, 1);
  lua_rotate(L, 3, 2);
  if (lua_pcall(L, n - 2, LUA_MULTRET, 2) != LUA_OK) {
    lua_pushboolean(L, 0);
    lua_pushvalue(L, -2);
    return 2;
  }
  return lua_gettop(L) - 2;
}

// Only collect, step, count and isrunning are carried out, and any other option raises with its
// name. collect and step first charge the memory in use: LUA_GCCOUNT is in kilobytes, so it is
// turned into bytes and divided by kScriptBytesPerInstruction.
int CollectGarbage(lua_State* L) {
  static const char* const kOptions[] = {"collect", "step",        "count",      "isrunning", "stop",       "restart",
                                         "incremental", "generational", "setpause", "setstepmul", nullptr};
  const int option = luaL_checkoption(L, 1, "collect", kOptions);
  switch (option) {
    case 0:
    case 1: {
      // A collection walks the memory in use.
      CountUpFront(L, "collectgarbage",
                   static_cast<lua_Unsigned>(lua_gc(L, LUA_GCCOUNT)) * 1024u / kScriptBytesPerInstruction);
      if (option == 0) {
        lua_gc(L, LUA_GCCOLLECT);
        lua_pushinteger(L, 0);
      } else {
        // Clamped to 0..INT_MAX for lua_gc's int argument.
        const int step = static_cast<int>(std::clamp<lua_Integer>(luaL_optinteger(L, 2, 0), 0, INT_MAX));
        lua_pushboolean(L, lua_gc(L, LUA_GCSTEP, step));
      }
      return 1;
    }
    case 2:
      // Kilobytes plus the remaining bytes as a fraction.
      lua_pushnumber(L, static_cast<lua_Number>(lua_gc(L, LUA_GCCOUNT)) + lua_gc(L, LUA_GCCOUNTB) / 1024.0);
      return 1;
    case 3:
      lua_pushboolean(L, lua_gc(L, LUA_GCISRUNNING));
      return 1;
    default:
      return luaL_error(L, "collectgarbage - option '%s' is not available to scripts", kOptions[option]);
  }
}

// ---------------------------------------------------------------------------------------

struct SReplacement {
  // A library function to overwrite: the name of the global library table, the field, and the new
  // C function.
  const char* library;
  const char* name;
  lua_CFunction function;
};

constexpr SReplacement kReplacements[] = {
    {"string", "find", StringFind},    {"string", "match", StringMatch},  {"string", "gmatch", StringGMatch},
    {"string", "gsub", StringGSub},    {"string", "rep", StringRep},      {"table", "insert", TableInsert},
    {"table", "remove", TableRemove},  {"table", "move", TableMove},      {"table", "concat", TableConcat},
    {"table", "unpack", TableUnpack},  {"table", "sort", TableSort},
};

// Pushes the global `name` (raw), or nil.
void PushGlobal(lua_State* L, const char* name) {
  // Takes the globals from the registry and reads them raw, so no metamethod of the globals table
  // runs.
  lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
  lua_pushstring(L, name);
  lua_rawget(L, -2);
  lua_remove(L, -2);
}

}  // namespace

// Raw-sets each replacement into its library table, then replaces collectgarbage, xpcall and
// setmetatable in the globals. The new setmetatable keeps the old C function as its upvalue. The
// stack is reset to its starting top before each throw, but tables patched before a missing
// library stay patched.
void InstallBoundedLibrary(CLuaState& environment) {
  lua_State* L = environment.GetState();
  const int top = lua_gettop(L);
  // Stack room is made first, so a failure here throws before anything has changed.
  if (!lua_checkstack(L, 6)) throw CException(0, "InstallBoundedLibrary - script stack overflow");
  for (const SReplacement& r : kReplacements) {
    PushGlobal(L, r.library);
    const bool open = lua_istable(L, -1);
    if (open) {
      lua_pushstring(L, r.name);
      lua_pushcfunction(L, r.function);
      lua_rawset(L, -3);
    }
    lua_settop(L, top);
    if (!open) throw CException(0, FormatString("InstallBoundedLibrary - the library '%s' is not open", r.library));
  }
  lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
  lua_pushliteral(L, "collectgarbage");
  lua_pushcfunction(L, CollectGarbage);
  lua_rawset(L, -3);
  lua_pushliteral(L, "xpcall");
  lua_pushcfunction(L, XPCall);
  lua_rawset(L, -3);
  lua_pushliteral(L, "setmetatable");
  // The key is pushed twice: the top copy is replaced by the current value, which becomes the
  // closure's upvalue, and the other copy is the key for lua_rawset.
  lua_pushliteral(L, "setmetatable");
  lua_rawget(L, -3);
  // Only a C function can be wrapped, since SetMetatable calls it through lua_tocfunction.
  const bool base = lua_iscfunction(L, -1);
  if (base) {
    lua_pushcclosure(L, SetMetatable, 1);
    lua_rawset(L, -3);
  }
  lua_settop(L, top);
  if (!base) throw CException(0, "InstallBoundedLibrary - the base library is not open");
}

}  // namespace NKestrand
