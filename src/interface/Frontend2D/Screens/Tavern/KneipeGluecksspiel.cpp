/*
 * Runs one card game at a time on the tavern's gambling page as a chain of phases: the tavern
 * check, the stake, the bid, trump, the tricks and the result. Continue, called by the continue
 * and new-game buttons, moves the phase on and does the bookings. OnCardChosen, fed by the table's
 * signal, only places the player's card. Refresh redraws the page for the phase after every step.
 * While a game runs, the tavern's other tabs are disabled; a rules window can lie over the page.
 */
#include "Frontend2D/Screens/Tavern/KneipeGluecksspiel.h"

#include <algorithm>
#include <cstring>

#include "Base/TextFormat.h"
#include "Frontend2D/Drawables/IconButton.h"
#include "Frontend2D/Drawables/ScrollListControl.h"
#include "Frontend2D/Drawables/TabScreen.h"
#include "Frontend2D/Ingame/GameMenu.h"
#include "Frontend2D/Ingame/GameScreen.h"
#include "Frontend2D/Ingame/InterfaceBar.h"
#include "Frontend2D/Screens/Tavern/KartenTisch.h"
#include "Simulation/Account.h"
#include "Simulation/GameInfo.h"
#include "Simulation/Haendler.h"
#include "kestrand/Exception.h"
#include "plexa/Button.h"
#include "plexa/DrawableFactory.h"
#include "plexa/EditBox.h"
#include "plexa/Slider.h"
#include "plexa/Static.h"
#include "plexa/TextBoxEx.h"

using NPlexa::CDrawable;

namespace {
// The scenario in which the taverns do not play.
constexpr uint8_t kNoGamblingGameKind = 9;
// Space kept between the staking text and the card picture to its right.
constexpr int kAlternativeGap = 12;
// Least height for the result text, which may need more than the text's designed height.
constexpr int kResultTextHeight = 200;

void ShowIf(CDrawable* drawable, bool visible) {
  if (drawable) drawable->Show(visible);
}

std::u16string Text(const char* key) { return KeyText(key); }

std::u16string TrumpName(int32_t suit) { return KeyText(FormatKey("IDCV_GS_CARDCOLOR_NAME_%d", suit, 0).c_str()); }
}  // namespace

CKneipeGluecksspiel::CKneipeGluecksspiel() { ResetControls(); }

CKneipeGluecksspiel::~CKneipeGluecksspiel() {
  if (m_rules && GetGameScreen()) GetGameScreen()->ClearKeyBlock();
}

int32_t CKneipeGluecksspiel::StakeUnit(uint8_t rank) {
  // Example: rank 4 gives a unit of 2000, rank 12 and above 20000; stake steps and the highest
  // stake are multiples of it.
  if (rank <= 2) return 1000;
  if (rank <= 5) return 2000;
  if (rank <= 8) return 5000;
  if (rank <= 11) return 10000;
  return 20000;
}

int32_t CKneipeGluecksspiel::ReadStake(const std::u16string& text) {
  // Digits only; a number past a billion is far beyond any stake and is no stake at all (it
  // would overflow on its way).
  if (text.empty()) return 0;
  // Example: "2500" gives 2500; "25a" and "1000000001" give 0. 64 bits hold value * 10 + 9 for any
  // value that passed the billion check.
  int64_t value = 0;
  for (char16_t c : text) {
    if (c < u'0' || c > u'9') return 0;
    value = value * 10 + int64_t(c - u'0');
    if (value > 1000000000) return 0;
  }
  return int32_t(value);
}

CHaendler* CKneipeGluecksspiel::Player() const { return GetPlayerHandle().Get(); }

int32_t CKneipeGluecksspiel::Unit() const {
  const CHaendler* player = Player();
  // Without a player the unit is that of rank 0.
  return StakeUnit(player ? player->GetRank() : 0);
}

bool CKneipeGluecksspiel::TavernPlays() const {
  // The balance is the tavern's gain, so it plays while its loss stays under kHouseLimitUnits
  // units at the player's rank. The product is taken in 64 bits so it cannot overflow. Example:
  // with a unit of 2000 and a limit of L units, a balance of -2000·L already closes the tavern.
  return int64_t{GetTownGamblingBalance(m_town)} > -int64_t{kHouseLimitUnits} * Unit();
}

// --- set-up and teardown -----------------------------------------------------------------------

CDrawable* CKneipeGluecksspiel::CreatePanel(const char* file) { return CreateSubScreen(GetScreen(), file); }

void CKneipeGluecksspiel::Setup(NPlexa::CObject* parent) {
  CDrawable* screen = SetupFromFile(parent, kScreenFile);
  if (!screen) return;
  CDrawable* tablePlace = FindChildControl(*screen, "KGS_KartenTisch_Posider", "CDrawable");
  m_rulesButton = FindChildControl<NPlexa::CButton>(*screen, "KGS_Btn_Left", "CButton");
  m_continue = FindChildControl<NPlexa::CButton>(*screen, "KGS_Btn_Right", "CButton");
  m_text = FindChildControl<NPlexa::CTextBoxEx>(*screen, "KGS_Text", "CTextBoxEx");
  m_opponentPoints = FindChildControl<NPlexa::CTextBoxEx>(*screen, "KGS_Opponent_Pts", "CTextBoxEx");
  m_playerPoints = FindChildControl<NPlexa::CTextBoxEx>(*screen, "KGS_Player_Pts", "CTextBoxEx");
  m_opponentFrame = FindChildControl<NPlexa::CStatic>(*screen, "KGS_Opponent_Pts_frame", "CStatic");
  m_playerFrame = FindChildControl<NPlexa::CStatic>(*screen, "KGS_Player_Pts_frame", "CStatic");
  m_newGame = FindChildControl<NPlexa::CButton>(*screen, "KGS_NeuesSpiel", "CButton");
  m_wonPicture = FindChildControl<NPlexa::CStatic>(*screen, "KGS_Bild_gewonnen", "CStatic");
  m_lostPicture = FindChildControl<NPlexa::CStatic>(*screen, "KGS_Bild_verloren", "CStatic");
  m_cardPicture = FindChildControl<NPlexa::CStatic>(*screen, "KGS_KartenImg", "CStatic");
  m_cardPicture->Show(false);
  // Kept because Refresh resizes the text for the staking and result views and must restore it on
  // every call.
  m_textPos = m_text->Pos();
  m_textWidth = m_text->Width();
  m_textHeight = m_text->Height();

  m_rulesButton->ConnectClicked([this] { OpenRules(); });
  m_continue->ConnectClicked([this] { Continue(); });
  m_newGame->ConnectClicked([this] { Continue(); });

  m_table = std::make_unique<CKartenTisch>();
  m_table->Setup(screen);
  // The table's own screen is moved onto the placeholder's position.
  if (CDrawable* table = m_table->GetScreen()) table->SetPos(tablePlace->Pos());
  m_table->SignalCardChosen.connect([this](const SKarte* card) { OnCardChosen(card); });

  m_stakePanel = CreatePanel(kStakeFile);
  m_outbidPanel = CreatePanel(kOutbidFile);
  m_outbid = FindChildControl<NPlexa::CButton>(*m_outbidPanel, "GSR_BtnUeberbieten", "CButton");
  m_stakePanel->SetPos(FindChildControl(*screen, "KGS_Stake_Posider", "CDrawable")->Pos());
  m_outbidPanel->SetPos(FindChildControl(*screen, "KGS_RadioGrp", "CDrawable")->Pos());

  m_stakeBox = FindChildControl<NPlexa::CEditBox>(*m_stakePanel, "NGE_Edit", "CEditBox");
  m_spinDec = FindChildControl<CIconButton>(*m_stakePanel, "NGE_SpinDec", "CIconButton");
  m_spinInc = FindChildControl<CIconButton>(*m_stakePanel, "NGE_SpinInc", "CIconButton");
  // The spin buttons step the chooser's index, and OnStakeStep writes that many units into the
  // edit box; typed text goes through OnStakeText.
  m_chooser.ConnectValueChanged([this](int index) { OnStakeStep(index); });
  m_chooser.SetButtons(m_spinInc, m_spinDec);
  m_chooser.SetLabels(m_stakeBox, nullptr);
  m_chooser.SetOptions(true, false);
  m_chooser.SetCount(kStakeSteps);
  m_stakeBox->SignalChanged().connect([this] { OnStakeText(); });
  m_chooser.SetIndex(0);
  // Restart picks the first phase and runs the tavern check at once.
  Restart();
}

void CKneipeGluecksspiel::Close() {
  // A battle question closing the tavern mid-game gives the stake back; any other close loses it.
  if (m_running && m_menu && m_menu->IsQuestionOpen())
    if (CHaendler* player = Player()) player->GetAccount().Book(m_game.pot / 2, CAccount::kCardGame);
  // m_game.pot is twice the stake, so half of it returns what was booked at the start;
  // ResetControls then drops the game.
  ResetControls();
  CBaseControl::Close();
}

void CKneipeGluecksspiel::ResetControls() {
  // Also run by the constructor and by Close: controls are forgotten, the table and rules window
  // closed (keys unblocked), and the game, stake and phase dropped.
  m_rulesButton = m_continue = m_newGame = nullptr;
  m_text = m_opponentPoints = m_playerPoints = nullptr;
  m_opponentFrame = m_playerFrame = m_wonPicture = m_lostPicture = m_cardPicture = nullptr;
  m_outbidPanel = m_stakePanel = nullptr;
  m_outbid = nullptr;
  m_stakeBox = nullptr;
  m_spinDec = m_spinInc = nullptr;
  m_game.Reset();
  if (m_table) {
    m_table->Close();
    m_table.reset();
  }
  if (m_rules) {
    if (CGameScreen* game = GetGameScreen()) game->ClearKeyBlock();
    m_rules->Close();
    m_rules.reset();
  }
  m_phase = kReset;
  m_chooser.Reset();
  m_chooser.SetOptions(true, false);
  m_running = false;
  m_stake = 0;
  m_lockedTabs.clear();
  CBaseControl::ResetControls();
}

void CKneipeGluecksspiel::ObjectGone(NPlexa::CObject* object) {
  Forget(m_rulesButton, object);
  Forget(m_continue, object);
  Forget(m_newGame, object);
  Forget(m_text, object);
  Forget(m_opponentPoints, object);
  Forget(m_playerPoints, object);
  Forget(m_opponentFrame, object);
  Forget(m_playerFrame, object);
  Forget(m_wonPicture, object);
  Forget(m_lostPicture, object);
  Forget(m_cardPicture, object);
  Forget(m_outbidPanel, object);
  Forget(m_stakePanel, object);
  Forget(m_outbid, object);
  Forget(m_stakeBox, object);
  Forget(m_spinDec, object);
  Forget(m_spinInc, object);
  CBaseControl::ObjectGone(object);
}

// --- the stake ---------------------------------------------------------------------------------

void CKneipeGluecksspiel::OnStakeStep(int index) {
  // Example: with a unit of 5000, index 2 writes "15000"; OnStakeText then checks it as if it had
  // been typed.
  if (!m_stakeBox || index < 0 || index >= kStakeSteps) return;
  m_stakeBox->SetText(FormatNumber(Unit() * (index + 1), false));
  OnStakeText();
}

void CKneipeGluecksspiel::OnStakeText() {
  if (!m_stakeBox) return;
  const int32_t value = ReadStake(m_stakeBox->Text());
  // Only 1 to kStakeSteps units is accepted; anything else leaves the stake at 0 and the continue
  // button off.
  m_stake = value > 0 && int64_t{value} <= int64_t{kStakeSteps} * Unit() ? value : 0;
  if (m_continue) m_continue->Enable(m_stake > 0);
}

// --- the phases --------------------------------------------------------------------------------

void CKneipeGluecksspiel::Restart() {
  // In the scenario without gambling the check is skipped and the tavern stays closed.
  m_phase = GetGameInfo().m_uGameKind == kNoGamblingGameKind ? kTavernClosed : kChecking;
  Continue();
}

void CKneipeGluecksspiel::Continue() {
  CGluecksspielSpieler* player = m_game.Player();
  CGluecksspielSpieler* pirate = m_game.Opponent();
  switch (m_phase) {
    case kChecking:
      if (!TavernPlays()) {
        m_phase = kTavernClosed;
      } else if (const CHaendler* trader = Player(); trader && trader->GetMoney() > 0) {
        m_game.NewGame();
        m_phase = kStaking;
        // Each new game starts with the outbid choice unticked.
        if (m_outbid) m_outbid->SetChecked(false);
      } else {
        m_phase = kNoMoney;
      }
      Refresh();
      break;
    case kStaking: {
      // The value checked when it was typed, never the text read again.
      const int32_t stake = m_stake;
      CHaendler* trader = Player();
      if (stake <= 0 || !trader || !pirate) return;
      m_game.pot = 2 * stake;
      // Example: a stake of 1000 books -1000 and sets the pot to 2000, and the house gains 1000. A
      // player win later books +2000 and takes 2000 from the house, so the player ends 1000 up and
      // the house 1000 down.
      trader->GetAccount().Book(-stake, CAccount::kCardGame);
      LockTabs(true);
      // The pirate bids before the bidding view, which shows its bid.
      pirate->EvaluateBid();
      AddTownGamblingBalance(m_town, stake);
      m_phase = kBidding;
      Refresh();
      break;
    }
    case kBidding: {
      if (!player || !pirate) return;
      const uint8_t bid = pirate->bid;
      // Example: the pirate bids 3; ticked, the player bids 4 and names trump; unticked, he bids 2
      // and the pirate names its best suit and leads. A pirate bid of 5 cannot be outbid.
      const bool outbid = m_outbid && m_outbid->IsChecked() && bid < 5;
      player->bid = uint8_t(outbid ? bid + 1 : bid - 1);
      if (player->bid > bid) {
        m_phase = kChoosingTrump;
      } else {
        m_game.trump = pirate->BestSuit();
        pirate->ChooseCard();
        m_phase = kPirateLed;
      }
      Refresh();
      break;
    }
    case kChoosingTrump:
      // The trump is the suit of the card shown in the single slot; until one is clicked, the
      // button changes nothing.
      if (const SKarte* trump = m_table ? m_table->GetCard(CKartenTisch::kSingle) : nullptr) {
        m_game.trump = trump->suit;
        m_phase = kPlayerTurn;
        Refresh();
      }
      break;
    case kPirateLed:
    case kPirateAnswered:
      if (!player || !pirate) return;
      // Both cards on the table resolve the trick; otherwise the player still has to answer the
      // pirate's lead.
      if (player->played && pirate->played) {
        ResolveTrick();
      } else {
        m_phase = kPlayerTurn;
        Refresh();
      }
      break;
    case kPlayerTurn:
      // Continue waits until the player has a card on the right pile.
      if (!player || !pirate || !m_table || !m_table->GetCard(CKartenTisch::kRight)) return;
      if (player->played && pirate->played) {
        ResolveTrick();
      } else {
        // The player led, so the pirate now answers.
        pirate->ChooseCard();
        m_phase = kPirateAnswered;
        Refresh();
      }
      break;
    case kPlayerWon:
    case kPirateWon:
      // A finished game starts over with the tavern check, which may now find the tavern closed or
      // the player without money.
      Restart();
      break;
    default:
      break;
  }
}

void CKneipeGluecksspiel::OnCardChosen(const SKarte* card) {
  CGluecksspielSpieler* player = m_game.Player();
  if (!card || !m_table || !player) return;
  if (m_phase == kChoosingTrump) {
    // While trump is chosen, a clicked card only names the suit: it shows in the single slot,
    // stays in the hand, and another click replaces it.
    m_table->SetCard(card, CKartenTisch::kSingle);
    if (m_continue) m_continue->Enable(true);
    return;
  }
  if (m_phase != kPirateLed && m_phase != kPlayerTurn) return;
  const CGluecksspielSpieler* pirate = m_game.Opponent();
  const SKarte* led = pirate ? pirate->played : nullptr;
  // Once the pirate has led, a card that breaks the duty to follow suit is ignored.
  if (led && !CGluecksspiel::MayPlay(card, player->hand, led)) return;
  // A card changed before the trick is played goes back to its place in the hand.
  if (const SKarte* previous = m_table->GetCard(CKartenTisch::kRight))
    m_table->SetCard(previous, player->SlotOf(previous));
  m_table->SetCard(card, CKartenTisch::kRight);
  // Only the table's hand loses the card; player->played records it for Continue and PlayTrick.
  m_table->RemoveFromHand(card);
  player->played = card;
  if (m_continue) m_continue->Enable(true);
}

void CKneipeGluecksspiel::ResolveTrick() {
  // PlayTrick decides the trick and whether the game is over; this page books money and shows the
  // next step.
  m_game.PlayTrick();
  if (m_game.finished) {
    if (m_game.winner == CGluecksspiel::kPlayer) {
      // The player takes the whole pot, and the house balance loses it after having gained the
      // stake at the start.
      if (CHaendler* trader = Player()) trader->GetAccount().Book(m_game.pot, CAccount::kCardGame);
      m_phase = kPlayerWon;
      AddTownGamblingBalance(m_town, -m_game.pot);
    } else {
      m_phase = kPirateWon;
    }
    // The tabs are unlocked whichever side won.
    LockTabs(false);
    Refresh();
    return;
  }
  // The player's card leaves the right pile before the next trick.
  if (m_table) m_table->SetCard(nullptr, CKartenTisch::kRight);
  if (m_game.leader == CGluecksspiel::kPlayer) {
    // When the player leads, the pirate's old card goes too, leaving the left pile empty until the
    // pirate answers.
    if (m_table) m_table->SetCard(nullptr, CKartenTisch::kLeft);
    m_phase = kPlayerTurn;
    Refresh();
  } else {
    if (CGluecksspielSpieler* pirate = m_game.Opponent()) pirate->ChooseCard();
    m_phase = kPirateAnswered;
    Refresh();
    // The pirate led: Refresh puts its card on the left pile, which the player's-turn view keeps,
    // and Continue moves on at once.
    Continue();
  }
}

// --- showing a phase ---------------------------------------------------------------------------

void CKneipeGluecksspiel::HideAll() {
  // Each view starts with everything hidden; the phase then shows only its own controls.
  for (CDrawable* d : std::initializer_list<CDrawable*>{m_rulesButton, m_continue, m_opponentPoints, m_playerPoints,
                                                       m_opponentFrame, m_playerFrame, m_outbidPanel, m_stakePanel,
                                                       m_text, m_newGame, m_wonPicture, m_lostPicture, m_cardPicture})
    ShowIf(d, false);
  if (m_table) ShowIf(m_table->GetScreen(), false);
}

void CKneipeGluecksspiel::ShowPoints() {
  const CGluecksspielSpieler* player = m_game.Player();
  const CGluecksspielSpieler* pirate = m_game.Opponent();
  if (!player || !pirate) return;
  const int32_t declarer = m_game.Declarer();
  const auto points = [&](const CGluecksspielSpieler& side, int32_t which, const char* label) {
    // The declarer's line shows its tricks against its bid, the other side's only its tricks.
    const std::u16string tail = which == declarer
                                    ? KeyText("IDCV_GS_POINTS_LEADER", {FormatNumber(side.tricks, true), FormatNumber(side.bid, true)})
                                    : FormatNumber(side.tricks, true);
    return Text(label) + tail;
  };
  if (m_playerPoints) m_playerPoints->SetText(points(*player, CGluecksspiel::kPlayer, "IDCV_GS_EURE_PUNKTE"));
  if (m_opponentPoints) m_opponentPoints->SetText(points(*pirate, CGluecksspiel::kOpponent, "IDCV_GS_SEINE_PUNKTE"));
  for (CDrawable* d : std::initializer_list<CDrawable*>{m_playerPoints, m_opponentPoints, m_playerFrame, m_opponentFrame})
    ShowIf(d, true);
}

std::u16string CKneipeGluecksspiel::ResultText() const {
  static constexpr const char* kTexts[2][2][2] = {
      // [won][full][declarer]
      {{"IDCV_GS_SITUATION_11", "IDCV_GS_SITUATION_12"}, {"IDCV_GS_SITUATION_14", "IDCV_GS_SITUATION_16"}},
      {{"IDCV_GS_SITUATION_10", "IDCV_GS_SITUATION_13"}, {"IDCV_GS_SITUATION_15", "IDCV_GS_SITUATION_20"}}};
  const bool won = m_phase == kPlayerWon;
  // full means all five tricks were played rather than the game ending early. Example: a player
  // who declared and lost after three tricks gets kTexts[0][0][1].
  const bool full = m_game.trickCount >= kHandSize;
  const bool declarer = m_game.Declarer() == CGluecksspiel::kPlayer;
  std::u16string text = Text(kTexts[won][full][declarer]);
  text += u"<n><n>";
  text += KeyText(won ? "IDCV_GS_SPIELER_GEWINNT" : "IDCV_GS_PIRAT_GEWINNT", {FormatGold(m_game.pot, true)});
  return text;
}

void CKneipeGluecksspiel::Refresh() {
  if (!GetScreen() || !m_text) return;
  HideAll();
  ShowIf(m_text, true);
  // Position, size, caption and enabling are restored on every call, so the staking and result
  // views leave nothing behind.
  m_text->SetPos(m_textPos);
  m_text->SetSize(m_textWidth, m_textHeight);
  if (m_continue) {
    m_continue->SetCaption(Text("IDCV_GS_WEITER"));
    m_continue->Enable(true);
  }
  const CGluecksspielSpieler* player = m_game.Player();
  const CGluecksspielSpieler* pirate = m_game.Opponent();
  const auto showButtons = [&] {
    ShowIf(m_rulesButton, true);
    ShowIf(m_continue, true);
  };
  const auto showTable = [&](int32_t arrangement, uint8_t alpha) {
    if (!m_table) return;
    ShowIf(m_table->GetScreen(), true);
    m_table->SetArrangement(arrangement);
    m_table->SetAlpha(alpha);
  };
  const auto continueWithCard = [&] {
    if (m_continue) m_continue->Enable(m_table && m_table->GetCard(CKartenTisch::kRight));
  };
  switch (m_phase) {
    case kStaking:
      // The text leaves room for the card picture beside it.
      if (m_cardPicture) m_text->SetSize(std::max(0, m_cardPicture->Pos().x - kAlternativeGap - m_textPos.x), m_textHeight);
      m_text->SetText(Text("IDCV_GS_SITUATION_01"));
      showButtons();
      ShowIf(m_stakePanel, true);
      if (m_continue) {
        m_continue->SetCaption(Text("IDCV_GS_SPIELEN"));
        // The button stays off until a valid stake is in the box.
        m_continue->Enable(m_stake > 0);
      }
      ShowIf(m_cardPicture, true);
      break;
    case kNoMoney: m_text->SetText(Text("IDCV_GS_SITUATION_02")); break;
    case kTavernClosed: m_text->SetText(Text("IDCV_GS_SITUATION_03")); break;
    case kBidding: {
      if (!player || !pirate) break;
      const uint8_t bid = pirate->bid;
      // A bid of 5 has its own text and no outbid offer; lower bids offer bid + 1.
      m_text->SetText(bid < 5 ? KeyText("IDCV_GS_SITUATION_04", {FormatNumber(bid, true)}) : Text("IDCV_GS_SITUATION_04_2"));
      showButtons();
      showTable(CKartenTisch::kHandOnly, 255);
      // The hand pictures are filled here, where they are first shown in a game.
      for (int32_t slot = 0; slot < kHandSize; ++slot) m_table->SetCard(player->hand[size_t(slot)], slot);
      if (bid < 5 && m_outbidPanel) {
        ShowIf(m_outbidPanel, true);
        FindChildControl<NPlexa::CTextBoxEx>(*m_outbidPanel, "GSR_Txt2", "CTextBoxEx")
            ->SetText(KeyText("IDCV_GS_UEBERBIETEN", {FormatNumber(bid + 1, true)}));
      }
      break;
    }
    case kChoosingTrump:
      m_text->SetText(Text("IDCV_GS_SITUATION_06"));
      showButtons();
      showTable(CKartenTisch::kHandAndSingleBg, 255);
      // The single slot is emptied so trump must be clicked anew. continueWithCard leaves the
      // button off, since this arrangement hides the right pile's picture; OnCardChosen enables
      // it.
      m_table->SetCard(nullptr, CKartenTisch::kSingle);
      continueWithCard();
      break;
    case kPirateLed:
      m_text->SetText(KeyText("IDCV_GS_SITUATION_05", {TrumpName(m_game.trump)}));
      showButtons();
      ShowPoints();
      showTable(CKartenTisch::kHandAndPiles, 255);
      if (pirate) m_table->SetCard(pirate->played, CKartenTisch::kLeft);
      continueWithCard();
      break;
    case kPlayerTurn:
      showButtons();
      ShowPoints();
      showTable(CKartenTisch::kHandAndPiles, 255);
      continueWithCard();
      // On the first trick the text names trump; later the player is asked to lead only while the
      // pirate has no card out.
      if (m_game.trickCount == 0)
        m_text->SetText(KeyText("IDCV_GS_SITUATION_07", {TrumpName(m_game.trump)}));
      else
        m_text->SetText(pirate && pirate->played ? std::u16string() : Text("IDCV_GS_SITUATION_08"));
      break;
    case kPirateAnswered:
      showButtons();
      ShowPoints();
      showTable(CKartenTisch::kHandAndPiles, 255);
      if (pirate) m_table->SetCard(pirate->played, CKartenTisch::kLeft);
      m_text->SetText(player && player->played ? std::u16string() : Text("IDCV_GS_SITUATION_09"));
      break;
    case kPlayerWon:
    case kPirateWon: {
      // The table is faded to kEndAlpha under the result.
      showTable(CKartenTisch::kPilesOnly, kEndAlpha);
      std::u16string text = ResultText();
      bool again = true;
      if (m_phase == kPlayerWon) {
        ShowIf(m_wonPicture, true);
        text += u"<n><n><n>";
        // Checked after the win's booking, so the payout itself can close the tavern. Then Rand()
        // % 3 picks text 17, 18 or 19 instead of the invitation, and no new-game button is shown.
        again = TavernPlays();
        text += again ? Text("IDCV_GS_SITUATION_21")
                      : Text(FormatKey("IDCV_GS_SITUATION_%02d", 17 + CGluecksspiel::Rand() % 3, 0).c_str());
      } else {
        ShowIf(m_lostPicture, true);
      }
      // After a loss the new-game button is always offered.
      ShowIf(m_newGame, again);
      // The longer result text may run down over the table.
      m_text->SetSize(m_textWidth, std::max(m_textHeight, kResultTextHeight));
      m_text->SetText(text);
      m_text->ToFront();
      // Text and picture lie over the faded table.
      for (CDrawable* d : std::initializer_list<CDrawable*>{m_wonPicture, m_lostPicture})
        if (d && d->IsVisible()) d->ToFront();
      break;
    }
    default: break;
  }
}

// --- the tavern's other tabs -------------------------------------------------------------------

CTabScreen* CKneipeGluecksspiel::TabWindow() const {
  CInterfaceBar* bar = m_menu ? m_menu->GetInterfaceBar() : nullptr;
  CTabScreen* tabs = bar ? bar->GetTabWindow() : nullptr;
  const CTabEntry* own = tabs ? tabs->FindTab(kGamblingTab) : nullptr;
  // The tab window is returned only when the gambling tab's page is this page; otherwise LockTabs
  // changes no tabs.
  return own && own->page == this ? tabs : nullptr;
}

void CKneipeGluecksspiel::LockTabs(bool lock) {
  // Set even without a tab window, since Close needs it to decide on the refund.
  m_running = lock;
  CTabScreen* tabs = TabWindow();
  if (!tabs) return;
  if (lock) {
    m_lockedTabs.clear();
    for (const CTabEntry* tab : tabs->Tabs())
      if (tab->key != kGamblingTab && tab->enabled) m_lockedTabs.push_back(tab->key);
    for (int32_t key : m_lockedTabs) tabs->EnableTab(key, false);
  } else {
    for (int32_t key : m_lockedTabs) tabs->EnableTab(key, true);
    m_lockedTabs.clear();
  }
}

// --- the rules ---------------------------------------------------------------------------------

void CKneipeGluecksspiel::OpenRules() {
  // Only one rules window at a time.
  if (m_rules || !GetScreen()) return;
  auto rules = std::make_unique<CScrollListControl>();
  CDrawable* screen = rules->SetupFromFile(GetScreen(), kRulesFile);
  auto* slider = FindChildControl<NPlexa::CSlider>(*screen, "GSR_Scrollbar", "CSlider");
  CDrawable* area = FindChildControl(*screen, "GSR_ScrollDrawable", "CScrollObject");
  auto* text = FindChildControl<NPlexa::CTextBoxEx>(*screen, "GSR_RegelnText", "CTextBoxEx");
  auto* back = FindChildControl<NPlexa::CButton>(*screen, "GSR_Btn_BackToGame", "CButton");
  // Keys stay blocked on the game screen while the rules are open; CloseRules, ResetControls and
  // the destructor clear the block.
  if (CGameScreen* game = GetGameScreen()) game->SetKeyBlock();
  text->SetText(Text("IDCV_GS_SPIELREGELN"));
  // The text is made as tall as its content plus 10, so the scroll area can run through all of it.
  text->SetSize(text->Width(), text->GetTextHeight() + 10);
  rules->SetLayout(0, NPlexa::CPoint{0, 0}, true, 0, false);
  rules->SetScrollArea(area, slider);
  auto* entry = new CScrollListEntry;
  if (rules->AddEntryFromTemplate(1, text, entry, true)) {
    // Once the entry is added, the template text is hidden and the entry placed at the list's top.
    text->Show(false);
    entry->drawable->SetPos(0, 0);
  }
  back->ConnectClicked([this] { CloseRules(); });
  m_rules = std::move(rules);
  // The page hides beneath the rules; CloseRules's Refresh brings back the current phase.
  HideAll();
  screen->ToFront();
}

void CKneipeGluecksspiel::CloseRules() {
  if (!m_rules) return;
  if (CGameScreen* game = GetGameScreen()) game->ClearKeyBlock();
  // The window's drawables go once its button's click is over (the window manager queues
  // them while it is busy).
  m_rules->Close();
  m_rules.reset();
  // Refresh shows the phase that was interrupted by the rules again.
  Refresh();
}
