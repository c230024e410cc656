#include "engine/services/video.h"

#include "engine/core/world.h"

#include <filesystem>

namespace iw {

namespace {

std::optional<std::string> fileProblem(const std::string& file) {
    if (file.empty()) return "the file name is empty";
    for (unsigned char c : file)
        if (c < 0x20 || c == 0x7f) return "the file name contains a control character";
    std::filesystem::path p(file);
    if (p.is_absolute() || file[0] == '/') return "the file name is an absolute path";
    for (const auto& part : p)
        if (part == "..") return "the file name leaves the assets folder";
    return std::nullopt;
}

const char* endText(VideoEnd how) {
    switch (how) {
    case VideoEnd::Finished: return "finished";
    case VideoEnd::Cancelled: return "cancelled by a touch";
    case VideoEnd::Stopped: return "stopped";
    }
    return "ended";
}

}  // namespace

bool Video::play(VideoRequest request) {
    if (auto problem = fileProblem(request.file)) {
        world().log().error(str("Video: refusing \"", request.file, "\": ", *problem));
        return false;
    }
    if (playing) end(VideoEnd::Stopped);
    world().log().info(str("Video: playing ", request.file,
                           request.fullScreen ? " full screen" : " in a window",
                           request.cancelOnTouch ? ", a touch cancels it" : ""));
    playing = std::move(request);
    playedSeconds = 0;
    startFrame = world().time().frame;
    if (headlessLength <= 0) end(VideoEnd::Finished);
    return true;
}

void Video::stop() {
    if (playing) end(VideoEnd::Stopped);
}

void Video::end(VideoEnd how) {
    world().log().info(str("Video: ", playing->file, " ", endText(how)));
    ended.push_back({std::move(*playing), how});
    playing.reset();
}

void Video::inputRead(Input& input) {
    if (!playing || !playing->cancelOnTouch) return;
    if (input.anyTouchBegan() || input.mouseButtonDown(0)) end(VideoEnd::Cancelled);
}

void Video::endFrame() {
    if (!playing || world().time().frame == startFrame) return;
    playedSeconds += world().time().unscaledDelta;
    if (playedSeconds + kTimeSlack >= headlessLength) end(VideoEnd::Finished);
}

}  // namespace iw
