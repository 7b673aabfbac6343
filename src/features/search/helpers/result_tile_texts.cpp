/*
 * Turns a search hit into the texts of its tile. resultTileContent() chooses by the hit's
 * category, and a dynamic_cast confirms that the object really is of that kind before its model is
 * read. The helpers then build the title or subtitle from the model, while a failed cast leaves
 * the switch and ends in the plain row at the bottom. The functions keep no state, so equal input
 * in the same language gives equal texts.
 */
#include "features/search/helpers/result_tile_texts.h"

#include "core/l10n/app_localizations.h"
#include "core/time/app_time.h"
#include "features/dashboard/dashboard_date_text.h"

namespace orv {

QString documentResultKind(const DocumentModel& document) {
    // A present extension wins even when it is blank; the type is consulted only when the
    // extension is absent.
    if (document.ext)
        return document.ext->trimmed();
    return document.type.value_or(QString()).trimmed();
}

QString documentResultTitle(const QString& name, const QString& kind) {
    if (kind.isEmpty())
        return name;
    // With kind "pdf", "Report" becomes "Report.pdf", while "Report.PDF" is returned unchanged.
    const QString suffix = u'.' + kind;
    if (name.endsWith(suffix, Qt::CaseInsensitive))
        return name;
    return name + suffix;
}

QString appointmentResultPeriod(const AppointmentSummaryModel& appointment, const AppLocalizations& l10n) {
    if (!appointment.start.isValid())
        return {};
    const QLocale locale = l10n.locale();
    const QString start =
        locale.toString(AppTime::inAppZone(appointment.start), QStringLiteral("d. MMM HH:mm"));
    // The end is optional and may also hold an invalid time; both cases show the start alone.
    if (!appointment.end || !appointment.end->isValid())
        return start;
    // The end adds just its time of day, converted to the same zone as the start so that the two
    // can be compared.
    return start + QStringLiteral(" – ") +
           locale.toString(AppTime::inAppZone(*appointment.end), QStringLiteral("HH:mm"));
}

QString personResultSubtitle(const PersonSummaryModel& person, const AppLocalizations& l10n) {
    if (!person.birthDate || !person.birthDate->isValid())
        return {};
    return dashboardDateText(*person.birthDate, l10n);
}

ResultTileContent resultTileContent(const ResultModel& result, const AppLocalizations& l10n) {
    switch (result.category()) {
    case SearchCategory::persons:
        if (const auto* person = dynamic_cast<const ResultPersonModel*>(&result))
            return {.kind = ResultTileContent::Kind::person,
                    .title = result.name(),
                    .subtitle = personResultSubtitle(person->model(), l10n),
                    .fileType = {}};
        break;
    case SearchCategory::documents:
        if (const auto* document = dynamic_cast<const ResultDocumentModel*>(&result)) {
            // Computed once because the title's suffix and the file type must agree.
            const QString kind = documentResultKind(document->model());
            return {.kind = ResultTileContent::Kind::document,
                    .title = documentResultTitle(result.name(), kind),
                    .subtitle = result.subtitle().value_or(QString()),
                    .fileType = kind};
        }
        break;
    case SearchCategory::events:
        if (const auto* appointment = dynamic_cast<const ResultAppointmentModel*>(&result))
            return {.kind = ResultTileContent::Kind::appointment,
                    .title = result.name(),
                    .subtitle = appointmentResultPeriod(appointment->model(), l10n),
                    .fileType = {}};
        break;
    case SearchCategory::all:
        break;
    }
    return {.kind = ResultTileContent::Kind::plain,
            .title = result.name(),
            .subtitle = result.subtitle().value_or(QString()),
            .fileType = {}};
}

} // namespace orv
