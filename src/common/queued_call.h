#pragma once
// The one way a result crosses from a link or worker thread to the GUI
// thread: a call queued on a QObject of the GUI thread (QMetaObject::
// invokeMethod with Qt::QueuedConnection), carried out there by its event
// loop in the order posted. Nothing polls and nothing runs while nothing is
// posted.
//
// A CallInbox is that QObject: made on the thread that carries the calls out,
// usually as a member or child of the window they are for, so that it goes
// with the window. A CallPoster is the posting threads' handle on it: a call
// posted after the inbox is gone, or still queued when it goes, is dropped,
// so a closed window is never touched.
//
// The hand-over lock: a post holds it while Qt takes the call, and the inbox
// takes it before it carries a call out. Qt's event queue does the same, but
// out of ThreadSanitizer's sight (an uninstrumented Qt); the lock is what
// tells it that the call was made whole before it runs.

#include <QMetaObject>
#include <QObject>

#include <memory>
#include <mutex>
#include <utility>

namespace vdx {

class CallInbox;

// What a CallInbox and its posters share.
struct CallInboxLink {
    // Protects inbox and is held across each post (see the hand-over lock above).
    std::mutex mutex;
    CallInbox* inbox = nullptr;  // null once the inbox is gone
};

// Any thread: posts calls to one CallInbox. Copies post to the same inbox.
class CallPoster {
public:
    CallPoster() = default;  // posts nowhere

    // Queues `call` to run on the inbox's thread, after every call posted
    // before it; false (and `call` dropped) when the inbox is gone.
    template <class F>
    bool post(F&& call) const;

    // Whether the inbox still takes calls.
    bool reaches() const;
    // Whether this poster was made by an inbox (a default one posts nowhere).
    explicit operator bool() const { return link_ != nullptr; }

private:
    friend class CallInbox;
    explicit CallPoster(std::shared_ptr<CallInboxLink> link) : link_(std::move(link)) {}
    std::shared_ptr<CallInboxLink> link_;
};

class CallInbox : public QObject {
public:
    // Lives on the thread that makes it: the calls run there.
    explicit CallInbox(QObject* parent = nullptr);
    // Calls still queued are dropped, and later posts go nowhere.
    ~CallInbox() override;
    CallInbox(const CallInbox&) = delete;
    CallInbox& operator=(const CallInbox&) = delete;

    CallPoster poster() const { return CallPoster(link_); }
    // The inbox's own thread (or any, for a call that is to come later): queues `call`.
    template <class F>
    void post(F&& call) const {
        poster().post(std::forward<F>(call));
    }

    // The inbox's thread: carries out every call queued now, at once (tests,
    // and a window that must show what came before it goes on).
    void carryOut();

protected:
    bool event(QEvent* event) override;

private:
    const std::shared_ptr<CallInboxLink> link_;
};

template <class F>
bool CallPoster::post(F&& call) const {
    if (!link_)
        return false;
    std::lock_guard lock(link_->mutex);
    if (link_->inbox == nullptr)
        return false;
    QObject* receiver = link_->inbox;
    QMetaObject::invokeMethod(receiver, std::forward<F>(call), Qt::QueuedConnection);
    return true;
}

}  // namespace vdx
