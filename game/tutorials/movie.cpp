/*
 * Plays kFile when the scene starts; without a video service it only logs an error.
 */
#include "game/tutorials/movie.h"

#include "engine/core/world.h"
#include "engine/services/video.h"

void Movie::onStart() {
    auto* video = world().service<iw::Video>();
    if (!video) {
        log().error("No video service to play the intro film");
        return;
    }
    video->play({kFile, true, true});
}
