// Test stand-in for the main thread's queue of socket call-backs.
//
// BackBoneAddCB(handle, connection, callback, &cookie) registers a socket;
// from then on a poll thread (standing in for the application's main thread)
// calls callback(handle, null, connection) whenever the socket has data to
// read or was closed. BackBoneRmvCB(handle, cookie) ends those calls; when
// called from another thread it returns once a call-back running for that
// registration has finished. Both answer 0, or -1 for bad arguments.
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

// Keeps the names unmangled and visible to a lookup by name, even in a build that hides symbols by
// default.
#define KRO_MTQ_EXPORT extern "C" __attribute__((visibility("default")))

typedef void (*KROBackBoneCB)(int handle, void* data, void* connection);

namespace {

struct Entry {
  int handle;
  void* connection;
  KROBackBoneCB callback;
  // Tells registrations apart when the system hands out the same descriptor number again.
  int cookie;
};

// Keeps the registrations and the single thread that polls them. The thread works on a copy of the
// list and checks each cookie again before a call, so entries can be added or removed at any
// moment.
class Queue {
 public:
  Queue() { wake_[0] = wake_[1] = -1; }
  ~Queue() {
    {
      std::lock_guard<std::mutex> g(lock_);
      // Set in its own scope because Wake takes the same lock.
      stop_ = true;
    }
    Wake();
    if (thread_.joinable()) thread_.join();
    if (wake_[0] >= 0) close(wake_[0]);
    if (wake_[1] >= 0) close(wake_[1]);
  }

  int Add(int handle, void* connection, KROBackBoneCB callback, int* cookie) {
    if (handle < 0 || !callback || !cookie) return -1;
    std::lock_guard<std::mutex> g(lock_);
    if (stop_) return -1;
    // The pipe and the thread are created with the first registration, so an unused queue costs
    // neither.
    if (!thread_.joinable()) {
      if (pipe(wake_) != 0) return -1;
      thread_ = std::thread([this] { Run(); });
    }
    *cookie = next_++;
    entries_.push_back({handle, connection, callback, *cookie});
    // Makes the poll thread rebuild its list now; otherwise the new socket could go unwatched for
    // up to 200 ms.
    WakeLocked();
    return 0;
  }

  // Once the entry is erased no new call can start for it; what remains is to wait for one already
  // running.
  int Remove(int handle, int cookie) {
    std::unique_lock<std::mutex> g(lock_);
    bool found = false;
    for (size_t i = 0; i < entries_.size(); ++i)
      if (entries_[i].cookie == cookie && entries_[i].handle == handle) {
        entries_.erase(entries_.begin() + static_cast<long>(i));
        found = true;
        break;
      }
    // A call-back may remove its own registration. On the poll thread that wait would never end,
    // since the call-back would be waiting for itself to return.
    if (std::this_thread::get_id() != pollThread_)
      done_.wait(g, [&] { return busyCookie_ != cookie; });
    WakeLocked();
    return found ? 0 : -1;
  }

  int Count() {
    std::lock_guard<std::mutex> g(lock_);
    return static_cast<int>(entries_.size());
  }

  long Calls() const { return calls_.load(); }

 private:
  void Wake() {
    std::lock_guard<std::mutex> g(lock_);
    WakeLocked();
  }
  void WakeLocked() {
    if (wake_[1] >= 0) {
      char c = 1;
      ssize_t r = write(wake_[1], &c, 1);
      (void)r;
    }
  }

  void Run() {
    {
      std::lock_guard<std::mutex> g(lock_);
      // Remove compares against this to tell whether it was called from inside a call-back.
      pollThread_ = std::this_thread::get_id();
    }
    for (;;) {
      std::vector<pollfd> fds;
      std::vector<int> cookies;
      {
        std::lock_guard<std::mutex> g(lock_);
        if (stop_) return;
        fds.push_back({wake_[0], POLLIN, 0});
        // Fills the pipe's slot so that fds[i] and cookies[i] belong together. Real cookies start
        // at 1, so 0 matches no registration.
        cookies.push_back(0);
        for (const Entry& e : entries_) {
          fds.push_back({e.handle, POLLIN, 0});
          cookies.push_back(e.cookie);
        }
      }
      int r = poll(fds.data(), fds.size(), 200);
      if (r <= 0) continue;
      if (fds[0].revents & POLLIN) {
        char buf[64];
        ssize_t n = read(wake_[0], buf, sizeof buf);
        (void)n;
      }
      for (size_t i = 1; i < fds.size(); ++i) {
        if (fds[i].revents & POLLNVAL) {
          // Closed without being removed: forget it.
          std::lock_guard<std::mutex> g(lock_);
          for (size_t k = 0; k < entries_.size(); ++k)
            if (entries_[k].cookie == cookies[i]) {
              entries_.erase(entries_.begin() + static_cast<long>(k));
              break;
            }
          continue;
        }
        if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        // Holds a copy, because entries_ may be changed or reallocated once the lock is released.
        Entry entry = {-1, nullptr, nullptr, 0};
        {
          std::lock_guard<std::mutex> g(lock_);
          if (stop_) return;
          bool live = false;
          for (const Entry& e : entries_)
            if (e.cookie == cookies[i]) {
              entry = e;
              live = true;
            }
          // Removed since the list was copied, perhaps by an earlier call-back of this same pass.
          if (!live) continue;
          // Set under the same lock as the check above: Remove either erases the entry first and
          // the call is skipped, or it sees the cookie here and waits.
          busyCookie_ = entry.cookie;
        }
        ++calls_;
        // Called without the lock, so the call-back can itself add or remove registrations.
        entry.callback(entry.handle, nullptr, entry.connection);
        {
          std::lock_guard<std::mutex> g(lock_);
          busyCookie_ = 0;
        }
        // Releases a Remove that is waiting for this call-back to finish.
        done_.notify_all();
      }
    }
  }

  std::mutex lock_;
  std::condition_variable done_;
  std::vector<Entry> entries_;
  std::thread thread_;
  std::thread::id pollThread_;
  int wake_[2];
  int next_ = 1;
  int busyCookie_ = 0;
  bool stop_ = false;
  std::atomic<long> calls_{0};
};

// Built on first use and destroyed at normal process exit, where the destructor joins the thread.
Queue& TheQueue() {
  static Queue q;
  return q;
}

}  // namespace

KRO_MTQ_EXPORT int BackBoneAddCB(int handle, void* connection, KROBackBoneCB callback, int* cookie) {
  return TheQueue().Add(handle, connection, callback, cookie);
}

KRO_MTQ_EXPORT int BackBoneRmvCB(int handle, int cookie) { return TheQueue().Remove(handle, cookie); }

// For tests: sockets registered now, and call-backs made so far.
KRO_MTQ_EXPORT int KROTestMainQueueCount() { return TheQueue().Count(); }
KRO_MTQ_EXPORT long KROTestMainQueueCalls() { return TheQueue().Calls(); }
