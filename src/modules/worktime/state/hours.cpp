/*
 * Holds a tenant's hour entries and keeps local changes from being undone by a load that was
 * already under way. A load takes a ticket, the serial of the latest recorded change; changes made
 * while it runs go into the current list at once and into a log. When the answer comes, the
 * changes newer than the ticket are replayed on the loaded list before it is published. loadHours
 * ties this to a repository query and its context, and HoursReload repeats a load that failed.
 */
#include "modules/worktime/state/hours.h"

#include <algorithm>
#include <memory>

#include <QPointer>

#include "modules/worktime/data/worktime_repository.h"
#include "modules/worktime/state/worktime_state_providers.h"

namespace orv {

namespace {

// The list with every entry of the entry's id replaced by it. Readers keep
// the list they hold: the copy is made before anything is written.
QList<HourModel> replacingId(const QList<HourModel>& list, const HourModel& entry) {
    QList<HourModel> next = list;
    std::replace_if(
        next.begin(), next.end(), [&](const HourModel& e) { return e.id == entry.id; }, entry);
    return next;
}

bool lists(const QList<HourModel>& list, int id) {
    return std::any_of(list.cbegin(), list.cend(), [id](const HourModel& e) { return e.id == id; });
}

QList<HourModel> added(const QList<HourModel>& list, const HourModel& entry) {
    // Id 0 identifies nothing, so such entries are appended each time. With another id a listed
    // entry is replaced in place, so replaying an add on a loaded list that already holds the
    // entry makes no duplicate.
    if (entry.id != 0 && lists(list, entry.id))
        return replacingId(list, entry);
    QList<HourModel> next = list;
    next.append(entry);
    return next;
}

QList<HourModel> updated(const QList<HourModel>& list, const HourModel& entry) {
    // Nothing to replace: the same entries.
    return lists(list, entry.id) ? replacingId(list, entry) : list;
}

QList<HourModel> removed(const QList<HourModel>& list, int id) {
    QList<HourModel> next = list;
    next.removeIf([id](const HourModel& e) { return e.id == id; });
    return next;
}

} // namespace

void Hours::set(QList<HourModel> list) {
    m_loadFailed = false;
    m_loadFailure = FailureCause::none;
    TenantListNotifier::set(std::move(list));
}

void Hours::add(const HourModel& entry) {
    record(Op::add, entry);
    TenantListNotifier::set(added(state(), entry));
}

void Hours::update(const HourModel& entry) {
    record(Op::update, entry);
    // Published all the same, also when nothing was replaced.
    TenantListNotifier::set(updated(state(), entry));
}

void Hours::deleteById(int id) {
    // Only the id matters: replaying a removal reads nothing else of the entry.
    HourModel gone;
    gone.id = id;
    record(Op::remove, gone);
    TenantListNotifier::set(removed(state(), id));
}

void Hours::record(Op op, const HourModel& entry) {
    // Without an open load nobody would replay the change. The serial is raised first, so a change
    // after ticket 4 gets at least 5 and counts as newer.
    if (!m_openLoads.empty())
        m_changes.push_back({++m_serial, op, entry});
}

Hours::LoadTicket Hours::beginLoad() {
    m_openLoads.push_back(m_serial);
    return m_serial;
}

void Hours::finishLoad(LoadTicket ticket, QList<HourModel> loaded) {
    finish(ticket, std::move(loaded), true);
}

// The replay starts from an empty list, so the entries shown before are dropped and only those
// added during the load remain.
void Hours::failLoad(LoadTicket ticket, FailureCause cause) {
    finish(ticket, {}, false, cause);
}

void Hours::finish(LoadTicket ticket, QList<HourModel> loaded, bool fromServer, FailureCause cause) {
    for (const Change& change : m_changes) {
        // With ticket 4, change 4 is skipped and 5 and 6 are replayed in order: an entry added as
        // 5 and removed as 6 ends up absent.
        if (change.serial <= ticket)
            continue;
        switch (change.op) {
        case Op::add:
            loaded = added(loaded, change.entry);
            break;
        case Op::update:
            loaded = updated(loaded, change.entry);
            break;
        case Op::remove:
            loaded = removed(loaded, change.entry.id);
            break;
        }
    }
    // Comes after the replay, since closing may drop the very changes the loop reads.
    close(ticket);
    // Told with the list, so that whoever reads it sees both agree.
    m_loadFailed = !fromServer;
    m_loadFailure = cause;
    // Stamped on success too; the time has a meaning only while m_loadFailed is set, which
    // lastFailure checks first.
    m_loadFailedAt = momentNow();
    TenantListNotifier::set(std::move(loaded));
}

void Hours::abandonLoad(LoadTicket ticket) {
    close(ticket);
}

void Hours::close(LoadTicket ticket) {
    const auto open = std::find(m_openLoads.begin(), m_openLoads.end(), ticket);
    // Loads begun with no recorded change between them share a ticket number, so just one
    // occurrence is erased and the other load stays open.
    if (open != m_openLoads.end())
        m_openLoads.erase(open);
    // What no open load needs any more goes.
    const LoadTicket oldest =
        m_openLoads.empty() ? m_serial : *std::min_element(m_openLoads.begin(), m_openLoads.end());
    // With tickets 3 and 7 open, changes up to 3 go and later ones stay. With none open, the bound
    // is the latest serial and the log is emptied.
    std::erase_if(m_changes, [oldest](const Change& c) { return c.serial <= oldest; });
}

void loadHours(Hours& hours, WorktimeRepository& repository, QObject* context, HoursLoadFailure onFailure,
               Callback<RepoResult<QList<HourModel>>> done) {
    // Taken before the query is sent, so that changes made from then on are recorded for the
    // replay.
    const Hours::LoadTicket ticket = hours.beginLoad();
    // Without its context the answer never comes; the changes kept for it
    // can go then.
    auto abandoned = std::make_shared<QMetaObject::Connection>();
    if (context)
        *abandoned = QObject::connect(context, &QObject::destroyed, &hours,
                                      [&hours, ticket] { hours.abandonLoad(ticket); });
    QPointer<Hours> target(&hours);
    repository.queryHours(
        hours.tenantId(), context,
        [target, ticket, abandoned, onFailure, done = std::move(done)](RepoResult<QList<HourModel>> result) {
            // Must come before the ticket is closed for good: a context destroyed later would
            // otherwise abandon the same number again, which another open load may share.
            QObject::disconnect(*abandoned);
            if (target) {
                if (result.isSuccess())
                    target->finishLoad(ticket, result.data().value_or(QList<HourModel>{}));
                else if (onFailure == HoursLoadFailure::empty)
                    target->failLoad(ticket, result.failureOr({}).cause);
                else
                    target->abandonLoad(ticket);
            }
            // Called last, so the caller finds the hours already brought up to date; it is told
            // even when the hours are gone.
            done(std::move(result));
        });
}

HoursReload::HoursReload(Hours& hours, WorktimeRepository& repository, QObject* parent)
    : QObject(parent), m_hours(hours), m_repository(repository) {}

void HoursReload::rebuildIfFailed() {
    if (!m_hours.loadFailed() || m_hours.isLoading())
        return;
    // Quiet: the start-up told of the failure, and a check that needs the
    // hours says they are missing.
    loadHours(m_hours, m_repository, this, HoursLoadFailure::empty, [](RepoResult<QList<HourModel>>) {});
}

std::optional<FailureMark> HoursReload::lastFailure() const {
    if (!m_hours.loadFailed() || m_hours.isLoading())
        return std::nullopt;
    return FailureMark{m_hours.loadFailure(), m_hours.loadFailedAt()};
}

const Family<HoursReload, int> hoursReloadProvider{
    QStringLiteral("hoursReloadProvider"), [](AppScope& scope, const int& tenantId) {
        return std::make_unique<HoursReload>(scope.read(hoursProvider, tenantId),
                                             scope.read(worktimeRepositoryProvider));
    }};

} // namespace orv
