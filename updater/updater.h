#pragma once

#include <QString>
#include <QStringList>

// One run of the updater for its command line (arguments as
// QCoreApplication::arguments() gives them, the program first) in the
// installation directory appDir. Returns the exit status.
//
// Every run first finishes or rolls back an update that was cut off, removes
// what such runs left in temp/ and sets aside a leftover whose journal cannot
// be read (PackageInstaller::recover()).
//
// Recovery mode (the one argument kUpdaterRecoverOption, "--recover", as the
// main program passes it at start when temp/ holds a staging folder): that is
// all it does, and the exit status says how it went (RecoveryStatus,
// installationlayout.h), for the main program that waits for it:
//     0 (Whole)       nothing was left over, or the cut-off update was
//                     finished or rolled back;
//     1 (Unfinished)  a leftover could not be finished or rolled back, or
//                     temp/ was refused: the last line on standard error
//                     says why, plainly, in English, on one line;
//     2 (SetAside)    a leftover whose journal cannot be read was set aside
//                     (a line in temp/update.log says where): the update it
//                     belonged to did not take.
// Every other mode returns 0 whatever happened: the main program that started
// the updater has ended and nobody reads it.
//
// Both modes check the package before anything is written (see
// PackageInstaller): the note <package>.sig beside it must hold a version newer
// than the installed one and a signature that verifies, under the deployment's
// UpdatePublicKey (deploy.ini in appDir), the statement for that version, the
// package's bytes and the application name: the base name to restart in
// update mode, Korvan in default mode. A package without a valid note is
// refused like any other: nothing is unpacked.
//
// Update mode (a package path and the main program's base name; further
// arguments are ignored): waits 1000 ms, delivering events, for the main
// program to end; installs the package (see PackageInstaller), appends the
// record to temp/update.log and starts the main program detached, with no
// arguments, when it exists.
//
// Default mode (fewer arguments, other than the recovery option): installs temp/update.zip and writes "ok" and
// the installed paths to the debug output; no wait, no record, no restart.
int runUpdater(const QStringList &arguments, const QString &appDir);
