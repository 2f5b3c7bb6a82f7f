#pragma once
// Decodes picture files to ARGB on worker threads, so that the drawing thread does not: it reads
// a file's bytes itself (the archives are not shared between threads), hands them over under a
// key and takes the picture back when it is done. Nothing here touches the device or the
// texture manager. Every member is called from the drawing thread.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "yor/Yor.h"

namespace NVlkExt {

class CPictureDecoder {
 public:
  struct SResult {
    std::unique_ptr<NYor::CImage> picture;  // nullptr when the bytes did not decode
    std::string error;
  };

  // The workers start with the first request.
  explicit CPictureDecoder(int workers) : m_workerCount(workers < 1 ? 1 : workers) {}
  ~CPictureDecoder();
  CPictureDecoder(const CPictureDecoder&) = delete;
  CPictureDecoder& operator=(const CPictureDecoder&) = delete;

  // Queues the bytes of the file `name` under the key (a key already known is left as it is).
  // Urgent work is decoded before work asked for ahead of need.
  void Request(uint64_t key, std::vector<char> bytes, std::string name, bool urgent);
  // Queued, being decoded or done and not taken yet.
  bool Known(uint64_t key) const;
  // Hands over the key's result. Without `wait`, false while it is not done; with it, the
  // calling thread decodes queued work itself until the key is done. False for an unknown key.
  bool Take(uint64_t key, SResult& result, bool wait);
  // Forgets queued and finished work whose key `keep` refuses (work being decoded finishes).
  void Keep(const std::function<bool(uint64_t)>& keep);
  // Forgets all work, waiting for what is being decoded.
  void Clear();

 private:
  enum class EState { Queued, Working, Done };
  struct SJob {
    EState state = EState::Queued;
    std::vector<char> bytes;
    std::string name;
    SResult result;
  };
  static SResult Decode(const std::vector<char>& bytes, const std::string& name);
  // The next queued job, marked as being decoded (under the lock); nullptr when none.
  SJob* PopLocked();
  void Run(SJob& job, std::unique_lock<std::mutex>& lock);
  void Work();

  const int m_workerCount;
  mutable std::mutex m_mutex;
  std::condition_variable m_queued, m_done;
  std::map<uint64_t, SJob> m_jobs;
  std::deque<uint64_t> m_urgent, m_ahead;
  int m_working = 0;
  bool m_stop = false;
  std::vector<std::thread> m_workers;
};

}  // namespace NVlkExt
