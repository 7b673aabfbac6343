/*
 * Supplies shared search texts in four languages and builds two small widgets, a busy indicator
 * and a message label. The texts go through AppLocalizations::pick in the order German, English,
 * French, Italian; the widgets are returned to the caller, owned by the parent passed in.
 */
#include "features/search/presentation/filters/search_panel_texts.h"

#include <QBoxLayout>
#include <QLabel>
#include <QProgressBar>

#include "core/l10n/app_localizations.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"

namespace orv {

QString SearchPanelTexts::allLabel(const AppLocalizations& l10n) {
    return l10n.pick(u"Alle", u"All", u"Tous", u"Tutti");
}

QString SearchPanelTexts::searchFailed(const AppLocalizations& l10n) {
    return l10n.pick(u"Die Suche konnte nicht geladen werden.", u"The search could not be loaded.",
                     u"La recherche n’a pas pu être chargée.", u"Non è stato possibile caricare la ricerca.");
}

QString SearchPanelTexts::resultsFailed(const AppLocalizations& l10n) {
    return l10n.pick(u"Die Suchergebnisse konnten nicht geladen werden.",
                     u"The search results could not be loaded.",
                     u"Les résultats de la recherche n’ont pas pu être chargés.",
                     u"Non è stato possibile caricare i risultati della ricerca.");
}

QString SearchPanelTexts::noResults(const AppLocalizations& l10n) {
    return l10n.pick(u"Keine Ergebnisse", u"No results", u"Aucun résultat", u"Nessun risultato");
}

QString SearchPanelTexts::recentSearches(const AppLocalizations& l10n) {
    return l10n.pick(u"Letzte Suchen", u"Recent searches", u"Recherches récentes", u"Ricerche recenti");
}

QString SearchPanelTexts::topResults(const AppLocalizations& l10n) {
    return l10n.pick(u"Top Ergebnisse", u"Top results", u"Meilleurs résultats", u"Risultati principali");
}

QWidget* SearchPanelTexts::spinner(QWidget* parent) {
    // The holder carries the margins and is what the caller shows, hides or deletes; the bar goes
    // with it. With a null parent the caller has to delete it.
    auto* holder = new QWidget(parent);
    holder->setObjectName(QStringLiteral("searchSpinner"));
    auto* box = new QVBoxLayout(holder);
    box->setContentsMargins(16, 16, 16, 16);
    auto* bar = new QProgressBar(holder);
    // No range: it runs until the wait is over.
    bar->setRange(0, 0);
    // Without a range there is no percentage to show.
    bar->setTextVisible(false);
    bar->setFixedWidth(120);
    box->addWidget(bar, 0, Qt::AlignCenter);
    return holder;
}

QLabel* SearchPanelTexts::message(QWidget* parent, const QString& text, bool error) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setContentsMargins(16, 16, 16, 16);
    // The label itself is the context for the style, so it has to exist first. The style is
    // applied once, at creation.
    TextStyle style = BuildContextX::textStyle(label, UITextRole::body, UIRegion::search);
    // An error changes only the colour; the rest of the body style stays.
    if (error)
        style = style.withColor(BuildContextX::colors(label).error);
    applyTextStyle(label, style);
    return label;
}

} // namespace orv
