#pragma once
// A character the player meets in a town: an element of the NPC handler. The object is small:
// its own handle, the mission event filters on it and the common record; each kind adds one
// record of its own. The base names the character, gives it a nation, a portrait and a place,
// keeps it in its town's character list, starts and ends a conversation and removes it from
// the game. Two signals tell the interface that a character goes (the removed signal) and that
// the page of a running conversation changed by itself (the changed signal).

#include <sigc++/sigc++.h>

#include <cstdint>
#include <memory>
#include <string>

#include "Simulation/Templates/Handles.h"
#include "Simulation/EventSource.h"

class CNPCDialogData;
class CNPCGoodsTransfer;
class MemStream;
struct LoanOffer;

// The common record, in save order.
struct CNPCData {
  int32_t m_iType = 0;
  CHaendlerHandle m_Partner;  // the trader talking to the character; unset outside a conversation
  int32_t m_iActivity = 0;    // the place: 1 palace, 2 market, 3 tavern, 4 church
  int32_t m_iDialogState = 0;
  uint8_t m_uFirstName = 255;
  uint8_t m_uLastName = 255;  // 255: no last name
  uint8_t m_uNation = 255;
  uint8_t m_uPortrait = 255;  // 255: none
  CStadtHandle m_Town;
  int32_t m_iSpecialName = 0;
  int32_t m_iFlags = 0;
  uint8_t m_uAlive = 0;
};

class CNPC {
 public:
  enum EType : int32_t {
    TYPE_GOVERNOR = 1,
    TYPE_VICEROY = 2,
    TYPE_GENERAL = 3,
    TYPE_TREASURER = 4,
    TYPE_BMASTER = 5,
    TYPE_CHURCH_PRAY = 6,
    TYPE_CHURCH_BLESS = 7,
    TYPE_CHURCH_DONATE = 8,
    TYPE_WIFE = 9,
    TYPE_MARKET = 10,
    TYPE_TAVERN = 11,
    TYPE_CAPTAIN = 12,
    TYPE_PIRATE = 13,
    TYPE_CELEB = 14,
    TYPE_WEDDING = 15,
  };
  enum EPlace : int32_t { PLACE_PALACE = 1, PLACE_MARKET = 2, PLACE_TAVERN = 3, PLACE_CHURCH = 4 };
  enum EFlag : int32_t {
    NPC_FLAG_GOV_STD_FEEDBACK_ACHIEVED = 2,
    NPC_FLAG_GOV_STD_FEEDBACK_FAILED = 4,
    NPC_FLAG_GOV_IMPORTANT = 8,
  };
  static constexpr uint8_t kNoName = 255;
  static constexpr const char* kLoadSource = "missions/npc/NPC";
  enum : int32_t { kLineWrongType = 120 };

  // A handle of another kind leaves the character's own handle unset (a read function builds
  // it so and MemoryRead restores it).
  CNPC(CNPCHandle handle, int32_t type);
  virtual ~CNPC();
  CNPC(const CNPC&) = delete;
  CNPC& operator=(const CNPC&) = delete;

  // The common part of the save record; kinds write theirs after it. Reading throws
  // CLoadExeption for a record of another element type; a conversation never survives it.
  virtual void MemoryWrite(MemStream& stream) const;
  virtual void MemoryRead(MemStream& stream, uint32_t version);
  virtual void DialogData(CNPCDialogData& page);
  virtual void GetName(std::u16string& out) const;
  virtual uint8_t GetPortrait() const { return m_pData->m_uPortrait; }
  virtual bool IsAvailable() { return true; }
  virtual bool IsFinished() { return false; }
  virtual bool IsImportant() { return false; }
  virtual void OnNPCEvent() {}
  virtual void ForceToLeave() {}
  // Moves the character into the town's list; a handle that names no town changes nothing and
  // succeeds; false when the old list does not hold it or the new one already does.
  virtual bool SetTown(CStadtHandle town);
  // Out of its town and out of the game: the removed signal, the town view's marker of its
  // place, then the handler deletes it. Throws while a live trader talks to it, changing
  // nothing.
  virtual void Destroy();
  virtual CNPCGoodsTransfer* GetGoodsTransfer() { return nullptr; }
  virtual void SetChoice(int32_t) {}
  virtual void SelectNext() {}
  virtual void SelectPrev() {}
  virtual uint8_t QuerySpecial() { return 0; }
  virtual const LoanOffer* GetSpecialData() { return nullptr; }
  virtual void PrepareDialog() = 0;
  virtual void OnDialogEnd() = 0;
  virtual void ProcessAnswer(int32_t answer, int32_t extra) = 0;
  // Picks the name once, when the create function makes the character.
  virtual bool Init();

  // What the world and the window ask of some kinds: the captain a captain for hire offers, whether a
  // pirate's deal is concluded, whether the governor's daughter may marry the player.
  virtual CCaptainHandle GetCaptain() const { return CCaptainHandle(); }
  virtual bool IsEngaged() const { return false; }
  virtual bool AcceptsMarriage() const { return false; }

  CNPCHandle GetHandle() const { return m_Self; }
  int32_t GetType() const { return m_pData->m_iType; }
  CHaendlerHandle GetTrader() const { return m_pData->m_Partner; }
  int32_t GetActivity() const { return m_pData->m_iActivity; }
  bool SetActivity(int32_t place) {
    m_pData->m_iActivity = place;
    return true;
  }
  int32_t GetDialogState() const { return m_pData->m_iDialogState; }
  void SetDialogState(int32_t state) { m_pData->m_iDialogState = state; }
  CStadtHandle GetTown() const { return m_pData->m_Town; }
  uint8_t GetFirstName() const { return m_pData->m_uFirstName; }
  uint8_t GetLastName() const { return m_pData->m_uLastName; }
  bool SetName(uint8_t first, uint8_t last);
  uint8_t GetNation() const { return m_pData->m_uNation; }
  // False and unchanged above 3.
  bool SetNation(uint8_t nation);
  bool SetPortrait(uint8_t portrait) {
    m_pData->m_uPortrait = portrait;
    return true;
  }
  bool SetSpecialName(int32_t on) {
    m_pData->m_iSpecialName = on;
    return true;
  }
  int32_t GetFlags() const { return m_pData->m_iFlags; }
  void SetFlag(int32_t bits) { m_pData->m_iFlags |= bits; }
  void ClearFlag(int32_t bits) { m_pData->m_iFlags &= ~bits; }
  bool HasFlags(int32_t bits) const { return (m_pData->m_iFlags & bits) == bits; }
  void MarkAlive() { m_pData->m_uAlive = 1; }
  bool IsAlive() const { return m_pData->m_uAlive != 0; }
  CEventSource& GetEventSource() { return m_EventSource; }
  const CNPCData& Data() const { return *m_pData; }

  // The conversation window: the trader must be a present trader (else CException "CNPC::
  // StartDialog - bad trader handle"); EndDialog without a conversation does nothing.
  void StartDialog(CHaendlerHandle trader);
  void EndDialog(CHaendlerHandle trader);

  // The creation steps every kind shares, after the constructor: special name, the nation of
  // the town (its second nation byte when the first is none), the place, the town, the name,
  // and the portrait when the kind gives one (255: none). False when a step fails. A kind that
  // names the character itself (a captain for hire) picks no name.
  bool CreateIn(CStadtHandle town, int32_t place, int32_t specialName, uint8_t portrait, bool pickName = true);

 protected:
  CNPCData& MutableData() { return *m_pData; }

 private:
  CNPCHandle m_Self;
  CEventSource m_EventSource;
  std::unique_ptr<CNPCData> m_pData;
};

// The two process-wide signals: a character is being removed; a running conversation's page
// changed by itself (a deadline passed).
sigc::signal<void(CNPCHandle)>& GetNPCRemovedSignal();
sigc::signal<void(CNPCHandle)>& GetNPCChangedSignal();

// The town view as the characters see it: whether it shows a town, and its three marker bytes
// (1 palace, 2 market, 3 tavern). The town view connects it while it exists.
class INPCTownView {
 public:
  virtual ~INPCTownView() = default;
  virtual bool ShowsTown(CStadtHandle town) const = 0;
  virtual void SetMarker(int32_t place, bool on) = 0;
};
void SetNPCTownView(INPCTownView* view);
INPCTownView* GetNPCTownView();
// A town view showing the town gets the marker of the place recomputed from the town (places
// 1 to 3; the church has none).
void RefreshNPCMarker(CStadtHandle town, int32_t place);
