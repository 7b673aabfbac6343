/*
 * Declares the editor's wordings as static functions without state: the caller passes its
 * localizations and gets a finished QString for that language. A text already shown does not
 * change by itself; the widgets fetch theirs inside bindUi callbacks.
 */
#pragma once

#include <QString>

namespace orv {

// A forward declaration is enough, as the class is used here just by reference; the .cpp includes
// the full type.
class AppLocalizations;

// The texts of the appointment editor's dialog, tabs and detail view, in
// the language of the given texts object.
class AppointmentInputTexts {
public:
    static QString close(const AppLocalizations& l10n);
    static QString tabAppointment(const AppLocalizations& l10n);
    static QString tabDetail(const AppLocalizations& l10n);
    static QString deleteButton(const AppLocalizations& l10n);
    static QString saveButton(const AppLocalizations& l10n);
    static QString titleLabel(const AppLocalizations& l10n);
    static QString titleHint(const AppLocalizations& l10n);
    static QString roomLabel(const AppLocalizations& l10n);
    static QString noRoomChosen(const AppLocalizations& l10n);
    static QString allDay(const AppLocalizations& l10n);
    static QString startDate(const AppLocalizations& l10n);
    static QString startTime(const AppLocalizations& l10n);
    static QString endDate(const AppLocalizations& l10n);
    static QString endTime(const AppLocalizations& l10n);
    // Shown text for a period whose end lies before its start.
    static QString endBeforeStart(const AppLocalizations& l10n);
    static QString description(const AppLocalizations& l10n);
    static QString requestEntry(const AppLocalizations& l10n);
    static QString reservationEntry(const AppLocalizations& l10n);
    static QString readOnlyHeader(const AppLocalizations& l10n);
    // The one text taken from the application's shared wordings instead of being written out in
    // the .cpp.
    static QString retry(const AppLocalizations& l10n);
    static QString noLink(const AppLocalizations& l10n);
    static QString linkFailed(const AppLocalizations& l10n);
    static QString webViewUnsupported(const AppLocalizations& l10n);
    static QString mobilePageTitle(const AppLocalizations& l10n);
};

} // namespace orv
