/*
 * Starts the game binary as a separate process, as a player would, with its own home folder, an
 * offscreen video driver and dummy audio, and checks that it runs as a single instance and quits
 * with exit code 0. Program wraps posix_spawn with stderr sent to a file, and offers a polling
 * wait that kills the process on timeout. WaitForText polls the game's log file in the same way.
 * The test needs this order: the first instance must have logged its start before the second is
 * spawned, so that the second finds it running and gives up.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/BuildTree.h"
#include "support/TempTree.h"

extern char** environ;

namespace {
// The game program run as a player would start it, with its own user folders.
class Program {
 public:
  // Every HOME and XDG_ variable is left out of the inherited environment and replaced by the temp
  // folder, so the log and lock files land under that home and not the user's.
  Program(const std::vector<std::string>& args, const std::string& home, const std::string& errFile) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
      std::string v = *e;
      if (v.rfind("HOME=", 0) == 0 || v.rfind("XDG_", 0) == 0) continue;
      env.push_back(v);
    }
    env.push_back("HOME=" + home);
    env.push_back("XDG_RUNTIME_DIR=" + home);
    env.push_back("SDL_VIDEODRIVER=offscreen");
    env.push_back("SDL_AUDIODRIVER=dummy");
    std::vector<std::string> argv = {BinaryPath("bin/Corvala2")};
    argv.insert(argv.end(), args.begin(), args.end());
    // The char pointers point into the strings of argv and env, which stay alive until posix_spawn
    // has returned.
    std::vector<char*> a, e;
    for (auto& s : argv) a.push_back(s.data());
    a.push_back(nullptr);
    for (auto& s : env) e.push_back(s.data());
    e.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // File descriptor 2 (stderr) is opened on errFile, truncated, so each run's error text can be
    // searched afterwards.
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // m_ok only says the spawn call succeeded, not that the game got far enough to run.
    m_ok = posix_spawn(&m_pid, a[0], &actions, nullptr, a.data(), e.data()) == 0;
    posix_spawn_file_actions_destroy(&actions);
  }
  bool Started() const { return m_ok; }
  void Signal(int sig) { ::kill(m_pid, sig); }
  // The exit code, or -1 when the program did not end within the time.
  int Wait(int seconds) {
    // Polls every 50 ms, so 20 tries per second: Wait(30) makes 600 tries; a process ended by a
    // signal gives -2.
    for (int i = 0; i < seconds * 20; ++i) {
      int status = 0;
      if (::waitpid(m_pid, &status, WNOHANG) == m_pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ::kill(m_pid, SIGKILL);
    ::waitpid(m_pid, nullptr, 0);
    return -1;
  }

 private:
  pid_t m_pid = 0;
  bool m_ok = false;
};

std::string ReadFile(const std::string& path) {
  std::ifstream f(path);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// Reads the whole file again on each poll; a file that does not exist yet reads as empty, so the
// poll just goes on.
bool WaitForText(const std::string& path, const std::string& text, int seconds) {
  for (int i = 0; i < seconds * 20; ++i) {
    if (ReadFile(path).find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}
}  // namespace

TEST(Program, RunsAsASingleInstanceAndEndsCleanlyWhenClosed) {
  TempTree home("program");
  std::string log = (home / ".local/share/Kestrand Entertainment/Corvala 2 Sarn/Run/Corvala2.log").string();
  Program first({"/novideo"}, home.Root().string(), (home / "first.err").string());
  ASSERT_TRUE(first.Started());
  // Only once the first instance has logged its start does it count as running, so the second
  // can't win the race.
  ASSERT_TRUE(WaitForText(log, "Game started...", 30)) << ReadFile((home / "first.err").string());

  Program second({}, home.Root().string(), (home / "second.err").string());
  ASSERT_TRUE(second.Started());
  EXPECT_EQ(second.Wait(30), 0);
  EXPECT_NE(ReadFile((home / "second.err").string()).find("Error: Corvala2 is already running!"), std::string::npos);

  // Closing the window (SDL turns the terminate signal into a quit request) ends with 0.
  first.Signal(SIGTERM);
  EXPECT_EQ(first.Wait(30), 0) << ReadFile((home / "first.err").string());
  std::string text = ReadFile(log);
  EXPECT_NE(text.find("SkarnelManager init..."), std::string::npos);
  EXPECT_NE(text.find("Startmenu init..."), std::string::npos);
  EXPECT_EQ(ReadFile((home / "first.err").string()).find("Exception"), std::string::npos);
}
