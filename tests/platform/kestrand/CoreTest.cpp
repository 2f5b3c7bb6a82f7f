/*
 * Tests startup registration: a text of the form "Name: Dep, Dep" is parsed into a name and its
 * dependencies. A registry runs each registered init after the components it depends on and
 * reports a cycle without running anything. It runs the finalizers of started components in
 * reverse order, and init code writes its progress into the stream it is given. The file also
 * covers a plugin registry looked up by name and interface type, and an exception that collects
 * key/value info and writes a crash report file.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "kestrand/Core.h"
#include "kestrand/Exception.h"

using namespace NKestrand;

namespace {
// Registers one init per text that records its own name, so the returned list is the order the
// registry ran them in; a cycle's message goes into `cycle`, and the exception is not rethrown.
std::vector<std::string> InitOrder(const std::vector<const char*>& texts, std::string* cycle = nullptr) {
  CInitRegistry reg;
  std::vector<std::string> ran;
  for (const char* t : texts) {
    std::string name, unused;
    std::vector<std::string> deps;
    ParseRegistrationText(t, name, deps);
    // No finalizer is given; only the init order is under test.
    reg.Register([&ran, name](std::ostream& out) { ran.push_back(name); out << name << " init\n"; }, nullptr, t);
  }
  std::ostringstream out;
  try {
    reg.Initialize(out);
  } catch (const CException& e) {
    if (cycle) *cycle = e.Text();
  }
  return ran;
}
}  // namespace

// The cases cover a colon with and without a following space, no colon at all, and a trailing
// colon, which gives an empty dependency list.
TEST(RegistrationText, ParsesNameAndDependencies) {
  struct Case {
    const char* text;
    const char* name;
    std::vector<std::string> deps;
  } cases[] = {
      {"SkarnelManager: Application", "SkarnelManager", {"Application"}},
      {"UserFiles:Application", "UserFiles", {"Application"}},
      {"Application", "Application", {}},
      {"StartMenu: Plexa, SkarnelExtension, Mission, WebInterface, SkarnelManager, Application",
       "StartMenu",
       {"Plexa", "SkarnelExtension", "Mission", "WebInterface", "SkarnelManager", "Application"}},
      {"Intro:", "Intro", {}},
  };
  for (const auto& c : cases) {
    std::string name;
    std::vector<std::string> deps;
    ParseRegistrationText(c.text, name, deps);
    EXPECT_EQ(name, c.name) << c.text;
    EXPECT_EQ(deps, c.deps) << c.text;
  }
}

// Besides the first two places, only the pairs that dependencies force are checked, since
// components without a mutual constraint may run in either order.
TEST(DelayedInitialization, RunsEachComponentAfterItsDependencies) {
  // The program's registrations, in the order of static initialisation.
  auto order = InitOrder({"Intro: Plexa, SkarnelManager, Application", "MainGame: SkarnelManager, Application",
                          "Application", "CV2ExtLoader: SkarnelManager",
                          "StartMenu: Plexa, SkarnelExtension, Mission, WebInterface, SkarnelManager, Application",
                          "UserFiles:Application", "SkarnelManager: Application", "ScenarioManager: StartMenu",
                          "SkarnelExtension: SkarnelManager"});
  auto pos = [&](const std::string& n) { return std::find(order.begin(), order.end(), n) - order.begin(); };
  ASSERT_EQ(order.size(), 9u);
  // The only component with no dependencies runs first, even though it was registered third.
  EXPECT_EQ(order[0], "Application");
  EXPECT_EQ(order[1], "SkarnelManager");
  EXPECT_LT(pos("SkarnelManager"), pos("Intro"));
  EXPECT_LT(pos("SkarnelManager"), pos("CV2ExtLoader"));
  EXPECT_LT(pos("SkarnelExtension"), pos("StartMenu"));
  EXPECT_LT(pos("StartMenu"), pos("ScenarioManager"));
}

// A dependency on a name never registered is skipped rather than blocking the component; with no
// other constraints, components run in registration order.
TEST(DelayedInitialization, IgnoresUnknownDependenciesAndKeepsRegistrationOrder) {
  EXPECT_EQ(InitOrder({"B: Nowhere", "A", "C: A, Missing"}), (std::vector<std::string>{"B", "A", "C"}));
}

// A cycle stops everything, so even "Free", which is outside the cycle, is not run; the message
// names only the cycle's members.
TEST(DelayedInitialization, ReportsACycleWithItsMembersAndRunsNothing) {
  std::string cycle;
  auto order = InitOrder({"Free", "A: B", "B: C", "C: A"}, &cycle);
  EXPECT_TRUE(order.empty());
  EXPECT_NE(cycle.find("dependency cycle"), std::string::npos);
  for (const char* n : {"A", "B", "C"}) EXPECT_NE(cycle.find(n), std::string::npos) << cycle;
  EXPECT_EQ(cycle.find("Free"), std::string::npos);
}

// B throws, so C, which depends on it, never starts; Finalize then exits B and A in reverse order,
// including B, whose init failed after it had started.
TEST(DelayedInitialization, FinalizesStartedComponentsInReverseEvenAfterAFailure) {
  CInitRegistry reg;
  std::vector<std::string> log;
  reg.Register([&](std::ostream&) { log.push_back("init A"); }, [&] { log.push_back("exit A"); }, "A");
  reg.Register([&](std::ostream&) { log.push_back("init B"); throw CException(0, "Error loading archives!"); },
               [&] { log.push_back("exit B"); }, "B: A");
  reg.Register([&](std::ostream&) { log.push_back("init C"); }, [&] { log.push_back("exit C"); }, "C: B");
  std::ostringstream out;
  EXPECT_THROW(reg.Initialize(out), CException);
  reg.Finalize(out);
  EXPECT_EQ(log, (std::vector<std::string>{"init A", "init B", "exit B", "exit A"}));
}

// The stream receives the init's text exactly, with nothing added by the registry.
TEST(DelayedInitialization, WritesProgressIntoTheGivenStream) {
  CInitRegistry reg;
  reg.Register([](std::ostream& out) { out << "CMainGame init...\n"; }, nullptr, "MainGame");
  std::ostringstream out;
  reg.Initialize(out);
  EXPECT_EQ(out.str(), "CMainGame init...\n");
}

// A lookup must match both the name and the interface type: the right name with the wrong type
// gives null.
TEST(PluginManager, FindsByNameAndInterfaceType) {
  struct IFoo {
    int v = 1;
  };
  struct IBar {};
  CPluginManager pm;
  IFoo foo;
  pm.Register<IFoo>("Corvala2", &foo);
  EXPECT_EQ(pm.Find<IFoo>("Corvala2"), &foo);
  EXPECT_EQ(pm.Find<IBar>("Corvala2"), nullptr);
  EXPECT_EQ(pm.Find<IFoo>("Other"), nullptr);
  pm.Remove("Corvala2");
  EXPECT_EQ(pm.Find<IFoo>("Corvala2"), nullptr);
}

// A second AddInfo with the same key replaces the value instead of adding an entry; Report writes
// the message and each "key: value" line into a file in the configured folder and returns its
// path.
TEST(Exception, CollectsInfoAndWritesACrashFile) {
  CException e(0, "could not initialize 3D engine");
  e.AddInfo("savegame", "no");
  e.AddInfo("savegame", "failed");
  ASSERT_NE(e.FindInfo("savegame"), nullptr);
  EXPECT_EQ(*e.FindInfo("savegame"), "failed");
  EXPECT_EQ(e.Info().size(), 1u);
  std::string dir = ::testing::TempDir();
  ConfigureExceptionDialog("folder", dir.c_str());
  // The server setting is only stored and read back here.
  ConfigureExceptionDialog("server", "https://crash.example.invalid/report");
  std::string path = e.Report();
  ASSERT_FALSE(path.empty());
  std::ifstream f(path);
  std::string content((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  EXPECT_NE(content.find("could not initialize 3D engine"), std::string::npos);
  EXPECT_NE(content.find("savegame: failed"), std::string::npos);
  EXPECT_EQ(*GetExceptionDialogSetting("server"), "https://crash.example.invalid/report");
  std::remove(path.c_str());
}
