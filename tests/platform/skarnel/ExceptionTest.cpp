// The engine's exceptions: made by the factory, thrown as pointers, reported and disposed of.

#include <gtest/gtest.h>

#include <string>

#include "skarnel/Skarnel.h"

using namespace NSkarnel;

namespace {
class EngineExceptions : public ::testing::Test {
 protected:
  void SetUp() override {
    UseNullDevice(true);
    ASSERT_EQ(EnterSkarnel(0, 0, 1, 0, &factory, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 1), 1);
  }
  void TearDown() override {
    ExitSkarnel();
    UseNullDevice(false);
  }
  [[noreturn]] void Raise(int code, const char* source, int line) { throw factory->CreateGeneric(code, source, line); }

  IExceptionFactory* factory = nullptr;
};
}  // namespace

TEST_F(EngineExceptions, CarryCodeSourceAndLineIntoTheReport) {
  std::string report;
  try {
    Raise(12, "VlkAutoPtr", 67);
  } catch (IBaseException* e) {  // a generic exception is caught as the base type too
    ::testing::internal::CaptureStderr();
    e->Report("Corvala2", 825);
    report = ::testing::internal::GetCapturedStderr();
    e->Release();
  }
  for (const char* part : {"code 12", "VlkAutoPtr line 67", "Corvala2 line 825"})
    EXPECT_NE(report.find(part), std::string::npos) << report;
}

TEST_F(EngineExceptions, HandleReportsAndMayBeFollowedByRelease) {
  // Handle alone, Handle then Release, Release alone: each frees the exception exactly once
  // (the sanitizers see a double free or a leak).
  ::testing::internal::CaptureStderr();
  try {
    Raise(3, "Paint", 1);
  } catch (IGenericException* e) {
    e->Handle();
  }
  try {
    Raise(4, "Render", 2);
  } catch (IGenericException* e) {
    e->Handle();
    e->Release();
  }
  try {
    Raise(5, "Activate", 3);
  } catch (IGenericException* e) {
    e->Handle();
  }
  std::string report = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(report.find("code 3"), std::string::npos);
  EXPECT_NE(report.find("Render line 2"), std::string::npos);
  // The last handled exception is freed when the engine ends (TearDown).
}
