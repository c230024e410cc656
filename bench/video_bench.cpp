// What the intro film costs the worker thread: one picture decoded and turned into RGBA, and
// the file opened with its whole sound track decoded.
#include "engine/services/ffmpeg/ffmpeg_video_decoder.h"
#include "engine/services/video.h"

#include <benchmark/benchmark.h>

namespace {

const std::filesystem::path kFilm = std::filesystem::path(IW_SOURCE_ASSETS) / iw::Video::folder / "Submarine.mp4";

void BM_IntroFilmPicture(benchmark::State& state) {
    auto decoder = std::make_unique<iw::FfmpegVideoDecoder>();
    if (std::string why = decoder->open(kFilm); !why.empty()) {
        state.SkipWithError(why.c_str());
        return;
    }
    iw::VideoPicture picture;
    for (auto _ : state) {
        if (!decoder->next(picture)) {  // at the end, from the start again
            state.PauseTiming();
            decoder = std::make_unique<iw::FfmpegVideoDecoder>();
            decoder->open(kFilm);
            state.ResumeTiming();
            continue;
        }
        benchmark::DoNotOptimize(picture.rgba.data());
    }
    state.counters["width"] = picture.width;
    state.counters["height"] = picture.height;
}
BENCHMARK(BM_IntroFilmPicture)->Unit(benchmark::kMillisecond);

void BM_IntroFilmOpenAndSound(benchmark::State& state) {
    for (auto _ : state) {
        iw::FfmpegVideoDecoder decoder;
        decoder.open(kFilm);
        iw::VideoSound sound = decoder.sound();
        benchmark::DoNotOptimize(sound.samples.data());
    }
}
BENCHMARK(BM_IntroFilmOpenAndSound)->Unit(benchmark::kMillisecond);

}  // namespace
