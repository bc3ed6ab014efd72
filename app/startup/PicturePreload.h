#pragma once

#include <QPixmap>

#include <filesystem>
#include <vector>

namespace tervale::app {

// The first windows show pictures from files: the splash picture, the button
// pictures, the program's icon. Decoding them (GIF above all) is a good part
// of start-up, and none of it needs the main thread: PreloadPictures starts
// decoding them on a second thread while the windows are built, and
// LoadPicture hands each one over when a window asks for it.

// Starts decoding the pictures in these files (or Qt resource paths), in this
// order. Call once the application object exists.
void PreloadPictures(std::vector<std::filesystem::path> files);

// The picture in a file; null when it cannot be read. A preloaded picture is
// handed over once (waiting for its decoding if need be); any later call, and
// this one when the preload found nothing, reads the file now, so a file
// written or replaced since is seen as it is now.
QPixmap LoadPicture(const std::filesystem::path& file);

} // namespace tervale::app
