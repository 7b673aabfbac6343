#pragma once

#include <QCache>
#include <QDateTime>
#include <QHashFunctions>
#include <QImage>

#include "modules/event/models/calendar_types.h"

class QPainter;

namespace orv {

class AppLocalizations;

// The pictures of a calendar's appointment tiles, kept while a tile shows
// the same. The calendar draws every visible tile at each of its repaints
// (under an open dialog at each frame of the dialog) and is built anew
// after each change of the appointments, while making a tile's picture
// means building, laying out and rendering the tile's widgets. A picture
// is made again only for an area of another size or an appointment that
// changed, or after a change of language.
class AppointmentTileImages {
public:
    // maxBytes: the pictures kept at most; the least used go first.
    explicit AppointmentTileImages(qsizetype maxBytes = 48 * 1024 * 1024);

    // Draws the tile of details as EventAppointmentTile::paint does.
    void paint(QPainter& painter, const CalendarAppointmentDetails& details, CalendarViewKind view,
               double textScale = 1.0, bool mobile = false);

    // How many pictures were made (tests, diagnostics).
    int made() const { return m_made; }

private:
    struct Key {
        int appointmentId;
        QSizeF size;
        qint64 day;
        CalendarViewKind view;
        double textScale;
        bool mobile;
        qreal ratio;
        const AppLocalizations* l10n;
        friend bool operator==(const Key&, const Key&) = default;
        friend size_t qHash(const Key& key, size_t seed = 0) {
            return qHashMulti(seed, key.appointmentId, key.size.width(), key.size.height(), key.day,
                              int(key.view), key.textScale, key.mobile, key.ratio, key.l10n);
        }
    };
    struct Entry {
        AppointmentModel appointment;
        QImage image;
    };

    QCache<Key, Entry> m_images;
    int m_made = 0;
};

} // namespace orv
