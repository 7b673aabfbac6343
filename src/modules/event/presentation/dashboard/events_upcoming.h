#pragma once

#include <QList>
#include <QWidget>

#include "core/scope/app_scope.h"
#include "modules/event/services/upcoming_occurrences.h"

namespace orv {

class AppointmentNotifier;
class LoadStateView;
class ModuleBootstrapNotifier;
class RoomNotifier;
class AddressNotifier;

// The card of a tenant's next appointments, read from the events module's
// lists: it recomputes when a list changes or the card is rebuilt (language,
// theme), never while painting. It sends no query of its own. Until the
// module's start-up has loaded the appointments it shows the busy bar, and
// a start-up that could not load them says so and why, and offers to load
// again: neither is "no events".
class EventsUpcoming : public QWidget {
    Q_OBJECT

public:
    static constexpr int kEmptyHeight = 120;

    EventsUpcoming(AppScope& scope, int tenantId, int rowLimit, QWidget* parent = nullptr);

    // The rows shown now.
    const QList<UpcomingEventRow>& rows() const { return m_rows; }

private:
    void rebuild();
    QWidget* buildRow(const UpcomingEventRow& row);

    AppointmentNotifier& m_appointments;
    RoomNotifier& m_rooms;
    AddressNotifier& m_addresses;
    Watch<ModuleBootstrapNotifier> m_startup;
    int m_rowLimit;
    LoadStateView* m_view;
    QWidget* m_content = nullptr;
    QList<UpcomingEventRow> m_rows;
};

} // namespace orv
