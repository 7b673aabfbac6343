/*
 * Fills a member register for each sample tenant that has the personal data module, and answers
 * group, family, birthday, movement and search queries from it. Seeding writes each person twice,
 * as a summary record and as field values inside the household record, and notes in a separate
 * index per tenant who belongs to which group and household. Group and family queries find keys in
 * the index and fetch the records from the store; birthdays and movements are answered from the
 * index alone, and the search from the store alone. The index is complete before the handlers are
 * bound, and they share it read-only.
 */
#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>

#include "core.pb.h"
#include "core/time/app_date.h"
#include "core/time/app_time.h"
#include "devserver/record_store.h"
#include "devserver/sample/sample.h"
#include "devserver/sample/search_sample.h"
#include "devserver/sample_data.h"
#include "member.pb.h"
#include "wire/any_codec.h"

namespace orv::devserver {

namespace {

using communicator::ProtoQuery;

constexpr const char* kHeaderKind = "group_header";
constexpr const char* kFolderKind = "group_folder";
constexpr const char* kSummaryKind = "member_summary";
constexpr const char* kHouseholdKind = "household";

// Field definitions of the sample register. The client reads the first
// four by these ids in every register (name parts, birth date, gender).
enum Field {
    firstName = 1,
    lastName = 2,
    birthDate = 3,
    status = 4,
    gender = 5,
    street = 6,
    place = 7,
    phone = 8,
    email = 9,
    householdTitle = 10,
    personTitle = 11
};
// Selection-list entries: gender 1 male, 2 female; status 10 active, 11 other
// denomination; places from 20 on, in the order of kPlaces.
constexpr int kMale = 1, kFemale = 2, kActive = 10, kOther = 11, kFirstPlace = 20;
// The household groups, below the household folder.
constexpr int kQuarterNorth = 1, kQuarterSouth = 2;

// What the answers need beyond the stored records, per tenant; made once
// at start and only read afterwards.
struct TenantRegister {
    // Household groups list the persons living there, not household keys. Keys are added in rising
    // order, and a person is entered once per group.
    std::map<int, std::vector<int>> membersOfGroup; // group id -> person keys
    std::map<int, int> householdOf;                 // person key -> household key
    // Copies of the stored summaries, so that birthdays need no unpacking of records.
    std::vector<member::ProtoMemberSummary> persons;
    std::vector<member::ProtoMemberMovementDashboardItem> movements;
};
using Registers = std::map<int, TenantRegister>;

const char* const kFirstNames[] = {"Anna",     "Beat",     "Chiara", "Daniel", "Elena",  "Fabio",
                                   "Gabriela", "Hans",     "Irène",  "Jonas",  "Lea",    "Marco",
                                   "Nadine",   "Oskar",    "Priska", "Reto",   "Sophie", "Thomas",
                                   "Ursula",   "Valentin", "Zoé",    "Æmilia", "Łukasz", "Noël"};
const char* const kLastNames[] = {
    "Müller",  "Meier",  "Schmid",  "Keller",  "Weber", "Huber",      "Schneider", "Meyer",  "Steiner",
    "Fischer", "Gerber", "Brunner", "Baumann", "Frei",  "Zimmermann", "Moser",     "Widmer", "Wyss",
    "Graf",    "Roth",   "Bühler",  "Dubois",  "Rossi", "Œhler",      "Straßer"};
const char* const kStreets[] = {"Hauptstrasse", "Kirchweg", "Bahnhofstrasse",
                                "Dorfplatz",    "Rosenweg", "Seestrasse"};
const char* const kPlaces[] = {"8000 Zürich", "3000 Bern", "6000 Luzern", "9000 St. Gallen"};

// The distribution includes both bounds, hence N - 1. Its results for a given generator depend on
// the standard library, so the names drawn can differ between platforms.
template <class T, std::size_t N> const T& pick(std::mt19937& random, const T (&list)[N]) {
    return list[std::uniform_int_distribution<std::size_t>(0, N - 1)(random)];
}

// Household and person keys both count from 1, so key 5 alone is ambiguous: the household flag
// decides whose value this is. Values are text, and for a selection list the text is the id of the
// entry.
member::ProtoData dataOf(int key, bool household, int field, const std::string& value) {
    member::ProtoData d;
    d.set_key_id(key);
    d.set_is_hh(household);
    d.set_field_id(field);
    d.set_value(value);
    return d;
}

// Writes what a client needs to read the household records: the field definitions, the entries
// behind selection fields and the layout of the form.
void seedFieldsAndLists(Records& records, int tenant) {
    struct Def {
        int id;
        const char* sys;
        const char* label;
        const char* type;
    };
    for (const Def& def :
         {Def{firstName, "vorname", "Vorname", "string"}, Def{lastName, "name", "Name", "string"},
          Def{birthDate, "geburtsdatum", "Geburtsdatum", "date"},
          Def{gender, "bw_geschlecht", "Geschlecht", "combo"}, Def{status, "hhbw_status", "Status", "combo"},
          Def{street, "strasse", "Strasse", "string"}, Def{place, "place", "PLZ/Ort", "combo"},
          Def{phone, "telefon", "Telefon", "string"}, Def{email, "email", "E-Mail", "string"},
          Def{householdTitle, "haushalt", "Haushalt", "separator"},
          Def{personTitle, "person", "Person", "separator"}}) {
        // The id is the enum value, as the stored values refer to their field by it.
        core::ProtoField f;
        f.set_id(def.id);
        f.set_field_sys(def.sys);
        f.set_field_label(def.label);
        f.set_field_type_name(def.type);
        f.set_field_searchable(true);
        f.set_field_modul_sysname("personendaten");
        records.insert(tenant, "field", f);
    }
    struct Txt {
        int id;
        const char* art;
        const char* name;
        const char* sys;
    };
    for (const Txt& t :
         {Txt{kMale, "bw_geschlecht", "männlich", "m"}, Txt{kFemale, "bw_geschlecht", "weiblich", "w"},
          Txt{kActive, "hhbw_status", "Aktiv", "aktiv"},
          Txt{kOther, "hhbw_status", "Andere Konfession", "andere konfession"}}) {
        core::ProtoTxt txt;
        txt.set_id(t.id);
        txt.set_lang_id(1);
        txt.set_txt_art(t.art);
        txt.set_txt_name(t.name);
        txt.set_txt_sys(t.sys);
        records.insert(tenant, "txt", txt);
    }
    for (int i = 0; i < int(std::size(kPlaces)); ++i) {
        core::ProtoTxt txt;
        // The id follows from the position in kPlaces: 20 is Zürich and 23 St. Gallen. The seeding
        // and the search both count on this, so inserting a place in the middle changes what later
        // ids mean.
        txt.set_id(kFirstPlace + i);
        txt.set_lang_id(1);
        txt.set_txt_art("place");
        txt.set_txt_name(kPlaces[i]);
        records.insert(tenant, "txt", txt);
    }
    // The form: the household part over three columns, then the person
    // part, each under its title.
    struct Cell {
        int field;
        int row;
        int column;
        bool household;
    };
    // Rows count from 0 in each part: the household title and the person title both sit at row 0,
    // and only the household flag tells the parts apart.
    for (const Cell& c :
         {Cell{householdTitle, 0, 0, true}, Cell{street, 1, 0, true}, Cell{place, 1, 1, true},
          Cell{phone, 1, 2, true}, Cell{personTitle, 0, 0, false}, Cell{firstName, 1, 0, false},
          Cell{lastName, 1, 1, false}, Cell{birthDate, 1, 2, false}, Cell{gender, 2, 0, false},
          Cell{status, 2, 1, false}, Cell{email, 2, 2, false}}) {
        core::ProtoViewField v;
        // Each field appears once in the form, so its own id can serve as the id of the cell too.
        v.set_id(c.field);
        v.set_field_id(c.field);
        v.set_row(c.row);
        v.set_column(c.column);
        v.set_row_span(1);
        v.set_column_span(1);
        v.set_is_hh(c.household);
        records.insert(tenant, "view_field", v);
    }
}

// Folders and groups: a household side with one folder, a person side with
// a folder holding a sub-folder, a group with French names and a
// rule-based one (never shown in the tree).
std::vector<int> seedGroups(Records& records, int tenant) {
    // A folder without a parent leaves the parent id unset, which makes it a top folder.
    auto addFolder = [&](int id, const char* name, bool hh, std::optional<int> parent) {
        member::ProtoGroupFolder f;
        f.set_id(id);
        f.set_name(name);
        f.set_is_hh(hh);
        if (parent)
            f.set_parent_id(*parent);
        records.insert(tenant, kFolderKind, f);
    };
    addFolder(1, "Quartiere", true, std::nullopt);
    addFolder(2, "Kirchenmusik", false, std::nullopt);
    // The only folder inside another one: it lies below folder 2.
    addFolder(3, "Chöre", false, 2);
    addFolder(4, "Freiwillige", false, std::nullopt);
    struct Group {
        int id;
        const char* name;
        std::optional<int> folder;
        bool hh;
        bool ruleBased;
        const char* fr;
    };
    // Groups without a folder id belong to no folder, as 7 and 8 do here. The folder numbers are
    // those given to addFolder above.
    const Group groups[] = {
        {kQuarterNorth, "Quartier Nord", 1, true, false, nullptr},
        {kQuarterSouth, "Quartier Süd", 1, true, false, nullptr},
        {3, "Kirchenchor", 3, false, false, "Chœur paroissial"},
        {4, "Jugendchor", 3, false, false, nullptr},
        {5, "Organisten", 2, false, false, nullptr},
        {6, "Besuchsdienst", 4, false, false, "Service de visite"},
        {7, "Ministranten", std::nullopt, false, false, nullptr},
        {8, "Alle über 80", std::nullopt, false, true, nullptr},
    };
    // Ends up as 3 to 8, the groups that persons are drawn into. The rule-based group 8 is among
    // them, so its members are drawn as well and not worked out from a rule.
    std::vector<int> personGroups;
    for (const Group& g : groups) {
        member::ProtoGroupHeader h;
        h.set_id(g.id);
        h.set_name(g.name);
        h.set_is_household(g.hh);
        h.set_is_rule_based(g.ruleBased);
        // Without a French name the field stays unset; it is not filled with the German one.
        if (g.fr)
            h.set_name_fr(g.fr);
        if (g.folder)
            h.set_group_folder_id(*g.folder);
        records.insert(tenant, kHeaderKind, h);
        if (!g.hh)
            personGroups.push_back(g.id);
    }
    return personGroups;
}

// Members named like some recipients of the key-management sample, so that
// the person search of its distribution form finds them: one household
// each, with every field the form takes over. Made after the random
// register, which stays as it was.
void seedKnownRecipients(Records& records, int tenant, int firstHousehold, int& nextPerson,
                         TenantRegister& reg) {
    struct Known {
        const char* first;
        const char* last;
        int gender;
        const char* street;
    };
    const Known known[] = {
        {"Anna", "Ammann", kFemale, "Kirchweg 4"},  {"Beat", "Bucher", kMale, "Seeweg 12"},
        {"Karin", "Meier", kFemale, "Lindenhof 7"}, {"Hugo", "Huber", kMale, "Dorfstrasse 21"},
        {"Rosa", "Roos", kFemale, "Mattenweg 3"},   {"Peter", "Portmann", kMale, "Seeweg 30"}};
    // Household numbers go on after those of the random register and person keys go on from
    // nextPerson, so neither meets a number already in use.
    int hh = firstHousehold;
    for (const Known& k : known) {
        const int key = nextPerson++;
        member::ProtoHhBwFamily family;
        *family.add_datas() = dataOf(hh, true, street, k.street);
        *family.add_datas() = dataOf(hh, true, place, std::to_string(kFirstPlace + 2)); // Luzern
        *family.add_datas() = dataOf(hh, true, phone, "+41 41 " + std::to_string(300'0000 + hh));
        // This entry is what ties a person to the household; the search goes through the entries
        // to hand the household's values on to its persons.
        member::ProtoHhBw* link = family.add_entries();
        link->set_id(key);
        link->set_key_id_hh(hh);
        link->set_key_id_bw(key);
        link->set_state_id(kActive);
        *family.add_datas() = dataOf(key, false, firstName, k.first);
        *family.add_datas() = dataOf(key, false, lastName, k.last);
        *family.add_datas() = dataOf(key, false, birthDate, "15.03.1968");
        *family.add_datas() = dataOf(key, false, gender, std::to_string(k.gender));
        *family.add_datas() = dataOf(key, false, status, std::to_string(kActive));
        *family.add_datas() = dataOf(key, false, email,
                                     QString::fromUtf8(k.first).toLower().toStdString() + "." +
                                         QString::fromUtf8(k.last).toLower().toStdString() + "@example.org");
        // Repeats the names and the birth date of the field values above. Group lists, birthdays
        // and search results use the summary while the family view uses the fields, so a change
        // must be made in both.
        member::ProtoMemberSummary summary;
        summary.set_bw_id(key);
        summary.set_first_name(k.first);
        summary.set_last_name(k.last);
        summary.set_birth_date_ts(AppTime::dateTime(1968, 3, 15).toMSecsSinceEpoch());
        // Stored under the person key, because group queries look the summary up by that key.
        records.put(tenant, kSummaryKind, key, wire::pack(summary));
        reg.persons.push_back(summary);
        reg.householdOf[key] = hh;
        // The same rule as in the random register: odd households are in the north, even ones in
        // the south. With 130 random households the first one here is 131 and goes north.
        reg.membersOfGroup[hh % 2 ? kQuarterNorth : kQuarterSouth].push_back(key);
        // Packed last, since the record is a copy and would lack whatever is added to the family
        // afterwards.
        records.put(tenant, kHouseholdKind, hh, wire::pack(family));
        ++hh;
    }
}

// Makes one tenant's register. The generator comes from the caller and moves on with each draw, so
// the household count and the order of the draws shape what follows, the next tenants included.
void seedRegister(Records& records, int tenant, int households, std::mt19937& random, TenantRegister& reg) {
    seedFieldsAndLists(records, tenant);
    const std::vector<int> personGroups = seedGroups(records, tenant);
    const QDateTime today = AppDate::dateOnly(AppTime::now());
    // Runs on across households, so a person key is unique within the tenant.
    int nextPerson = 1;
    for (int hh = 1; hh <= households; ++hh) {
        member::ProtoHhBwFamily family;
        // Drawn once per household, so its members share the last name.
        const std::string last = pick(random, kLastNames);
        *family.add_datas() = dataOf(
            hh, true, street, std::string(pick(random, kStreets)) + " " + std::to_string(1 + hh % 120));
        *family.add_datas() =
            dataOf(hh, true, place, std::to_string(kFirstPlace + int(random() % std::size(kPlaces))));
        *family.add_datas() = dataOf(hh, true, phone, "+41 44 " + std::to_string(200'0000 + hh));
        // One to three persons: 130 households give between 130 and 390.
        const int size = 1 + int(random() % 3);
        // Every household lies in one of the two quarters (household groups).
        const int quarter = hh % 2 ? kQuarterNorth : kQuarterSouth;
        for (int i = 0; i < size; ++i) {
            const int key = nextPerson++;
            // The person is filed under the quarter of the household, as group queries answer with
            // persons for household groups too.
            reg.membersOfGroup[quarter].push_back(key);
            member::ProtoHhBw* link = family.add_entries();
            link->set_id(key);
            link->set_key_id_hh(hh);
            link->set_key_id_bw(key);
            // About one in eight belongs to another denomination. The status field below takes its
            // value from here instead of drawing again, so both agree.
            link->set_state_id(random() % 8 == 0 ? kOther : kActive);
            const std::string first = pick(random, kFirstNames);
            // Ages 0 to 95; every day of the year.
            const QDateTime born = AppDate::addDays(today, -int(random() % (96 * 365)));
            *family.add_datas() = dataOf(key, false, firstName, first);
            *family.add_datas() = dataOf(key, false, lastName, last);
            *family.add_datas() = dataOf(key, false, birthDate, born.toString("dd.MM.yyyy").toStdString());
            *family.add_datas() = dataOf(key, false, gender, std::to_string(random() % 2 ? kMale : kFemale));
            *family.add_datas() = dataOf(key, false, status, std::to_string(link->state_id()));
            // Only about a third have an e-mail address; the key in it keeps addresses apart when
            // first names repeat.
            if (random() % 3 == 0)
                *family.add_datas() = dataOf(key, false, email,
                                             QString::fromUtf8(first.c_str()).toLower().toStdString() + "." +
                                                 std::to_string(key) + "@example.org");
            member::ProtoMemberSummary summary;
            summary.set_bw_id(key);
            summary.set_first_name(first);
            summary.set_last_name(last);
            // Taken from the same instant as the birth date text above, so that the summary and
            // the family view show the same day.
            summary.set_birth_date_ts(born.toMSecsSinceEpoch());
            records.put(tenant, kSummaryKind, key, wire::pack(summary));
            reg.persons.push_back(summary);
            reg.householdOf[key] = hh;
            // About a quarter of the persons join one drawn group; the others are only in their
            // quarter.
            if (random() % 4 == 0)
                reg.membersOfGroup[personGroups[random() % personGroups.size()]].push_back(key);
            // A year of movements: about one person in twenty.
            if (random() % 20 == 0) {
                member::ProtoMemberMovementDashboardItem m;
                m.set_bw_key_id(key);
                m.set_display_name(first + " " + last);
                // Draws a type from 1 to 8.
                m.set_type(member::ProtoMemberMovementType(1 + random() % 8));
                // Between today and 364 days back.
                m.set_date(AppDate::addDays(today, -int(random() % 365)).toMSecsSinceEpoch());
                reg.movements.push_back(m);
            }
        }
        // Written after the loop, when all members and their values are in the family.
        records.put(tenant, kHouseholdKind, hh, wire::pack(family));
    }
    // Comes last because it needs the next free person key and household number.
    seedKnownRecipients(records, tenant, households + 1, nextPerson, reg);
}

// An unknown tenant or group gives an empty stream, not an error, so a group without members looks
// the same as one that does not exist.
StoreAnswer membersOfGroup(const Registers& registers, Records& records, const StoreCall& call) {
    std::vector<ProtoQuery> items;
    const auto reg = registers.find(call.tenantId);
    if (reg != registers.end()) {
        const auto group = reg->second.membersOfGroup.find(call.query->get_id());
        if (group != reg->second.membersOfGroup.end()) {
            // Each key listed here must have a summary in the store, since the result of find is
            // dereferenced at once. Both seeding functions write the two together.
            for (int key : group->second) {
                ProtoQuery& item = items.emplace_back();
                item.set_action(call.query->action());
                *item.mutable_data() = *records.find(call.tenantId, kSummaryKind, key);
            }
        }
    }
    return {test::Reply::stream(std::move(items)), {}};
}

StoreAnswer familyOf(const Registers& registers, Records& records, const StoreCall& call) {
    const auto reg = registers.find(call.tenantId);
    const int person = call.query->get_id();
    // The tenant has to be tested first, as the second test reads its register. The id asked for
    // is a person key; the household is found through it.
    if (reg == registers.end() || !reg->second.householdOf.count(person))
        return StoreAnswer::error(communicator::DATA_NOT_FOUND,
                                  "person " + std::to_string(person) + " does not exist");
    ProtoQuery answer;
    answer.set_action(call.query->action());
    *answer.mutable_data() = *records.find(call.tenantId, kHouseholdKind, reg->second.householdOf.at(person));
    return {test::Reply::answer(std::move(answer)), {}};
}

// Finds the next birthday of each person on or after the asked day and returns the nearest ones,
// up to the limit. A tenant without a register gets an empty list.
StoreAnswer upcomingBirthdays(const Registers& registers, const StoreCall& call) {
    member::ProtoUpcomingBirthdaysQuery asked;
    if (const auto failure = wire::unpackInto(call.query->data(), asked))
        return StoreAnswer::error(communicator::VALIDATION_FAILED, *failure);
    // A start date that cannot be converted is replaced by now. Cutting off the time lets a
    // birthday on the start day itself count as upcoming.
    const QDateTime from =
        AppDate::dateOnly(AppTime::fromProtoMillis(asked.from_date_ts()).value_or(AppTime::now()));
    member::ProtoUpcomingBirthdayList list;
    if (const auto reg = registers.find(call.tenantId); reg != registers.end()) {
        // Points into the persons of the register, which do not change while the handlers run, so
        // no summary is copied for sorting.
        std::vector<std::pair<QDateTime, const member::ProtoMemberSummary*>> next;
        for (const member::ProtoMemberSummary& p : reg->second.persons) {
            const QDateTime born = *AppTime::fromProtoMillis(p.birth_date_ts());
            QDateTime birthday =
                AppTime::dateTime(from.date().year(), born.date().month(), born.date().day());
            // Already past this year, so it moves to the next: asked from 10.03.2024, a person
            // born on 05.03.1990 has the next birthday on 05.03.2025.
            if (birthday < from)
                birthday = AppTime::dateTime(from.date().year() + 1, born.date().month(), born.date().day());
            next.emplace_back(birthday, &p);
        }
        // A negative limit counts as 0, and one above the number of persons is cut down, because
        // the sort below needs a middle inside the list.
        const std::size_t count = std::min<std::size_t>(next.size(), std::size_t(std::max(0, asked.limit())));
        // Only the first count entries are put in order, which is enough for the answer and
        // cheaper than a full sort. The order of persons with the same birthday is not fixed.
        std::partial_sort(next.begin(), next.begin() + count, next.end(),
                          [](const auto& a, const auto& b) { return a.first < b.first; });
        for (std::size_t i = 0; i < count; ++i) {
            const member::ProtoMemberSummary& p = *next[i].second;
            member::ProtoUpcomingBirthday* entry = list.add_entries();
            entry->set_bw_id(p.bw_id());
            entry->set_full_name(p.first_name() + " " + p.last_name());
            entry->set_birth_date_ts(p.birth_date_ts());
            entry->set_next_birthday_ts(next[i].first.toMSecsSinceEpoch());
            // The difference of the years is the age reached on that birthday: 2025 - 1990 makes
            // 35.
            entry->set_turning_age(next[i].first.date().year() -
                                   AppTime::fromProtoMillis(p.birth_date_ts())->date().year());
        }
    }
    ProtoQuery answer;
    answer.set_action(call.query->action());
    *answer.mutable_data() = wire::pack(list);
    return {test::Reply::answer(std::move(answer)), {}};
}

// Groups the movements of the asked period by type. Types without a movement in the period do not
// appear in the answer.
StoreAnswer movements(const Registers& registers, const StoreCall& call) {
    member::ProtoMemberMovementsDashboardRequest asked;
    if (const auto failure = wire::unpackInto(call.query->data(), asked))
        return StoreAnswer::error(communicator::VALIDATION_FAILED, *failure);
    // A map, so the groups come out in rising order of their type.
    std::map<int, member::ProtoMemberMovementDashboardGroup> byType;
    if (const auto reg = registers.find(call.tenantId); reg != registers.end()) {
        for (const member::ProtoMemberMovementDashboardItem& m : reg->second.movements) {
            // Both ends of the period belong to it.
            if (m.date() < asked.from_date() || m.date() > asked.to_date())
                continue;
            // The first movement of a type creates its group with a count of 0. Movements of types
            // 2, 5 and 2 end as type 2 with two items and type 5 with one.
            member::ProtoMemberMovementDashboardGroup& group = byType[m.type()];
            group.set_type(m.type());
            group.set_count(group.count() + 1);
            *group.add_items() = m;
        }
    }
    member::ProtoMemberMovementsDashboardResponse response;
    // The reference is not const so that each group, with its items, can be moved into the
    // response instead of copied.
    for (auto& [type, group] : byType)
        *response.add_groups() = std::move(group);
    ProtoQuery answer;
    answer.set_action(call.query->action());
    *answer.mutable_data() = wire::pack(response);
    return {test::Reply::answer(std::move(answer)), {}};
}

// The fields a search line may filter persons by (place of the household,
// birth date, gender, names), keyed by person, read from the households.
std::map<int, std::map<std::string, SearchFieldValue>> searchFieldsOf(Records& records, int tenant) {
    // Turns the id of a selection entry into the text a user sees: place \"22\" becomes \"6000
    // Luzern\". A place id outside the list and values of other fields stay as stored.
    const auto textOf = [&](int field, const std::string& value) -> QString {
        const int id = QString::fromStdString(value).toInt();
        if (field == place && id >= kFirstPlace && id < kFirstPlace + int(std::size(kPlaces)))
            return QString::fromUtf8(kPlaces[id - kFirstPlace]);
        if (field == gender)
            return id == kMale ? QStringLiteral("männlich") : QStringLiteral("weiblich");
        return QString::fromStdString(value);
    };
    // Names the fields that can be searched; values of fields missing here, such as the street,
    // are skipped below.
    const std::map<int, std::string> sysOf{{place, "place"},
                                           {birthDate, "geburtsdatum"},
                                           {gender, "bw_geschlecht"},
                                           {lastName, "name"},
                                           {firstName, "vorname"}};
    std::map<int, std::map<std::string, SearchFieldValue>> out;
    for (const auto& [hh, record] : records.all(tenant, kHouseholdKind)) {
        member::ProtoHhBwFamily family;
        if (!record.UnpackTo(&family))
            continue;
        std::map<std::string, SearchFieldValue> shared;
        for (const member::ProtoData& d : family.datas()) {
            const auto sys = sysOf.find(d.field_id());
            if (sys == sysOf.end())
                continue;
            // Holds the stored value next to the shown text, since the two differ for selection
            // fields.
            const SearchFieldValue value{QString::fromStdString(d.value()), textOf(d.field_id(), d.value())};
            // Household values are set aside until all data of the record is read, then given to
            // each member.
            if (d.is_hh())
                shared[sys->second] = value;
            else
                out[d.key_id()][sys->second] = value;
        }
        // insert leaves existing entries alone, so a person's own value wins over one of the
        // household.
        for (const member::ProtoHhBw& entry : family.entries())
            out[entry.key_id_bw()].insert(shared.begin(), shared.end());
    }
    return out;
}

// The first limit persons of the caller's register as the search finds
// them: by name, and, withFields, by the fields a search line names (read
// from every household: a history, which needs no fields, skips them).
std::vector<SearchCandidate> personCandidates(Records& records, const StoreCall& call,
                                              std::size_t limit = SIZE_MAX, bool withFields = true) {
    std::map<int, std::map<std::string, SearchFieldValue>> fields;
    if (withFields)
        fields = searchFieldsOf(records, call.tenantId);
    std::vector<SearchCandidate> out;
    for (const auto& [key, record] : records.all(call.tenantId, kSummaryKind)) {
        // Tested before a person is added, so a limit of 0 gives none. Records that do not unpack
        // do not count towards it.
        if (out.size() == limit)
            break;
        member::ProtoMemberSummary person;
        // Moving is fine because each person comes up once. Without fields the map is empty and
        // the lookup adds an empty set of values.
        if (record.UnpackTo(&person))
            out.push_back({QString::fromStdString(person.first_name() + " " + person.last_name()), record,
                           std::move(fields[person.bw_id()])});
    }
    return out;
}

} // namespace

void installMemberSample(RecordStore& store, FileTransfers&, const SampleOptions& options) {
    // Shared, because the handlers stay in the store after this function has returned and still
    // need the index.
    auto registers = std::make_shared<Registers>();
    // One generator for all tenants, so they do not all get the same people.
    std::mt19937 random = sampleRandom("member");
    store.withRecords([&](Records& records) {
        for (const SampleTenant& t : SampleData::tenants()) {
            // Tenants without the module get no register; their group queries come back empty and
            // their family queries report that the person does not exist.
            const bool permitted = std::any_of(t.modules.begin(), t.modules.end(),
                                               [](const auto& m) { return m.first == "personendaten"; });
            if (permitted)
                seedRegister(records, t.id, options.large ? 20'000 : 130, random, (*registers)[t.id]);
        }
    });
    // From here on the index is reached only through a const pointer, and each handler that needs
    // it holds a share of it.
    std::shared_ptr<const Registers> index = registers;
    store.onQueryStream(communicator::MEM_QUERY_STREAM_GROUP_HEADERS_BY_TENANT,
                        RecordStore::listOf(kHeaderKind));
    store.onQueryStream(communicator::MEM_QUERY_STREAM_FOLDERS_BY_TENANT, RecordStore::listOf(kFolderKind));
    store.onQueryStream(
        communicator::MEM_QUERY_STREAM_MEMBER_DATA_BY_GROUP_HEADER,
        [index](Records& records, const StoreCall& call) { return membersOfGroup(*index, records, call); });
    store.onQuery(communicator::MEM_QUERY_FAMILY_BY_KEY, [index](Records& records, const StoreCall& call) {
        return familyOf(*index, records, call);
    });
    store.onQuery(communicator::MEM_QUERY_UPCOMING_BIRTHDAYS,
                  [index](Records&, const StoreCall& call) { return upcomingBirthdays(*index, call); });
    store.onQuery(communicator::MEM_QUERY_MEMBER_MOVEMENTS_DASHBOARD,
                  [index](Records&, const StoreCall& call) { return movements(*index, call); });
    store.onQueryStream(
        communicator::MEM_QUERY_STREAM_SEARCH_RESULTS, [](Records& records, const StoreCall& call) {
            // The candidates are built anew from the stored records for each search, fields
            // included.
            return StoreAnswer{searchAnswer(personCandidates(records, call), *call.query), {}};
        });
    store.onQueryStream(communicator::MEM_QUERY_STREAM_SEARCH_HISTORY, [](Records& records,
                                                                          const StoreCall& call) {
        // Stops after historyEntries persons and leaves the households unread.
        return StoreAnswer{historyAnswer(personCandidates(records, call, historyEntries, false), *call.query),
                           {}};
    });
}

} // namespace orv::devserver
