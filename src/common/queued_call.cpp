#include "common/queued_call.h"

#include <QCoreApplication>
#include <QEvent>

#if defined(__SANITIZE_THREAD__)
// ThreadSanitizer, with a Qt built without it: Qt's event queue is guarded by
// a lock it cannot see, so the queue's own bookkeeping and the event a post
// allocates look unguarded to it, on either thread (an application-wide
// event filter reads each event before the inbox takes the hand-over lock).
// What Qt itself does inside its library (allocations, copies) is left out of
// its view; every access of this program's code is still checked. Defined
// here, where every program that posts across threads links it.
extern "C" const char* __tsan_default_suppressions() {
    return "called_from_lib:libQt6Core.so.6\n";
}
#endif

namespace vdx {

bool CallPoster::reaches() const {
    if (!link_)
        return false;
    std::lock_guard lock(link_->mutex);
    return link_->inbox != nullptr;
}

CallInbox::CallInbox(QObject* parent) : QObject(parent), link_(std::make_shared<CallInboxLink>()) {
    std::lock_guard lock(link_->mutex);
    link_->inbox = this;
}

CallInbox::~CallInbox() {
    // No post is under way past this point, and none comes in; QObject's
    // destructor then drops the calls still queued.
    std::lock_guard lock(link_->mutex);
    link_->inbox = nullptr;
}

void CallInbox::carryOut() {
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

bool CallInbox::event(QEvent* event) {
    // The hand-over lock: whatever a post made (the call and what it
    // carries) is seen whole from here on. Nothing of the event is read
    // before it.
    { std::lock_guard lock(link_->mutex); }
    return QObject::event(event);
}

}  // namespace vdx
