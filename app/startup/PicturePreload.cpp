#include "startup/PicturePreload.h"

#include <QImage>
#include <QImageReader>
#include <QString>

#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

namespace tervale::app {
namespace {

QImage ReadImage(const std::filesystem::path& file)
{
    QImageReader reader(QString::fromStdString(file.string()));
    return reader.read();
}

// The decoded pictures not yet handed over, each ready when its decoding is.
struct Preloaded {
    std::mutex lock;
    std::map<std::filesystem::path, std::shared_future<QImage>> pictures;
};

Preloaded& Table()
{
    static Preloaded table;
    return table;
}

} // namespace

void PreloadPictures(std::vector<std::filesystem::path> files)
{
    // One thread decodes them all in turn, so the first asked for (first in
    // the list) is ready first.
    auto promises = std::make_shared<std::vector<std::promise<QImage>>>(files.size());
    {
        const std::lock_guard guard(Table().lock);
        for (std::size_t i = 0; i < files.size(); ++i) {
            Table().pictures.insert_or_assign(files[i], (*promises)[i].get_future().share());
        }
    }
    std::thread([files = std::move(files), promises] {
        for (std::size_t i = 0; i < files.size(); ++i) {
            (*promises)[i].set_value(ReadImage(files[i]));
        }
    }).detach();
}

QPixmap LoadPicture(const std::filesystem::path& file)
{
    std::shared_future<QImage> preloaded;
    {
        const std::lock_guard guard(Table().lock);
        if (const auto found = Table().pictures.find(file); found != Table().pictures.end()) {
            preloaded = std::move(found->second);
            Table().pictures.erase(found);
        }
    }
    QImage picture = preloaded.valid() ? preloaded.get() : QImage();
    if (picture.isNull()) {
        // Not read ahead, or not there yet when it was (the first start
        // unpacks the pictures after the preload began).
        picture = ReadImage(file);
    }
    return QPixmap::fromImage(std::move(picture));
}

} // namespace tervale::app
