#pragma once

#include <QString>

#include "features/search/models/result_model.h"

namespace orv {

class AppLocalizations;

// What a result tile shows of a hit, worked out once so that the tile
// widgets and the list delegate draw the same texts.
struct ResultTileContent {
    enum class Kind { person, document, appointment, plain };

    Kind kind = Kind::plain;
    QString title;
    QString subtitle;
    // Documents only: the extension or type the file-type icon is chosen by.
    QString fileType;

    bool operator==(const ResultTileContent&) const = default;
};

// A document's kind: its extension, else its type, else empty; trimmed.
QString documentResultKind(const DocumentModel& document);

// The name followed by ".kind", unless the kind is empty or the name
// already ends in ".kind" (letter case ignored).
QString documentResultTitle(const QString& name, const QString& kind);

// "7. Mai 14:00 – 15:30" in the application zone with the language's month
// abbreviations; an appointment without an end shows only its start.
QString appointmentResultPeriod(const AppointmentSummaryModel& appointment, const AppLocalizations& l10n);

// The birth date in the language's short numeric form, or empty text.
QString personResultSubtitle(const PersonSummaryModel& person, const AppLocalizations& l10n);

// The tile of a hit by its category; any other category (or a hit whose
// kind does not match its category) is a plain row of name and subtitle.
ResultTileContent resultTileContent(const ResultModel& result, const AppLocalizations& l10n);

} // namespace orv
