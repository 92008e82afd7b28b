#pragma once

#include <QString>

// The last look at a place before the tool writes it. A project's content
// can hold symbolic links, so a checkout made moments ago may redirect the
// place of the next project (its checkout "a/b" where the first one planted
// "a/b -> ../Korvan"): every place is walked from the workspace root again
// immediately before it is written, without following any link.
namespace PlaceWalk {

// relative: the place under root, "/"-separated. Every component of it that
// exists must be a real folder (not a symbolic link, not a file) and must not
// be the installation folder (compared as the same folder on disk, however it
// is reached; an empty installation is not compared). Components from the
// first missing one on are not looked at: the tool makes them. Empty when the
// place passes, else why not, naming the component.
QString problem(const QString &root, const QString &relative, const QString &installation);

} // namespace PlaceWalk
