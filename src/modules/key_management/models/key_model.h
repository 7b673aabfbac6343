#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

namespace orv {

// One key set: a numbered set of identical keys of which single pieces are
// handed out. Fields keep the names of the wire fields they mirror; integers
// are 64-bit so that a draft can carry a temporary id in epoch milliseconds.
// No value equality: records are matched by their ids.
struct KeyModel {
    // The fields copyWith replaces; an absent one keeps its value.
    struct Changes {
        std::optional<qint64> schluesselId = {};
        std::optional<qint64> schluesselHaken = {};
        std::optional<QString> schluesselNummer = {};
        std::optional<QString> schluesselBeschreibung = {};
        std::optional<qint64> txtIdTyp = {};
        std::optional<qint64> pfarreiId = {};
        std::optional<qint64> schluesselActiv = {};
        std::optional<qint64> schluesselAnzahl = {};
        std::optional<QString> schluesselBemerkung = {};
        std::optional<std::optional<QByteArray>> ts = {};
        std::optional<qint64> schluesselDelete = {};
    };

    qint64 schluesselId = 0;
    qint64 schluesselHaken = 0; // the hook the set hangs on
    QString schluesselNummer = {};
    QString schluesselBeschreibung = {};
    qint64 txtIdTyp = 0; // the set's category, a "schluesseltyp" text option
    qint64 pfarreiId = 0;
    qint64 schluesselActiv = 0; // 1 is active, any other value inactive
    qint64 schluesselAnzahl = 0;
    QString schluesselBemerkung = {};
    std::optional<QByteArray> ts = {}; // the server's row version
    qint64 schluesselDelete = 0;

    bool isActive() const { return schluesselActiv == 1; }

    KeyModel copyWith(const Changes& changes) const;
};

} // namespace orv
