/*
 * Turns working-copy data into what the overview screens show: times, file names, status words and
 * status colours. The functions keep no state, so they can be called in any order. Two of them
 * read the file system when called, so their answer can change from one call to the next. Texts
 * follow the language of the localizations passed in, while colours come from the given scheme.
 */
#include "modules/document/services/sync_overview/document_sync_overview_helpers.h"

#include <QFileInfo>

#include "core/l10n/app_localizations.h"
#include "core/time/app_time.h"

namespace orv {

QString DocumentSyncOverviewHelpers::formatDateOrDash(const std::optional<QDateTime>& instant,
                                                      const AppLocalizations& l10n) {
    // A filled optional may still hold an invalid QDateTime; both cases end as a dash.
    if (!instant || !instant->isValid())
        return QStringLiteral("-");
    return formatDate(*instant, l10n);
}

QString DocumentSyncOverviewHelpers::formatDate(const QDateTime& instant, const AppLocalizations& l10n) {
    // Converted before the split into date and time, since the zone can move the day: 23:30 UTC is
    // 00:30 on the next day one hour further east.
    const QDateTime local = AppTime::inAppZone(instant);
    // QLocale knows short and long forms only; the medium form per language.
    const QString datePattern = l10n.pick(u"dd.MM.yyyy", u"MMM d, yyyy", u"d MMM yyyy", u"d MMM yyyy");
    // The pattern fixes the order of the parts; the locale supplies the month name for MMM.
    const QLocale locale = l10n.locale();
    return locale.toString(local.date(), datePattern) + u' ' +
           locale.toString(local.time(), QStringLiteral("HH:mm"));
}

std::optional<QDateTime> DocumentSyncOverviewHelpers::safeLastModifiedUtc(const QString& file) {
    const QFileInfo info(file);
    if (!info.exists())
        return std::nullopt;
    const QDateTime modified = info.lastModified();
    if (!modified.isValid())
        return std::nullopt;
    return modified.toUTC();
}

QString DocumentSyncOverviewHelpers::fileName(const QString& file) {
    return QFileInfo(file).fileName();
}

QString DocumentSyncOverviewHelpers::statusText(DocumentSyncState state, const AppLocalizations& l10n) {
    switch (state) {
    case DocumentSyncState::synced:
        return l10n.pick(u"Synchron", u"Synchronized", u"Synchronisé", u"Sincronizzato");
    case DocumentSyncState::localNewer:
        return l10n.pick(u"Lokal geändert", u"Locally modified", u"Modifié localement",
                         u"Modificato localmente");
    case DocumentSyncState::serverNewer:
        return l10n.pick(u"Server neuer", u"Server is newer", u"Serveur plus récent", u"Server più recente");
    case DocumentSyncState::conflict:
        return l10n.pick(u"Konflikt", u"Conflict", u"Conflit", u"Conflitto");
    }
    return {};
}

QString DocumentSyncOverviewHelpers::statusText(const DocumentSyncItem& item, const AppLocalizations& l10n) {
    // Asked first, so an older version never shows the text of its stored state.
    if (!countedState(item))
        return l10n.pick(u"Ältere Version", u"Older version", u"Version antérieure", u"Versione precedente");
    return statusText(item.state, l10n);
}

Argb DocumentSyncOverviewHelpers::statusColor(DocumentSyncState state, const ColorScheme& colors) {
    switch (state) {
    case DocumentSyncState::synced:
        return colors.secondary;
    case DocumentSyncState::localNewer:
        return colors.primary;
    case DocumentSyncState::serverNewer:
        return colors.tertiary;
    case DocumentSyncState::conflict:
        return colors.error;
    }
    // Reached only by a value outside the enum: it gets the error colour, while statusText gives
    // an empty text.
    return colors.error;
}

} // namespace orv
