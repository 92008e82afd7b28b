#pragma once

#include <QByteArray>
#include <QString>

// An entry's name as the bytes of a ZIP archive hold it, read the way its
// maker meant it. Only some tools mark UTF-8 names; Info-ZIP and the zip
// tools of a Chinese Windows write the bytes of the system's code page.
//   1. The UTF-8 flag (general purpose bit 11) set: UTF-8.
//   2. An Info-ZIP Unicode Path extra field (0x7075, version 1) whose CRC-32
//      is that of the name's bytes (so no later tool renamed the entry
//      without it): the UTF-8 name it carries.
//   3. Bytes that are valid UTF-8 (plain ASCII among them): UTF-8.
//   4. Otherwise GBK (code page 936, that of a Chinese Windows).
// Returns a null string when the name cannot be read that way: not UTF-8
// under the flag, or no GBK either (a lead byte without its second byte, say).
namespace EntryName {

// The general purpose flag that marks a UTF-8 name.
inline constexpr quint16 kUtf8Flag = 0x0800;
// The Info-ZIP Unicode Path extra field.
inline constexpr quint16 kUnicodePathField = 0x7075;

// raw: the name's bytes; flags: the entry's general purpose flags; extra: its
// extra field (all the records as the archive holds them).
QString decode(const QByteArray &raw, quint16 flags, const QByteArray &extra);

// The UTF-8 name of a Unicode Path record in extra that belongs to raw;
// null when there is none (or its version, CRC or UTF-8 is wrong).
QString unicodePath(const QByteArray &raw, const QByteArray &extra);

// text as UTF-8; null when it is not valid UTF-8.
QString fromStrictUtf8(const QByteArray &text);
// text as GBK; null when it is not GBK.
QString fromStrictGbk(const QByteArray &text);

} // namespace EntryName
