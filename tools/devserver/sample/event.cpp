/*
 * Fills tenant 1 with addresses, rooms, room overlays and appointments, and answers the event
 * queries and commands from the stored records. installEventSample registers the handlers and then
 * seeds the small or the large set through a Seeder, inside one withRecords call. Handlers are
 * handed the Records by the store, while the detail page and changeEventPlaceForDemo reach them
 * through withRecords. Rooms refer to addresses by id, and appointments and overlays refer to
 * places by id, so seeding goes from addresses to rooms to the rest.
 */
#include <cstdint>

#include <QDate>
#include <QDateTime>
#include <QUrlQuery>

#include "core.pb.h"
#include "core/time/app_time.h"
#include "devserver/record_store.h"
#include "devserver/sample/sample.h"
#include "devserver/sample/search_sample.h"
#include "event.pb.h"
#include "wire/any_codec.h"

namespace orv::devserver {

namespace {

using communicator::ProtoQuery;

// The sample tenant with the events module.
constexpr int kTenant = 1;
constexpr const char* kAddressKind = "address";
constexpr const char* kRoomKind = "room";
constexpr const char* kOverlayKind = "room_overlay";
constexpr const char* kAppointmentKind = "appointment";
constexpr const char* kTxtKind = "txt";

// The detail page of an appointment, under this path with the query
// "tenant=<id>&id=<id>".
constexpr auto kDetailPath = "/termine";

// The detail query names its appointment in the payload, not in getId.
// The link points at the devserver's own page of it, when it serves pages.
StoreAnswer appointmentDetail(const std::function<QString()>& pageBaseUrl, Records& records,
                              const StoreCall& call) {
    event::ProtoAppointment wanted;
    if (const auto failure = wire::unpackInto(call.query->data(), wanted))
        return StoreAnswer::error(communicator::VALIDATION_FAILED, *failure);
    const std::optional<event::ProtoAppointment> stored =
        records.get<event::ProtoAppointment>(call.tenantId, kAppointmentKind, wanted.id());
    if (!stored)
        return StoreAnswer::error(communicator::DATA_NOT_FOUND,
                                  "appointment " + std::to_string(wanted.id()) + " does not exist");
    event::ProtoAppointment linked = *stored;
    // The base is asked for at each answer, not at registration. Appointment 7 of tenant 1 gets
    // the base followed by /termine?tenant=1&id=7, the form detailPage reads back. The link goes
    // into the copy alone, and without a base function the appointment is answered as stored.
    if (pageBaseUrl)
        linked.set_detail_link(QStringLiteral("%1%2?tenant=%3&id=%4")
                                   .arg(pageBaseUrl(), QLatin1String(kDetailPath))
                                   .arg(call.tenantId)
                                   .arg(stored->id())
                                   .toStdString());
    ProtoQuery answer;
    answer.set_action(call.query->action());
    *answer.mutable_data() = wire::pack(linked);
    return {test::Reply::answer(std::move(answer)), {}};
}

// A small page of the appointment: its name, time and description.
QByteArray detailPage(RecordStore& store, const QString& query) {
    // Reads the query that appointmentDetail builds. A missing or malformed number, or an
    // appointment that is not stored, gives an empty result.
    const QUrlQuery q(query);
    bool tenantOk = false;
    bool idOk = false;
    const int tenantId = q.queryItemValue(QStringLiteral("tenant")).toInt(&tenantOk);
    const qint64 id = q.queryItemValue(QStringLiteral("id")).toLongLong(&idOk);
    if (!tenantOk || !idOk)
        return {};
    const std::optional<event::ProtoAppointment> a = store.withRecords([&](Records& records) {
        return records.get<event::ProtoAppointment>(tenantId, kAppointmentKind, id);
    });
    if (!a)
        return {};
    const auto at = [](qint64 millis) {
        const std::optional<QDateTime> t = AppTime::fromProtoMillis(millis);
        return t ? t->toString(QStringLiteral("dd.MM.yyyy HH:mm")) : QString();
    };
    // Name and description are free text, so they are escaped; a less-than sign in them would
    // otherwise be read as markup.
    const QString name = QString::fromStdString(a->name()).toHtmlEscaped();
    // The four values go into one arg call, which fills all places in a single pass. With chained
    // calls, a %2 inside a name would itself be replaced.
    return QStringLiteral(
               "<!DOCTYPE html><html lang=\"de\"><head><meta charset=\"utf-8\"><title>%1</title></head>"
               "<body><h1>%1</h1><p>%2 – %3</p><p>%4</p></body></html>")
        .arg(name, at(a->start_time()), at(a->end_time()),
             QString::fromStdString(a->description()).toHtmlEscaped())
        .toUtf8();
}

qint64 millisAt(const QDate& day, int hour, int minute = 0) {
    return AppTime::toProtoMillis(AppTime::dateTime(day.year(), day.month(), day.day(), hour, minute));
}

// Writes the sample records and hands back ids for later ones to refer to. Creating a Seeder
// already inserts the two type texts through the member initialisers, so make one per seeding.
// Members are initialised in the order they are declared: records must stay first, as txt uses it.
struct Seeder {
    Records& records;
    // The appointment-type texts of a request and a reservation; their ids
    // follow the other modules' texts of the tenant.
    int requestTxt = txt("Anfrage", "anfrage", 1);
    int reservationTxt = txt("Reservation", "reservation", 2);

    int txt(const std::string& name, const std::string& sys, int sort) {
        core::ProtoTxt t;
        t.set_lang_id(1);
        t.set_txt_art("termin");
        t.set_txt_name(name);
        t.set_txt_sys(sys);
        t.set_txt_sort(sort);
        return int(records.insert(kTenant, kTxtKind, t));
    }

    int address(const std::string& name, const std::string& street) {
        event::ProtoAddress a;
        a.set_tenant_id(kTenant);
        a.set_name(name);
        a.set_street(street);
        return int(records.insert(kTenant, kAddressKind, a));
    }

    int room(int adrId, const std::string& name, const std::string& requestColor,
             const std::string& reservationColor, std::optional<double> intern = std::nullopt) {
        event::ProtoRoom r;
        r.set_tenant_id(kTenant);
        r.set_adr_id(adrId);
        r.set_name(name);
        r.set_request_color(requestColor);
        r.set_reservation_color(reservationColor);
        r.set_text_room_type("Raum");
        // The charge is a message field: left alone it stays unset, which differs from a charge of
        // 0.
        if (intern)
            r.mutable_lease_rental_charges_intern()->set_value(*intern);
        return int(records.insert(kTenant, kRoomKind, r));
    }

    // Builds the appointment without storing it, so that the caller can still set a recurrence,
    // colour or flag before handing it to store.
    event::ProtoAppointment appointment(int roomId, const std::string& name, qint64 start, qint64 end,
                                        bool reservation = true) {
        event::ProtoAppointment a;
        a.set_tenant_id(kTenant);
        a.set_room_id(roomId);
        a.set_name(name);
        a.set_start_time(start);
        a.set_end_time(end);
        a.set_txt_id_appointment_typ(reservation ? reservationTxt : requestTxt);
        a.set_user_id(1001);
        return a;
    }

    void store(event::ProtoAppointment a) { records.insert(kTenant, kAppointmentKind, a); }

    // Each pair names an address or a room, with 0 for the other. The overlay is inserted empty
    // first, because its items carry its id, and is then put again under that id with the items.
    void overlay(const std::string& name, const std::vector<std::pair<int, int>>& addressOrRoom) {
        event::ProtoRoomOverlay o;
        o.set_tenant_id(kTenant);
        o.set_name(name);
        const int id = int(records.insert(kTenant, kOverlayKind, o));
        o.set_id(id);
        int itemId = 1;
        for (const auto& [adrId, roomId] : addressOrRoom) {
            event::ProtoRoomOverlayItem* item = o.add_items();
            // Item ids come from the overlay's: overlay 2 gets 201, 202 and so on. They stay
            // distinct across overlays up to 99 items each.
            item->set_id(id * 100 + itemId++);
            item->set_room_overlay_id(id);
            item->set_tenant_id(kTenant);
            item->set_adr_id(adrId);
            item->set_room_id(roomId);
        }
        records.put(kTenant, kOverlayKind, id, wire::pack(o));
    }
};

// A parish centre, a church and a chapel with a dozen rooms, two overlays
// and appointments around today.
void seedSmall(Seeder& s, const QDate& today) {
    const int centre = s.address("Pfarreizentrum", "Kirchweg 4");
    const int church = s.address("Kirche St. Anna", "Kirchplatz 1");
    const int chapel = s.address("Kapelle Maria Hilf", "Waldstrasse 12");
    const int hall = s.room(centre, "Grosser Saal", "#FFB74D", "#E65100", 120.0);
    const int smallHall = s.room(centre, "Kleiner Saal", "#FFE082", "#FF8F00", 60.0);
    s.room(centre, "Sitzungszimmer", "#A5D6A7", "#2E7D32");
    const int youth = s.room(centre, "Jugendraum", "#90CAF9", "#1565C0");
    s.room(centre, "Küche", "#CE93D8", "#6A1B9A");
    s.room(centre, "Büro Sekretariat", "#B0BEC5", "#37474F");
    const int nave = s.room(church, "Kirchenschiff", "#EF9A9A", "#C62828");
    s.room(church, "Sakristei", "#BCAAA4", "#4E342E");
    const int choir = s.room(church, "Chorraum", "#80DEEA", "#00838F");
    s.room(church, "Krypta", "#C5E1A5", "#558B2F");
    const int chapelRoom = s.room(chapel, "Kapellenraum", "#F48FB1", "#AD1457");
    s.room(chapel, "Vorraum", "#E6EE9C", "#9E9D24");
    s.overlay("Gottesdienste", {{church, 0}, {0, chapelRoom}});
    s.overlay("Säle", {{0, hall}, {0, smallHall}});

    s.store(s.appointment(hall, "Pfarreiversammlung", millisAt(today, 19, 30), millisAt(today, 21, 30)));
    // Runs from midnight to the following midnight, so a full day ends at the start of the next
    // one.
    event::ProtoAppointment allDay = s.appointment(
        smallHall, "Basar-Vorbereitung", millisAt(today.addDays(1), 0), millisAt(today.addDays(2), 0));
    allDay.set_full_day(true);
    allDay.set_description("Tische und Stände aufbauen");
    s.store(allDay);
    // Spans three calendar days and is the one request in the small set; the other appointments
    // are reservations.
    event::ProtoAppointment camp = s.appointment(youth, "Jugendlager", millisAt(today.addDays(3), 9),
                                                 millisAt(today.addDays(5), 17), false);
    camp.set_color_hex("#1565C0");
    s.store(camp);
    // A weekly rehearsal with next week's left out; the server says it
    // may be changed here.
    const QDate monday = today.addDays(1 - today.dayOfWeek());
    event::ProtoAppointment rehearsal =
        s.appointment(choir, "Chorprobe", millisAt(monday, 19), millisAt(monday, 21));
    // One record stands for the whole series: the pattern describes the repeats, and the exception
    // names the day left out as an ISO date. The date seven days after the first Monday falls on a
    // repeat, so it does leave one out.
    rehearsal.set_recurrence_id(1);
    rehearsal.set_recrrence_pattern("FREQ=WEEKLY;INTERVAL=1;BYDAY=MO");
    rehearsal.set_exception(monday.addDays(7).toString(Qt::ISODate).toStdString());
    rehearsal.set_read_only(false);
    s.store(rehearsal);
    // Booked by the diocese: shown, not changed here.
    event::ProtoAppointment visit = s.appointment(
        nave, "Firmung mit dem Bischof", millisAt(today.addDays(2), 10), millisAt(today.addDays(2), 12));
    visit.set_read_only(true);
    s.store(visit);
    s.store(s.appointment(chapelRoom, "Rosenkranzgebet", millisAt(today.addDays(-1), 17),
                          millisAt(today.addDays(-1), 18)));
}

// The sizes of a large parish: 50 addresses, 200 rooms, a year of 10,000
// appointments.
void seedLarge(Seeder& s, const QDate& today) {
    std::mt19937 random = sampleRandom("event");
    std::vector<int> rooms;
    for (int a = 1; a <= 50; ++a) {
        const int adrId = s.address("Standort " + std::to_string(a), "Strasse " + std::to_string(a));
        for (int r = 1; r <= 4; ++r)
            rooms.push_back(
                s.room(adrId, "Raum " + std::to_string(a) + "." + std::to_string(r), "#FFE082", "#FF8F00"));
    }
    // Uses the ids 1 to 3 directly, which requires that the tenant's address ids start at 1 with
    // the loop above.
    s.overlay("Erste Standorte", {{1, 0}, {2, 0}, {3, 0}});
    // With offsets of 0 to 364 added below, the days reach from 182 before today to 182 after it.
    const QDate first = today.addDays(-182);
    for (int i = 0; i < 10000; ++i) {
        const QDate day = first.addDays(int(random() % 365));
        // Starts fall between 7 and 19 o'clock and appointments last one to three hours, so the
        // latest end is 22 o'clock and none runs past midnight.
        const int hour = 7 + int(random() % 13);
        s.store(s.appointment(rooms[random() % rooms.size()], "Belegung " + std::to_string(i + 1),
                              millisAt(day, hour), millisAt(day, hour + 1 + int(random() % 3)),
                              random() % 4 != 0));
    }
}

// The caller's first limit appointments as the search finds them (by name
// and description) and answers them: as summaries.
std::vector<SearchCandidate> appointmentCandidates(Records& records, const StoreCall& call,
                                                   std::size_t limit = SIZE_MAX) {
    std::vector<SearchCandidate> out;
    for (const auto& [id, record] : records.all(call.tenantId, kAppointmentKind)) {
        // The limit counts the summaries gathered, so records that do not unpack do not use it up.
        // The default of SIZE_MAX in effect takes all.
        if (out.size() == limit)
            break;
        event::ProtoAppointment appointment;
        if (!record.UnpackTo(&appointment))
            continue;
        event::ProtoAppointmentSummary summary;
        summary.set_appointment_id(appointment.id());
        summary.set_title(appointment.name());
        summary.set_description(appointment.description());
        summary.set_start_date_ts(appointment.start_time());
        if (appointment.has_end_time())
            summary.set_end_date_ts(appointment.end_time());
        out.push_back({QString::fromStdString(appointment.name() + " " + appointment.description()),
                       wire::pack(summary)});
    }
    return out;
}

} // namespace

// Renames one stored place and pushes the update. Even steps take a room, odd ones an address, and
// half the step picks which, wrapping at the end. With 12 rooms, steps 0 and 24 both take the
// first room: the first adds the mark to its name, the second removes it. The step must not be
// negative, as the iterator would then be moved before the beginning.
void changeEventPlaceForDemo(RecordStore& store, int step) {
    const bool room = step % 2 == 0;
    const std::string kind = room ? kRoomKind : kAddressKind;
    // Adds the mark, or takes it off a name that ends in it. The length is tested first because
    // the subtraction would wrap around for a shorter name.
    const auto marked = [](std::string name) {
        static const std::string mark = " (geändert)";
        if (name.size() >= mark.size() && name.compare(name.size() - mark.size(), mark.size(), mark) == 0)
            name.erase(name.size() - mark.size());
        else
            name += mark;
        return name;
    };
    const auto change = [&](Records& records, auto message,
                            int action) -> std::vector<communicator::ProtoCommand> {
        const RecordMap& all = records.all(kTenant, kind);
        if (all.empty())
            return {};
        auto at = all.begin();
        std::advance(at, (step / 2) % int(all.size()));
        const qint64 id = at->first;
        if (!at->second.UnpackTo(&message))
            return {};
        message.set_name(marked(message.name()));
        google::protobuf::Any packed = wire::pack(message);
        records.put(kTenant, kind, id, packed);
        return {RecordStore::pushOf(action, communicator::CRUD_UPDATE, kTenant, packed)};
    };
    const std::vector<communicator::ProtoCommand> pushes = store.withRecords([&](Records& records) {
        return room ? change(records, event::ProtoRoom(), communicator::EVT_COMMAND_ROOM)
                    : change(records, event::ProtoAddress(), communicator::EVT_COMMAND_ADDRESS);
    });
    // Pushed after withRecords has returned, so the record is already changed when the push goes
    // out. The list is empty when there was nothing to change.
    store.push(pushes);
}

void installEventSample(RecordStore& store, FileTransfers&, const SampleOptions& options) {
    store.onQueryStream(communicator::EVT_QUERY_STREAM_ADDRESSES, RecordStore::listOf(kAddressKind));
    store.onQueryStream(communicator::EVT_QUERY_STREAM_ROOMS, RecordStore::listOf(kRoomKind));
    store.onQueryStream(communicator::EVT_QUERY_STREAM_ROOM_OVERLAYS, RecordStore::listOf(kOverlayKind));
    store.onQueryStream(communicator::EVT_QUERY_STREAM_APPOINTMENTS, RecordStore::listOf(kAppointmentKind));
    // The base function is copied into the handler, because options is only a reference and need
    // not outlive this call.
    store.onQuery(communicator::EVT_QUERY_APPOINTMENT_DETAIL_LINK,
                  [base = options.pageBaseUrl](Records& records, const StoreCall& call) {
                      return appointmentDetail(base, records, call);
                  });
    // The page is offered only if the caller supplied servePage. Its handler keeps a reference to
    // store, which must outlive it.
    if (options.servePage)
        options.servePage(QLatin1String(kDetailPath),
                          [&store](const QString& query) { return detailPage(store, query); });
    store.onQueryStream(
        communicator::EVT_QUERY_STREAM_SEARCH_RESULTS, [](Records& records, const StoreCall& call) {
            return StoreAnswer{searchAnswer(appointmentCandidates(records, call), *call.query), {}};
        });
    store.onQueryStream(communicator::EVT_QUERY_STREAM_SEARCH_HISTORY, [](Records& records,
                                                                          const StoreCall& call) {
        return StoreAnswer{historyAnswer(appointmentCandidates(records, call, historyEntries), *call.query),
                           {}};
    });
    // Appointments and overlays can be changed by command. Rooms and addresses get no command
    // here; their changes come from changeEventPlaceForDemo.
    store.onCommand(
        communicator::EVT_COMMAND_APPOINTMENT,
        RecordStore::recordCommand(kAppointmentKind, event::ProtoAppointment::default_instance()));
    store.onCommand(communicator::EVT_COMMAND_ROOM_OVERLAY,
                    RecordStore::recordCommand(kOverlayKind, event::ProtoRoomOverlay::default_instance()));

    // Read once, so all seeded times count from the same day even if midnight passes meanwhile.
    const QDate today = AppTime::now().date();
    store.withRecords([&](Records& records) {
        Seeder seeder{records};
        if (options.large)
            seedLarge(seeder, today);
        else
            seedSmall(seeder, today);
    });
}

} // namespace orv::devserver
