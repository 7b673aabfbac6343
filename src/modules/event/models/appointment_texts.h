#pragma once

#include <QString>

namespace orv {

class AppLocalizations;

// The user texts of the appointment editor's loading, saving and deleting,
// in the language of the given texts object.
class AppointmentTexts {
public:
    static QString loadFailed(const AppLocalizations& l10n);
    static QString noRoom(const AppLocalizations& l10n);
    static QString noTitle(const AppLocalizations& l10n);
    static QString availabilityNotChecked(const AppLocalizations& l10n);
    static QString occupiedTitle(const AppLocalizations& l10n);
    static QString occupiedCancel(const AppLocalizations& l10n);
    static QString occupiedConfirm(const AppLocalizations& l10n);
    // The room's name in the occupied question when its entry is gone.
    static QString roomFallbackName(const AppLocalizations& l10n);
    static QString occupiedMessage(const AppLocalizations& l10n, const QString& roomName);
    static QString periodInvalid(const AppLocalizations& l10n);
    static QString saveFailed(const AppLocalizations& l10n);
    static QString deleteTitle(const AppLocalizations& l10n);
    static QString deleteMessage(const AppLocalizations& l10n, const QString& title);
    static QString deleteConfirm(const AppLocalizations& l10n);
    static QString deleteCancel(const AppLocalizations& l10n);
    static QString deleteFailed(const AppLocalizations& l10n);
};

} // namespace orv
