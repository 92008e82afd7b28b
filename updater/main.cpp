#include "updater.h"

#include <QCoreApplication>
#include <QTextCodec>

int main(int argc, char *argv[])
{
    // Before anything decodes the command line or a file name: paths with any
    // characters must survive whatever locale the updater was started in.
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    QCoreApplication app(argc, argv);
    return runUpdater(QCoreApplication::arguments(), QCoreApplication::applicationDirPath());
}
