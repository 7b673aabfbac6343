/*
 * Draws appointment tiles from a cache of rendered pictures limited by their bytes. paint builds a
 * key from the appointment's id, size, day and display settings, reuses the picture if its stored
 * appointment still equals the one shown, and otherwise has EventAppointmentTile render a new one.
 */
#include "modules/event/presentation/calendar/appointment_tile_images.h"

#include <memory>

#include <QPainter>

#include "core/theme/ui/build_context.h"
#include "modules/event/presentation/calendar/event_appointment_tile.h"

namespace orv {

AppointmentTileImages::AppointmentTileImages(qsizetype maxBytes) : m_images(maxBytes) {}

void AppointmentTileImages::paint(QPainter& painter, const CalendarAppointmentDetails& details,
                                  CalendarViewKind view, double textScale, bool mobile) {
    if (details.appointments.isEmpty() || details.bounds.size().toSize().isEmpty())
        return;
    const AppointmentModel& shown = details.appointments.first();
    // The tile's texts come from the language in force, as its widgets' do.
    const Key key{shown.id,
                  details.bounds.size(),
                  details.date.isValid() ? details.date.toMSecsSinceEpoch() : 0,
                  view,
                  textScale,
                  mobile,
                  painter.device() ? painter.device()->devicePixelRatioF() : 1.0,
                  &BuildContextX::l10n(nullptr)};
    // An edited appointment keeps its id and so its key; the comparison catches the change, and
    // the new picture replaces the old.
    if (const Entry* kept = m_images.object(key); kept && kept->appointment == shown) {
        painter.drawImage(details.bounds.topLeft(), kept->image);
        return;
    }
    auto made = std::make_unique<Entry>(
        Entry{shown, EventAppointmentTile::picture(details, view, textScale, mobile, key.ratio)});
    ++m_made;
    // Copied out first, since release() below empties made and the cache then owns the entry.
    const QImage image = made->image;
    const qsizetype bytes = std::max<qsizetype>(1, image.sizeInBytes());
    if (bytes <= m_images.maxCost())
        m_images.insert(key, made.release(), bytes);
    painter.drawImage(details.bounds.topLeft(), image);
}

} // namespace orv
