/*
 * Fills a table of OpenGL function pointers by expanding two name lists into run-time lookups, so
 * a context must already be current.
 */
#include "app/window/GlFunctions.h"

#include <SDL.h>

namespace window {

bool GlFunctions::Load(std::string* missing) {
// Stops at the first required name not found; pointers stored before it stay set, and those after
// it keep their earlier value.
#define BRANNOCK_GL_LOAD(name, type)                                  \
    name = reinterpret_cast<type>(SDL_GL_GetProcAddress("gl" #name)); \
    if (!name) {                                                      \
        if (missing) *missing = "gl" #name;                           \
        return false;                                                 \
    }
    BRANNOCK_GL_FUNCTIONS(BRANNOCK_GL_LOAD)
#undef BRANNOCK_GL_LOAD
#define BRANNOCK_GL_LOAD_OPTIONAL(name, type) \
    name = reinterpret_cast<type>(SDL_GL_GetProcAddress("gl" #name));
    BRANNOCK_GL_OPTIONAL_FUNCTIONS(BRANNOCK_GL_LOAD_OPTIONAL)
#undef BRANNOCK_GL_LOAD_OPTIONAL
    return true;
}

}  // namespace window
