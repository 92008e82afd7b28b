// The package download against the stand-in update server: which packages
// are handed over to (a recording stand-in for) Update, how, and how often;
// and what the dialog says about the others.

#include "standinprocess.h"
#include "testkeys.h"
#include "updateinstallation.h"

#include <QPointer>
#include <QProgressBar>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// Several reads long, so that the buffer file is written in many chunks.
constexpr int kPackageSize = 600 * 1024;
constexpr char kPackageName[] = "Korvan_1.0.2.7.zip";

enum class Signature {
    Maker,
    Other,
    None,
    MakerOverOriginal, // the maker's signature of the bytes before one was changed
    OlderVersion,      // the maker's signature of these bytes as 1.0.2.5, replayed
    OtherApplication,  // the maker's signature of these bytes for another program
};

constexpr char kOfferedVersion[] = "1.0.2.7";
// Free space as the dialog sees it; kSystemFreeSpace: the file system's own.
constexpr qint64 kSystemFreeSpace = -2;

enum class Outcome {
    HandedOver,
    FormatError,
    DownloadFailed,
};

// The stand-in main window: a plain window the dialog closes on hand-over.
struct MainWindowStandIn
{
    QWidget window;
    MainWindowStandIn()
    {
        window.resize(400, 300);
        window.show();
    }
};

// Shows a dialog on mainWindow and waits until it offers the update.
QtUpdateDialog *offeredDialog(QWidget *mainWindow)
{
    auto *dialog = new QtUpdateDialog(mainWindow);
    dialog->show();
    if (!QTest::qWaitFor([&] { return dialog->updateButton()->isEnabled(); }, 30000)) {
        delete dialog;
        return nullptr;
    }
    return dialog;
}

} // namespace

Q_DECLARE_METATYPE(Signature)
Q_DECLARE_METATYPE(Outcome)

class TestUpdateDownload : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void package_data();
    void package();
    void updaterCannotStart_data();
    void updaterCannotStart();
    void chunkWriteFails();
    void retryAfterBreak();
    void closedWhileDownloading();
    void tempFolderOpenToOthers();
    void plantedLinks_data();
    void plantedLinks();

private:
    struct Server
    {
        QTemporaryDir files;
        QByteArray package = packageBytes(kPackageSize);
        std::unique_ptr<StandinProcess> process;
    };
    // A stand-in offering 1.0.2.7 with the package (served as changed when
    // changed is set), signed as asked, and any further options.
    static bool startServer(Server &server, Signature signature, bool changed, const QStringList &extra);

    // The maker's package offered by a stand-in (with further options) to a
    // dialog on a main window, in an installation with the recording updater.
    struct Offer
    {
        Server server;
        UpdateInstallation inst;
        MainWindowStandIn main;
        QPointer<QtUpdateDialog> dialog;
        ~Offer() { delete dialog; }
    };
    static bool offer(Offer &offer, const QStringList &extra);
};

bool TestUpdateDownload::offer(Offer &offer, const QStringList &extra)
{
    if (!startServer(offer.server, Signature::Maker, false, extra)
        || !offer.inst.prepare(offer.server.process->port(), makerKeys().publicKey)
        || !offer.inst.installRecordingUpdater())
        return false;
    offer.dialog = offeredDialog(&offer.main.window);
    return offer.dialog;
}

void TestUpdateDownload::initTestCase()
{
    // As in the program: the tray keeps it alive, only quit() ends it.
    QApplication::setQuitOnLastWindowClosed(false);
}

bool TestUpdateDownload::startServer(Server &server, Signature signature, bool changed, const QStringList &extra)
{
    QByteArray served = server.package;
    if (changed)
        served[served.size() / 2] = char(served.at(served.size() / 2) ^ 0x01);
    const QString packageFile = server.files.filePath(QLatin1String(kPackageName));
    if (!writeTestFile(packageFile, served))
        return false;
    QStringList args{"--version", kOfferedVersion, "--notes", "新版本", "--package", packageFile};
    if (signature != Signature::None) {
        const auto &keys = signature == Signature::Other ? otherKeys() : makerKeys();
        const QString signatureFile = writeSignatureFile(
            server.files, keys, signature == Signature::MakerOverOriginal ? server.package : served,
            signature == Signature::OlderVersion ? QStringLiteral("1.0.2.5") : QLatin1String(kOfferedVersion),
            signature == Signature::OtherApplication ? QStringLiteral("Uninstall") : Platform::qAppName());
        if (signatureFile.isEmpty())
            return false;
        args << "--signature" << signatureFile;
    }
    server.process = std::make_unique<StandinProcess>(args + extra);
    if (!server.process->start()) {
        qWarning().noquote() << server.process->error();
        return false;
    }
    return true;
}

void TestUpdateDownload::package_data()
{
    QTest::addColumn<QStringList>("extra");        // further options of the stand-in
    QTest::addColumn<Signature>("signature");
    QTest::addColumn<bool>("changed");             // one byte of the served package changed
    QTest::addColumn<bool>("deployedKey");         // UpdatePublicKey set to the maker's key
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<QString>("storedAs");         // file name in temp/, empty: none
    QTest::addColumn<qint64>("freeSpace");         // in temp/, as the dialog sees it

    const QString name = QLatin1String(kPackageName);
    const QString cut = QString::number(kPackageSize / 2);

    QTest::newRow("signed package") << QStringList() << Signature::Maker << false << true << Outcome::HandedOver
                                    << name << kSystemFreeSpace;
    QTest::newRow("signed package without Content-Length")
        << QStringList{"--no-content-length"} << Signature::Maker << false << true << Outcome::HandedOver << name << kSystemFreeSpace;
    QTest::newRow("../x.zip stored as x.zip in temp")
        << QStringList{"--package-name", "../x.zip"} << Signature::Maker << false << true << Outcome::HandedOver
        << "x.zip" << kSystemFreeSpace;
    QTest::newRow("name with blanks and Chinese")
        << QStringList{"--package-name", "更新 包 1.0.2.7.zip"} << Signature::Maker << false << true
        << Outcome::HandedOver << "更新 包 1.0.2.7.zip" << kSystemFreeSpace;

    QTest::newRow("unsigned") << QStringList() << Signature::None << false << true << Outcome::FormatError << name << kSystemFreeSpace;
    QTest::newRow("signed by another key") << QStringList() << Signature::Other << false << true
                                           << Outcome::FormatError << name << kSystemFreeSpace;
    QTest::newRow("one byte changed") << QStringList() << Signature::MakerOverOriginal << true << true
                                      << Outcome::FormatError << name << kSystemFreeSpace;
    QTest::newRow("no key deployed") << QStringList() << Signature::Maker << false << false << Outcome::FormatError
                                     << name << kSystemFreeSpace;
    QTest::newRow("quoted name") << QStringList{"--package-name", "\"x.zip\""} << Signature::Maker << false << true
                                 << Outcome::FormatError << QString() << kSystemFreeSpace;
    QTest::newRow("name not ending in zip")
        << QStringList{"--package-name", "Korvan.exe"} << Signature::Maker << false << true << Outcome::FormatError
        << QString() << kSystemFreeSpace;
    QTest::newRow("parent folder as name")
        << QStringList{"--package-name", "a/.."} << Signature::Maker << false << true << Outcome::FormatError
        << QString() << kSystemFreeSpace;
    QTest::newRow("cut off with Content-Length")
        << QStringList{"--cut-after", cut} << Signature::Maker << false << true << Outcome::DownloadFailed
        << QString() << kSystemFreeSpace;
    // Without a length the end of the connection looks like the end of the
    // body; the signature finds the missing half.
    QTest::newRow("cut off without Content-Length")
        << QStringList{"--cut-after", cut, "--no-content-length"} << Signature::Maker << false << true
        << Outcome::FormatError << name << kSystemFreeSpace;

    // A signature the maker once made, carried to another offer.
    QTest::newRow("replayed older signature offered as newer")
        << QStringList() << Signature::OlderVersion << false << true << Outcome::FormatError << name
        << kSystemFreeSpace;
    QTest::newRow("statement for another application")
        << QStringList() << Signature::OtherApplication << false << true << Outcome::FormatError << name
        << kSystemFreeSpace;
    // What an update may take: refused before a byte is written when the
    // length says so (no name is taken then), stopped at the limit otherwise.
    QTest::newRow("Content-Length over the free space")
        << QStringList() << Signature::Maker << false << true << Outcome::FormatError << QString()
        << qint64(kPackageSize / 2);
    QTest::newRow("endless body") << QStringList{"--endless-body"} << Signature::Maker << false << true
                                  << Outcome::FormatError << name << qint64(2 * kPackageSize);
    // However it is framed: Qt held such a chunk whole before handing any over.
    QTest::newRow("a chunk of the largest size, without end")
        << QStringList{"--spoil", "huge-chunk:/up/"} << Signature::Maker << false << true << Outcome::FormatError
        << name << qint64(2 * kPackageSize);
    // A head without end is no answer: the download broke off.
    QTest::newRow("header lines without end")
        << QStringList{"--spoil", "header-lines:/up/"} << Signature::Maker << false << true
        << Outcome::DownloadFailed << QString() << kSystemFreeSpace;
    QTest::newRow("one header line without end")
        << QStringList{"--spoil", "header-line:/up/"} << Signature::Maker << false << true << Outcome::DownloadFailed
        << QString() << kSystemFreeSpace;
    QTest::newRow("a status line without end")
        << QStringList{"--spoil", "status-line:/up/"} << Signature::Maker << false << true << Outcome::DownloadFailed
        << QString() << kSystemFreeSpace;
    // Asked for as it is, the package is never inflated: compressed anyway,
    // the bytes received are not the package the maker signed.
    QTest::newRow("gzip-encoded package") << QStringList{"--gzip", "/up/"} << Signature::Maker << false << true
                                          << Outcome::FormatError << name << kSystemFreeSpace;
}

void TestUpdateDownload::package()
{
    QFETCH(QStringList, extra);
    QFETCH(Signature, signature);
    QFETCH(bool, changed);
    QFETCH(bool, deployedKey);
    QFETCH(Outcome, outcome);
    QFETCH(QString, storedAs);
    QFETCH(qint64, freeSpace);

    Server server;
    QVERIFY(startServer(server, signature, changed, extra));
    UpdateInstallation inst;
    QVERIFY(inst.prepare(server.process->port(), deployedKey ? makerKeys().publicKey : QByteArray()));
    QVERIFY(inst.installRecordingUpdater());
    // Left over from an earlier download: removed when this one starts.
    QVERIFY(writeTestFile(inst.buffer, "stale bytes of an old download"));
    const QString oldPackage = inst.temp + QLatin1Char('/') + (storedAs.isEmpty() ? "other.zip" : storedAs);
    QVERIFY(writeTestFile(oldPackage, "an old package of the same name"));
    const QStringList outside = QDir(inst.root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    MainWindowStandIn main;
    QPointer<QtUpdateDialog> dialog = offeredDialog(&main.window);
    QVERIFY(dialog);
    if (freeSpace != kSystemFreeSpace)
        dialog->setFreeSpace([freeSpace](const QString &) { return freeSpace; });
    QSignalSpy replies(managerOf(dialog), &QNetworkAccessManager::finished);
    dialog->updateButton()->click();
    QVERIFY(dialog->progressBar()->isVisible());
    QVERIFY(!dialog->updateButton()->isEnabled());

    const QString stored = storedAs.isEmpty() ? QString() : inst.temp + QLatin1Char('/') + storedAs;
    if (outcome == Outcome::HandedOver) {
        // Like main(): the application's loop runs until the dialog quits it.
        QCOMPARE(runUntilQuit(), 0);
        QVERIFY(!main.window.isVisible());
        QVERIFY(dialog);
        QCOMPARE(dialog->parentWidget(), nullptr);
        QVERIFY(dialog->notesView()->toPlainText().endsWith(UpdateText::kHandedOver));
        QCOMPARE(dialog->packagePath(), stored);
        QCOMPARE(readTestFile(stored), server.package);
        QVERIFY(!QFile::exists(inst.buffer));
        // The note for Update: the offered version and the signature.
        const QList<QByteArray> note = readTestFile(stored + ".sig").split('\n');
        QCOMPARE(note.size(), 3);
        QCOMPARE(note.at(0), QByteArray(kOfferedVersion));
        QCOMPARE(note.at(1), readTestFile(server.files.filePath(QStringLiteral("signature.txt"))).trimmed());

        QTRY_COMPARE_WITH_TIMEOUT(inst.updaterRuns().size(), 1, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(replies.count(), 1, 30000);
        QCOMPARE(inst.updaterRuns(), QList<QStringList>({{stored, Platform::qAppName()}}));
    } else {
        const QString note =
            outcome == Outcome::FormatError ? UpdateText::kFormatError : UpdateText::kDownloadFailed;
        // Ends at the note; a buffer growing far past the limit ends the wait early.
        const auto ended = [&] {
            return dialog->notesView()->toPlainText().endsWith(note)
                   || (freeSpace > 0 && QFileInfo(inst.buffer).size() > 4 * freeSpace);
        };
        QTRY_VERIFY_WITH_TIMEOUT(ended(), 30000);
        QVERIFY(dialog->notesView()->toPlainText().endsWith(note));
        QTRY_COMPARE_WITH_TIMEOUT(replies.count(), 1, 30000);
        QVERIFY(dialog->isVisible());
        QVERIFY(main.window.isVisible());
        QCOMPARE(dialog->parentWidget(), &main.window);
        // Only a broken-off download may be tried again.
        QCOMPARE(dialog->updateButton()->isEnabled(), outcome == Outcome::DownloadFailed);
        QVERIFY(!QFile::exists(inst.updateRuns));
        // A refused or partial package never stays, under any name.
        QVERIFY(!QFile::exists(inst.buffer));
        if (!stored.isEmpty()) {
            QVERIFY(!QFile::exists(stored));
            QVERIFY(!QFile::exists(stored + ".sig"));
        } else {
            // No name taken: nothing renamed, no old package deleted.
            QCOMPARE(readTestFile(oldPackage), QByteArray("an old package of the same name"));
        }
    }
    // Nothing lands beside the installation.
    QCOMPARE(QDir(inst.root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), outside);
    // One press, one download: the dialog's manager finished one reply
    // above, and its request went out once, on a connection of its own.
    QCOMPARE(readTestFile(server.process->requestLog()), QByteArray("GET /cv/Korvan\t\nGET /up/Korvan\t\n"));
    // What the stand-in could write of an answer without end: what the
    // download may take, the reply's buffer and what the sockets between hold.
    if (extra.contains(QStringLiteral("--spoil"))) {
        QTRY_VERIFY_WITH_TIMEOUT(!server.process->spoiledTaken().isEmpty(), 30000);
        const qint64 allowed = qMax<qint64>(freeSpace, 0) + QtUpdateDialog::kDownloadBufferBytes
                               + StandinProcess::kSocketSlack;
        for (const qint64 taken : server.process->spoiledTaken())
            QVERIFY2(taken <= allowed, QByteArray::number(taken).constData());
    }
    delete dialog;
}

void TestUpdateDownload::updaterCannotStart_data()
{
    QTest::addColumn<QByteArray>("updater"); // empty: none at all
    QTest::addColumn<int>("mode");
    QTest::newRow("no updater") << QByteArray() << 0;
    // Without any execute bit not even root may run it.
    QTest::newRow("updater not executable")
        << QByteArray(kRecordingUpdater) << int(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
}

void TestUpdateDownload::updaterCannotStart()
{
    QFETCH(QByteArray, updater);
    QFETCH(int, mode);
    Server server;
    QVERIFY(startServer(server, Signature::Maker, false, {}));
    UpdateInstallation inst;
    QVERIFY(inst.prepare(server.process->port(), makerKeys().publicKey));
    if (!updater.isEmpty())
        QVERIFY(writeTestFile(inst.updater, updater, QFile::Permissions(mode)));

    MainWindowStandIn main;
    QPointer<QtUpdateDialog> dialog = offeredDialog(&main.window);
    QVERIFY(dialog);
    dialog->updateButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(dialog->notesView()->toPlainText().endsWith(UpdateText::kUpdaterNotStarted), 30000);
    QVERIFY(!dialog->notesView()->toPlainText().contains(UpdateText::kHandedOver));
    // The program goes on: the dialog stays with its main window.
    QVERIFY(dialog->isVisible());
    QVERIFY(main.window.isVisible());
    QCOMPARE(dialog->parentWidget(), &main.window);
    QCOMPARE(readTestFile(inst.temp + QLatin1Char('/') + QLatin1String(kPackageName)), server.package);
    QVERIFY(!QFile::exists(inst.updateRuns));
    delete dialog;
}

// A chunk that cannot be stored (here: past the file size limit of the
// process) ends the download as one that broke off; nothing of it stays.
void TestUpdateDownload::chunkWriteFails()
{
    Offer o;
    QVERIFY(offer(o, {}));
    QtUpdateDialog *dialog = o.dialog;
    const UpdateInstallation &inst = o.inst;

    // Writes past the limit fail with EFBIG instead of ending the process.
    rlimit before{};
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &before), 0);
    const auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = before;
    limited.rlim_cur = kPackageSize / 4;
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    dialog->updateButton()->click();
    const bool ended = QTest::qWaitFor([&] { return dialog->updateButton()->isEnabled(); }, 30000);
    ::setrlimit(RLIMIT_FSIZE, &before);
    ::signal(SIGXFSZ, oldHandler);

    QVERIFY(ended);
    QVERIFY(dialog->notesView()->toPlainText().endsWith(UpdateText::kDownloadFailed));
    QVERIFY(!dialog->notesView()->toPlainText().contains(UpdateText::kFormatError));
    QVERIFY(!QFile::exists(inst.buffer));
    QVERIFY(!QFile::exists(inst.temp + QLatin1Char('/') + QLatin1String(kPackageName)));
    QVERIFY(!QFile::exists(inst.updateRuns));
}

void TestUpdateDownload::retryAfterBreak()
{
    // The first server breaks off; the second, on the same port, sends it all.
    Server broken;
    QVERIFY(startServer(broken, Signature::Maker, false, {"--cut-after", QString::number(kPackageSize / 3)}));
    const quint16 port = broken.process->port();
    UpdateInstallation inst;
    QVERIFY(inst.prepare(port, makerKeys().publicKey));
    QVERIFY(inst.installRecordingUpdater());

    MainWindowStandIn main;
    QPointer<QtUpdateDialog> dialog = offeredDialog(&main.window);
    QVERIFY(dialog);
    dialog->updateButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(dialog->updateButton()->isEnabled(), 30000);
    QVERIFY(dialog->notesView()->toPlainText().endsWith(UpdateText::kDownloadFailed));
    QVERIFY(QFileInfo(inst.buffer).size() < kPackageSize);

    broken.process->stop();
    Server whole;
    QVERIFY(startServer(whole, Signature::Maker, false, {"--port", QString::number(port)}));
    dialog->updateButton()->click();
    QCOMPARE(runUntilQuit(), 0);
    const QString stored = inst.temp + QLatin1Char('/') + QLatin1String(kPackageName);
    QCOMPARE(readTestFile(stored), whole.package);
    QTRY_COMPARE_WITH_TIMEOUT(inst.updaterRuns(), QList<QStringList>({{stored, Platform::qAppName()}}), 30000);
    delete dialog;
}

void TestUpdateDownload::closedWhileDownloading()
{
    // The package request is never answered.
    Offer o;
    QVERIFY(offer(o, {"--hang", "/up/"}));
    QPointer<QtUpdateDialog> dialog = o.dialog;
    dialog->updateButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(readTestFile(o.server.process->requestLog()).contains("GET /up/Korvan"), 30000);
    dialog->cancelButton()->click();
    QTRY_VERIFY(dialog.isNull());
    QVERIFY(o.main.window.isVisible());
    QVERIFY(!QFile::exists(o.inst.updateRuns));
    // What had arrived of it is gone with the dialog.
    QVERIFY(!QFile::exists(o.inst.buffer));
}

// A temp/ of the user's own that others could write (an earlier version
// made it with the umask) is made private when "更新" is pressed, and the
// package is asked for; before, the download was refused as a format error.
void TestUpdateDownload::tempFolderOpenToOthers()
{
    Offer o;
    QVERIFY(offer(o, {}));
    QCOMPARE(::chmod(QFile::encodeName(o.inst.temp).constData(), 0777), 0);
    o.dialog->updateButton()->click();
    QCOMPARE(QFileInfo(o.inst.temp).permissions() & QFile::Permissions(0x0077), QFile::Permissions());
    QTRY_VERIFY_WITH_TIMEOUT(readTestFile(o.server.process->requestLog()).contains("GET /up/Korvan"), 30000);
    QVERIFY(!o.dialog.isNull());
    QVERIFY(!o.dialog->notesView()->toPlainText().contains(UpdateText::kFormatError));
    o.dialog->cancelButton()->click();
    QTRY_VERIFY(o.dialog.isNull());
}

// Links planted in temp/ are never written through, whether they were there
// before "更新" or appeared once the download had begun: the dialog's files
// are made anew without following links, and the file it checked is the one
// that takes the package's name. Each link points at a file outside temp/
// (or, dangling, at where one would be made).
void TestUpdateDownload::plantedLinks_data()
{
    QTest::addColumn<QStringList>("before"); // names in temp/; "PACKAGE" for the package's
    QTest::addColumn<QStringList>("during"); // planted at the first chunk
    QTest::addColumn<bool>("dangling");
    QTest::addColumn<Outcome>("outcome");

    const QStringList all{"update.tmp", "PACKAGE", "PACKAGE.sig"};
    QTest::newRow("all three before the download") << all << QStringList() << false << Outcome::HandedOver;
    QTest::newRow("all three before the download, dangling") << all << QStringList() << true << Outcome::HandedOver;
    QTest::newRow("the note during it") << QStringList() << QStringList{"PACKAGE.sig"} << false << Outcome::HandedOver;
    QTest::newRow("the package during it, dangling")
        << QStringList() << QStringList{"PACKAGE"} << true << Outcome::HandedOver;
    // The file being written is no longer at its name: what is there now is
    // not the package that was checked.
    QTest::newRow("update.tmp during it") << QStringList() << QStringList{"update.tmp"} << false
                                          << Outcome::FormatError;
}

void TestUpdateDownload::plantedLinks()
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, during);
    QFETCH(bool, dangling);
    QFETCH(Outcome, outcome);

    Offer o;
    // Large enough to come in several chunks.
    o.server.package = packageBytes(8 * 1024 * 1024);
    QVERIFY(offer(o, {}));
    const UpdateInstallation &inst = o.inst;
    const QString package = inst.temp + QLatin1Char('/') + QLatin1String(kPackageName);
    const auto pathOf = [&](QString name) { return inst.temp + QLatin1Char('/') + name.replace("PACKAGE", kPackageName); };
    const auto targetOf = [&](const QString &name) { return inst.root.filePath("victim-" + QFileInfo(name).fileName()); };
    const auto plant = [&](const QStringList &names) {
        for (const QString &name : names) {
            QFile::remove(pathOf(name));
            if (!dangling && !writeTestFile(targetOf(pathOf(name)), "victim"))
                return false;
            if (!QFile::link(targetOf(pathOf(name)), pathOf(name)))
                return false;
        }
        return true;
    };
    QVERIFY(plant(before));

    QtUpdateDialog *dialog = o.dialog;
    dialog->updateButton()->click();
    QNetworkReply *download = nullptr;
    for (QNetworkReply *reply : managerOf(dialog)->findChildren<QNetworkReply *>()) {
        if (!reply->isFinished())
            download = reply;
    }
    QVERIFY(download);
    bool planted = false;
    // After the dialog's own slot: the first chunk has been taken.
    connect(download, &QNetworkReply::readyRead, this, [&] {
        if (!planted)
            planted = plant(during);
    });

    if (outcome == Outcome::HandedOver) {
        QCOMPARE(runUntilQuit(), 0);
        QCOMPARE(readTestFile(package), o.server.package);
        QVERIFY(!QFileInfo(package).isSymLink());
        QVERIFY(!QFileInfo(package + ".sig").isSymLink());
        QCOMPARE(readTestFile(package + ".sig").split('\n').value(0), QByteArray(kOfferedVersion));
        QTRY_COMPARE_WITH_TIMEOUT(inst.updaterRuns(), QList<QStringList>({{package, Platform::qAppName()}}), 30000);
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(dialog->notesView()->toPlainText().endsWith(UpdateText::kFormatError), 30000);
        QVERIFY(!QFileInfo::exists(package) && !QFileInfo(package).isSymLink());
        QVERIFY(!QFile::exists(inst.updateRuns));
    }
    QVERIFY(planted);
    // Nothing outside temp/ was written or made.
    for (const QString &name : before + during) {
        if (dangling)
            QVERIFY2(!QFile::exists(targetOf(pathOf(name))), qPrintable(name));
        else
            QCOMPARE(readTestFile(targetOf(pathOf(name))), QByteArray("victim"));
    }
}

QTEST_MAIN(TestUpdateDownload)
#include "tst_updatedownload.moc"
