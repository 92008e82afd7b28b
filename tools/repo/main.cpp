#include "parentdeath.h"
#include "repotool.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextCodec>

int main(int argc, char *argv[])
{
    // Ends with the program that started it, and so does its git.
    if (!ParentDeath::tieToStarter())
        return RepoTool::kFailure;
    // Names, paths and output are UTF-8 whatever locale the tool inherits.
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    QCoreApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    return RepoTool(QDir::currentPath(), RepoTool::installationOf(QCoreApplication::applicationFilePath()))
        .exec(arguments);
}
