#pragma once
// A checked pointer to an object it does not own: dereferencing a null one is a program
// fault with its own text instead of a crash.

#include "kestrand/Exception.h"

template <class T>
class TPtr {
 public:
  TPtr() = default;
  TPtr(T* client) : m_pClient(client) {}

  T* operator->() const {
    if (!m_pClient) throw CException(0, "TPtr::operator->() - m_pClient is NULL");
    return m_pClient;
  }
  T* Get() const { return m_pClient; }
  explicit operator bool() const { return m_pClient != nullptr; }

 private:
  T* m_pClient = nullptr;
};
