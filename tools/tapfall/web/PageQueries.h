#pragma once
// What the page's script may ask of the running game (PageQueries.cpp); the browser build
// only.

#include "engine/core/Trace.h"

// The trace's sink on a page: the lines are kept in memory (the latest ones, a long session
// drops the oldest) for the "trace" page query, which answers the lines from a given number
// on, one a line, the number of the line after them first ("N\n" then the lines).
engine::Trace::Sink PageTraceSink();
