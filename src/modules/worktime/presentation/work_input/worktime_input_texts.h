#pragma once

#include <QString>

namespace orv {

class AppLocalizations;

// The texts of the hour input block and its two forms, in the language of
// the given texts object.
class WorktimeInputTexts {
public:
    // The form's failed load.
    static QString formLoadFailed(const AppLocalizations& l10n);
    static QString noProjects(const AppLocalizations& l10n);
    static QString chooseArticle(const AppLocalizations& l10n);
    static QString save(const AppLocalizations& l10n);

    static QString selectProject(const AppLocalizations& l10n);
    static QString selectStructure(const AppLocalizations& l10n);
    static QString selectSegment(const AppLocalizations& l10n);
    static QString selectArticle(const AppLocalizations& l10n);

    static QString definePeriod(const AppLocalizations& l10n);
    static QString from(const AppLocalizations& l10n);
    static QString to(const AppLocalizations& l10n);
    static QString breakTime(const AppLocalizations& l10n);
    static QString workingHours(const AppLocalizations& l10n);
    static QString lunch(const AppLocalizations& l10n);
    static QString kilometres(const AppLocalizations& l10n);
    static QString kilometresHint(const AppLocalizations& l10n);
    static QString remark(const AppLocalizations& l10n);
    static QString remarkHint(const AppLocalizations& l10n);

    // Stays German in every language, as the booking rules it explains.
    static QString hoursPerBookableDay();
};

} // namespace orv
