/*
 * A scroll bar drawable built from three internal child buttons: a decrease arrow, an increase
 * arrow and a drag button between them. Arrow clicks and the mouse wheel change the value by one
 * increment, and a press on the track pages by four increments and keeps paging on a timer.
 * Dragging is seen through an event filter on the drag button and maps the mouse position onto the
 * range. Every change goes through Change, which clamps, moves the drag button and signals only
 * when the value differs; SetValue and SetRange move it without a signal.
 */
#include "plexa/Slider.h"

#include <algorithm>

#include "plexa/ContextObject.h"
#include "plexa/PlexaFile.h"
#include "plexa/RenderData.h"
#include "plexa/SkarnelClient.h"
#include "plexa/Text.h"

namespace NPlexa {
namespace {
// Each part is named after the slider plus a suffix, marked internal and given the slider font.
CButton* MakePart(CSlider* slider, const char* suffix) {
  auto* b = new CButton(slider->Name() + suffix, slider);
  b->SetFlag(CDrawable::FLAG_INTERNAL, true);
  b->SetFontName("FONT_SLIDER");
  return b;
}
}  // namespace

CSlider::CSlider(std::string name, CObject* parent, int id) : CDrawable(std::move(name), parent, id) {
  m_decrease = MakePart(this, "_Dec");
  m_increase = MakePart(this, "_Inc");
  m_drag = MakePart(this, "_Drag");
  // Holding an arrow repeats its click, with a delay of 250 and a rate of 200.
  for (CButton* arrow : {m_decrease, m_increase}) {
    arrow->Repeat(true);
    arrow->RepeatDelay(250);
    arrow->RepeatRate(200);
  }
  m_decrease->ConnectClicked([this] { Change(m_value - m_increment); });
  m_increase->ConnectClicked([this] { Change(m_value + m_increment); });
  // The drag button's mouse events reach EventFilter before the button handles them.
  m_drag->InstallEventFilter(this);
  ApplyPictures();
  RecalcIncrement();
}

CSlider::~CSlider() { StopTrackRepeat(); }

void CSlider::SetRange(int min, int max) {
  // Reversed bounds are swapped, so SetRange(10, 0) gives 0..10. The increment is not recomputed
  // here.
  if (min > max) std::swap(min, max);
  m_min = min;
  m_max = max;
  m_value = std::clamp(m_value, m_min, m_max);
  RecalcDragbutton();
}

void CSlider::SetValue(int value) {
  m_value = std::clamp(value, m_min, m_max);
  RecalcDragbutton();
}

void CSlider::Change(int value) {
  value = std::clamp(value, m_min, m_max);
  // A value that is unchanged after clamping emits nothing, so pressing an arrow at either end is
  // silent.
  if (value == m_value) return;
  m_value = value;
  RecalcDragbutton();
  m_valueChanged.emit(m_value);
}

void CSlider::RecalcIncrement() {
  // The range is computed in 64 bits so that it cannot overflow. The increment is one fifth of the
  // range, kept between 1 and 32: 0..100 gives 20, 0..3 gives 1 and 0..1000 gives 32.
  const long long range = (long long)m_max - m_min;
  m_increment = int(std::clamp<long long>(range / 5, 1, 32));
}

void CSlider::ApplyPictures() {
  // The arrow glyphs serve as captions only while no image is set for that part.
  m_decrease->SetCaption(m_decImage.empty() ? (m_horizontal ? u"\u25C0" : u"\u25B2") : u"");
  m_increase->SetCaption(m_incImage.empty() ? (m_horizontal ? u"\u25B6" : u"\u25BC") : u"");
  CButton* parts[3] = {m_decrease, m_increase, m_drag};
  const std::string* images[3] = {&m_decImage, &m_incImage, &m_dragImage};
  for (int i = 0; i < 3; ++i)
    if (!images[i]->empty()) parts[i]->LoadImage(*images[i]);
}

void CSlider::Layout() {
  const int w = Width(), h = Height();
  const int thick = m_horizontal ? h : w, length = m_horizontal ? w : h;
  // The arrow length is arrowsize, or else the bar's thickness, and never more than a third of the
  // bar's length. A horizontal bar of 200x20 gets arrows 20 wide at 0 and 180, a track of 160 and
  // a drag button of 20.
  const int arrow = std::min(m_arrowSize > 0 ? m_arrowSize : thick, length / 3);
  auto place = [&](CButton* b, int along, int size) {
    if (m_horizontal) {
      b->SetPos(along, 0);
      b->SetSize(size, h);
    } else {
      b->SetPos(0, along);
      b->SetSize(w, size);
    }
  };
  place(m_decrease, 0, arrow);
  place(m_increase, length - arrow, arrow);
  const int track = std::max(0, length - 2 * arrow);
  const int drag = std::min(m_dragSize > 0 ? m_dragSize : thick, track);
  place(m_drag, arrow, drag);
  // The drag button is first placed at the start of the track, then moved to match the value.
  RecalcDragbutton();
}

void CSlider::RecalcDragbutton() {
  const int length = m_horizontal ? Width() : Height();
  const int arrow = m_horizontal ? m_decrease->Width() : m_decrease->Height();
  const int drag = m_horizontal ? m_drag->Width() : m_drag->Height();
  // The room is the part of the track left after the drag button: 200 - 2*20 - 20 = 140. A value
  // of 50 in 0..100 then puts the drag button at 20 + 50*140/100 = 90. An empty range keeps it at
  // the start of the track.
  const int room = std::max(0, length - 2 * arrow - drag);
  const long long range = (long long)m_max - m_min;
  const int at = arrow + (range > 0 ? int(((long long)m_value - m_min) * room / range) : 0);
  if (m_horizontal)
    m_drag->SetPos(at, 0);
  else
    m_drag->SetPos(0, at);
}

int CSlider::Along(CPoint point) const {
  const CPoint abs = AbsPos();
  return m_horizontal ? point.x - abs.x : point.y - abs.y;
}

bool CSlider::EventFilter(CObject* target, CEvent* event) {
  if (target != m_drag) return false;
  const int type = event->Type();
  if (type != EVENT_MOUSE_DOWN && type != EVENT_MOUSE_MOVE && type != EVENT_MOUSE_UP) return false;
  auto* mouse = static_cast<CMouseEvent*>(event);
  if (type == EVENT_MOUSE_DOWN) {
    if (!(mouse->Buttons() & MOUSE_LEFT)) return false;
    m_dragging = true;
    // The grab offset is where inside the drag button the press landed, so the button does not
    // jump under the mouse.
    m_grab = Along(mouse->Point()) - (m_horizontal ? m_drag->Pos().x : m_drag->Pos().y);
    return false;  // the button shows itself pressed
  }
  if (type == EVENT_MOUSE_UP) {
    if (m_dragging) {
      m_dragging = false;
      // The released signal fires once per drag, with the final value.
      m_released.emit(m_value);
    }
    return false;
  }
  if (!m_dragging) return false;
  const int length = m_horizontal ? Width() : Height();
  const int arrow = m_horizontal ? m_decrease->Width() : m_decrease->Height();
  const int drag = m_horizontal ? m_drag->Width() : m_drag->Height();
  const int room = length - 2 * arrow - drag;
  // With no room left, the move is swallowed without changing the value.
  if (room <= 0) return true;
  const int at = std::clamp(Along(mouse->Point()) - m_grab - arrow, 0, room);
  const long long range = (long long)m_max - m_min;
  // The value is rounded to the nearest step: a room of 140, a range of 100 and the mouse at 70
  // give (7000 + 70) / 140 = 50.
  Change(m_min + int((at * range + room / 2) / room));
  // Moves during a drag are consumed, so the button itself does not see them.
  return true;
}

void CSlider::StopTrackRepeat() {
  // The timer is removed only through the current context's timer manager.
  if (m_trackTimer)
    if (CSkarnelClient* client = CContextObject::Context()) client->GetTimerManager().RemoveTimer(m_trackTimer);
  m_trackTimer = 0;
}

bool CSlider::OnMouseDown(CMouseEvent* event) {
  if (!(event->Buttons() & MOUSE_LEFT) || !IsEnabled()) return false;
  const int along = Along(event->Point());
  const int dragAt = m_horizontal ? m_drag->Pos().x : m_drag->Pos().y;
  // The side of the press sets the paging direction; a page is four increments, so an increment of
  // 20 gives 80.
  m_trackDirection = along < dragAt ? -1 : 1;
  const int page = std::max(m_increment * 4, 1);
  Change(m_value + m_trackDirection * page);
  StopTrackRepeat();
  if (CSkarnelClient* client = CContextObject::Context())
    m_trackTimer = client->GetTimerManager().SetTimer(this, m_trackRate, true);
  return true;
}

bool CSlider::OnMouseUp(CMouseEvent*) {
  StopTrackRepeat();
  return true;
}

void CSlider::OnCaptureLost() { StopTrackRepeat(); }

void CSlider::OnTimer(CTimerEvent* event) {
  // Timers other than the track timer are ignored.
  if (event->Id() != m_trackTimer) return;
  const int dragAt = m_horizontal ? m_drag->Pos().x : m_drag->Pos().y;
  const int along = m_horizontal ? WindowManager()->GetMousePos().x - AbsPos().x : WindowManager()->GetMousePos().y - AbsPos().y;
  // Paging stops once the drag button reaches the mouse.
  if ((m_trackDirection < 0 && along >= dragAt) || (m_trackDirection > 0 && along <= dragAt + (m_horizontal ? m_drag->Width() : m_drag->Height()))) {
    StopTrackRepeat();
    return;
  }
  Change(m_value + m_trackDirection * std::max(m_increment * 4, 1));
}

bool CSlider::OnMouseWheel(CMouseEvent* event) {
  // A negative wheel delta raises the value by one increment and a positive one lowers it.
  Change(m_value + (event->WheelDelta() < 0 ? m_increment : -m_increment));
  return true;
}

void CSlider::OnResize() { Layout(); }
void CSlider::OnShow() { RecalcDragbutton(); }

bool CSlider::LoadProperties(CPlexaFile& file) {
  if (!CDrawable::LoadProperties(file)) return false;
  // Every property is read before anything is applied. SetRange runs before SetValue so the stored
  // value is clamped into the new range; the increment, captions and layout then follow from the
  // values read.
  m_horizontal = file.HasFlag("horizontal");
  const int min = file.GetInt("min", m_min), max = file.GetInt("max", m_max);
  m_arrowSize = file.GetInt("arrowsize", m_arrowSize, 0, 1024);
  m_dragSize = file.GetInt("dragsize", m_dragSize, 0, 1024);
  m_decImage = file.GetString("decimage", m_decImage);
  m_incImage = file.GetString("incimage", m_incImage);
  m_dragImage = file.GetString("dragimage", m_dragImage);
  m_trackColor = file.GetColor("trackcolor", m_trackColor);
  SetRange(min, max);
  SetValue(file.GetInt("value", m_value));
  RecalcIncrement();
  ApplyPictures();
  Layout();
  // Any property that failed to parse makes loading fail, although the defaults were still
  // applied.
  return !file.Failed();
}

bool CSlider::SaveProperties(CPlexaFile& file) const {
  CDrawable::SaveProperties(file);
  if (m_horizontal) file.SetFlag("horizontal");
  file.Set("min", std::to_string(m_min));
  file.Set("max", std::to_string(m_max));
  file.Set("value", std::to_string(m_value));
  // Zero sizes and empty images are left off the line; the track colour is always written.
  if (m_arrowSize) file.Set("arrowsize", std::to_string(m_arrowSize));
  if (m_dragSize) file.Set("dragsize", std::to_string(m_dragSize));
  if (!m_decImage.empty()) file.Set("decimage", m_decImage);
  if (!m_incImage.empty()) file.Set("incimage", m_incImage);
  if (!m_dragImage.empty()) file.Set("dragimage", m_dragImage);
  file.Set("trackcolor", FormatColor(m_trackColor));
  return true;
}

void CSlider::Copy(CDrawable* target) const {
  CDrawable::Copy(target);
  auto* t = dynamic_cast<CSlider*>(target);
  // A target of another class gets only the base copy.
  if (!t) return;
  t->m_horizontal = m_horizontal;
  t->m_arrowSize = m_arrowSize;
  t->m_dragSize = m_dragSize;
  t->m_decImage = m_decImage;
  t->m_incImage = m_incImage;
  t->m_dragImage = m_dragImage;
  t->m_trackColor = m_trackColor;
  // The increment is copied as it is, because SetRange below does not recompute it.
  t->m_increment = m_increment;
  t->m_trackRate = m_trackRate;
  t->SetRange(m_min, m_max);
  t->SetValue(m_value);
  t->ApplyPictures();
  t->Layout();
}

void CSlider::OnDraw(CRenderData& render) {
  const CRect box = AbsRect();
  // Only the track and its frame are drawn here; the three buttons are drawables of their own.
  render.FillRect(box, m_trackColor);
  render.DrawFrame(box, 0xFF1E140Cu);
}

}  // namespace NPlexa
