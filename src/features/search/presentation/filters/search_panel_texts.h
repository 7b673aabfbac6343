#pragma once

#include <QString>

class QWidget;
class QLabel;

namespace orv {

class AppLocalizations;

// The texts and small parts the quick result panel and the category
// selector share.
struct SearchPanelTexts {
    static QString allLabel(const AppLocalizations& l10n);
    // The search's failed load (its categories and fields), and a search
    // that brought no results.
    static QString searchFailed(const AppLocalizations& l10n);
    static QString resultsFailed(const AppLocalizations& l10n);
    static QString noResults(const AppLocalizations& l10n);
    static QString recentSearches(const AppLocalizations& l10n);
    static QString topResults(const AppLocalizations& l10n);

    // A running indicator, centred, with 16 px around it.
    static QWidget* spinner(QWidget* parent);
    // A centred text with 16 px around it; red for an error.
    static QLabel* message(QWidget* parent, const QString& text, bool error = false);
};

} // namespace orv
