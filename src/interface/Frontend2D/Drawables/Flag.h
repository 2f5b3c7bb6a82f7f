#pragma once
// A waving flag: a nation, pirate or player flag resampled into 64 columns of 32 cells, each
// column a texture of its own (and a black one for its shadow), drawn one pixel wide on a sine
// wave that runs along the flag with a moving shadow. The fly end is cut a little in the upper
// rows, so the flag frays where it flutters most.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "plexa/Drawable.h"
#include "plexa/SigC.h"
#include "skarnel/TextureManager.h"
#include "yor/Yor.h"

class CFlag : public NPlexa::CDrawable, public virtual SigC::Object {
 public:
  static constexpr int kColumns = 64;
  static constexpr int kRows = 32;
  // The name that stands for the player's own flag ("0.bmp" of the run folder).
  static constexpr const char* kUserFlag = "-userflag-";

  static const std::string& StaticClassName();
  // The picture of a flag file: a file of the archives, or given by its full path one of the
  // player's own folders; decoded as a bitmap when its name ends in ".bmp". Null when it is
  // missing or too large; undecodable data raises the image library's exception.
  // maxBytes: the largest file read (the chart's logo takes at most 1 MiB).
  static std::unique_ptr<NYor::CImage> ReadPicture(const std::string& path, NSkarnel::ITextureManager& textures,
                                                   int maxBytes = 16 << 20);

  CFlag(std::string name, NPlexa::CObject* parent, int id);
  ~CFlag() override;
  const char* ClassName() const override { return StaticClassName().c_str(); }

  // Loads a picture of the archives, or the player's flag for kUserFlag, into the columns;
  // false (and unloaded) when it is missing or does not decode, or the engine cannot make
  // the textures.
  bool LoadFlag(const std::string& name);
  void Unload();
  bool IsLoaded() const { return m_loaded; }
  // The name of the loaded flag (the file's full path for the player's flag); "" unloaded.
  const std::string& FlagName() const { return m_flagName; }
  NSkarnel::TextureHandle ColumnTexture(int column) const { return m_columns[size_t(column)]; }
  NSkarnel::TextureHandle ShadowTexture(int column) const { return m_shadows[size_t(column)]; }

  // The cells of a picture of width x height ARGB pixels: kRows rows of kColumns cells, top
  // row first. A cell is the average colour of its pixels, opaque; cells without pixels and
  // those beyond a row's last cell are transparent.
  static std::vector<uint32_t> MakeCells(const uint32_t* argb, int width, int height);

  void OnDraw(NPlexa::CRenderData& render) override;
  void OnDestroy() override;

 private:
  std::array<NSkarnel::TextureHandle, kColumns> m_columns{};
  std::array<NSkarnel::TextureHandle, kColumns> m_shadows{};
  NSkarnel::ITextureManager* m_textureOwner = nullptr;
  bool m_loaded = false;
  std::string m_flagName;
};
