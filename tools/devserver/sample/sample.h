#pragma once

#include <cstdint>
#include <functional>
#include <random>
#include <string_view>
#include <vector>

#include <QByteArray>
#include <QString>

namespace orv::devserver {

class FileTransfers;
class RecordStore;
class Records;

struct SampleOptions {
    // The sizes of a large parish instead of a small one.
    bool large = false;
    // The first tenant's live timer was paused on the day before instead of
    // running since this morning (one timer per user and tenant).
    bool pausedTimer = false;
    // The first tenant's live timer started on the day before and was
    // paused only after that day, at 00:08 (nothing books it on its own).
    bool pausedAfterMidnight = false;
    // Web pages the records link to, served over HTTPS beside the sign-in
    // server: a path and its page (given the query; empty is "not found").
    // The base address is known once the server listens. Either may be
    // unset (tests without pages).
    std::function<void(const QString& path, std::function<QByteArray(const QString& query)> page)>
        servePage{};
    std::function<QString()> pageBaseUrl{};
};

// What one module brings to the devserver: its handlers on the store and
// its seed records. Each lives in tools/devserver/sample/<module>.cpp.
struct SampleModule {
    const char* name;
    void (*install)(RecordStore& store, FileTransfers& files, const SampleOptions& options);
};

// Every module's sample part, in the order they are installed. A module
// adds its one line here when it comes.
const std::vector<SampleModule>& sampleModules();

// Installs every module's part.
void installSamples(RecordStore& store, FileTransfers& files, const SampleOptions& options);

// A module's own random source with a fixed seed: the same records at every
// start, whatever other modules draw.
std::mt19937 sampleRandom(std::string_view module);

// The core lists: tenants, selection lists, fields, view fields, search
// fields and the dashboard layout.
void installCoreSample(RecordStore& store, FileTransfers& files, const SampleOptions& options);
void installWorktimeSample(RecordStore& store, FileTransfers& files, const SampleOptions& options);

// The members register: groups and folders, persons in households with
// their field values, birthdays and a year of movements.
void installMemberSample(RecordStore& store, FileTransfers& files, const SampleOptions& options);
void installEventSample(RecordStore& store, FileTransfers& files, const SampleOptions& options);
// One change of a room (even steps) or an address (odd steps) of the events
// tenant, stored and pushed as the server pushes its own changes, so that
// the client's handling of them can be watched by hand: the name of the
// step's record gains the mark " (geändert)", or loses it when it has it.
void changeEventPlaceForDemo(RecordStore& store, int step);
void installDocumentSample(RecordStore& store, FileTransfers& files, const SampleOptions& options);
// The rights of the sample folders: users and roles, saved and propagated.
void installDocumentRightsSample(RecordStore& store);
// Template links to further root folders, documents made from templates,
// and shares of root folders with the other sample tenants.
void installDocumentTemplateSample(RecordStore& store, FileTransfers& files);
// Records, for each seeded linked template, its root folder among the links
// of its source template, so that the link answers agree with the seed.
void seedTemplateLinks(Records& records, int tenantId);
// Key sets, their distributions and room assignments, the text options,
// the receipt template, and the receipts and lists the server makes.
void installKeyManagementSample(RecordStore& store, FileTransfers& files, const SampleOptions& options);
// After the modules: it gives their fields search keys.
void installSearchSample(RecordStore& store, FileTransfers& files, const SampleOptions& options);

// A one-page PDF showing the title, made here (no file behind it).
QByteArray samplePdf(const QString& title);

} // namespace orv::devserver
