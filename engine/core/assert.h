// Asserts for programming errors: always on, with a message, so a broken invariant stops the
// game at its cause instead of corrupting a scene.
#pragma once

#include <cstdio>
#include <cstdlib>

#define IW_ASSERT(cond, msg)                                                              \
    do {                                                                                  \
        if (!(cond)) {                                                                    \
            std::fprintf(stderr, "%s:%d: assertion failed: %s (%s)\n", __FILE__, __LINE__, \
                         msg, #cond);                                                     \
            std::abort();                                                                 \
        }                                                                                 \
    } while (0)
