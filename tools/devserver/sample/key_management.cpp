/*
 * Answers the key-management queries and commands of the sample server from a record store and
 * fills that store with made-up data for one tenant. The installer binds the handlers first, then
 * seeds inside one access to the records. Seeding goes from the option lists over key sets and
 * their loans to room assignments, because later records carry the ids that earlier inserts
 * returned. The handlers share no state but the records; those that make a file read records, turn
 * them into a PDF or a spreadsheet and wrap the bytes in an answer to the query.
 */
#include <algorithm>
#include <limits>

#include <QBuffer>
#include <QDate>
#include <QImage>
#include <QPainter>

#include "core.pb.h"
#include "core/time/app_time.h"
#include "devserver/record_store.h"
#include "devserver/sample/office_files.h"
#include "devserver/sample/sample.h"
#include "event.pb.h"
#include "key_management.pb.h"
#include "wire/any_codec.h"
#include "wire/ticks.h"

namespace orv::devserver {

namespace {

using communicator::ProtoQuery;
using key_management::ProtoRaumschluessel;
using key_management::ProtoSchluessel;
using key_management::ProtoSchluesselausgabe;

// The sample tenant; its rooms are the events sample's.
constexpr int kTenant = 1;
constexpr const char* kKeyKind = "schluessel";
constexpr const char* kRoomKeyKind = "raumschluessel";
constexpr const char* kDistributionKind = "schluesselausgabe";
constexpr const char* kTemplateKind = "receipt_template";
constexpr const char* kRoomKind = "room";
constexpr const char* kTxtKind = "txt";
// Reading, saving and seeding the template all use this one id, so a tenant has a single template
// and a save takes the place of the seeded one.
constexpr qint64 kTemplateId = 1;

// ---- documents the server makes ----

QByteArray logoPng() {
    QImage image(48, 48, QImage::Format_ARGB32);
    image.fill(QColor("#1565C0"));
    QPainter painter(&image);
    painter.fillRect(20, 6, 8, 36, Qt::white);
    painter.fillRect(10, 16, 28, 8, Qt::white);
    // The painter has to let go of the image before the image is saved below.
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// Gives empty text both for 0 ticks, which stand for no date, and for an instant that cannot be
// converted, so callers can put the result straight into a cell or title.
QString dateText(qint64 ticks) {
    if (ticks == 0)
        return {};
    const std::optional<QDateTime> at = AppTime::fromProtoMillis(wire::ticksToEpochMillis(ticks));
    return at ? at->toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

// Trimming removes the joining space when one of the two names is empty.
QString recipient(const ProtoSchluesselausgabe& d) {
    return QString::fromStdString(d.schluesselausgabe_vorname() + " " + d.schluesselausgabe_nachname())
        .trimmed();
}

// Wraps the bytes of a made file and the name to save it under; the answer repeats the action of
// the query.
ProtoQuery fileAnswer(const StoreCall& call, const QByteArray& bytes, const QString& name) {
    key_management::ProtoKeyPdfResponse response;
    response.set_pdf_bytes(bytes.toStdString());
    response.set_suggested_filename(name.toStdString());
    ProtoQuery answer;
    answer.set_action(call.query->action());
    *answer.mutable_data() = wire::pack(response);
    return answer;
}

template <class M> std::optional<M> payloadOf(const StoreCall& call) {
    M message;
    // unpackInto returns a failure text when it fails, so a set result means there is no message.
    // The text is dropped here and the callers send their own.
    if (wire::unpackInto(call.query->data(), message))
        return std::nullopt;
    return message;
}

// ---- handlers ----

StoreAnswer roomKeysOfKey(Records& records, const StoreCall& call) {
    // Goes through all assignments of the tenant and keeps those of the asked key set. A record of
    // another type is skipped, and a key set without rooms gives an empty stream, not an error.
    std::vector<ProtoQuery> items;
    for (const auto& [id, record] : records.all(call.tenantId, kRoomKeyKind)) {
        ProtoRaumschluessel assignment;
        if (!record.UnpackTo(&assignment) || assignment.schluessel_id() != call.query->get_id())
            continue;
        ProtoQuery& item = items.emplace_back();
        item.set_action(call.query->action());
        *item.mutable_data() = record;
    }
    return {test::Reply::stream(std::move(items)), {}};
}

// Follows the ids from the request to the loan and from the loan to its key set. A missing loan is
// an error, while a missing key set only costs the number in the title.
StoreAnswer receipt(Records& records, const StoreCall& call) {
    const auto request = payloadOf<key_management::ProtoKeyReceiptRequest>(call);
    if (!request)
        return StoreAnswer::error(communicator::VALIDATION_FAILED, "no receipt request");
    const auto d = records.get<ProtoSchluesselausgabe>(call.tenantId, kDistributionKind,
                                                       request->schluesselausgabe_id());
    if (!d)
        return StoreAnswer::error(communicator::DATA_NOT_FOUND,
                                  "Ausgabe " + std::to_string(request->schluesselausgabe_id()) +
                                      " gibt es nicht");
    const auto key = records.get<ProtoSchluessel>(call.tenantId, kKeyKind, d->schluessel_id());
    // The three texts go into a single arg call, so a percent sign with a digit inside a name is
    // not taken for a placeholder, as it would be in chained calls.
    const QString title =
        QStringLiteral("Quittung Schluessel %1 fuer %2, ausgegeben am %3")
            .arg(key ? QString::fromStdString(key->schluessel_nummer()) : QStringLiteral("?"), recipient(*d),
                 dateText(d->schluesselausgabe_ausgabe()));
    return {test::Reply::answer(fileAnswer(call, samplePdf(title),
                                           QStringLiteral("Quittung_%1.pdf").arg(d->schluesselausgabe_id()))),
            {}};
}

// Builds one row per loan, below a heading row. A key id of 0 in the request asks for the loans of
// all key sets; another id limits the list to that set.
StoreAnswer distributionList(Records& records, const StoreCall& call) {
    const auto request = payloadOf<key_management::ProtoKeyListPdfRequest>(call);
    if (!request)
        return StoreAnswer::error(communicator::VALIDATION_FAILED, "no list request");
    QList<QStringList> rows{{QStringLiteral("Schlüssel"), QStringLiteral("Laufnummer"),
                             QStringLiteral("Empfänger"), QStringLiteral("Ausgabe"),
                             QStringLiteral("Zurück")}};
    for (const auto& [id, record] : records.all(call.tenantId, kDistributionKind)) {
        ProtoSchluesselausgabe d;
        if (!record.UnpackTo(&d) ||
            (request->schluessel_id() != 0 && d.schluessel_id() != request->schluessel_id()))
            continue;
        // The number and the active flag belong to the key set, hence the lookup for each loan. A
        // loan whose set is gone is left out even when inactive sets are asked for.
        const auto key = records.get<ProtoSchluessel>(call.tenantId, kKeyKind, d.schluessel_id());
        if (!key || (!request->include_inactive() && key->schluessel_activ() != 1))
            continue;
        rows.append({QString::fromStdString(key->schluessel_nummer()),
                     QString::number(d.schluesselausgabe_laufnummer()), recipient(d),
                     dateText(d.schluesselausgabe_ausgabe()), dateText(d.schluesselausgabe_zurueck())});
    }
    // A request for key set 5 is named Schluesselliste_5.xlsx; one for all sets has no number in
    // its name.
    const QString name = request->schluessel_id() != 0
                             ? QStringLiteral("Schluesselliste_%1.xlsx").arg(request->schluessel_id())
                             : QStringLiteral("Schluesselliste.xlsx");
    return {test::Reply::answer(fileAnswer(call, sampleXlsx(rows, QStringLiteral("Schluessel")), name)), {}};
}

// An empty value while the tenant has saved no template.
StoreAnswer receiptTemplate(Records& records, const StoreCall& call) {
    ProtoQuery answer;
    answer.set_action(call.query->action());
    // find gives a null pointer when nothing is stored; a packed default template then keeps the
    // type of the answer the same in both cases.
    const google::protobuf::Any* stored = records.find(call.tenantId, kTemplateKind, kTemplateId);
    *answer.mutable_data() = stored ? *stored : wire::pack(key_management::ProtoKeyReceiptTemplate());
    return {test::Reply::answer(std::move(answer)), {}};
}

StoreAnswer saveReceiptTemplate(Records& records, const StoreCall& call) {
    key_management::ProtoKeyReceiptTemplate saved;
    if (const auto failure = wire::unpackInto(call.command->data(), saved))
        return StoreAnswer::error(communicator::VALIDATION_FAILED, *failure);
    // The tenant of the call replaces whatever id the client sent. This has to come before
    // packing, as the packed form is both stored and sent back.
    saved.set_pfarrei_id(call.tenantId);
    const google::protobuf::Any stored = wire::pack(saved);
    records.put(call.tenantId, kTemplateKind, kTemplateId, stored);
    communicator::ProtoCommand answer;
    answer.set_action(call.command->action());
    answer.set_operation(call.command->operation());
    *answer.mutable_data() = stored;
    return {test::Reply::answer(std::move(answer)), {}};
}

// ---- seed records ----

const char* const kFirstNames[] = {"Anna",   "Beat",  "Claudia", "Daniel", "Elena", "Fabian", "Greta",
                                   "Hugo",   "Irene", "Jonas",   "Karin",  "Luca",  "Marta",  "Nico",
                                   "Olivia", "Peter", "Rosa",    "Simon",  "Tina",  "Urs"};
const char* const kLastNames[] = {"Ammann",   "Bucher",       "Christen", "Dubach",  "Egli",
                                  "Frei",     "Gisler",       "Huber",    "Imhof",   "Jost",
                                  "Kälin",    "Lustenberger", "Meier",    "Näf",     "Odermatt",
                                  "Portmann", "Roos",         "Stalder",  "Troxler", "Wicki"};
const char* const kStreets[] = {"Kirchweg",       "Dorfstrasse", "Seeweg",
                                "Bahnhofstrasse", "Lindenhof",   "Mattenweg"};
// Each entry must be a four-digit postcode, one space and the place, because the seeder cuts it at
// fixed positions.
const char* const kPlaces[] = {"6000 Luzern", "6005 Luzern", "6010 Kriens", "6030 Ebikon",
                               "6020 Emmenbrücke"};
const char* const kFunctions[] = {"Sakristan",      "Katechetin",  "Chorleiter", "Hauswart",
                                  "Jugendarbeiter", "Sekretariat", "Pfarreirat", "Lektorin"};
// Twelve names for more sets than that: from index 12 on the seeding adds the index, so set 0 is
// \"Haupteingang\" and set 12 \"Haupteingang 12\".
const char* const kKeyNames[] = {"Haupteingang", "Pfarreizentrum", "Sakristei", "Kirchturm",
                                 "Büro",         "Jugendraum",     "Saal",      "Küche",
                                 "Archiv",       "Garage",         "Keller",    "Estrich"};

struct Seeder {
    // Held by reference, so a seeder must not outlive the access to the records it was made in.
    Records& records;
    // All draws come from this one generator in turn. Adding, removing or moving a pick changes
    // the records made after it.
    std::mt19937 random = sampleRandom("key_management");

    // Gives 0 to count - 1. The count must be above 0, since it is the divisor; lists passed on to
    // a pick must therefore not be empty.
    int pick(int count) { return int(random() % unsigned(count)); }

    // sorted: whether the option carries a sort number (those without one
    // are listed last).
    int txt(const std::string& art, int ident, const std::string& name, bool sorted = true) {
        // Adds one entry to the selection list named by art and returns the id under which key
        // sets and loans refer to it.
        core::ProtoTxt t;
        t.set_lang_id(1);
        t.set_ident(ident);
        t.set_txt_art(art);
        t.set_txt_name(name);
        if (sorted)
            t.set_txt_sort(ident);
        return int(records.insert(kTenant, kTxtKind, t));
    }

    // Returns the id of the new set, which loans and room assignments store as their
    // schluessel_id.
    int key(const std::string& number, const std::string& description, int type, bool active, int pieces) {
        ProtoSchluessel k;
        k.set_pfarrei_id(kTenant);
        k.set_schluessel_nummer(number);
        k.set_schluessel_beschreibung(description);
        k.set_schluessel_haken(1 + pick(120));
        k.set_txt_id_typ(type);
        k.set_schluessel_activ(active ? 1 : 0);
        k.set_schluessel_anzahl(pieces);
        // The length is given because the bytes begin with zeros; without it the string would end
        // at the first zero and be empty.
        k.set_ts(std::string("\0\0\0\0\0\0\x07\xd1", 8));
        if (pick(5) == 0)
            k.set_schluessel_bemerkung("Nur nach Absprache mit dem Sekretariat");
        return int(records.insert(kTenant, kKeyKind, k, "schluessel_id"));
    }

    // Takes both instants in epoch milliseconds and stores them as ticks; returned is 0 for a loan
    // that is still out. The caller has already made sure that the set has a piece free, as
    // nothing is checked here.
    void distribution(int keyId, int serial, qint64 issued, qint64 returned, const std::vector<int>& uses) {
        ProtoSchluesselausgabe d;
        d.set_pfarrei_id(kTenant);
        d.set_schluessel_id(keyId);
        // About a third of the recipients are linked to a member.
        if (pick(3) == 0)
            d.set_key_id(5000 + pick(400));
        d.set_schluesselausgabe_laufnummer(serial);
        d.set_txt_id_benutzungsart(uses[size_t(pick(int(uses.size())))]);
        // About a quarter pay no deposit; the others pay 20, 40 or 60.
        d.set_schluesselausgabe_depot(pick(4) == 0 ? 0.0 : 20.0 * (1 + pick(3)));
        d.set_schluesselausgabe_ausgabe(wire::epochMillisToTicks(issued));
        d.set_schluesselausgabe_zurueck(wire::epochMillisToTicks(returned));
        const bool female = pick(2) == 0;
        d.set_schluesselausgabe_anrede(female ? "Frau" : "Herr");
        d.set_schluesselausgabe_vorname(kFirstNames[pick(std::size(kFirstNames))]);
        d.set_schluesselausgabe_nachname(kLastNames[pick(std::size(kLastNames))]);
        d.set_schluesselausgabe_strasse(std::string(kStreets[pick(std::size(kStreets))]) + " " +
                                        std::to_string(1 + pick(60)));
        // \"6010 Kriens\" becomes the postcode \"6010\" and the place \"Kriens\"; position 4 is
        // the space.
        const std::string place = kPlaces[pick(std::size(kPlaces))];
        d.set_schluesselausgabe_plz(place.substr(0, 4));
        d.set_schluesselausgabe_ort(place.substr(5));
        d.set_schluesselausgabe_funktion(kFunctions[pick(std::size(kFunctions))]);
        if (pick(2) == 0)
            d.set_schluesselausgabe_email("person" + std::to_string(serial) + "@example.org");
        d.set_schluesselausgabe_tel("041 " + std::to_string(200 + pick(700)) + " " +
                                    std::to_string(10 + pick(89)) + " " + std::to_string(10 + pick(89)));
        if (pick(4) == 0)
            d.set_schluesselausgabe_elolegic("EL-" + std::to_string(10000 + pick(90000)));
        if (pick(6) == 0)
            d.set_schluesselausgabe_bemerkung("Depot bar bezahlt");
        d.set_ts(std::string("\0\0\0\0\0\0\x0b\xb9", 8));
        records.insert(kTenant, kDistributionKind, d, "schluesselausgabe_id");
    }

    // Links one key set to one room. A set can open several rooms and a room can have several
    // sets, so each pair is a record of its own.
    void roomKey(int keyId, int roomId) {
        ProtoRaumschluessel r;
        r.set_pfarrei_id(kTenant);
        r.set_schluessel_id(keyId);
        r.set_raum_id(roomId);
        records.insert(kTenant, kRoomKeyKind, r, "raumschluessel_id");
    }

    // Stored with put under the fixed template id, not with insert, because the template query
    // looks it up by that id.
    void receiptTemplate() {
        key_management::ProtoKeyReceiptTemplate t;
        t.set_pfarrei_id(kTenant);
        t.set_logo_bytes(logoPng().toStdString());
        t.set_primary_color("#1565C0");
        t.set_header_text("Pfarrei St. Anna – Schlüsselquittung");
        t.set_footer_text("Bitte melden Sie einen Verlust sofort dem Sekretariat.");
        t.set_show_address(true);
        t.set_show_contact(true);
        t.set_show_depot(true);
        records.put(kTenant, kTemplateKind, kTemplateId, wire::pack(t));
    }
};

// When a piece of a set is out: from its issue to its return (open loans
// never end).
struct Loan {
    qint64 from = 0;
    qint64 until = 0;

    // The end does not belong to the loan: a piece back at 5 can go out again at 5. For 1 to 5 and
    // 5 to 8 the second test is 5 < 5, so they do not overlap.
    bool overlaps(const Loan& other) const { return from < other.until && other.from < until; }
    bool covers(qint64 at) const { return from <= at && at < until; }
};

// The loans of one set so far.
struct KeyLoans {
    int pieces = 0;
    std::vector<Loan> out;

    // Whether a piece is free for the whole loan. The number of pieces out
    // only rises where a loan starts, so those instants are enough.
    bool fits(const Loan& loan) const {
        // With 2 pieces and loans from 1 to 5 and 4 to 8, a new loan from 3 to 9 is tested at 3
        // and 4. At 3 one piece is out, which is fine; at 4 both are, so the loan does not fit.
        std::vector<const Loan*> overlapping;
        for (const Loan& other : out)
            if (other.overlaps(loan))
                overlapping.push_back(&other);
        // Loans that began before the new one are counted at its own start, so only later starts
        // are added. They lie before its end, since only overlapping loans are looked at.
        std::vector<qint64> starts{loan.from};
        for (const Loan* other : overlapping)
            if (other->from > loan.from)
                starts.push_back(other->from);
        return std::all_of(starts.cbegin(), starts.cend(), [&](qint64 at) {
            const auto busy = std::count_if(overlapping.cbegin(), overlapping.cend(),
                                            [at](const Loan* other) { return other->covers(at); });
            // Strictly fewer, because the new loan needs a piece as well.
            return busy < pieces;
        });
    }
};

// Key-set numbers as parishes write them: plain numbers (9 before 10),
// letters in both cases, and a few with a prefix.
std::string keyNumber(int index) {
    static const char* const kSpecial[] = {"A", "a", "B", "b", "HS-1", "HS-2", "Z", "09"};
    if (index < int(std::size(kSpecial)))
        return kSpecial[index];
    // Index 8 is the first plain number, \"1\", and index 16 gives \"9\", so the small sample
    // already holds both \"09\" and \"9\".
    return std::to_string(index - int(std::size(kSpecial)) + 1);
}

void seed(Seeder& s, const SampleOptions& options, const QDate& today) {
    // The calls in a braced list run from left to right, so the options are inserted in the order
    // written. The badge has no sort number.
    const std::vector<int> types{
        s.txt("schluesseltyp", 1, "Hauptschlüssel"), s.txt("schluesseltyp", 2, "Gruppenschlüssel"),
        s.txt("schluesseltyp", 3, "Einzelschlüssel"), s.txt("schluesseltyp", 4, "Badge", false)};
    const std::vector<int> uses{s.txt("benutzungsart", 1, "Dauerhaft"),
                                s.txt("benutzungsart", 2, "Befristet"),
                                s.txt("benutzungsart", 3, "Vertretung", false)};
    s.receiptTemplate();

    const int keyCount = options.large ? 2000 : 40;
    // The number of tries, not of records: a loan that finds no free piece is dropped, so fewer
    // may be stored.
    const int distributionCount = options.large ? 50000 : 600;
    std::vector<int> keys;
    std::vector<KeyLoans> loans;
    for (int i = 0; i < keyCount; ++i) {
        const std::string name = kKeyNames[i % int(std::size(kKeyNames))];
        const int type = types[size_t(s.pick(int(types.size())))];
        // From 2 to 13 pieces.
        const int pieces = 2 + s.pick(12);
        // Every tenth set is no longer in use.
        keys.push_back(s.key(keyNumber(i),
                             name + (i >= int(std::size(kKeyNames)) ? " " + std::to_string(i) : ""), type,
                             i % 10 != 7, pieces));
        // keys and loans run side by side: the same index means the same set in both, which the
        // search for a free piece relies on.
        loans.push_back({pieces, {}});
    }

    // Issued over the last six years; about a quarter still out. A set
    // never has more pieces out than it holds: a loan that does not fit
    // its drawn set goes to one of the next few sets with a piece free all
    // that time, or is not made.
    constexpr size_t kSetsTried = 8;
    const qint64 dayMs = 86400000;
    // Noon of today is the latest instant used: no loan is issued or returned after it.
    const qint64 end =
        AppTime::toProtoMillis(AppTime::dateTime(today.year(), today.month(), today.day(), 12));
    const qint64 span = 6 * 365;
    int serial = 0;
    for (int i = 0; i < distributionCount; ++i) {
        // Counts back up to 2189 days and then less than eight hours. Draws of 10 and 3600 give
        // ten days and one hour before the end.
        const qint64 issued = end - qint64(s.pick(int(span))) * dayMs - qint64(s.pick(8 * 3600)) * 1000;
        const bool open = s.pick(4) == 0;
        // A return that would lie ahead is moved to the end: issued 30 days before it and lent for
        // 200, the loan ends at noon today. An open loan draws no length.
        const qint64 returned = open ? 0 : std::min(end, issued + qint64(1 + s.pick(700)) * dayMs);
        // Sets no longer in use are drawn too, so the list has loans that only show when inactive
        // sets are asked for.
        const size_t drawn = size_t(s.pick(int(keys.size())));
        // The 0 that marks an open loan in the record would put its end before its start, so that
        // it overlapped nothing. The largest value keeps the piece taken for good.
        const Loan loan{issued, open ? std::numeric_limits<qint64>::max() : returned};
        for (size_t step = 0; step < std::min(keys.size(), kSetsTried); ++step) {
            // Wraps at the end of the list: with 40 sets and 38 drawn, the tries are 38, 39 and
            // then 0 to 5.
            const size_t k = (drawn + step) % keys.size();
            if (!loans[k].fits(loan))
                continue;
            loans[k].out.push_back(loan);
            // The serial goes up only when a loan is made, so the numbers run from 1 without gaps.
            s.distribution(keys[k], ++serial, issued, returned, uses);
            break;
        }
    }

    // The first sets open rooms of the events sample.
    std::vector<qint64> rooms;
    // The rooms are read from the store, so they must have been seeded before this sample; without
    // rooms no assignment is made.
    for (const auto& [id, record] : s.records.all(kTenant, kRoomKind))
        rooms.push_back(id);
    if (rooms.empty())
        return;
    const int assigned = options.large ? 200 : 8;
    for (int i = 0; i < assigned; ++i) {
        s.roomKey(keys[size_t(i % int(keys.size()))], int(rooms[size_t(i) % rooms.size()]));
        // Every third set, from the first, also opens the next room. The small sample thus gets 8
        // + 3 assignments, the extra ones at 0, 3 and 6.
        if (i % 3 == 0)
            s.roomKey(keys[size_t(i % int(keys.size()))], int(rooms[size_t(i + 1) % rooms.size()]));
    }
}

} // namespace

void installKeyManagementSample(RecordStore& store, FileTransfers&, const SampleOptions& options) {
    store.onQueryStream(communicator::KEY_QUERY_STREAM_SCHLUESSEL_BY_TENANT, RecordStore::listOf(kKeyKind));
    store.onQueryStream(communicator::KEY_QUERY_STREAM_RAUMSCHLUESSEL_BY_SCHLUESSEL, &roomKeysOfKey);
    store.onQueryStream(communicator::KEY_QUERY_STREAM_AUSGABEN_BY_TENANT,
                        RecordStore::listOf(kDistributionKind));
    store.onQuery(communicator::KEY_QUERY_RECEIPT_AUSGABE, &receipt);
    store.onQuery(communicator::KEY_QUERY_RECEIPT_TEMPLATE, &receiptTemplate);
    store.onQuery(communicator::KEY_QUERY_AUSGABEN_LIST_EXCEL, &distributionList);
    store.onCommand(
        communicator::KEY_COMMAND_SCHLUESSEL,
        RecordStore::recordCommand(kKeyKind, ProtoSchluessel::default_instance(), "schluessel_id"));
    store.onCommand(communicator::KEY_COMMAND_RAUMSCHLUESSEL,
                    RecordStore::recordCommand(kRoomKeyKind, ProtoRaumschluessel::default_instance(),
                                               "raumschluessel_id"));
    // One handler serves two commands, so giving out, changing and taking back a key write the
    // same kind of record.
    const RecordStore::Handler distributions = RecordStore::recordCommand(
        kDistributionKind, ProtoSchluesselausgabe::default_instance(), "schluesselausgabe_id");
    store.onCommand(communicator::KEY_COMMAND_SCHLUESSELAUSGABE, distributions);
    // A return is an update that sets the return instant.
    store.onCommand(communicator::KEY_COMMAND_SCHLUESSEL_ZURUECKGEBEN, distributions);
    store.onCommand(communicator::KEY_COMMAND_RECEIPT_TEMPLATE, &saveReceiptTemplate);
    store.onCommand(communicator::KEY_COMMAND_TXT,
                    RecordStore::recordCommand(kTxtKind, core::ProtoTxt::default_instance()));

    const QDate today = AppTime::now().date();
    // The seeder refers to the records handed to this callback and is gone when it ends.
    store.withRecords([&](Records& records) {
        Seeder seeder{records};
        seed(seeder, options, today);
    });
}

} // namespace orv::devserver
