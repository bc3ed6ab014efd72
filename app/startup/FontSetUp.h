#pragma once

namespace tervale::app {

// Starts reading the system's font configuration on a thread of its own, to
// be ready by the time the first window lays out its text. Reading it (some
// thirty configuration files) is most of what the first text costs, and the
// window system's set-up on the main thread needs none of it. Qt later asks
// for the same configuration and gets what this thread read; if it asks
// first, it reads it itself and this thread's copy is dropped.
void StartFontSetUp();

} // namespace tervale::app
