#pragma once
// A letter that carries a map: a 330 x 330 window of the world chart, cut from the chart's
// tiles, tinted sepia, laid over a wave picture and framed by a torn paper border, with a cross
// on the marked place. A treasure map shows only the pieces (of nine, 110 x 110 each) the player
// holds, each torn where its neighbour is missing; a script's letter shows the whole window
// around its position.

#include <cstdint>

#include "Simulation/Templates/Handles.h"
#include "plexa/Drawable.h"
#include "plexa/SigC.h"
#include "plexa/EngineTexture.h"

class IMapLetter;

class CTreasureMap : public NPlexa::CDrawable, public virtual SigC::Object {
 public:
  static constexpr int kWindow = 330;
  static constexpr int kPiece = 110;
  static constexpr int kTile = 256;
  static constexpr int kMapWidth = 4864;
  static constexpr int kMapHeight = 3840;
  static constexpr int kTexture = 768;
  static constexpr const char* kTileFiles = "images\\karte\\images\\map%i_%i.yor";
  static constexpr const char* kCrossFile = "images\\Kreuz0004.yor";
  static constexpr const char* kWavesFile = "images\\Wellentextur_Schatzkarte110x110.yor";
  static constexpr const char* kBorderFiles[4] = {"images\\Schatzkarte_Rand_oben.yor", "images\\Schatzkarte_Rand_unten.yor",
                                                  "images\\Schatzkarte_Rand_links.yor", "images\\Schatzkarte_Rand_rechts.yor"};

  static const std::string& StaticClassName();

  CTreasureMap(std::string name, NPlexa::CObject* parent, int id);
  const char* ClassName() const override { return StaticClassName().c_str(); }

  // Shows the letter and cuts its window from the chart; an unknown letter, or one without a
  // map, shows nothing.
  void SetLetter(CLetterHandle letter);
  CLetterHandle GetLetter() const { return m_letter; }
  // Where the window's top-left corner lies on the chart, and where the cross lies in the window.
  const NPlexa::CPoint& WindowPos() const { return m_window; }
  const NPlexa::CPoint& CrossPos() const { return m_cross; }
  NSkarnel::TextureHandle MapTexture() const { return m_map.Get(); }
  NPlexa::CPoint MapOrigin() const { return NPlexa::CPoint{m_originX, m_originY}; }

  // The window of a letter: for a treasure map the treasure lies at the centre of its piece;
  // a script's letter is centred on its position and moved by whole pieces to stay on the chart.
  static NPlexa::CPoint WindowFor(const IMapLetter& letter);
  // The sepia tone of a pixel (alpha kept).
  static uint32_t Sepia(uint32_t argb);

  void OnCreate() override;
  void OnResize() override {}
  void OnDestroy() override {}
  void OnDraw(NPlexa::CRenderData& render) override;

 private:
  void Assemble();
  void Draw(NPlexa::CRenderData& render, const IMapLetter& letter);

  CLetterHandle m_letter;
  NPlexa::CEngineTexture m_crossTex, m_waves;
  NPlexa::CEngineTexture m_borders[4];
  NPlexa::CEngineTexture m_map;
  int16_t m_originX = 0, m_originY = 0;
  NPlexa::CPoint m_window;
  NPlexa::CPoint m_cross;
};
