#pragma once
// One animation clip of the duel, loaded from a clip file of the data archives (ClipFormat.h
// gives the format): its tracks in file order.

#include <string>
#include <vector>

#include "Fencing/ClipFormat.h"

class CAnimationClip {
 public:
  // False for an empty name; otherwise version "00.3" and, when that fails, "00.2". A file that
  // does not load leaves the clip without tracks.
  bool Load(const std::string& file);
  // One version (2 or 3) of the file: false when it is missing, damaged, of another magic or
  // version, or without tracks.
  bool LoadVersion(const std::string& file, int version);
  // Writes the clip as "00.2"; throws NKestrand::CException "Could not open Save-Scenefile '<file>'"
  // when the file cannot be opened.
  void SaveSceneFile(const std::string& file) const;
  // Writes the clip as "00.3" with the key reduction of the quality (0 keeps the tolerances of
  // the previous save). False, and no file, when a key step does not fit its byte; throws as
  // SaveSceneFile.
  bool SaveCompressed(const std::string& file, int quality) const;

  const CAnimationTrack* FindTrack(const std::string& name) const;
  const CAnimationTrack* GetTrack(size_t index) const { return index < m_tracks.size() ? &m_tracks[index] : nullptr; }
  size_t GetTrackCount() const { return m_tracks.size(); }
  std::vector<CAnimationTrack>& Tracks() { return m_tracks; }
  // The largest last-key-minus-first-key time over the tracks that have keys; 0 without any.
  float NaturalLength() const;

 private:
  std::vector<CAnimationTrack> m_tracks;
};
