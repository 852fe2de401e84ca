/*
 * Keeps the one scene record and rebuilds it in place, so its address never changes.
 */
#include "scene/state.h"

#include <new>

DemoState state;

void resetState() {
    state.~DemoState();
    new (&state) DemoState{};
}
