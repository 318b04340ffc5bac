#pragma once
// Values that come from any thread in bursts (log lines, transaction
// records, the pages' changes of a poll step) handed to a receiver on the
// GUI thread in batches: the first value after a batch was taken posts one
// call to the receiver's CallInbox (common/queued_call.h), and that call
// takes every value that came until it runs. A burst costs one call, and nothing runs
// while nothing comes.
//
// Values wait for the receiver, up to a limit: beyond it the oldest are
// pushed out and counted. With no receiver (none yet, or gone) they wait
// the same, and the next receiver gets them at once.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "common/queued_call.h"

namespace vdx {

template <class T>
class QueuedBatch {
public:
    // A batch, oldest first, and how many values were pushed out since the
    // batch before (they came faster than the receiver took them).
    using Deliver = std::function<void(std::vector<T> batch, uint64_t pushedOut)>;

    explicit QueuedBatch(std::size_t limit) : state_(std::make_shared<State>(limit < 1 ? 1 : limit)) {}

    // The receiver's thread: batches go to `deliver`, called through
    // `inbox` (on its thread); what waits now comes in one call. Replaces the
    // receiver before. `deliver` may touch what the inbox goes with.
    void connect(const CallInbox& inbox, Deliver deliver) {
        std::lock_guard lock(state_->mutex);
        ++state_->receiver;  // a call queued for the receiver before takes nothing
        state_->poster = inbox.poster();
        state_->deliver = std::move(deliver);
        state_->posted = false;
        if (!state_->values.empty())
            postLocked(*state_);
    }

    // No receiver from now on; values wait (up to the limit) for the next.
    void disconnect() {
        std::lock_guard lock(state_->mutex);
        ++state_->receiver;
        state_->poster = CallPoster();
        state_->deliver = nullptr;
        state_->posted = false;
    }

    // Any thread: `value` waits for the receiver; posts the call when none is queued.
    void add(T value) {
        std::lock_guard lock(state_->mutex);
        if (state_->values.size() >= state_->limit) {
            state_->values.pop_front();
            ++state_->pushedOut;
            ++state_->pushedOutInAll;
        }
        state_->values.push_back(std::move(value));
        if (!state_->posted)
            postLocked(*state_);
    }

    // Any thread: every value waiting, oldest first (they go to no receiver then).
    std::vector<T> take() {
        std::deque<T> taken;
        {
            std::lock_guard lock(state_->mutex);
            taken.swap(state_->values);
            state_->pushedOut = 0;
        }
        return {std::make_move_iterator(taken.begin()), std::make_move_iterator(taken.end())};
    }

    // Values pushed out, in all, since the batch was made.
    uint64_t pushedOut() const {
        std::lock_guard lock(state_->mutex);
        return state_->pushedOutInAll;
    }

    std::size_t limit() const { return state_->limit; }

private:
    struct State : std::enable_shared_from_this<State> {
        explicit State(std::size_t l) : limit(l) {}
        const std::size_t limit;
        // Protects everything below; held to add, to take, and while a call is posted.
        std::mutex mutex;
        std::deque<T> values;
        uint64_t pushedOut = 0;       // since the last batch delivered
        uint64_t pushedOutInAll = 0;  // since the start
        uint64_t receiver = 0;        // counts the receivers connected and disconnected
        CallPoster poster;
        Deliver deliver;
        bool posted = false;  // a call is queued that will take the values
    };

    // With the state's mutex held: one call that hands the values waiting to the receiver.
    static void postLocked(State& state) {
        if (!state.deliver)
            return;
        // The call holds the state weakly (the batch may go first) and is
        // dropped with the receiver's inbox.
        state.posted = state.poster.post([weak = state.weak_from_this(), receiver = state.receiver] {
            const std::shared_ptr<State> s = weak.lock();
            if (!s)
                return;
            std::deque<T> taken;
            uint64_t pushedOut = 0;
            Deliver deliver;
            {
                std::lock_guard lock(s->mutex);
                if (s->receiver != receiver)
                    return;  // posted for a receiver since replaced: the values wait for the new one
                taken.swap(s->values);
                pushedOut = std::exchange(s->pushedOut, 0);
                s->posted = false;
                deliver = s->deliver;
            }
            if (!taken.empty() || pushedOut > 0)
                deliver(std::vector<T>(std::make_move_iterator(taken.begin()), std::make_move_iterator(taken.end())),
                        pushedOut);
        });
    }

    std::shared_ptr<State> state_;
};

}  // namespace vdx
