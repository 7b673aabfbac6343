#pragma once

#include <QString>

namespace orv {

// Local file names made from names that come from elsewhere (the server,
// an archive, a record): a single plain name that is safe to join to a
// folder on every platform. Shared by the documents' working copies and
// the files other modules save.
class SafeFileName {
public:
    // Names longer than this many bytes of UTF-8 are shortened.
    static constexpr int maxFileNameBytes = 200;
    // What is left of a name that holds nothing usable.
    static QString fallbackName() { return QStringLiteral("document"); }

    // The name hardened: no separators, control characters or the
    // characters Windows forbids (each becomes "_"), white space runs as
    // one blank, no leading dot or lock-file prefix "~$", trailing dots or
    // blanks, reserved device names (CON, LPT1, …) or more than
    // maxFileNameBytes.
    static QString from(const QString& fileName);
    // The last name of a path (split at "/" and "\"), hardened: a server's
    // "../../x.pdf" becomes "x.pdf".
    static QString baseNameOf(const QString& path);

    // The parts of from(), for names built from pieces.
    static QString replaceForbidden(QString text);
    static bool isDotsOnly(const QString& text);
    static QString harden(QString name);
};

} // namespace orv
