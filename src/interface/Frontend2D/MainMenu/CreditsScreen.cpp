/*
 * Builds and runs the credits roll. Setup loads the screen and a roll screen inside the scroll
 * window, hides the text and picture templates, then runs the credits script in a fresh sandboxed
 * script state. The seven registered functions reach the screen through a global and append copies
 * of the templates one below another, which grows the roll. Afterwards a filter on the root object
 * turns each frame event into Scroll. Scroll moves the roll up by an averaged pixel count, fades
 * texts near the window's edges and restarts the roll below the window once it has passed. Close
 * and ResetControls clear the global, so script calls made outside the screen's life do nothing.
 */
#include "Frontend2D/MainMenu/CreditsScreen.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Base/ArchiveFile.h"
#include "Frontend2D/Drawables/ResolutionLayout.h"
#include "Frontend2D/Drawables/ScrollObject.h"
#include "kestrand/Logging.h"
#include "kestrand/LuaState.h"
#include "kestrand/ScriptManager.h"
#include "plexa/ContextObject.h"
#include "plexa/DrawableFactory.h"
#include "plexa/Event.h"
#include "plexa/SkarnelClient.h"
#include "plexa/StaticImg.h"
#include "plexa/StringManager.h"
#include "plexa/Text.h"
#include "plexa/TextBoxEx.h"
#include "win/Time.h"
#include "yor/Yor.h"

namespace {
// The screen the script functions append to. The constructor and Setup set it, ResetControls and
// the destructor clear it, and the script functions read it through Current().
CCreditsScreen* g_pCredits = nullptr;

// Indexed by ETextKind, so the order must match TEXT_TITLE to TEXT_TEXT; Setup looks up the last
// one as an extended text box.
constexpr const char* kTemplateNames[CCreditsScreen::TEXT_KIND_COUNT] = {"CR_Title", "CR_subtitle", "CR_name", "CR_text"};
// Room for the script's calls; the script layer grows it as needed.
constexpr int kStackSize = 64;

// The size of a picture of the archives; (0, 0) when it cannot be read.
NPlexa::CPoint PictureSize(const std::string& file) {
  // The archive file is read whole, up to kMaxPictureBytes, and decoded only to learn its size.
  // The decoder throws an interface pointer; it is released and the picture counts as unreadable.
  std::vector<uint8_t> bytes;
  if (!CArchiveFile::ReadAll(file, CCreditsScreen::kMaxPictureBytes, bytes)) return {};
  try {
    const std::unique_ptr<NYor::CImage> image = NYor::DecodeImage(bytes.data(), bytes.size(), file.c_str());
    if (image) return NPlexa::CPoint{image->Width(), image->Height()};
  } catch (NYor::IYorException* e) {
    e->Release();
  }
  return {};
}

// The script's arguments: a string (a number is no text key) and a number (an integer or a float).
bool StringArg(NKestrand::CLuaState* L, int index, std::string& out) {
  // Only a real string is taken, so a number is not turned into text and used as a key. A key
  // longer than kMaxKeyBytes is refused whole rather than cut.
  if (L->Type(index) != NKestrand::kLuaString) return false;
  const std::string_view text = L->ToStringView(index);
  if (text.size() > CCreditsScreen::kMaxKeyBytes) return false;
  out.assign(text);
  return true;
}
bool NumberArg(NKestrand::CLuaState* L, int index, double& out) {
  if (!L->IsNumber(index) && !L->IsFloat(index)) return false;
  out = L->ToFloat(index);
  // NaN and infinities are refused, so Clamped never gets a value that std::clamp cannot order.
  return std::isfinite(out);
}
// Clamps to 0..high and then cuts toward zero: 12.7 gives 12, -3 gives 0, and 5000 with high 4096
// gives 4096.
int Clamped(double value, int high) { return int(std::clamp(value, 0.0, double(high))); }

// One script function per text kind. It does nothing when no credits screen is current or the
// first argument is no usable string, and it returns no values to the script.
template <CCreditsScreen::ETextKind Kind>
int AddTextFunction(NKestrand::CLuaState* L) {
  std::string key;
  if (CCreditsScreen* credits = CCreditsScreen::Current(); credits && StringArg(L, 1, key)) credits->AddText(Kind, key);
  return 0;
}

int AddImageFunction(NKestrand::CLuaState* L) {
  std::string file;
  CCreditsScreen* credits = CCreditsScreen::Current();
  if (!credits || !StringArg(L, 1, file)) return 0;
  // A spacing that is no number counts as none.
  double spacing = 0;
  if (!NumberArg(L, 2, spacing)) spacing = 0;
  // The spacing goes both above and below the picture, bounded to kMaxSpace.
  credits->AddImage(file, Clamped(spacing, CCreditsScreen::kMaxSpace));
  return 0;
}

int AddSpaceFunction(NKestrand::CLuaState* L) {
  double pixels = 0;
  if (CCreditsScreen* credits = CCreditsScreen::Current(); credits && NumberArg(L, 1, pixels))
    credits->AddSpace(Clamped(pixels, CCreditsScreen::kMaxSpace));
  return 0;
}

int SetScrollSpeedFunction(NKestrand::CLuaState* L) {
  double speed = 0;
  // A missing or non-number argument leaves the speed as it was; otherwise the speed is kept
  // within 0..kMaxSpeed pixels per second.
  if (CCreditsScreen* credits = CCreditsScreen::Current(); credits && NumberArg(L, 1, speed))
    credits->SetScrollSpeed(Clamped(speed, int(CCreditsScreen::kMaxSpeed)));
  return 0;
}

struct SCreditsFunction {
  const char* name;
  NKestrand::ScriptFunction function;
};
// RunChunk registers exactly these seven names in each fresh script state.
constexpr SCreditsFunction kFunctions[] = {
    {"AddTitle", AddTextFunction<CCreditsScreen::TEXT_TITLE>},
    {"AddSubTitle", AddTextFunction<CCreditsScreen::TEXT_SUBTITLE>},
    {"AddName", AddTextFunction<CCreditsScreen::TEXT_NAME>},
    {"AddText", AddTextFunction<CCreditsScreen::TEXT_TEXT>},
    {"AddImage", AddImageFunction},
    {"AddSpace", AddSpaceFunction},
    {"SetScrollSpeed", SetScrollSpeedFunction},
};
}  // namespace

CCreditsScreen* CCreditsScreen::Current() { return g_pCredits; }

// The newest screen becomes current at once; Setup sets it again because ResetControls clears it.
CCreditsScreen::CCreditsScreen(CMainMenu* menu) : m_menu(menu) { g_pCredits = this; }

CCreditsScreen::~CCreditsScreen() {
  // The filter is removed so the root object keeps no filter naming a destroyed screen. The global
  // is cleared only while it still names this screen, which leaves a newer screen current.
  if (m_filtered) m_filtered->RemoveEventFilter(this);
  if (g_pCredits == this) g_pCredits = nullptr;
}

void CCreditsScreen::Setup(NPlexa::CObject* parent) {
  g_pCredits = this;
  SetupFromFile(parent, kScreenFile);
  m_window = FindControl<CScrollObject>("CR_scroller", "CScrollObject");
  m_background = FindControl<NPlexa::CStatic>("CR_bg", "CStatic");
  // The roll is a separate screen loaded into the scroll window; it is shown here because it loads
  // hidden.
  m_roll = LoadHiddenScreen(kRollFile, m_window);
  m_roll->Show(true);
  for (int kind = 0; kind < TEXT_KIND_COUNT; ++kind)
    m_templates[kind] = FindControl<NPlexa::CTextBox>(kTemplateNames[kind], kind == TEXT_TEXT ? "CTextBoxEx" : "CTextBox");
  m_imageTemplate = FindControl<NPlexa::CStaticImg>("CR_image", "CStaticImg");
  // Only the copies on the roll are shown; the templates themselves stay hidden.
  for (NPlexa::CTextBox* templ : m_templates) templ->Show(false);
  // The roll starts at its empty height, from which each addition grows. It is placed just below
  // the window, so the first elements scroll in from the bottom.
  m_roll->SetSize(m_roll->Width(), kEmptyRoll);
  m_roll->SetPos(0, m_background->Height());
  // The script runs before the frame filter exists, so nothing scrolls or fades while the roll is
  // built.
  RunScript();
  if (NPlexa::CSkarnelClient* client = NPlexa::CContextObject::Context()) {
    // The frame event goes to the window's root.
    m_filtered = client->RootObject();
    m_filtered->InstallEventFilter(this);
  }
}

void CCreditsScreen::Close() {
  // With the filter gone, frame events stop moving the roll. ResetControls then clears the global,
  // so late script calls are ignored.
  if (m_filtered) m_filtered->RemoveEventFilter(this);
  m_filtered = nullptr;
  ResetControls();
  CBaseControl::Close();
}

void CCreditsScreen::ResetControls() {
  if (g_pCredits == this) g_pCredits = nullptr;
  m_window = nullptr;
  m_background = nullptr;
  m_roll = nullptr;
  for (NPlexa::CTextBox*& templ : m_templates) templ = nullptr;
  m_imageTemplate = nullptr;
  m_elements = 0;
  m_elementsFull = false;
  // Setting m_lastMove to 0 makes the next Scroll restart its clock instead of moving by the time
  // spent closed.
  m_speed = kDefaultSpeed;
  m_lastMove = 0;
  m_accumulated = 0.0f;
  m_steps = 0;
  CBaseControl::ResetControls();
}

void CCreditsScreen::ObjectGone(NPlexa::CObject* object) {
  Forget(m_window, object);
  Forget(m_background, object);
  Forget(m_roll, object);
  for (NPlexa::CTextBox*& templ : m_templates) Forget(templ, object);
  Forget(m_imageTemplate, object);
  // The filter target is compared directly, so Close and the destructor never remove a filter from
  // an object that is gone.
  if (m_filtered == object) m_filtered = nullptr;
  CBaseControl::ObjectGone(object);
}

void CCreditsScreen::RunScript() {
  std::vector<uint8_t> text;
  // A missing script leaves the roll empty.
  if (!CArchiveFile::ReadAll(kScript, kMaxScriptBytes, text)) return;
  // The whole file runs as one chunk named after the script path; that name appears in error log
  // lines.
  RunChunk(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()), kScript);
}

void CCreditsScreen::RunChunk(std::string_view text, const char* chunkName) {
  try {
    // Each run gets a new state, so nothing survives from an earlier run. The sandbox is installed
    // before the functions are registered and before any script text runs.
    std::unique_ptr<NKestrand::CLuaState> state = NKestrand::CLuaState::Create(kStackSize);
    NKestrand::ScriptManager().InstallSandbox(*state);
    for (const SCreditsFunction& f : kFunctions) state->RegisterScriptFunction(f.name, f.function);
    state->DoBuffer(text.data(), text.size(), chunkName);
  } catch (const CException& e) {
    NKestrand::Log().Printf(1, "CCreditsScreen::RunScript - %s: %s\n", chunkName, e.what());
  } catch (const std::exception& e) {
    NKestrand::Log().Printf(1, "CCreditsScreen::RunScript - %s: %s\n", chunkName, e.what());
  }
}

NPlexa::CDrawable* CCreditsScreen::CopyTemplate(NPlexa::CDrawable* templ) {
  if (!m_roll || !templ || m_elements >= kMaxElements) {
    // The log line is written only at the first refusal after the limit. With m_elements at 2000,
    // the first call logs and sets m_elementsFull, and later calls stay quiet.
    if (m_roll && templ && !m_elementsFull)
      NKestrand::Log().Printf(1, "CCreditsScreen - the roll holds at most %u elements\n", unsigned(kMaxElements));
    m_elementsFull = m_elements >= kMaxElements;
    return nullptr;
  }
  // Copies are named after the template and the current element count: with 2 elements on the
  // roll, a CR_name copy becomes "CR_name_2".
  const std::string name = templ->Name() + "_" + std::to_string(m_elements);
  NPlexa::CDrawable* copy = NPlexa::g_pDrawableFab->CreateTypeCopy(templ->ClassName(), name, m_roll, templ);
  if (!copy) return nullptr;
  copy->Create();
  copy->Show(true);
  // Only a successful copy raises the count.
  ++m_elements;
  return copy;
}

void CCreditsScreen::GrowRoll(int height) {
  if (m_roll) m_roll->SetSize(m_roll->Width(), std::clamp(height, 0, kMaxRollHeight));
}

void CCreditsScreen::AddText(ETextKind kind, const std::string& key) {
  // A kind out of range or a roll at kMaxRollHeight is ignored.
  if (kind < 0 || kind >= TEXT_KIND_COUNT || !m_roll || m_roll->Height() >= kMaxRollHeight) return;
  NPlexa::CTextBox* templ = m_templates[kind];
  auto* box = dynamic_cast<NPlexa::CTextBox*>(CopyTemplate(templ));
  if (!box) return;
  // Each text goes at the roll's current bottom and the template's x, and the roll grows to the
  // box's bottom. A roll 20 high and a box 30 high give y 20 and a new height of 50.
  const int y = m_roll->Height();
  box->SetPos(templ->Pos().x, y);
  box->SetText(NPlexa::g_pStringMgr->GetText(key.c_str()));
  // The text takes the height of its lines; the other kinds keep the template's.
  if (auto* text = dynamic_cast<NPlexa::CTextBoxEx*>(box)) text->SetSize(text->Width(), text->GetTextHeight());
  GrowRoll(y + box->Height());
}

void CCreditsScreen::AddImage(const std::string& file, int spacing) {
  // Pictures are accepted only by archive name.
  if (!m_roll || m_roll->Height() >= kMaxRollHeight || !arc_IsArchiveName(file.c_str())) return;
  auto* picture = dynamic_cast<NPlexa::CStaticImg*>(CopyTemplate(m_imageTemplate));
  if (!picture) return;
  picture->LoadGfx(file);
  // The size comes from the file itself. An unreadable picture gets 0 x 0, but its spacing still
  // grows the roll.
  const NPlexa::CPoint size = PictureSize(file);
  picture->SetSize(size.x, size.y);
  // Example: roll width 800, picture 200 x 100, roll height 500, spacing 10. The picture goes to x
  // 300, y 510, and the roll grows to 620.
  const int y = m_roll->Height() + spacing;
  picture->SetPos((m_roll->Width() - size.x) / 2, y);
  GrowRoll(y + size.y + spacing);
}

void CCreditsScreen::AddSpace(int pixels) {
  // A negative space counts as zero.
  if (m_roll) GrowRoll(m_roll->Height() + std::max(pixels, 0));
}

void CCreditsScreen::SetScrollSpeed(int64_t pixelsPerSecond) {
  m_speed = uint32_t(std::clamp<int64_t>(pixelsPerSecond, 0, kMaxSpeed));
}

uint8_t CCreditsScreen::FadeAlpha(int centre, int windowHeight) {
  // Near the top, where texts leave, the alpha falls toward 0: centre 49 gives 249, 20 gives 102,
  // and a negative centre gives 0.
  if (centre < 50) return uint8_t(double(std::max(centre, 0)) * 5.1);
  const int lower = windowHeight - 125;
  // In the lowest 125 pixels, where texts enter, the alpha rises. For a window 600 high, lower is
  // 475, so centre 525 gives 75 * 2.04 = 153, and a centre of 600 or more gives 0.
  if (centre > lower) return uint8_t(double(125 - std::min(centre - lower, 125)) * 2.04);
  return 255;
}

void CCreditsScreen::SetAlpha(NPlexa::CTextBox* box, uint8_t alpha) {
  const uint32_t colour = box->GetTextColor();
  // An unchanged alpha returns early, so extended boxes are not laid out again on every frame.
  if (colour >> 24 == alpha) return;
  box->SetTextColor((colour & 0x00FFFFFFu) | uint32_t(alpha) << 24);
  // A fill colour of 0 is left untouched.
  if (const uint32_t fill = box->FillColor()) box->SetFillColor((fill & 0x00FFFFFFu) | uint32_t(alpha) << 24);
  // The extended box's lines carry the colour: they are laid out again.
  if (auto* text = dynamic_cast<NPlexa::CTextBoxEx*>(box)) text->FuncCreateSubDrawables();
}

void CCreditsScreen::Fade() {
  if (!m_roll || !m_window) return;
  const int window = m_window->Height();
  for (NPlexa::CObject* child : m_roll->Children()) {
    auto* box = dynamic_cast<NPlexa::CTextBox*>(child);
    if (!box || !box->IsVisible()) continue;
    // A box's top in window terms is its y on the roll plus the roll's y. Children that are not
    // visible text boxes are skipped, and boxes lying wholly outside the window are left as they
    // are.
    const int top = box->Pos().y + m_roll->Pos().y, height = box->Height();
    if (top + height < 0 || top > window) continue;
    SetAlpha(box, FadeAlpha(top + height / 2, window));
  }
}

void CCreditsScreen::Scroll(uint32_t now) {
  if (!m_roll || !m_background) return;
  // The first step only starts the clock: the steps that follow average what they move.
  if (m_lastMove == 0) {
    m_lastMove = now;
    m_accumulated = 0.0f;
    m_steps = 0;
    return;
  }
  ++m_steps;
  // Pixels due since the last move, cut to whole pixels. At speed 100, a frame 5 ms after the
  // clock start gives 0 and no move. The next frame at 10 ms gives 1, so the average over 2 steps
  // (0.5, rounded) moves 1 pixel.
  const float pixels = std::trunc(float(now - m_lastMove) * float(m_speed) * 0.001f);
  m_accumulated += pixels;
  const int move = int(std::floor(m_accumulated / float(m_steps) + 0.5f));
  // m_lastMove advances only on an actual move, so short frames keep adding elapsed time until a
  // pixel is due.
  if (move > 0) {
    m_roll->SetPos(m_roll->Pos().x, m_roll->Pos().y - move);
    Fade();
    m_lastMove = now;
  }
  // Passed the window completely: from the bottom again.
  if (m_roll->Pos().y + m_roll->Height() < 0) m_roll->SetPos(0, m_background->Height());
}

bool CCreditsScreen::EventFilter(NPlexa::CObject*, NPlexa::CEvent* event) {
  // Only frame events drive the roll. The result false lets every event go on to its target.
  if (event && event->Type() == NPlexa::EVENT_FRAME) Scroll(win::timeGetTime());
  return false;
}
