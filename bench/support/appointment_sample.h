#pragma once

// The appointment lists of the calendar benchmarks: numbered entries with
// a colour of their own, weekly series and a history of earlier years that
// fills a list up to its size.

#include <QDate>
#include <QList>
#include <QStringList>

#include "core/time/app_time.h"
#include "modules/event/models/appointment_model.h"

namespace orv::bench {

class AppointmentSample {
public:
    AppointmentSample(int total, int tenantId = 0, int roomId = 0)
        : m_total(total), m_tenantId(tenantId), m_roomId(roomId) {
        m_out.reserve(total);
    }

    AppointmentModel* add(const QDateTime& start, int minutes) {
        AppointmentModel a;
        a.id = int(m_out.size()) + 1;
        a.tenantId = m_tenantId;
        a.roomId = m_roomId;
        a.name = QStringLiteral("Termin %1").arg(a.id);
        a.start = start;
        a.end = start.addSecs(60 * minutes);
        a.colorHex = QStringLiteral("#%1").arg(0x204080 + (a.id * 7919) % 0xBFBFBF, 6, 16, QLatin1Char('0'));
        m_out.append(a);
        return &m_out.last();
    }

    // The i-th weekly series of 2025, on one weekday from Monday to Friday.
    AppointmentModel* addWeeklySeries(int i) {
        AppointmentModel* a = add(AppTime::dateTime(2025, 1 + i % 12, 1 + i % 28, 7 + i % 11), 60);
        a->recurrenceId = a->id;
        a->recurrencePattern =
            QStringLiteral("FREQ=WEEKLY;BYDAY=%1").arg(QStringList{"MO", "TU", "WE", "TH", "FR"}[i % 5]);
        return a;
    }

    // The history: earlier years, one appointment after another, up to the
    // list's size.
    QList<AppointmentModel> takeWithHistory() {
        for (int i = 0; m_out.size() < m_total; ++i) {
            const QDate day = QDate(2012, 1, 2).addDays(i / 12);
            add(AppTime::dateTime(day.year(), day.month(), day.day(), 7 + i % 12), 50);
        }
        return std::move(m_out);
    }

private:
    QList<AppointmentModel> m_out;
    int m_total;
    int m_tenantId;
    int m_roomId;
};

} // namespace orv::bench
