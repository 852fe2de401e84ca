#include "scene/state.h"

DemoState state;
