#pragma once
// A small list of objects keyed by their address whose iterators stay valid while objects come
// and go: the sea battle keeps its ships in one, the harbour scene and the ship pages theirs,
// and every cannon deck its cannons. New objects go in front, so a walk from the head meets
// the most recently added first. The ship and cannon lists differ only in their failure texts.

#include <cstdint>

template <class TTexts>
class TKeyedListIterator;

template <class TTexts>
class TKeyedList {
 public:
  using Iterator = TKeyedListIterator<TTexts>;

  TKeyedList() = default;
  // The list should be empty by now; one that is not logs the failure text as an error and
  // frees its nodes (a destructor must not throw). Its iterators must be gone before it.
  ~TKeyedList();
  TKeyedList(const TKeyedList&) = delete;
  TKeyedList& operator=(const TKeyedList&) = delete;

  // Throws CException with the list's text for a key already present.
  void Add(const void* key);
  // Throws CException for a key that is not present. Iterators on the removed node move on.
  void Remove(const void* key);
  bool Contains(const void* key) const;
  bool IsEmpty() const { return m_pHead == nullptr; }

 private:
  friend class TKeyedListIterator<TTexts>;
  struct SNode {
    SNode* next = nullptr;
    SNode* prev = nullptr;
    const void* key = nullptr;
  };
  SNode* Find(const void* key) const;

  SNode* m_pHead = nullptr;
  SNode* m_pTail = nullptr;
  Iterator* m_pIterators = nullptr;
};

template <class TTexts>
class TKeyedListIterator {
 public:
  // Stands on the head; links itself into the list's chain of iterators.
  explicit TKeyedListIterator(TKeyedList<TTexts>& list);
  ~TKeyedListIterator();
  TKeyedListIterator(const TKeyedListIterator&) = delete;
  TKeyedListIterator& operator=(const TKeyedListIterator&) = delete;

  void Reset();
  void ResetToTail();
  bool AtEnd() const { return m_bAtEnd || !m_pCurrent; }
  // To the next node; at the last one the iterator is at its end and stays on it.
  void Next();
  // The key it stands on, null when it stands on none.
  const void* Key() const { return m_pCurrent ? m_pCurrent->key : nullptr; }
  bool IsKey(const void* key) const { return m_pCurrent && m_pCurrent->key == key; }

 private:
  friend class TKeyedList<TTexts>;
  using SNode = typename TKeyedList<TTexts>::SNode;

  TKeyedListIterator* m_pNextIterator = nullptr;
  TKeyedList<TTexts>* m_pList;
  SNode* m_pCurrent;
  bool m_bAtEnd = false;
};

struct SShipContainerTexts {
  static constexpr const char* kNotEmpty = "destructor-call on a NOT empty ShipContainer!";
  static constexpr const char* kAlreadyAdded = "Ship already Added into the CShipContainer";
  static constexpr const char* kMissing = "the ship you want to delete does not exist in the ShipContainer (I)";
};
struct SCannonContainerTexts {
  static constexpr const char* kNotEmpty = "destructor-call on a NOT empty CannonContainer!";
  static constexpr const char* kAlreadyAdded = "Cannon already Added into the CCannonContainer";
  static constexpr const char* kMissing = "the cannon you want to delete does not exist in the CannonContainer";
};

using CShipContainer = TKeyedList<SShipContainerTexts>;
using CShipContainerIterator = TKeyedListIterator<SShipContainerTexts>;
using CCannonContainer = TKeyedList<SCannonContainerTexts>;
using CCannonContainerIterator = TKeyedListIterator<SCannonContainerTexts>;

extern template class TKeyedList<SShipContainerTexts>;
extern template class TKeyedListIterator<SShipContainerTexts>;
extern template class TKeyedList<SCannonContainerTexts>;
extern template class TKeyedListIterator<SCannonContainerTexts>;
