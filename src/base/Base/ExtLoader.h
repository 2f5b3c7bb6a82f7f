#pragma once
// The loader of the engine extension: its 14 feature slots and its named options.

#include <cstdint>

namespace NVlkExt {
class IExtension;
}

constexpr int EXT_FEATURE_COUNT = 14;

class CCV2ExtLoader {
 public:
  // Loads the extension; throws CException when it cannot.
  CCV2ExtLoader();
  // Over an extension made elsewhere (a test's own), which the loader does not release.
  explicit CCV2ExtLoader(NVlkExt::IExtension* extension);
  ~CCV2ExtLoader();
  CCV2ExtLoader(const CCV2ExtLoader&) = delete;
  CCV2ExtLoader& operator=(const CCV2ExtLoader&) = delete;

  // The feature object of an enabled feature, marked in use; nullptr otherwise or when the
  // extension does not have it.
  void* GetFeature(int index);
  bool IsFeatureEnabled(int index) const;
  bool IsFeatureInUse(int index) const;
  // Changes the enabled flag of a feature that is not yet in use.
  void EnableFeature(int index, bool enable);
  void ExitResources();
  void InitResources();
  int GetIntOption(const char* name);
  bool GetBoolOption(const char* name);

 private:
  // Every feature enabled, none in use.
  void ResetFlags();

  NVlkExt::IExtension* m_extension = nullptr;
  bool m_ownsExtension = true;
  uint8_t m_enabled[EXT_FEATURE_COUNT];
  uint8_t m_inUse[EXT_FEATURE_COUNT];
};

// The single loader, created on first use.
CCV2ExtLoader*& GetExtLoader();
void DestroyExtLoader();
