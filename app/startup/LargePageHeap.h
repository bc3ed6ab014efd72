#pragma once

namespace tervale::app {

// Asks the system to back the start of the heap with large pages, where it
// offers them (Linux with transparent huge pages set to "madvise" or
// "always"). Must run at the top of main, before much is allocated.
//
// Start-up touches several megabytes for the first time (the window's
// backing store, the map picture, the decoded splash picture, Qt's own
// structures). On virtual machines where a first touch is dear, a large page
// costs one fault where small pages cost 512. Elsewhere it does no harm: the
// heap only grows in larger steps and keeps freed memory for reuse. All
// threads share it.
void UseLargePagesForHeap();

} // namespace tervale::app
