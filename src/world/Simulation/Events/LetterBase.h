#pragma once
// Letters and chronicle entries: the written news of the world. A letter lies in one trader's
// mailbox (a loan offer, a lost ship, a treasure map, an order); a chronicle entry is public
// news in the world's chronicle list. Both are elements of the letter handler and share this
// base: the fields every one of them has, their part of the save game, and the two ways a new
// one becomes visible, delivery and publication. The classes come with their own texts, which
// are built from text keys whenever the interface asks; nothing but keys is stored.

#include <cstdint>
#include <string>

#include "Simulation/Templates/Handles.h"
#include "Simulation/Templates/MemStream.h"
#include "Simulation/Templates/THandleList.h"

// The least an element of the letter handler is: its handle.
class CLetter {
 public:
  explicit CLetter(CLetterHandle handle) : m_Self(handle) {}
  CLetter(const CLetter&) = delete;
  CLetter& operator=(const CLetter&) = delete;
  virtual ~CLetter() = default;
  CLetterHandle GetHandle() const { return m_Self; }

 protected:
  CLetterHandle m_Self;
};

class CLetterBase : public CLetter {
 public:
  enum ECategory : int32_t {
    kCategoryLetter = 1,      // ordinary letters: they chime, and leave the mailbox after 90 days
    kCategoryMapLetter = 2,   // treasure maps and script letters
    kCategoryOrder = 3,       // orders and the mission log
    kCategoryChronicle = 4,   // public news
    kCategoryHiddenLog = 5,   // the hidden mission log
  };
  enum ESource : uint32_t {
    kNoSource = 0,
    kFromTown = 1,
    kFromConvoy = 2,  // the convoy's custom-name index
    kFromCaptain = 3,
    kFromCharacter = 4,
    kFromNation = 5,
    kFromTrader = 6,
  };
  // The first days of a game, in which letters arrive without the mail chime.
  static constexpr uint32_t kQuietTicks = 23040;
  // The common block of every element in a save game.
  static constexpr size_t kSaveBlockSize = 26;

  // Keeps the handle only when it is a letter handle.
  CLetterBase(CLetterHandle handle, uint32_t type) : CLetter(handle), m_uType(type) {}
  // Leaves the list that holds it.
  ~CLetterBase() override;

  // Only the mission letter changes its texts.
  virtual void SetText(const std::u16string&) {}
  virtual void SetHeader(const std::u16string&) {}
  virtual void GetText(std::u16string& out) const = 0;
  virtual void GetHeader(std::u16string& out) const = 0;
  virtual int32_t GetCategory() const = 0;
  // 2 for the mission letter, 1 for every other class.
  virtual int32_t GetStyle() const { return 1; }
  // The common block; each class writes and reads its own fields after it.
  virtual void Save(MemStream& stream) const;
  virtual void Load(MemStream& stream, uint32_t version);

  // As an element of the letter handler.
  int32_t GetType() const { return static_cast<int32_t>(m_uType); }
  void MemoryWrite(MemStream& stream) const { Save(stream); }

  // The sender line of the letter pages.
  void GetSenderText(std::u16string& out) const;

  // Into the recipient's mailbox, from a sender; false when nothing was done (the recipient
  // is no present trader, or the nation is none of the four).
  bool Deliver(CHaendlerHandle recipient);
  bool DeliverFromTown(CStadtHandle town, CHaendlerHandle recipient);
  bool DeliverFromConvoy(CConvoyHandle convoy, CHaendlerHandle recipient);
  bool DeliverFromCaptain(CCaptainHandle captain, CHaendlerHandle recipient);
  bool DeliverFromNPC(CNPCHandle character, CHaendlerHandle recipient);
  bool DeliverFromNation(uint32_t nation, CHaendlerHandle recipient);
  bool DeliverFromTrader(CHaendlerHandle trader, CHaendlerHandle recipient);
  // Into the chronicle list, at its front.
  bool Publish();
  // To the front of the list that holds it.
  void MoveToFront();

  bool IsRead() const { return m_uRead != 0; }
  void SetRead(bool read) { m_uRead = read ? 1 : 0; }
  uint32_t GetDeliveryTime() const { return m_uDeliveryTime; }
  CHaendlerHandle GetRecipient() const { return m_Recipient; }
  uint32_t GetSourceKind() const { return m_uSourceKind; }
  uint32_t GetSourceValue() const { return m_uSourceValue; }
  bool IsPublic() const { return m_uPublic != 0; }

 protected:
  void SetSource(uint32_t kind, uint32_t value) {
    m_uSourceKind = kind;
    m_uSourceValue = value;
  }

 private:
  // The list that holds the element: the chronicle list while it is public, else the mailbox
  // of its recipient while that is a present trader; null when it lies in none.
  THandleList<CLetterHandle>* HoldingList() const;
  // The mail chime, unless the game is in its first 90 days or the player switched it off.
  static void Chime();

  uint32_t m_uType;
  uint8_t m_uRead = 0;
  uint32_t m_uDeliveryTime = 0;
  CHaendlerHandle m_Recipient;
  uint32_t m_uSourceKind = kNoSource;
  uint32_t m_uSourceValue = 0;
  uint8_t m_uPublic = 0;
};
