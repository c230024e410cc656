// Full-screen video playback (the submarine level's intro film). Video files are MP4s in the
// assets' "video" folder and follow the rules of every asset (inside the folder, a regular
// file). With a decoder backend (the windowed game sets FFmpeg's) the video is decoded on a
// worker thread and shown at its own rate in unscaled time, with its sound through the audio
// service; a missing or damaged file is logged and counts as ended at once, so whatever waits
// for it goes on. Without a backend (headless) a video is logged and counts as playing for
// headlessLength seconds of unscaled time (0: it ends at once). A touch, a mouse click or a
// key cancels it when the request allows; the UI under a decoded full-screen video takes no
// presses meanwhile.
#pragma once

#include "engine/audio/audio_voice.h"
#include "engine/core/service.h"
#include "engine/input/input.h"
#include "engine/services/video_decoder.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace iw {

class VideoPlayback;

struct VideoRequest {
    std::string file;  // a file name inside the assets' video folder
    bool fullScreen = true;
    bool cancelOnTouch = true;
};

// Cancelled: by a touch or a key. Failed: the file could not be played.
enum class VideoEnd { Finished, Cancelled, Stopped, Failed };

struct VideoRecord {
    VideoRequest request;
    VideoEnd end = VideoEnd::Finished;
};

class Video : public Service, public InputListener {
public:
    static constexpr const char* folder = "video";
    // Seconds a file may take to open, or a picture to decode when frames wait for them,
    // before the video counts as unplayable.
    static constexpr double decodeTimeout = 5;

    Video();
    ~Video() override;

    float headlessLength = 0;  // seconds
    // Each frame waits for the picture that is due instead of showing the last one decoded,
    // so that screenshots and tests see the same pictures on every machine.
    bool waitForPictures = false;

    // Decodes the videos from now on; nullptr goes back to the headless stand-in.
    void setDecoder(VideoDecoderFactory factory);

    // Starts a video, stopping one that plays. A file name that is empty, absolute, or leaves
    // the assets is refused with an error line, and false is returned; so is a file that is
    // missing or not a regular file when a decoder is set (recorded as Failed).
    virtual bool play(VideoRequest request);
    virtual void stop();
    bool isPlaying() const { return playing.has_value(); }
    const VideoRequest* current() const { return playing ? &*playing : nullptr; }
    // Every video that ended, in order, with how it ended.
    const std::vector<VideoRecord>& history() const { return ended; }

    // While a decoded video plays: whether it covers the screen (black until its first
    // picture), the picture to show (nullptr before the first), and a number that changes
    // with each new picture.
    bool coversScreen() const { return playback && playing->fullScreen; }
    const VideoPicture* picture() const { return playback && shownNumber ? &shown : nullptr; }
    uint64_t pictureNumber() const { return shownNumber; }
    // Seconds of the video played so far.
    double clock() const { return playedSeconds; }

    void inputRead(Input& input) override;
    void endFrame() override;
    // A video belongs to the scene that started it: loading another stops it.
    void sceneUnloading(Scene&) override;

protected:
    void end(VideoEnd how, std::string_view cause = "");

private:
    bool startDecoding(const std::string& file);
    void advanceDecoded();
    void startSound();
    void fail(const std::string& why);
    void coverScreen(bool on);

    std::optional<VideoRequest> playing;
    double playedSeconds = 0;
    uint64_t startFrame = 0;  // the frame that started it does not count toward its length
    std::vector<VideoRecord> ended;

    VideoDecoderFactory makeDecoder;
    std::unique_ptr<VideoPlayback> playback;
    VideoPicture shown;
    uint64_t shownNumber = 0;
    double openingSeconds = 0;
    VoiceHandle voice;
};

}  // namespace iw
