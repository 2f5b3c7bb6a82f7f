/*
 * Decodes picture bytes on a pool of worker threads that starts with the first Request. Each job
 * lives in m_jobs under its key and moves from Queued to Working to Done, while its key waits in
 * the urgent or the ahead queue, urgent first. Workers and a waiting Take both claim work through
 * PopLocked and decode it in Run, which drops the mutex while decoding. m_working counts decodes
 * in progress, and m_done wakes anyone waiting for one to end.
 */
#include "vlkext/PictureDecoder.h"

#include <exception>

#include "yor/Yor.h"

namespace NVlkExt {

// Setting the stop flag under the lock wakes every worker to return. A worker inside Decode
// finishes that picture first, and queued jobs are left undecoded.
CPictureDecoder::~CPictureDecoder() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stop = true;
  }
  m_queued.notify_all();
  for (std::thread& worker : m_workers) worker.join();
}

// Both kinds of exception become error text with a null picture. The library's exception object is
// released once its message is copied.
CPictureDecoder::SResult CPictureDecoder::Decode(const std::vector<char>& bytes, const std::string& name) {
  SResult result;
  try {
    result.picture = NYor::DecodeImage(bytes.data(), bytes.size(), name.c_str());
  } catch (NYor::IYorException* e) {
    result.error = e->What();
    e->Release();
  } catch (const std::exception& e) {
    result.error = e.what();
  }
  return result;
}

void CPictureDecoder::Request(uint64_t key, std::vector<char> bytes, std::string name, bool urgent) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // A known key, whether queued, working or done, keeps its job, and the new bytes are dropped.
    if (m_jobs.count(key)) return;
    SJob& job = m_jobs[key];
    job.bytes = std::move(bytes);
    job.name = std::move(name);
    (urgent ? m_urgent : m_ahead).push_back(key);
    // Worker threads start lazily under the lock, and the library is initialised before the first
    // one exists.
    if (m_workers.empty()) {
      // The image library sets itself up once, before any worker decodes.
      NYor::YorInitialize();
      for (int i = 0; i < m_workerCount; ++i) m_workers.emplace_back([this] { Work(); });
    }
  }
  m_queued.notify_one();
}

bool CPictureDecoder::Known(uint64_t key) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_jobs.count(key) != 0;
}

// A queue can still hold keys whose job Keep erased, Take claimed or Take already handed back.
// Those keys are popped and skipped until a job still in the Queued state turns up.
CPictureDecoder::SJob* CPictureDecoder::PopLocked() {
  for (std::deque<uint64_t>* queue : {&m_urgent, &m_ahead})
    while (!queue->empty()) {
      const uint64_t key = queue->front();
      queue->pop_front();
      auto found = m_jobs.find(key);
      if (found == m_jobs.end() || found->second.state != EState::Queued) continue;
      found->second.state = EState::Working;
      ++m_working;
      return &found->second;
    }
  return nullptr;
}

// Bytes are moved out so the buffer is gone once decoded. Keep never erases a Working job, and
// Clear waits for m_working to reach zero, so the reference survives the unlocked decode. All
// waiters are woken because several Take calls and Clear may wait on m_done.
void CPictureDecoder::Run(SJob& job, std::unique_lock<std::mutex>& lock) {
  // A job being decoded is never erased, so it is safe to use without the lock.
  const std::vector<char> bytes = std::move(job.bytes);
  lock.unlock();
  SResult result = Decode(bytes, job.name);
  lock.lock();
  job.result = std::move(result);
  job.state = EState::Done;
  --m_working;
  m_done.notify_all();
}

void CPictureDecoder::Work() {
  std::unique_lock<std::mutex> lock(m_mutex);
  for (;;) {
    m_queued.wait(lock, [this] { return m_stop || !m_urgent.empty() || !m_ahead.empty(); });
    if (m_stop) return;
    // PopLocked can return null when every queued key was stale; the loop then waits again.
    if (SJob* job = PopLocked()) Run(*job, lock);
  }
}

// A Done result is moved out and its job erased, so a second Take for the key returns false.
bool CPictureDecoder::Take(uint64_t key, SResult& result, bool wait) {
  std::unique_lock<std::mutex> lock(m_mutex);
  for (;;) {
    auto found = m_jobs.find(key);
    if (found == m_jobs.end()) return false;
    if (found->second.state == EState::Done) {
      result = std::move(found->second.result);
      m_jobs.erase(found);
      return true;
    }
    if (!wait) return false;
    // Rather than wait idle, decode: the key's own job when nobody has started it, else what is
    // queued.
    SJob* job = &found->second;
    // Claiming the job here leaves its key in a queue, and PopLocked later skips it because it is
    // no longer Queued.
    if (job->state == EState::Queued) {
      job->state = EState::Working;
      ++m_working;
    } else {
      job = PopLocked();
    }
    if (job)
      Run(*job, lock);
    else
      m_done.wait(lock);
  }
}

// Jobs being decoded always survive. Keys of erased jobs stay in the queues for PopLocked to
// discard.
void CPictureDecoder::Keep(const std::function<bool(uint64_t)>& keep) {
  std::lock_guard<std::mutex> lock(m_mutex);
  for (auto it = m_jobs.begin(); it != m_jobs.end();)
    if (it->second.state != EState::Working && !keep(it->first))
      it = m_jobs.erase(it);
    else
      ++it;
}

void CPictureDecoder::Clear() {
  std::unique_lock<std::mutex> lock(m_mutex);
  // The queues are emptied first so no worker starts new work while the call waits for running
  // decodes to end.
  m_urgent.clear();
  m_ahead.clear();
  m_done.wait(lock, [this] { return m_working == 0; });
  m_jobs.clear();
}

}  // namespace NVlkExt
