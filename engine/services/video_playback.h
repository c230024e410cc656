// One video decoding on a worker thread, a few pictures ahead of the one shown, so that a
// slow picture never stalls a frame. The main thread takes the picture due at its own clock;
// pictures it was too late for are dropped, so the video keeps its own rate whatever the
// game's frame rate.
#pragma once

#include "engine/services/video_decoder.h"

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace iw {

class VideoPlayback {
public:
    static constexpr size_t queueLength = 4;

    VideoPlayback(std::unique_ptr<VideoDecoder> decoder, std::filesystem::path file);
    ~VideoPlayback();  // stops the worker and waits for it
    VideoPlayback(const VideoPlayback&) = delete;
    VideoPlayback& operator=(const VideoPlayback&) = delete;

    enum class Take { New, Same, Stuck };
    // Swaps into `shown` the newest picture due at `time` (seconds from the first picture):
    // New, or Same when there is none newer than the one shown. With `wait`, first waits until
    // the worker has decoded past `time` (or ended), so every run shows the same pictures;
    // Stuck when the worker did not get there within `maxWait` seconds.
    Take take(double time, VideoPicture& shown, bool wait, double maxWait);
    // The worker decoded its last picture and every one was taken.
    bool drained();
    // Why the file cannot be played (it did not open, or broke while decoding); "" if fine.
    std::string failure();
    // The sound track once the file opened (then only once); nothing before.
    std::optional<VideoSound> takeSound();
    // When the last picture taken stops being shown: its time plus one picture's length.
    double endTime();

private:
    void run();
    bool decodeOne(std::unique_lock<std::mutex>& lock);

    std::unique_ptr<VideoDecoder> decoder;
    std::filesystem::path file;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<VideoPicture> queue;
    std::vector<VideoPicture> spare;  // memory of shown pictures, reused
    std::optional<VideoSound> sound;
    bool soundTaken = false;
    double frameLength = 1.0 / 30.0;
    double lastTaken = 0;
    double firstTime = -1;
    bool finished = false;
    bool stopping = false;
    std::string failed;
    std::thread worker;
};

}  // namespace iw
