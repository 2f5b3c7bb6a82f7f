#pragma once
// The course of a convoy on the sea chart: a dot every 20 pixels along the route and, when the
// route ends at open sea rather than in a town, a rocking buoy at its end. The page sizes and
// places the drawable to the route's bounding rectangle; the dots are worked out once per
// route and the drawable never takes the mouse.

#include <memory>
#include <string>
#include <vector>

#include "Frontend2D/Drawables/MappedPart.h"
#include "plexa/Animation.h"
#include "plexa/Drawable.h"

class CSeekarteRoute : public NPlexa::CDrawable {
 public:
  static constexpr int kStep = 20;
  static constexpr const char* kMarkerPicture = "imagesSD\\Cv2_Seekarte_Routenmarker.yor";
  static constexpr const char* kBuoyAnimation = "scripts\\Cv2_Anim_Boje_0020.anim";
  static const std::string& StaticClassName();

  CSeekarteRoute(std::string name, NPlexa::CObject* parent, int id);
  ~CSeekarteRoute() override;
  const char* ClassName() const override { return StaticClassName().c_str(); }

  // Copies count points of the three lines (relative to the drawable) and lays the dots out
  // along the middle one.
  void SetRoute(const NPlexa::CPoint* line0, const NPlexa::CPoint* line1, const NPlexa::CPoint* line2, int count);
  const std::vector<NPlexa::CPoint>& MarkerPoints() const { return m_markers; }
  // Appends the dots of one segment from s to e, step n apart, s included and e not.
  static void AddSegmentMarkers(const NPlexa::CPoint& s, const NPlexa::CPoint& e, int n,
                                std::vector<NPlexa::CPoint>& out);

  bool m_bEndBuoy = false;

  void OnCreate() override;
  void OnDraw(NPlexa::CRenderData& render) override;
  void OnClip(NPlexa::CRect& clip) override;
  void OnHit(NPlexa::CHitEvent*) override {}

 private:
  std::vector<NPlexa::CPoint> m_lines[3];
  std::vector<NPlexa::CPoint> m_markers;
  CMappedPart m_marker;
  std::unique_ptr<NPlexa::CAnimation> m_buoy;
};
