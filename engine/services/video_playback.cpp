/*
 * Decodes one video on a worker thread into a bounded queue and lets the caller pick pictures from
 * it by time. The worker opens the file, hands over the whole sound track, then decodes until the
 * end, sleeping while the queue is full; take() removes due pictures and wakes it. One mutex
 * guards the shared state, but the slow decoder calls open(), sound() and next() run without it.
 */
#include "engine/services/video_playback.h"

#include "engine/core/world.h"

#include <chrono>

namespace iw {

VideoPlayback::VideoPlayback(std::unique_ptr<VideoDecoder> d, std::filesystem::path f)
    : decoder(std::move(d)), file(std::move(f)) {
    // Started last, because run() uses the other members at once.
    worker = std::thread([this] { run(); });
}

VideoPlayback::~VideoPlayback() {
    {
        std::lock_guard lock(mutex);
        stopping = true;
    }
    // The worker may be inside a slow decoder call or asleep on the condition, so join() needs
    // both wake-ups, after stopping is set.
    decoder->interrupt();
    changed.notify_all();
    worker.join();
}

void VideoPlayback::run() {
    std::string why = decoder->open(file);
    std::unique_lock lock(mutex);
    if (!why.empty()) {
        failed = std::move(why);
        changed.notify_all();
        return;
    }
    VideoInfo info = decoder->info();
    if (info.frameRate > 0) frameLength = 1.0 / info.frameRate;
    lock.unlock();
    VideoSound track = decoder->sound();
    lock.lock();
    sound = std::move(track);
    changed.notify_all();
    while (decodeOne(lock)) {
    }
}

// Decodes one picture with the lock released; false when the worker is done.
bool VideoPlayback::decodeOne(std::unique_lock<std::mutex>& lock) {
    changed.wait(lock, [&] { return stopping || queue.size() < queueLength; });
    if (stopping) return false;
    VideoPicture picture;
    if (!spare.empty()) {
        picture = std::move(spare.back());
        spare.pop_back();
    }
    lock.unlock();
    bool got = decoder->next(picture);
    lock.lock();
    if (!got) {
        // A next() cut short by interrupt() is no fault of the file.
        if (!stopping) failed = decoder->error();
        finished = true;
        changed.notify_all();
        return false;
    }
    // Stamps of 0.50 and 0.54 become 0 and 0.04.
    if (firstTime < 0) firstTime = picture.time;
    picture.time -= firstTime;
    queue.push_back(std::move(picture));
    changed.notify_all();
    return true;
}

VideoPlayback::Take VideoPlayback::take(double time, VideoPicture& shown, bool wait, double maxWait) {
    std::unique_lock lock(mutex);
    // A full queue also ends the wait: the worker sleeps then and could never get past the time
    // asked for.
    if (wait && !changed.wait_for(lock, std::chrono::duration<double>(maxWait), [&] {
            return finished || !failed.empty() || queue.size() == queueLength ||
                   (!queue.empty() && queue.back().time > time + kTimeSlack);
        }))
        return Take::Stuck;
    bool took = false;
    // With 0.04, 0.08 and 0.12 queued and a time of 0.10, 0.04 goes straight to the spares and
    // 0.08 is shown.
    while (!queue.empty() && queue.front().time <= time + kTimeSlack) {
        if (took || !shown.rgba.empty()) spare.push_back(std::move(shown));
        shown = std::move(queue.front());
        queue.pop_front();
        lastTaken = shown.time;
        took = true;
    }
    if (took) changed.notify_all();
    return took ? Take::New : Take::Same;
}

bool VideoPlayback::drained() {
    std::lock_guard lock(mutex);
    return finished && queue.empty();
}

std::string VideoPlayback::failure() {
    std::lock_guard lock(mutex);
    return failed;
}

std::optional<VideoSound> VideoPlayback::takeSound() {
    std::lock_guard lock(mutex);
    if (!sound || soundTaken) return std::nullopt;
    soundTaken = true;
    // A moved-from optional still holds a value, so soundTaken has to mark the handover.
    return std::move(sound);
}

double VideoPlayback::endTime() {
    std::lock_guard lock(mutex);
    return lastTaken + frameLength;
}

}  // namespace iw
