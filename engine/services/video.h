// Full-screen video playback requests (the submarine level's intro film). Headless, a video
// is logged and counts as playing for headlessLength seconds of unscaled time (0: it ends at
// once); a touch or a mouse click cancels it when the request allows. The windowed game
// shows the film itself.
#pragma once

#include "engine/core/service.h"
#include "engine/input/input.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace iw {

struct VideoRequest {
    std::string file;  // a file name inside the assets
    bool fullScreen = true;
    bool cancelOnTouch = true;
};

enum class VideoEnd { Finished, Cancelled, Stopped };  // Cancelled: by a touch

struct VideoRecord {
    VideoRequest request;
    VideoEnd end = VideoEnd::Finished;
};

class Video : public Service, public InputListener {
public:
    float headlessLength = 0;  // seconds

    // Starts a video, stopping one that plays. A file name that is empty, absolute, or leaves
    // the assets ("..") is refused with an error line, and false is returned.
    virtual bool play(VideoRequest request);
    virtual void stop();
    bool isPlaying() const { return playing.has_value(); }
    const VideoRequest* current() const { return playing ? &*playing : nullptr; }
    // Every video that ended, in order, with how it ended.
    const std::vector<VideoRecord>& history() const { return ended; }

    void inputRead(Input& input) override;
    void endFrame() override;

protected:
    void end(VideoEnd how);

private:
    std::optional<VideoRequest> playing;
    double playedSeconds = 0;
    uint64_t startFrame = 0;  // the frame that started it does not count toward its length
    std::vector<VideoRecord> ended;
};

}  // namespace iw
