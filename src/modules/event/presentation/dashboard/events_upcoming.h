#pragma once

#include <QList>
#include <QWidget>

#include "modules/event/services/upcoming_occurrences.h"

class QVBoxLayout;

namespace orv {

class AppScope;
class AppointmentNotifier;
class RoomNotifier;
class AddressNotifier;

// The card of a tenant's next appointments, read from the events module's
// lists: it recomputes when a list changes or the card is rebuilt (language,
// theme), never while painting. It sends no query of its own.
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
    int m_rowLimit;
    QVBoxLayout* m_layout;
    QWidget* m_content = nullptr;
    QList<UpcomingEventRow> m_rows;
};

} // namespace orv
