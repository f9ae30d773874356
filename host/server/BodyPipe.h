#pragma once

#include <QByteArray>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>

namespace qvsearch::host {

// The body of a streamed response between the worker that writes it and the listening thread
// that sends it: a bounded buffer, so that a slow client holds the writer back rather than the
// body piling up in memory. What is written is framed as HTTP/1.1 chunks.
class BodyPipe {
public:
    // capacity: bytes the pipe holds before Write waits.
    explicit BodyPipe(std::size_t capacity) : mCapacity(capacity) {}
    BodyPipe(const BodyPipe&) = delete;
    BodyPipe& operator=(const BodyPipe&) = delete;

    // --- The writer's side (a worker thread) ---------------------------------------------------
    // Appends bytes as one chunk, waiting while the pipe is full. Returns false when the reader
    // has gone (the client disconnected): the writer stops.
    bool Write(const QByteArray& bytes);
    // Ends the body (the last chunk). Afterwards Write must not be called.
    void Finish();
    // Ends the body without its last chunk, so the client sees it cut short.
    void Fail();

    // --- The reader's side (the listening thread) ----------------------------------------------
    // Called, on the writer's thread, whenever there is something new to take; the reader posts
    // it to its own thread. Set before the writer starts.
    void SetNotify(std::function<void()> notify);
    // Takes everything the pipe holds and wakes a waiting writer.
    QByteArray Take();
    // Whether the writer is done and everything has been taken.
    bool Done();
    // Whether the writer ended the body with Fail.
    bool Failed();
    // The reader is gone: Write returns false from now on and nobody is notified.
    void Abandon();

private:
    bool Append(const QByteArray& bytes, bool last);

    const std::size_t mCapacity;
    std::mutex mMutex;
    std::condition_variable mSpace;
    QByteArray mBuffer;
    std::function<void()> mNotify;
    bool mFinished = false;
    bool mAbandoned = false;
    bool mFailed = false;
};

}  // namespace qvsearch::host
