// The check of an update package, as the update dialog and Update make it:
// the note <package>.sig (version and signature) and the package's bytes.
// The input is the note, a 0xff byte, then the package; the key is the one
// the committed seeds were signed with (its secret key was thrown away).
#include "fuzzinput.h"
#include "packagesignature.h"

#include <QBuffer>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QByteArray publicKey("Rm1I/NEPrw9yK8CX41IogZJAFcTUqr/EFF47H22u90U=");
    static const QString app = QStringLiteral("Korvan");
    static const QString ownVersion = QStringLiteral("1.0.2.6");
    const QByteArray input = FuzzInput::bytes(data, size);
    const int split = input.indexOf(FuzzInput::kChunkSeparator);
    if (split < 0)
        return 0;
    PackageSignature::SignatureNote note;
    if (!PackageSignature::parseSignatureNote(input.left(split), &note))
        return 0;
    QBuffer package;
    package.setData(input.mid(split + 1));
    package.open(QIODevice::ReadOnly);
    using PackageSignature::Verdict;
    const Verdict verdict = PackageSignature::checkPackage(publicKey, note.signature, app, note.version, ownVersion,
                                                           &package);
    if (verdict != Verdict::BadSignature) {
        FuzzInput::check(PackageSignature::checkPackage(QByteArray(), note.signature, app, note.version, ownVersion,
                                                        &package)
                             == Verdict::BadSignature,
                         "nothing verifies without a key");
        FuzzInput::check(PackageSignature::checkPackage(publicKey, note.signature, QStringLiteral("Uninstall"),
                                                        note.version, ownVersion, &package)
                             == Verdict::BadSignature,
                         "a signature holds for one application only");
        FuzzInput::check(PackageSignature::isStatementValue(note.version), "a signed version is one line");
    }
    return 0;
}
