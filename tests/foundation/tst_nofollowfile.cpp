// Files in a folder where others may plant entries: a link at the path is
// never followed, whether reading, creating or renaming, and a pipe or a
// device is never read.
#include "nofollowfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

// What stands at the path under test.
enum class Entry { Nothing, File, LinkToFile, DanglingLink, LinkToDevice, Device, Pipe, Directory };

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

bool isLink(const QString &path)
{
    return QFileInfo(path).isSymLink();
}

} // namespace

Q_DECLARE_METATYPE(Entry)
Q_DECLARE_METATYPE(NoFollowFile::Read)

class TestNoFollowFile : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QString m_path;   // the entry under test
    QString m_victim; // what a planted link points to
    QString m_absent; // where a dangling link points

    bool plant(Entry entry, const QByteArray &fileContent = "file")
    {
        QFile::remove(m_path);
        QDir(m_path).removeRecursively();
        QFile::remove(m_absent);
        switch (entry) {
        case Entry::Nothing:
            return true;
        case Entry::File: {
            QFile file(m_path);
            return file.open(QIODevice::WriteOnly) && file.write(fileContent) == fileContent.size();
        }
        case Entry::LinkToFile:
            return QFile::link(m_victim, m_path);
        case Entry::DanglingLink:
            return QFile::link(m_absent, m_path);
        case Entry::LinkToDevice:
            return QFile::link(QStringLiteral("/dev/zero"), m_path);
        case Entry::Device:
            m_path = QStringLiteral("/dev/zero");
            return true;
        case Entry::Pipe:
            return ::mkfifo(QFile::encodeName(m_path).constData(), 0600) == 0;
        case Entry::Directory:
            return QDir().mkdir(m_path);
        }
        return false;
    }

private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("entry"));
        m_victim = m_dir.filePath(QStringLiteral("victim"));
        m_absent = m_dir.filePath(QStringLiteral("absent"));
        QFile victim(m_victim);
        QVERIFY(victim.open(QIODevice::WriteOnly | QIODevice::Truncate));
        victim.write("victim");
    }

    void readRegular_data()
    {
        QTest::addColumn<Entry>("entry");
        QTest::addColumn<QByteArray>("content"); // of a planted file
        QTest::addColumn<NoFollowFile::Read>("result");
        using NoFollowFile::Read;
        QTest::newRow("a file of the limit") << Entry::File << QByteArray(8, 'x') << Read::Ok;
        QTest::newRow("an empty file") << Entry::File << QByteArray() << Read::Ok;
        QTest::newRow("a file a byte past it") << Entry::File << QByteArray(9, 'x') << Read::TooLarge;
        QTest::newRow("a link to a file") << Entry::LinkToFile << QByteArray() << Read::Link;
        QTest::newRow("a link to /dev/zero") << Entry::LinkToDevice << QByteArray() << Read::Link;
        QTest::newRow("a dangling link") << Entry::DanglingLink << QByteArray() << Read::Link;
        QTest::newRow("a device") << Entry::Device << QByteArray() << Read::NotRegular;
        // Opened without waiting for a writer that never comes.
        QTest::newRow("a pipe") << Entry::Pipe << QByteArray() << Read::NotRegular;
        QTest::newRow("a directory") << Entry::Directory << QByteArray() << Read::Directory;
        QTest::newRow("nothing") << Entry::Nothing << QByteArray() << Read::Failed;
    }
    void readRegular()
    {
        QFETCH(Entry, entry);
        QFETCH(QByteArray, content);
        QFETCH(NoFollowFile::Read, result);
        QVERIFY(plant(entry, content));
        QByteArray bytes("untouched");
        QString error;
        QCOMPARE(NoFollowFile::readRegular(m_path, 8, &bytes, &error), result);
        QCOMPARE(bytes, result == NoFollowFile::Read::Ok ? content : QByteArray("untouched"));
        QCOMPARE(error.isEmpty(), result != NoFollowFile::Read::Failed);
    }

    // Whatever stood at the path, a new file of the caller's own stands
    // there after writeNew and a rename onto it, and nothing a link pointed
    // to has changed or come to be.
    void writeOver_data()
    {
        QTest::addColumn<Entry>("entry");
        QTest::newRow("nothing") << Entry::Nothing;
        QTest::newRow("a file") << Entry::File;
        QTest::newRow("a link to a file") << Entry::LinkToFile;
        QTest::newRow("a dangling link") << Entry::DanglingLink;
    }
    void writeOver()
    {
        QFETCH(Entry, entry);
        const auto untouched = [this] {
            return contentOf(m_victim) == "victim" && !QFile::exists(m_absent) && !isLink(m_path);
        };

        QVERIFY(plant(entry));
        QFile held;
        QCOMPARE(NoFollowFile::createNew(&held, m_path, QIODevice::WriteOnly), entry == Entry::Nothing);
        held.close();

        QVERIFY(plant(entry));
        QVERIFY(NoFollowFile::writeNew(m_path, "new"));
        QVERIFY(untouched());
        QCOMPARE(contentOf(m_path), QByteArray("new"));
        QCOMPARE(QFileInfo(m_path).permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());

        QVERIFY(plant(entry));
        const QString source = m_dir.filePath(QStringLiteral("source"));
        QFile own;
        QVERIFY(NoFollowFile::replace(&own, source, QIODevice::ReadWrite));
        QCOMPARE(own.write("renamed"), qint64(7));
        QVERIFY(own.flush());
        QVERIFY(NoFollowFile::rename(source, m_path));
        QVERIFY(NoFollowFile::isSameFile(own, m_path));
        QVERIFY(untouched());
        QCOMPARE(contentOf(m_path), QByteArray("renamed"));
        QVERIFY(!QFile::exists(source));
    }

    // A link put where the caller's file was is not that file.
    void sameFile()
    {
        QFile own;
        QVERIFY(NoFollowFile::replace(&own, m_path, QIODevice::WriteOnly));
        QVERIFY(NoFollowFile::isSameFile(own, m_path));
        QVERIFY(NoFollowFile::removeEntry(m_path));
        QVERIFY(QFile::link(m_victim, m_path));
        QVERIFY(!NoFollowFile::isSameFile(own, m_path));
        QVERIFY(NoFollowFile::removeEntry(m_path));
        QVERIFY(!isLink(m_path));
        QCOMPARE(contentOf(m_victim), QByteArray("victim"));
        QVERIFY(NoFollowFile::removeEntry(m_path)); // nothing there: nothing to do
    }
};

QTEST_GUILESS_MAIN(TestNoFollowFile)
#include "tst_nofollowfile.moc"
