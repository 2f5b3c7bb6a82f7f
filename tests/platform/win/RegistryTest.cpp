/*
 * Tests a Windows-style registry that is kept in a text file under the user's config folder. The
 * fixture points XDG_CONFIG_HOME at a fresh temporary tree for each test, so every test starts
 * with no file. The tests check four things: values written through a key survive closing and
 * reopening it under other letter case; deleting keys and using closed or deleted handles give the
 * usual Windows error codes; bad names are refused; and a damaged file keeps only the lines it can
 * read.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/TempTree.h"
#include "win/Registry.h"

using namespace win;

namespace {
class RegistryTest : public ::testing::Test {
 protected:
  // Every registry call, and RegistryFile, then resolve their file inside the test's tree rather
  // than the user's real config folder.
  void SetUp() override { ::setenv("XDG_CONFIG_HOME", m_tree.Root().c_str(), 1); }
  void TearDown() override { ::unsetenv("XDG_CONFIG_HOME"); }

  // A failed create is recorded as a test failure but still returns the null key, so later calls
  // on it fail instead of crashing the test.
  static HKEY Create(const char* path, DWORD* disposition = nullptr) {
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr,
                              &key, disposition),
              ERROR_SUCCESS)
        << path;
    return key;
  }
  static LSTATUS Set(HKEY key, const char* name, DWORD type, const std::string& bytes) {
    return RegSetValueExA(key, name, 0, type, reinterpret_cast<const BYTE*>(bytes.data()), DWORD(bytes.size()));
  }
  // The stored bytes, or the status when the query fails.
  static std::string Query(HKEY key, const char* name, DWORD* type = nullptr) {
    DWORD size = 0;
    // The first call passes no buffer and asks only for the size. A nonzero status is turned into
    // text so it compares against expected strings: a missing value gives "status 2", the value of
    // ERROR_FILE_NOT_FOUND.
    if (LSTATUS s = RegQueryValueExA(key, name, nullptr, type, nullptr, &size)) return "status " + std::to_string(s);
    std::string data(size, '?');
    // The second call fills a buffer sized exactly by the first.
    RegQueryValueExA(key, name, nullptr, type, reinterpret_cast<BYTE*>(data.data()), &size);
    return data;
  }
  static std::string FileText() {
    std::ifstream f(RegistryFile());
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }

  TempTree m_tree{"registry"};
};
}  // namespace

TEST_F(RegistryTest, ValuesSurviveInTheFile) {
  DWORD disposition = 0;
  HKEY key = Create("Software\\Test\\App", &disposition);
  EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
  struct Case {
    const char* name;
    DWORD type;
    std::string bytes;
  } cases[] = {
      {"ApplicationName", REG_SZ, std::string("Corvala", 8)},
      {"Quoted", REG_SZ, std::string("say \"hi\" \\ there", 17)},
      {"Empty", REG_SZ, std::string("", 1)},
      {"Lines", REG_SZ, std::string("a\nb", 4)},  // not printable: kept as bytes
      {"Binary", REG_BINARY, std::string("\x00\xff\x10", 3)},
      {"Count", REG_DWORD, std::string("\x2a\x00\x00\x00", 4)},
      {"", REG_SZ, std::string("default", 8)},
  };
  // The REG_SZ byte counts include the terminating zero: "Empty" is a single zero byte, and the
  // nameless case sets the key's default value.
  for (const auto& c : cases) EXPECT_EQ(Set(key, c.name, c.type, c.bytes), ERROR_SUCCESS) << c.name;
  // "count" differs from "Count" only in letter case, so it replaces that value rather than adding
  // one; the expected bytes of case 5 are updated to match.
  EXPECT_EQ(Set(key, "count", REG_DWORD, std::string("\x07\x00\x00\x00", 4)), ERROR_SUCCESS);  // same name
  cases[5].bytes = std::string("\x07\x00\x00\x00", 4);
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);

  // Each key becomes a bracketed section, and a printable string is stored as quoted text without
  // its terminator.
  EXPECT_NE(FileText().find("[HKEY_CURRENT_USER\\Software\\Test\\App]\n\"ApplicationName\"=\"Corvala\"\n"),
            std::string::npos);
  // Opened again, from the file, with other letter case.
  key = Create("SOFTWARE\\test\\app\\", &disposition);
  // The other letter case and the trailing backslash still reach the key that was read back from
  // the file.
  EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
  for (const auto& c : cases) {
    DWORD type = 0;
    EXPECT_EQ(Query(key, c.name, &type), c.bytes) << c.name;
    EXPECT_EQ(type, c.type) << c.name;
  }
  EXPECT_EQ(Query(key, "Missing"), "status 2");

  // A 3-byte buffer is too small for the 8 stored bytes, so the call reports ERROR_MORE_DATA and
  // sets size to the length needed.
  DWORD size = 3;
  BYTE small[3];
  EXPECT_EQ(RegQueryValueExA(key, "ApplicationName", nullptr, nullptr, small, &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 8u);
  RegCloseKey(key);
}

TEST_F(RegistryTest, DeletingKeysAndRefusedCalls) {
  HKEY child = Create("Software\\Test\\App");
  HKEY parent = Create("Software\\Test");
  // A key that still has a key below it cannot be deleted.
  EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Test"), ERROR_ACCESS_DENIED);  // has a key below
  EXPECT_EQ(RegDeleteKeyA(parent, "App"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKeyA(parent, "App"), ERROR_FILE_NOT_FOUND);
  // A handle that is still open on a deleted key refuses writes with ERROR_KEY_DELETED.
  EXPECT_EQ(Set(child, "x", REG_SZ, std::string("1", 2)), ERROR_KEY_DELETED);
  EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Test"), ERROR_SUCCESS);
  // The root itself, named by an empty path, cannot be deleted.
  EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, ""), ERROR_ACCESS_DENIED);

  HKEY opened = nullptr;
  // Deleting Software\Test left its parent Software in place.
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Test", 0, KEY_QUERY_VALUE, &opened), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_QUERY_VALUE, &opened), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(opened), ERROR_SUCCESS);

  HKEY key = nullptr;
  // Control characters are refused in key names and in value names alike.
  EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Bad\nName", 0, nullptr, 0, 0, nullptr, &key, nullptr),
            ERROR_INVALID_PARAMETER);
  EXPECT_EQ(Set(parent, "Bad\tName", REG_SZ, std::string("", 1)), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegCloseKey(parent), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(child), ERROR_SUCCESS);
  // Closing a handle a second time, or using it afterwards, gives ERROR_INVALID_HANDLE.
  EXPECT_EQ(RegCloseKey(child), ERROR_INVALID_HANDLE);  // closed twice
  EXPECT_EQ(Set(child, "x", REG_SZ, std::string("1", 2)), ERROR_INVALID_HANDLE);
}

TEST_F(RegistryTest, ADamagedFileKeepsItsReadableLines) {
  // Only a and f are expected to survive. a ends in \r\n and still reads back. b has bad hex
  // digits, c a trailing comma, and d an unclosed quote. e sits under another root key, and the
  // nonsense line is skipped. The second Good section adds f to the same key.
  m_tree.Write("Kestrand Entertainment/Corvala 2 Sarn/registry.ini",
               "[HKEY_CURRENT_USER\\Good]\n\"a\"=\"1\"\r\n\"b\"=hex(3):zz\n\"c\"=hex(3):01,02,\n\"d\"=\"open\n"
               "[HKEY_LOCAL_MACHINE\\Other]\n\"e\"=\"2\"\nnonsense\n[HKEY_CURRENT_USER\\Good]\n\"f\"=hex(4):05,00,00,00\n");
  HKEY key = Create("Good");
  EXPECT_EQ(Query(key, "a"), std::string("1", 2));
  for (const char* name : {"b", "c", "d", "e"}) EXPECT_EQ(Query(key, name), "status 2") << name;
  EXPECT_EQ(Query(key, "f"), std::string("\x05\x00\x00\x00", 4));
  RegCloseKey(key);
}
