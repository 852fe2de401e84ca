/*
 * Holds the single DemoState that the drawing passes share.
 */
#include "app/state.h"

DemoState state;
