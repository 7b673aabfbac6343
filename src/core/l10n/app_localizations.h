#pragma once

#include <QList>
#include <QLocale>
#include <QString>

#include "core/utils/result.h"

namespace orv {

// The four languages of the user interface, in the order of the supported
// locales. German is the fallback for every other language.
enum class AppLanguage { de, en, fr, it };

// The texts of one language.
//
// Most user texts are written in all four languages where they are used and
// chosen with pick():
//
//     label->setText(l10n.pick(u"Neue Gruppe", u"New group", u"Nouveau groupe", u"Nuovo gruppo"));
//
// A few texts that several places share are reached by key (the getters).
// Objects are immutable singletons: hold them by reference or pointer.
class AppLocalizations {
public:
    virtual ~AppLocalizations() = default;
    AppLocalizations(const AppLocalizations&) = delete;
    AppLocalizations& operator=(const AppLocalizations&) = delete;

    AppLanguage language() const { return m_language; }
    // "de", "en", "fr" or "it".
    QString localeName() const;
    QLocale locale() const;

    // The text for this language: Italian, French, English, else German.
    QString pick(QStringView de, QStringView en, QStringView fr, QStringView it) const;

    // The four texts objects.
    static const AppLocalizations& of(AppLanguage language);
    static const AppLocalizations& german() { return of(AppLanguage::de); }

    // Supported locales in order: de, en, fr, it.
    static QList<QLocale> supportedLocales();
    // True when the locale's language is one of the four (country ignored).
    static bool isSupported(const QLocale& locale);
    static std::optional<AppLanguage> languageOf(const QLocale& locale);

    QString dashboardConfigLoadFailed() const;
    QString dashboardConfigSaveFailed() const;
    QString documentsFolderWriteDenied() const;
    QString eventsAddressesLoadFailed() const;
    QString eventsAppointmentsLoadFailed() const;
    QString eventsLoadFailed() const;
    QString eventsRoomOverlaysLoadFailed() const;
    QString eventsRoomsLoadFailed() const;
    // Why a load brought no answer, in a sentence; empty for
    // FailureCause::none (the server's own answer says it).
    QString failureCause(FailureCause cause) const;
    // The button of a failed load's view.
    QString loadRetry() const;
    QString membersListLoadFailed() const;
    QString membersNewGroup() const;
    QString membersNewPerson() const;
    QString searchLoadFailedHint() const;
    QString worktimeBookedTimerNotRemoved() const;
    QString worktimeClockOutFailed() const;
    QString worktimeConfigLoadFailed() const;
    QString worktimeDayRolloverNoBookableTime() const;
    QString worktimeEndBeforeStart() const;
    QString worktimeForgottenClockOutSaved() const;
    // A limit check without the tenant's booked hours (their load failed).
    QString worktimeHoursNotLoaded() const;
    QString worktimeLivePreviousDayDiscarded() const;
    QString worktimeLiveTimerFinalizeFailed() const;
    QString worktimeLiveTimerNotStarted() const;
    QString worktimeNoBookableAfterRounding() const;
    QString worktimePausedPreviousDayNoWorkDiscarded() const;
    QString worktimePausedPreviousDaySaved() const;
    QString worktimePausedPreviousDayTooShortDiscarded() const;
    QString worktimePreviousDayAutoCompleted() const;
    QString worktimeSaveFailed() const;
    QString worktimeTabAbsence() const;
    QString worktimeTabCapture() const;
    QString worktimeTabHoliday() const;
    QString worktimeTabWork() const;
    QString worktimeTimerBreakDurationInvalid() const;
    QString worktimeTimerDiscardFailed() const;
    QString worktimeTimerInvalidEndTime() const;
    QString worktimeTimerNextDayStartFailed() const;
    QString worktimeTimerPauseCannotEnd() const;
    QString worktimeTimerPauseEndFailed() const;
    QString worktimeTimerPauseFailed() const;
    QString worktimeTimerStartFailed() const;

protected:
    explicit AppLocalizations(AppLanguage language) : m_language(language) {}

private:
    AppLanguage m_language;
};

class AppLocalizationsDe final : public AppLocalizations {
public:
    AppLocalizationsDe() : AppLocalizations(AppLanguage::de) {}
};
class AppLocalizationsEn final : public AppLocalizations {
public:
    AppLocalizationsEn() : AppLocalizations(AppLanguage::en) {}
};
class AppLocalizationsFr final : public AppLocalizations {
public:
    AppLocalizationsFr() : AppLocalizations(AppLanguage::fr) {}
};
class AppLocalizationsIt final : public AppLocalizations {
public:
    AppLocalizationsIt() : AppLocalizations(AppLanguage::it) {}
};

// The texts of a locale by its language alone; a language outside the four
// is an error naming the locale.
Result<const AppLocalizations*> lookupAppLocalizations(const QLocale& locale);

// The texts to show: the chosen language, else the system's language, and
// German when that is none of the four.
const AppLocalizations& resolveAppLocalizations(std::optional<AppLanguage> chosen, const QLocale& system);

} // namespace orv
