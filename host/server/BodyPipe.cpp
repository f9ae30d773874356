/*
 * A bounded buffer between a worker and the listening thread. Write, Finish and Fail all go
 * through Append, which waits under mMutex until there is room or the reader has abandoned the
 * pipe. Take empties the buffer and wakes the writer. Abandon clears the buffer and makes every
 * later Append fail.
 */
#include "host/server/BodyPipe.h"

namespace qvsearch::host {

bool BodyPipe::Write(const QByteArray& bytes) {
    if (bytes.isEmpty()) return true;  // an empty chunk would end the body
    // For example, 300 bytes are framed as "12c\r\n", the bytes, then "\r\n".
    return Append(QByteArray::number(bytes.size(), 16) + "\r\n" + bytes + "\r\n", false);
}

void BodyPipe::Finish() { Append("0\r\n\r\n", true); }

void BodyPipe::Fail() {
    {
        const std::lock_guard lock(mMutex);
        mFailed = true;
    }
    Append(QByteArray(), true);
}

bool BodyPipe::Failed() {
    const std::lock_guard lock(mMutex);
    return mFailed;
}

bool BodyPipe::Append(const QByteArray& bytes, bool last) {
    std::unique_lock lock(mMutex);
    // Room is checked before appending, so one large chunk may carry the buffer past its capacity.
    mSpace.wait(lock, [this] {
        return mAbandoned || static_cast<std::size_t>(mBuffer.size()) < mCapacity;
    });
    if (mAbandoned) return false;
    mBuffer += bytes;
    if (last) mFinished = true;
    if (mNotify) mNotify();
    return true;
}

void BodyPipe::SetNotify(std::function<void()> notify) {
    const std::lock_guard lock(mMutex);
    mNotify = std::move(notify);
}

QByteArray BodyPipe::Take() {
    QByteArray taken;
    {
        const std::lock_guard lock(mMutex);
        taken.swap(mBuffer);
    }
    mSpace.notify_all();
    return taken;
}

bool BodyPipe::Done() {
    const std::lock_guard lock(mMutex);
    return mFinished && mBuffer.isEmpty();
}

void BodyPipe::Abandon() {
    {
        const std::lock_guard lock(mMutex);
        mAbandoned = true;
        mNotify = nullptr;
        mBuffer.clear();
    }
    mSpace.notify_all();
}

}  // namespace qvsearch::host
