/*
 * Defines the keyed list and its iterators. Nodes form a doubly linked chain from m_pHead to
 * m_pTail. Each live iterator links itself into the list's m_pIterators chain on construction and
 * out again on destruction, so Add and Remove can move iterators standing on the nodes they
 * change. Find is a linear walk that compares addresses.
 */
#include "SeaBattle/ShipContainer.h"

#include "kestrand/Exception.h"
#include "kestrand/Logging.h"

template <class TTexts>
TKeyedList<TTexts>::~TKeyedList() {
  if (m_pHead) NKestrand::Log().Printf(0, "%s\n", TTexts::kNotEmpty);
  while (SNode* node = m_pHead) {
    m_pHead = node->next;
    delete node;
  }
}

template <class TTexts>
typename TKeyedList<TTexts>::SNode* TKeyedList<TTexts>::Find(const void* key) const {
  for (SNode* node = m_pHead; node; node = node->next)
    if (node->key == key) return node;
  return nullptr;
}

template <class TTexts>
bool TKeyedList<TTexts>::Contains(const void* key) const {
  return Find(key) != nullptr;
}

template <class TTexts>
void TKeyedList<TTexts>::Add(const void* key) {
  // The duplicate check walks the whole list, so each Add costs time linear in the list's length.
  if (Find(key)) throw CException(0, TTexts::kAlreadyAdded);
  SNode* node = new SNode;
  node->key = key;
  // An iterator made on an empty list stands nowhere; the first node gives it a place to stand.
  if (!m_pHead) {
    m_pHead = m_pTail = node;
    for (Iterator* it = m_pIterators; it; it = it->m_pNextIterator) {
      if (!it->m_pCurrent) it->m_pCurrent = node;
      it->m_bAtEnd = false;
    }
    return;
  }
  // Later nodes go before the head, behind every iterator, so a walk already in progress does not
  // meet them.
  node->next = m_pHead;
  m_pHead->prev = node;
  m_pHead = node;
}

template <class TTexts>
void TKeyedList<TTexts>::Remove(const void* key) {
  SNode* node = Find(key);
  if (!node) throw CException(0, TTexts::kMissing);
  for (Iterator* it = m_pIterators; it; it = it->m_pNextIterator) {
    if (it->m_pCurrent != node) continue;
    // An iterator on the removed node moves to its successor. If the node was the tail it moves to
    // the predecessor, and if it was the only node it is at its end.
    it->m_pCurrent = node->next;
    if (!it->m_pCurrent) {
      it->m_pCurrent = node->prev;
      if (!it->m_pCurrent) it->m_bAtEnd = true;
    }
  }
  (node->prev ? node->prev->next : m_pHead) = node->next;
  (node->next ? node->next->prev : m_pTail) = node->prev;
  delete node;
}

template <class TTexts>
TKeyedListIterator<TTexts>::TKeyedListIterator(TKeyedList<TTexts>& list)
    : m_pNextIterator(list.m_pIterators), m_pList(&list), m_pCurrent(list.m_pHead) {
  list.m_pIterators = this;
}

template <class TTexts>
TKeyedListIterator<TTexts>::~TKeyedListIterator() {
  for (TKeyedListIterator** link = &m_pList->m_pIterators; *link; link = &(*link)->m_pNextIterator)
    if (*link == this) {
      *link = m_pNextIterator;
      return;
    }
}

template <class TTexts>
void TKeyedListIterator<TTexts>::Reset() {
  m_pCurrent = m_pList->m_pHead;
  m_bAtEnd = m_pCurrent == nullptr;
}

template <class TTexts>
void TKeyedListIterator<TTexts>::ResetToTail() {
  m_pCurrent = m_pList->m_pTail;
  m_bAtEnd = m_pCurrent == nullptr;
}

template <class TTexts>
void TKeyedListIterator<TTexts>::Next() {
  if (!m_pCurrent) return;
  if (m_pCurrent->next)
    m_pCurrent = m_pCurrent->next;
  else
    m_bAtEnd = true;
}

// These explicit instantiations match the extern declarations and hold the only compiled copies of
// these members.
template class TKeyedList<SShipContainerTexts>;
template class TKeyedListIterator<SShipContainerTexts>;
template class TKeyedList<SCannonContainerTexts>;
template class TKeyedListIterator<SCannonContainerTexts>;
