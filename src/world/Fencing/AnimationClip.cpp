/*
 * Loads a clip's tracks from a file in either format version, writes them back in either version,
 * and looks tracks up by name or index. The tolerances for compressed saves live in one file-level
 * variable shared by every clip, so a quality-0 save reuses whatever the last compressed save of
 * any clip used.
 */
#include "Fencing/AnimationClip.h"

#include <algorithm>
#include <cstdio>

#include "Base/ArchiveFile.h"
#include "kestrand/Exception.h"

namespace {
// A clip file larger than this is no clip of ours.
constexpr size_t kMaxClipBytes = 16u << 20;

// The tolerances the previous compressed save used, which quality 0 keeps.
NClipFormat::STolerances g_lastTolerances;

// An empty byte vector still creates an empty file. A short write throws the same message as a
// failed open, after the file has been closed.
void WriteFile(const std::string& file, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(file.c_str(), "wb");
  if (!f) throw NKestrand::CException(0, "Could not open Save-Scenefile '" + file + "'");
  const size_t written = bytes.empty() ? 0 : std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  if (written != bytes.size()) throw NKestrand::CException(0, "Could not open Save-Scenefile '" + file + "'");
}
}  // namespace

bool CAnimationClip::Load(const std::string& file) {
  if (file.empty()) return false;
  // LoadVersion clears the tracks first, so a failed version-3 attempt leaves nothing behind for
  // the version-2 one.
  return LoadVersion(file, 3) || LoadVersion(file, 2);
}

bool CAnimationClip::LoadVersion(const std::string& file, int version) {
  m_tracks.clear();
  std::vector<uint8_t> bytes;
  if (!CArchiveFile::ReadAll(file, kMaxClipBytes, bytes)) return false;
  return NClipFormat::Parse(bytes.data(), bytes.size(), version, m_tracks);
}

void CAnimationClip::SaveSceneFile(const std::string& file) const { WriteFile(file, NClipFormat::Write2(m_tracks)); }

bool CAnimationClip::SaveCompressed(const std::string& file, int quality) const {
  // The tolerances are stored before Write3 runs, so they carry over to the next quality-0 save
  // even when this save fails.
  const NClipFormat::STolerances tolerances = NClipFormat::TolerancesOf(quality, g_lastTolerances);
  g_lastTolerances = tolerances;
  std::vector<uint8_t> bytes;
  if (!NClipFormat::Write3(m_tracks, tolerances, bytes)) return false;
  WriteFile(file, bytes);
  return true;
}

const CAnimationTrack* CAnimationClip::FindTrack(const std::string& name) const {
  // Linear, case-sensitive search; with duplicate names, the first track in file order wins.
  const auto it = std::find_if(m_tracks.begin(), m_tracks.end(), [&](const CAnimationTrack& t) { return t.name == name; });
  return it == m_tracks.end() ? nullptr : &*it;
}

// Each track's own span counts, not the latest key time. Example: tracks spanning 0 to 2 s and 1
// to 4 s give 3.
float CAnimationClip::NaturalLength() const {
  float length = 0.0f;
  for (const CAnimationTrack& t : m_tracks)
    if (t.keyCount > 0) length = std::max(length, t.Time(t.keyCount - 1) - t.Time(0));
  return length;
}
