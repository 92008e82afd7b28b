#pragma once

#include <QtGlobal>

// Ends a process together with the process that started it. The program
// starts the tool in a process group of its own so that it can end it with
// its git; when the program itself dies (killed, crashed, the session ended)
// nobody would, and a restarted program could start a second sync of the
// same project while the first still writes. The kernel's parent-death
// signal (Linux) closes that gap; elsewhere these do nothing.
namespace ParentDeath {

// At the tool's start: the tool is killed when the process that started it
// dies. False when it has died already (the tool then has no one to report
// to and should end at once).
bool tieToStarter();

// In a child between fork and exec (QProcess::setupChildProcess): the child
// gets signal when parent, the process that forked it, dies. False when
// parent has died already, before the signal was set.
bool tieChildToParent(qint64 parent, int signal);

// The calling process's id, recorded before a fork for tieChildToParent.
qint64 currentProcessId();

} // namespace ParentDeath
