#include <QApplication>
#include <QLabel>
#include <QStandardPaths>

#include "shell/ProgramFolder.h"

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName("Tervale");
    const auto folder =
        tervale::app::ProgramFolder(QCoreApplication::applicationDirPath().toStdString(),
                                    QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).toStdString());
    QLabel window(QString::fromStdString("Tervale keeps its files in " + folder.string()));
    window.show();
    return QApplication::exec();
}
