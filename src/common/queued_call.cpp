#include "common/queued_call.h"

#include <QCoreApplication>
#include <QEvent>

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
