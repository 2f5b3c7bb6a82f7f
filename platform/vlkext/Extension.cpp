#include "vlkext/Extension.h"

#include "vlkext/Options.h"

namespace NVlkExt {
namespace {
class CExtension final : public IExtension {
 public:
  CExtension() { m_options.Load(COptions::DefaultPath()); }
  ~CExtension() override = default;

  // No feature is built yet; callers treat every slot as absent.
  void* GetFeature(int) override { return nullptr; }
  void ExitResources() override {}
  void InitResources() override {}
  int GetIntOption(const char* name) override { return m_options.GetInt(name); }
  bool GetBoolOption(const char* name) override { return m_options.GetBool(name); }

 private:
  COptions m_options;
};
}  // namespace

IExtension* CV2Extension(NSkarnel::IExceptionFactory*, NSkarnel::IRenderer*, NSkarnel::IRenderer2D*,
                         NSkarnel::IRenderer3D*, NSkarnel::ITextureManager*, NSkarnel::IScene*) {
  return new CExtension();
}

void ReleaseExtension(IExtension* extension) { delete static_cast<CExtension*>(extension); }

}  // namespace NVlkExt
