#pragma once
// Waiting in tests. A test that waits for another thread waits for a
// condition or a signal with a generous bound, never for a fixed time: the
// bound only ends a test that would otherwise hang, and nothing is ever
// asserted about how long the wait took. Header only, so tests of every
// layer can use it.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace testsupport {

// Long enough that a loaded machine never reaches it on a passing run.
constexpr std::chrono::milliseconds kGenerousWait{60000};

// Checks cond until it holds or the bound passes; answers cond() at the end.
// For states that no event announces (a flag another thread sets).
template <typename Cond>
bool WaitUntil(Cond cond, std::chrono::milliseconds bound = kGenerousWait) {
    const auto end = std::chrono::steady_clock::now() + bound;
    while (!cond()) {
        if (std::chrono::steady_clock::now() >= end) return cond();
        std::this_thread::sleep_for(std::chrono::microseconds(200));  // yield the core, not a timing
    }
    return true;
}

// A count that other threads raise and a test waits on.
class Signal {
public:
    void Raise() {
        std::lock_guard<std::mutex> lock(m_lock);
        ++m_count;
        m_changed.notify_all();
    }
    // Waits until the count reaches at least count; false when the bound passed first.
    bool WaitFor(int count, std::chrono::milliseconds bound = kGenerousWait) {
        std::unique_lock<std::mutex> lock(m_lock);
        return m_changed.wait_for(lock, bound, [&] { return m_count >= count; });
    }
    int Count() {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_count;
    }
    void Reset() {
        std::lock_guard<std::mutex> lock(m_lock);
        m_count = 0;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    int m_count = 0;
};

}  // namespace testsupport
