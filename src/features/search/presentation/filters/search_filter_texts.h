#pragma once

#include <QString>

namespace orv {

class AppLocalizations;

// The user texts of the filter panel and its field editors.
struct SearchFilterTexts {
    static QString removeOption(const AppLocalizations& l10n);
    static QString noTxtKind(const AppLocalizations& l10n);
    static QString loading(const AppLocalizations& l10n);
    static QString valuesFailed(const AppLocalizations& l10n);
    static QString noValues(const AppLocalizations& l10n);
    static QString contains(const AppLocalizations& l10n);
    static QString notContains(const AppLocalizations& l10n);
    static QString fileContents(const AppLocalizations& l10n);
    static QString addMoreOptions(const AppLocalizations& l10n);
    static QString noFurtherFields(const AppLocalizations& l10n);
    static QString saveOptions(const AppLocalizations& l10n);
    // A save of the options the server did not take, with its reason.
    static QString saveFailed(const AppLocalizations& l10n, const QString& reason);
    static QString search(const AppLocalizations& l10n);
};

} // namespace orv
