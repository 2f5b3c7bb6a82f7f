// The two native libraries every script environment gets, registered with the script manager
// at start: "math", the usual functions on the integer numbers of the scripts (arguments are
// read as integers, results truncated to integers), and the engine library: SelectClient of
// SkarnelManager, and Load and Destroy of Skarnel.WorldManager.

#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <numbers>

#include "Base/ProgramObjects.h"
#include "kestrand/Core.h"
#include "kestrand/ScriptManager.h"
#include "skarnel/WorldManager.h"
#include "win/Rand.h"

using NKestrand::CLuaState;
using NKestrand::SLibraryEntry;

namespace {
// Deg and Rad use this factor to convert between degrees and radians.
constexpr double kRadiansPerDegree = std::numbers::pi / 180.0;

// The format attribute lets the compiler check the arguments against the printf-style format. The
// noreturn holds because state.Error does not come back.
[[noreturn]] void LuaErrorF(CLuaState& state, const char* format, ...) __attribute__((format(printf, 2, 3)));
void LuaErrorF(CLuaState& state, const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  // Text longer than the 1023 characters the buffer holds is cut off by vsnprintf, not overflowed.
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  state.Error(text);
}

// Argument i as an integer widened to a double; 0 must really be a number.
double CheckArg(CLuaState& state, int i) {
  // Storing the value in an int drops any fraction, so CheckArg only ever yields whole numbers. A
  // non-number also reads as 0, which is why only zero needs the type check below.
  const int value = state.ToNumber(i);
  if (value != 0) return value;
  if (!state.IsNumber(i)) LuaErrorF(state, "argument %d: %s expected, got %s!\n", i, "number", state.TypeName(i));
  return 0;
}

// A result as a script number: NaN is 0, a result beyond the 64-bit range is clamped to it,
// and the low 32 bits of the 64-bit truncation remain.
int32_t Truncate(double r) {
  if (std::isnan(r)) return 0;
  int64_t t;
  // 9223372036854775808.0 is 2^63, the first double an int64_t cannot hold. So +inf becomes
  // INT64_MAX, whose low 32 bits give -1, and -inf becomes INT64_MIN, whose low bits give 0.
  if (r >= 9223372036854775808.0)
    t = INT64_MAX;
  else if (r < -9223372036854775808.0)
    t = INT64_MIN;
  else
    t = static_cast<int64_t>(r);
  // For example, 3e9 truncates to 3000000000, and its low 32 bits read as int32 are -1294967296. A
  // value of 2^32 + 5 gives 5.
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(t)));
}

// Every library function that returns one value goes through here, so every result is truncated
// the same way.
int Result(CLuaState* state, double r) {
  state->PushNumber(Truncate(r));
  return 1;
}

// Wraps a plain double function as a library entry that takes argument 1 and pushes one result.
template <double (*F)(double)>
int Unary(CLuaState* state) {
  return Result(state, F(CheckArg(*state, 1)));
}

double Abs(double x) { return std::fabs(x); }
double Sin(double x) { return std::sin(x); }
double Cos(double x) { return std::cos(x); }
double Tan(double x) { return std::tan(x); }
double Asin(double x) { return std::asin(x); }
double Acos(double x) { return std::acos(x); }
// atan2(x, 1.0) equals atan(x). After truncation, atan can only give -1, 0 or 1.
double Atan(double x) { return std::atan2(x, 1.0); }
double Ceil(double x) { return std::ceil(x); }
double Floor(double x) { return std::floor(x); }
double Sqrt(double x) { return std::sqrt(x); }
double Log(double x) { return std::log(x); }
double Log10(double x) { return std::log10(x); }
double Exp(double x) { return std::exp(x); }
// With whole-number arguments and results, deg(1) gives 57.
double Deg(double x) { return x / kRadiansPerDegree; }
// rad(90) computes 1.5707..., which gives 1.
double Rad(double x) { return x * kRadiansPerDegree; }

// The library table sits below the key and value pushed here, so SetTable(-3) stores the entry in
// it. pi is 3 because script numbers are integers.
int MathInit(CLuaState* state) {
  state->PushString("pi");
  state->PushNumber(3);
  state->SetTable(-3);
  return 0;
}

// Argument 1 is checked before argument 2.
template <double (*F)(double, double)>
int Binary(CLuaState* state) {
  // C++ leaves the order in which function arguments are evaluated unspecified, so argument 1 is
  // read into a variable first.
  const double first = CheckArg(*state, 1);
  return Result(state, F(first, CheckArg(*state, 2)));
}

double Atan2(double y, double x) { return std::atan2(y, x); }
// fmod keeps the sign of a: mod(-7, 3) gives -1. mod(7, 0) yields NaN, which Truncate turns into
// 0.
double Mod(double a, double b) { return std::fmod(a, b); }

int MathFrexp(CLuaState* state) {
  int exponent = 0;
  // The mantissa lies in [0.5, 1) in magnitude and truncates to 0. So frexp(12) gives 0 and 4,
  // since 12 = 0.75 * 2^4.
  const double mantissa = std::frexp(CheckArg(*state, 1), &exponent);
  state->PushNumber(Truncate(mantissa));
  state->PushNumber(exponent);
  return 2;
}

int MathLdexp(CLuaState* state) {
  // Here argument 2 is read before argument 1, so a bad argument 2 is reported first. For example,
  // ldexp(3, 2) gives 12.
  const double exponent = CheckArg(*state, 2);
  return Result(state, std::ldexp(CheckArg(*state, 1), static_cast<int>(exponent)));
}

// The product lies in [0, 1) before Result truncates it.
int MathRandom(CLuaState* state) { return Result(state, (win::rand() % 32767) * (1.0 / 32767)); }

int MathRandomSeed(CLuaState* state) {
  // The int step keeps negative seeds defined: -1 becomes the seed 4294967295.
  win::srand(static_cast<unsigned int>(static_cast<int>(CheckArg(*state, 1))));
  return 0;
}

// Argument 1 when it is a string (a number is not).
const char* StringArg(CLuaState& state) { return state.Type(1) == NKestrand::kLuaString ? state.ToString(1) : nullptr; }

// A missing argument or a non-string argument pushes nothing. If no SkarnelManager plugin is
// found, the call does nothing.
int SelectClient(CLuaState* state) {
  const char* name = StringArg(*state);
  if (!name) return 0;
  if (auto* server = NKestrand::PluginManager().Find<ISkarnelServer>("SkarnelManager")) server->SelectClient(name);
  return 0;
}

int WorldLoad(CLuaState* state) {
  const char* name = StringArg(*state);
  if (!name) return 0;
  NSkarnel::IWorldManager* worlds = NSkarnel::GetWorldManager();
  try {
    // CompleteLoad runs only when Load did not throw.
    worlds->Load(worlds->GetLoadContext(0), name);
    worlds->CompleteLoad();
  } catch (NSkarnel::IBaseException* e) {
    e->Report("missions/ScriptLibraries", __LINE__);
    e->Release();
  }
  return 0;
}

int WorldDestroy(CLuaState*) {
  NSkarnel::GetWorldManager()->Destroy();
  return 0;
}

using NKestrand::kLibBegin, NKestrand::kLibOpen, NKestrand::kLibClose, NKestrand::kLibFunction, NKestrand::kLibInit,
    NKestrand::kLibEnd;

// Each kLibOpen is matched by a kLibClose, and the list ends with kLibEnd. The kLibInit entry runs
// MathInit while the math table is open.
const SLibraryEntry kMathLibrary[] = {
    {kLibBegin, nullptr, nullptr},
    {kLibOpen, "math", nullptr},
    {kLibInit, "*", MathInit},
    {kLibFunction, "abs", Unary<Abs>},
    {kLibFunction, "sin", Unary<Sin>},
    {kLibFunction, "cos", Unary<Cos>},
    {kLibFunction, "tan", Unary<Tan>},
    {kLibFunction, "asin", Unary<Asin>},
    {kLibFunction, "acos", Unary<Acos>},
    {kLibFunction, "atan", Unary<Atan>},
    {kLibFunction, "atan2", Binary<Atan2>},
    {kLibFunction, "ceil", Unary<Ceil>},
    {kLibFunction, "floor", Unary<Floor>},
    {kLibFunction, "mod", Binary<Mod>},
    {kLibFunction, "frexp", MathFrexp},
    {kLibFunction, "ldexp", MathLdexp},
    {kLibFunction, "sqrt", Unary<Sqrt>},
    {kLibFunction, "log", Unary<Log>},
    {kLibFunction, "log10", Unary<Log10>},
    {kLibFunction, "exp", Unary<Exp>},
    {kLibFunction, "deg", Unary<Deg>},
    {kLibFunction, "rad", Unary<Rad>},
    {kLibFunction, "random", MathRandom},
    {kLibFunction, "randomseed", MathRandomSeed},
    {kLibClose, nullptr, nullptr},
    {kLibEnd, nullptr, nullptr},
};

// The two Opens before Load and Destroy nest WorldManager inside Skarnel, which is why two Closes
// follow.
const SLibraryEntry kEngineLibrary[] = {
    {kLibBegin, nullptr, nullptr},
    {kLibOpen, "SkarnelManager", nullptr},
    {kLibFunction, "SelectClient", SelectClient},
    {kLibClose, nullptr, nullptr},
    {kLibOpen, "Skarnel", nullptr},
    {kLibOpen, "WorldManager", nullptr},
    {kLibFunction, "Load", WorldLoad},
    {kLibFunction, "Destroy", WorldDestroy},
    {kLibClose, nullptr, nullptr},
    {kLibClose, nullptr, nullptr},
    {kLibEnd, nullptr, nullptr},
};

// The lambda runs once during static initialisation of this translation unit. g_registered exists
// only to make it run.
const bool g_registered = [] {
  NKestrand::ScriptManager().RegisterLibrary(kMathLibrary);
  NKestrand::ScriptManager().RegisterLibrary(kEngineLibrary);
  return true;
}();
}  // namespace
