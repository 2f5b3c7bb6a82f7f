#pragma once
// An object of a higher layer put into a seam of a lower one for as long as the program runs:
// made at static initialisation, so the seam stands from the start whenever the higher layer is
// part of the program, and taken out again at the end unless someone replaced it meanwhile.

template <class I>
class TSeamLink {
 public:
  TSeamLink(I*& seam, I* object) : m_seam(seam), m_object(object) { m_seam = object; }
  ~TSeamLink() {
    if (m_seam == m_object) m_seam = nullptr;
  }
  TSeamLink(const TSeamLink&) = delete;
  TSeamLink& operator=(const TSeamLink&) = delete;

 private:
  I*& m_seam;
  I* m_object;
};
