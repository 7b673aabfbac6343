#pragma once

#include <QString>

namespace orv {

class AppLocalizations;

// The texts of the members tab's frame: its result pane and its pages.
class MembersShellTexts {
public:
    static QString selectGroup(const AppLocalizations& l10n);
    // A committed search of persons that failed.
    static QString searchFailed(const AppLocalizations& l10n);
    static QString noPersonSelected(const AppLocalizations& l10n);
    static QString choosePerson(const AppLocalizations& l10n);
    static QString missingTenant(const AppLocalizations& l10n);
};

} // namespace orv
