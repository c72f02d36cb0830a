// The bulk calls' work over two threads: the caller's and one helper thread, so that the
// work, and the page faults of writing a fresh result of many megabytes, go twice as fast.
// A thread that cannot start leaves all the work to the caller's thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include <pybind11/pybind11.h>

namespace vemtari::python {

namespace py = pybind11;

// Runs work on one helper thread, a chunk at a time in the order started, while the
// caller's thread (holding the GIL) does other work. The work never needs the GIL and
// throws nothing: Wait releases the GIL, and so does the destructor, which lets the chunks
// started finish. Constructing one throws std::system_error when no thread can start.
class Helper {
public:
    static constexpr std::size_t kMostStarted = 2;  // chunks started and not done, at most

    explicit Helper(std::function<void(std::size_t)> inWork) : mWork(std::move(inWork)), mThread([this] { Run(); }) {}
    ~Helper() {
        py::gil_scoped_release released;
        {
            const std::lock_guard<std::mutex> lock(mMutex);
            mStop = true;
        }
        mChanged.notify_all();
        mThread.join();
    }
    Helper(const Helper&) = delete;
    Helper& operator=(const Helper&) = delete;

    // Starts chunk inChunk after those started before. REQUIRES: Started() < kMostStarted.
    void Start(std::size_t inChunk) {
        {
            const std::lock_guard<std::mutex> lock(mMutex);
            mPosted[(mFirst + mStarted) % kMostStarted] = inChunk;
            ++mStarted;
        }
        mChanged.notify_all();
    }

    // Until the chunks started are done. REQUIRES: the GIL.
    void Wait() {
        py::gil_scoped_release released;
        std::unique_lock<std::mutex> lock(mMutex);
        mChanged.wait(lock, [this] { return mStarted == 0; });
    }

    // The chunks started and not done yet, without waiting.
    std::size_t Started() {
        const std::lock_guard<std::mutex> lock(mMutex);
        return mStarted;
    }

private:
    void Run() {
        std::unique_lock<std::mutex> lock(mMutex);
        for (;;) {
            mChanged.wait(lock, [this] { return mStarted > 0 || mStop; });
            if (mStarted == 0) return;
            const std::size_t chunk = mPosted[mFirst];
            lock.unlock();
            mWork(chunk);
            lock.lock();
            mFirst = (mFirst + 1) % kMostStarted;
            --mStarted;
            mChanged.notify_all();
        }
    }

    std::function<void(std::size_t)> mWork;
    std::mutex mMutex;
    std::condition_variable mChanged;
    std::size_t mPosted[kMostStarted] = {};  // the chunks started, from mFirst on
    std::size_t mFirst = 0;
    std::size_t mStarted = 0;
    bool mStop = false;
    std::thread mThread;  // last: started once the rest is ready
};

// Does chunks 0 to inChunks - 1 of a bulk call whose work needs no GIL at all over this
// thread and a helper thread: this thread takes chunks from the first on, the helper from
// the last back, until they meet (one hand-over, and neither waits for the other). Each
// chunk is inWork(chunk, slot), which throws nothing, returns false to end the run (a
// refusal: no later chunk matters) and uses the scratch slot names: 0 on this thread, 1
// on the helper. Then inCheck(chunk) is called in order with the GIL for the chunks from
// the first up to one not done: raising a chunk's refusal there raises the first refusal
// by index. REQUIRES: the GIL.
template <typename Work, typename Check>
void ShareChunks(std::size_t inChunks, Work&& inWork, Check&& inCheck) {
    std::mutex mutex;
    std::size_t front = 0;        // the next chunk of this thread
    std::size_t back = inChunks;  // past the next chunk of the helper
    bool ended = false;
    // The next chunk from one end, false when none is left.
    const auto take = [&](bool inFront, std::size_t& outChunk) {
        const std::lock_guard<std::mutex> lock(mutex);
        if (ended || front == back) return false;
        outChunk = inFront ? front++ : --back;
        return true;
    };
    std::unique_ptr<Helper> helper;
    if (inChunks > 1) {
        try {
            helper = std::make_unique<Helper>([&](std::size_t) noexcept {
                // A refusal here ends nothing: the chunks before it are still to be done.
                for (std::size_t chunk = 0; take(false, chunk);) inWork(chunk, std::size_t{1});
            });
        } catch (const std::system_error&) {
            // no thread to be had: the same work on this one
        }
    }
    if (helper) helper->Start(0);
    {
        py::gil_scoped_release released;
        for (std::size_t chunk = 0; take(true, chunk);) {
            if (!inWork(chunk, std::size_t{0})) {
                const std::lock_guard<std::mutex> lock(mutex);
                ended = true;
            }
        }
    }
    if (helper) helper->Wait();
    for (std::size_t chunk = 0; chunk < inChunks && !(chunk >= front && chunk < back); ++chunk) inCheck(chunk);
}

// Does chunks 0 to inChunks - 1 of a bulk call over this thread and a helper thread.
// This thread, with the GIL, prepares the chunks in order, inPrepare(chunk, slot) (reading
// a sequence's items, say), and hands each to the helper while the helper has fewer than
// Helper::kMostStarted in hand, else works on it itself without the GIL: inWork(chunk,
// slot), which needs no GIL, throws nothing and returns false to end the run (a refusal:
// no later chunk is started). slot, 0 to kShareSlots - 1, names the scratch a chunk uses;
// no two chunks in progress have the same one. Once the chunks started are done,
// inCheck(chunk) is called for each of them in order, with the GIL: raising a chunk's
// refusal there raises the first refusal by index. An exception of inPrepare ends the run
// too, and is thrown once those checks are done. REQUIRES: the GIL.
inline constexpr std::size_t kShareSlots = Helper::kMostStarted + 1;
template <typename Prepare, typename Work, typename Check>
void ShareChunks(std::size_t inChunks, Prepare&& inPrepare, Work&& inWork, Check&& inCheck) {
    std::atomic<bool> ended{false};
    std::vector<std::size_t> slotOf(inChunks);  // the slot of each chunk handed over
    std::atomic<bool> held[kShareSlots] = {};   // the slots of the chunks the helper has in hand
    std::unique_ptr<Helper> helper;
    if (inChunks > 1) {
        try {
            helper = std::make_unique<Helper>([&](std::size_t inChunk) noexcept {
                const std::size_t slot = slotOf[inChunk];
                if (!inWork(inChunk, slot)) ended = true;
                held[slot].store(false, std::memory_order_release);
            });
        } catch (const std::system_error&) {
            // no thread to be had: the same work on this one
        }
    }
    std::size_t started = 0;
    std::exception_ptr failure;
    try {
        for (; started < inChunks && !ended; ++started) {
            // One slot is free at least: the helper holds no more than kMostStarted.
            std::size_t slot = 0;
            while (held[slot].load(std::memory_order_acquire)) ++slot;
            inPrepare(started, slot);
            if (helper && helper->Started() < Helper::kMostStarted) {
                slotOf[started] = slot;
                held[slot] = true;
                helper->Start(started);
            } else {
                py::gil_scoped_release released;
                if (!inWork(started, slot)) ended = true;
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (helper) helper->Wait();
    for (std::size_t chunk = 0; chunk < started; ++chunk) inCheck(chunk);
    if (failure) std::rethrow_exception(failure);
}

}  // namespace vemtari::python
