#include "engine/services/video.h"

#include "engine/audio/audio.h"
#include "engine/core/world.h"
#include "engine/scene/asset_path.h"
#include "engine/scene/asset_store.h"
#include "engine/services/video_playback.h"

#include <cstdlib>

namespace iw {

namespace {

const char* endText(VideoEnd how) {
    switch (how) {
    case VideoEnd::Finished: return "finished";
    case VideoEnd::Cancelled: return "cancelled";
    case VideoEnd::Stopped: return "stopped";
    case VideoEnd::Failed: return "not played";
    }
    return "ended";
}

bool anyKeyDown(const Input& input) {
    for (const std::string& name : Input::keyNames())
        if (input.keyDown(name)) return true;
    return false;
}

}  // namespace

Video::Video() = default;
Video::~Video() = default;

void Video::setDecoder(VideoDecoderFactory factory) {
    if (playback) stop();
    makeDecoder = std::move(factory);
}

bool Video::play(VideoRequest request) {
    AssetPath name = normalAssetPath(request.file);
    if (!name.error.empty()) {
        world().log().error(str("Video: refusing \"", request.file, "\": ", name.error));
        return false;
    }
    if (playing) end(VideoEnd::Stopped);
    playing = std::move(request);
    playedSeconds = 0;
    startFrame = world().time().frame;
    world().log().info(str("Video: playing ", playing->file,
                           playing->fullScreen ? " full screen" : " in a window",
                           playing->cancelOnTouch ? ", a touch or a key cancels it" : ""));
    if (makeDecoder) return startDecoding(playing->file);
    if (headlessLength <= 0) end(VideoEnd::Finished);
    return true;
}

// The same rules as every asset: inside the folder, and a regular file (a folder, a device
// or a pipe of that name is refused before anything opens it).
bool Video::startDecoding(const std::string& file) {
    AssetPath path = resolveAssetPath(AssetStore::rootOf(world()), str(folder, "/", file));
    std::error_code ec;
    std::string why = path.error;
    if (why.empty() && !std::filesystem::is_regular_file(path.file, ec))
        why = std::filesystem::exists(path.file, ec) ? "it is not a regular file" : "the file does not exist";
    if (!why.empty()) {
        fail(str(path.file.empty() ? std::string(folder) + "/" + file : path.file.string(), ": ", why));
        return false;
    }
    playback = std::make_unique<VideoPlayback>(makeDecoder(), path.file);
    openingSeconds = 0;
    coverScreen(playing->fullScreen);
    return true;
}

// The UI under a full-screen video takes no presses: the touch that skips the intro film
// must not also press the button it happened to land on.
void Video::coverScreen(bool on) {
    if (Input* input = world().service<Input>()) input->setScreenCovered(on);
}

// The line says what went wrong; the video then counts as ended, so nothing waits for it.
void Video::fail(const std::string& why) {
    world().log().error(str("Video: ", playing->file, " cannot be played (", why, "); going on without it"));
    end(VideoEnd::Failed);
}

void Video::stop() {
    if (playing) end(VideoEnd::Stopped);
}

void Video::sceneUnloading(Scene&) { stop(); }

void Video::end(VideoEnd how, std::string_view cause) {
    if (how != VideoEnd::Failed) world().log().info(str("Video: ", playing->file, " ", endText(how), cause));
    if (playback) coverScreen(false);
    playback.reset();
    shownNumber = 0;
    if (Audio* audio = world().service<Audio>()) audio->release(voice);
    ended.push_back({std::move(*playing), how});
    playing.reset();
}

void Video::inputRead(Input& input) {
    if (!playing || !playing->cancelOnTouch) return;
    if (input.anyTouchBegan() || input.mouseButtonDown(0)) end(VideoEnd::Cancelled, " by a touch");
    else if (anyKeyDown(input)) end(VideoEnd::Cancelled, " by a key");
}

void Video::endFrame() {
    if (!playing || world().time().frame == startFrame) return;
    if (playback) {
        advanceDecoded();
        return;
    }
    playedSeconds += world().time().unscaledDelta;
    if (playedSeconds + kTimeSlack >= headlessLength) end(VideoEnd::Finished);
}

// The clock starts with the first picture, so a slow open skips nothing; after that the
// picture due is shown, late ones dropped, and the video ends after its last picture.
void Video::advanceDecoded() {
    float dt = world().time().unscaledDelta;
    bool started = shownNumber > 0;
    if (started) playedSeconds += dt;
    else openingSeconds += dt;
    auto took = playback->take(started ? playedSeconds : 0, shown, waitForPictures, decodeTimeout);
    if (took == VideoPlayback::Take::New) {
        ++shownNumber;
        if (!started) startSound();
    }
    if (std::string why = playback->failure(); !why.empty()) {
        fail(why);
    } else if (took == VideoPlayback::Take::Stuck) {
        fail(str("its decoder gave no picture within ", decodeTimeout, " s"));
    } else if (shownNumber > 0) {
        if (playback->drained() && playedSeconds + kTimeSlack >= playback->endTime()) end(VideoEnd::Finished);
    } else if (playback->drained()) {
        fail("it holds no picture");
    } else if (openingSeconds > decodeTimeout) {
        fail(str("it did not open within ", decodeTimeout, " s"));
    }
}

// The sound starts with the first picture and goes on through the pause of all audio (the
// level's instruction panel pauses it).
void Video::startSound() {
    std::optional<VideoSound> sound = playback->takeSound();
    Audio* audio = world().service<Audio>();
    if (!sound || sound->samples.empty() || !audio) return;
    if (sound->cut)
        world().log().info(str("Video: the sound of ", playing->file, " stops after ", VideoSound::maxSeconds, " s"));
    auto clip = std::make_shared<AudioClip>(playing->file, sound->channels, sound->sampleRate,
                                            std::move(sound->samples));
    VoiceSettings settings;
    settings.ignorePause = true;
    voice = audio->start(std::move(clip), settings, true);
}

}  // namespace iw
