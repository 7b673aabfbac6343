#pragma once

#include <optional>

#include <QByteArray>
#include <QString>
#include <QTypeInfo>

namespace orv {

class AppClock;
struct KeyModel;

// One handing-out of a key of a set to a recipient, open until the key
// comes back. Instants are epoch milliseconds (the wire's ticks are the
// mapper's business). No value equality: records are matched by their ids.
struct KeyDistribution {
    // The fields copyWith replaces; an absent one keeps its value.
    struct Changes {
        std::optional<qint64> schluesselausgabeId = {};
        std::optional<qint64> pfarreiId = {};
        std::optional<qint64> keyId = {};
        std::optional<qint64> schluesselId = {};
        std::optional<qint64> schluesselausgabeLaufnummer = {};
        std::optional<QString> schluesselausgabeElolegic = {};
        std::optional<QString> schluesselausgabeElostar = {};
        std::optional<QString> schluesselausgabeFunktion = {};
        std::optional<qint64> txtIdBenutzungsart = {};
        std::optional<double> schluesselausgabeDepot = {};
        std::optional<qint64> schluesselausgabeAusgabe = {};
        std::optional<qint64> schluesselausgabeZurueck = {};
        std::optional<QString> schluesselausgabeBemerkung = {};
        std::optional<QString> schluesselausgabeAnrede = {};
        std::optional<QString> schluesselausgabeVorname = {};
        std::optional<QString> schluesselausgabeNachname = {};
        std::optional<QString> schluesselausgabeStrasse = {};
        std::optional<QString> schluesselausgabePlz = {};
        std::optional<QString> schluesselausgabeOrt = {};
        std::optional<QString> schluesselausgabeEmail = {};
        std::optional<QString> schluesselausgabeMobile = {};
        std::optional<QString> schluesselausgabeTel = {};
        std::optional<std::optional<QByteArray>> ts = {};
        std::optional<qint64> schluesselausgabeDelete = {};
        std::optional<QString> schluesselausgabeInfo = {};
    };

    // A draft carries a temporary id (epoch milliseconds) until the server
    // stores it.
    qint64 schluesselausgabeId = 0;
    qint64 pfarreiId = 0;
    // The recipient's member key (another id space than key sets); 0 when
    // the recipient is not linked to a member.
    qint64 keyId = 0;
    // The key set the key was handed out from; the only link to it.
    qint64 schluesselId = 0;
    qint64 schluesselausgabeLaufnummer = 0; // serial number of the piece
    QString schluesselausgabeElolegic = {};
    QString schluesselausgabeElostar = {};
    QString schluesselausgabeFunktion = {};
    qint64 txtIdBenutzungsart = 0; // type of use, a "benutzungsart" text option
    double schluesselausgabeDepot = 0.0;
    qint64 schluesselausgabeAusgabe = 0;
    qint64 schluesselausgabeZurueck = 0; // 0 while the key is out
    QString schluesselausgabeBemerkung = {};
    QString schluesselausgabeAnrede = {};
    QString schluesselausgabeVorname = {};
    QString schluesselausgabeNachname = {};
    QString schluesselausgabeStrasse = {};
    QString schluesselausgabePlz = {};
    QString schluesselausgabeOrt = {};
    QString schluesselausgabeEmail = {};
    QString schluesselausgabeMobile = {};
    QString schluesselausgabeTel = {};
    std::optional<QByteArray> ts = {}; // the server's row version
    qint64 schluesselausgabeDelete = 0;
    QString schluesselausgabeInfo = {};

    bool isOpen() const { return schluesselausgabeZurueck == 0; }

    // First and last name, each left out when blank, joined by one blank.
    QString empfaengerName() const;

    KeyDistribution copyWith(const Changes& changes) const;

    // A new distribution of a key of this set, issued now. Its temporary id
    // and issue instant are the clock's epoch milliseconds (null: the
    // process-wide clock).
    static KeyDistribution newDraft(const KeyModel& key, const AppClock* clock = nullptr);
};

} // namespace orv

// Its members keep no pointers into themselves: the list a large parish's
// records are streamed into grows by moving its memory, not record by
// record.
Q_DECLARE_TYPEINFO(orv::KeyDistribution, Q_RELOCATABLE_TYPE);
