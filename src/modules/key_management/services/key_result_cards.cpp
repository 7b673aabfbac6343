/*
 * Turns distributions into the cards of the result list and supplies the heading, the empty
 * message, the settings panel width and the card menu. keyResultCards drives the list: it narrows
 * the distributions by selected key and mode, finds each key number, and lets one
 * KeyResultCardTexts write every card in the chosen language. The menu class offers entries
 * according to the distribution and the permission, then runs the matching callback.
 */
#include "modules/key_management/services/key_result_cards.h"

#include <algorithm>

#include "core/l10n/app_localizations.h"
#include "core/time/app_time.h"

namespace orv {

namespace {

// Gives the unknown text both for values of 0 or less and for a failed conversion, so an unset
// date of 0 does not appear as a day in 1970. In the pattern, capital MM is the month; small mm
// would print minutes.
QString cardDate(const AppLocalizations& l, qint64 milliseconds) {
    const QString unknown =
        l.pick(u"Datum unbekannt", u"Date unknown", u"Date inconnue", u"Data sconosciuta");
    if (milliseconds <= 0)
        return unknown;
    const Result<QDateTime> instant = AppTime::fromMillisecondsSinceEpoch(milliseconds);
    return instant ? instant.value().toString(QStringLiteral("dd.MM.yyyy")) : unknown;
}

} // namespace

// Keeps the order of the input. Without a selected key the distributions of all sets remain, and
// only the mode narrows them.
QList<KeyDistribution> keyResultDistributions(const QList<KeyDistribution>& distributions,
                                              const std::optional<KeyModel>& selectedKey,
                                              ActiveDataViewMode mode) {
    QList<KeyDistribution> shown;
    for (const KeyDistribution& d : distributions) {
        if (selectedKey && d.schluesselId != selectedKey->schluesselId)
            continue;
        if (mode == ActiveDataViewMode::activeOnly && !d.isOpen())
            continue;
        shown.append(d);
    }
    return shown;
}

QHash<qint64, QString> keyNumbersById(const QList<KeyModel>& keys) {
    QHash<qint64, QString> numbers;
    numbers.reserve(keys.size());
    // If an id occurs twice, the later key's number replaces the earlier one.
    for (const KeyModel& key : keys)
        numbers.insert(key.schluesselId, key.schluesselNummer);
    return numbers;
}

// Picks the fixed texts once for all cards. The labels carry their own spaces and slashes, so card
// can join the parts directly; a translation without them would run into the number or date.
KeyResultCardTexts::KeyResultCardTexts(const AppLocalizations& l)
    : l10n(l), unknown(l.pick(u"Unbekannt", u"Unknown", u"Inconnu", u"Sconosciuto")),
      numberLabel(l.pick(u"Nr. ", u"No. ", u"N° ", u"N. ")),
      issuedLabel(l.pick(u" / Ausgabe ", u" / Issued ", u" / Remise ", u" / Consegna ")),
      returnedLabel(l.pick(u" / Rückgabe ", u" / Returned ", u" / Restitution ", u" / Restituzione ")) {}

// In German, number 12 issued on 5 March 2024 gives "Nr. 12 / Ausgabe 05.03.2024"; once returned
// on 9 March, " / Rückgabe 09.03.2024" follows. An open distribution never shows a return part,
// whatever its return date holds.
KeyResultCard KeyResultCardTexts::card(const KeyDistribution& d, const QString& number, bool selected) const {
    const QString name = d.empfaengerName();
    QString subtitle = numberLabel + number + issuedLabel + cardDate(l10n, d.schluesselausgabeAusgabe);
    if (!d.isOpen())
        subtitle += returnedLabel + cardDate(l10n, d.schluesselausgabeZurueck);
    return {d, name.isEmpty() ? unknown : name, subtitle, selected, !d.isOpen()};
}

// Compares the set id, both dates and both name parts. The key number and the language reach card
// from outside the distribution, so a true result says nothing about changes in those. A further
// distribution field used in the card's texts must be added here as well.
bool KeyResultCardTexts::sameTexts(const KeyDistribution& a, const KeyDistribution& b) {
    return a.schluesselId == b.schluesselId && a.schluesselausgabeAusgabe == b.schluesselausgabeAusgabe &&
           a.schluesselausgabeZurueck == b.schluesselausgabeZurueck &&
           a.schluesselausgabeVorname == b.schluesselausgabeVorname &&
           a.schluesselausgabeNachname == b.schluesselausgabeNachname;
}

QList<KeyResultCard> keyResultCards(const AppLocalizations& l, const QList<KeyModel>& keys,
                                    const QList<KeyDistribution>& distributions,
                                    const std::optional<KeyModel>& selectedKey,
                                    const std::optional<KeyDistribution>& selectedDistribution,
                                    ActiveDataViewMode mode) {
    const QHash<qint64, QString> numbers = keyNumbersById(keys);
    const KeyResultCardTexts texts(l);
    QList<KeyResultCard> cards;
    for (const KeyDistribution& d : keyResultDistributions(distributions, selectedKey, mode)) {
        // With a selected key all remaining distributions belong to it, so its own number fits
        // every card. Otherwise the number is looked up, and a distribution whose set is not in
        // keys shows the id instead, such as "42" for id 42.
        const QString number = selectedKey ? selectedKey->schluesselNummer
                                           : numbers.value(d.schluesselId, QString::number(d.schluesselId));
        // Compared by id, so the card stays selected when other fields of the distribution have
        // changed.
        const bool selected =
            selectedDistribution && selectedDistribution->schluesselausgabeId == d.schluesselausgabeId;
        cards.append(texts.card(d, number, selected));
    }
    return cards;
}

QString keyResultHeading(const AppLocalizations& l, ActiveDataViewMode mode) {
    return mode == ActiveDataViewMode::allData
               ? l.pick(u"Alle Schlüsselausgaben", u"All key distributions", u"Toutes les remises de clés",
                        u"Tutte le consegne di chiavi")
               : l.pick(u"Schlüsselausgabe", u"Key distribution", u"Remise de clé", u"Consegna chiave");
}

QString keyResultEmptyMessage(const AppLocalizations& l, bool keySelected, ActiveDataViewMode mode) {
    const bool active = mode == ActiveDataViewMode::activeOnly;
    // The combined case must come first: the check for a selected key alone would also catch it
    // and lose the word "active".
    if (keySelected && active)
        return l.pick(u"Keine aktiven Ausgaben für diesen Schlüssel", u"No active distributions for this key",
                      u"Aucune remise active pour cette clé", u"Nessuna consegna attiva per questa chiave");
    if (keySelected)
        return l.pick(u"Keine Ausgaben für diesen Schlüssel", u"No distributions for this key",
                      u"Aucune remise pour cette clé", u"Nessuna consegna per questa chiave");
    if (active)
        return l.pick(u"Keine aktiven Schlüsselausgaben gefunden", u"No active key distributions found",
                      u"Aucune remise de clé active trouvée", u"Nessuna consegna di chiavi attiva trovata");
    return l.pick(u"Keine Schlüsselausgaben gefunden", u"No key distributions found",
                  u"Aucune remise de clé trouvée", u"Nessuna consegna di chiavi trovata");
}

int keySettingsPanelWidth(int windowWidth, bool mobile) {
    const double share = mobile ? 0.9 : 0.35;
    // The share is cut to whole pixels, then held between 280 and 460. On the desktop a window of
    // 1001 gives 350, one of 600 gives 210 and is raised to 280, and one of 1920 gives 672 and is
    // lowered to 460. On mobile 360 gives 324. The lower bound holds even in a window narrower
    // than 280.
    return std::clamp(int(windowWidth * share), 280, 460);
}

KeyCardContextMenuDataSource::KeyCardContextMenuDataSource(Callbacks callbacks, bool mayWrite,
                                                           const AppLocalizations& l10n)
    : m_callbacks(std::move(callbacks)), m_mayWrite(mayWrite), m_l10n(l10n) {}

QList<SuperContextMenuAction<KeyCardContextAction>>
KeyCardContextMenuDataSource::actionsForContext(const std::optional<KeyDistribution>& item) const {
    const AppLocalizations& l = m_l10n;
    using A = KeyCardContextAction;
    // Without an item this is false, which disables the return entry; a distribution already
    // returned cannot be returned again from the menu.
    const bool open = item && item->isOpen();
    // The receipt entry depends only on whether a download callback was supplied, not on write
    // permission, since it changes no data here.
    return {
        {A::edit, ContextMenuTarget::always, l.pick(u"Bearbeiten", u"Edit", u"Modifier", u"Modifica"),
         kEditIcon},
        {A::returnKey, ContextMenuTarget::always,
         l.pick(u"Zurücknehmen", u"Return", u"Reprendre", u"Restituisci"), kReturnIcon, m_mayWrite && open},
        {A::downloadPdf, ContextMenuTarget::always,
         l.pick(u"Quittung herunterladen", u"Download receipt", u"Télécharger le reçu", u"Scarica ricevuta"),
         kPdfIcon, bool(m_callbacks.downloadPdf)},
    };
}

void KeyCardContextMenuDataSource::onActionSelected(const std::optional<KeyDistribution>&,
                                                    const KeyCardContextAction& value) {
    using A = KeyCardContextAction;
    // The last branch takes everything except edit and returnKey, so a new action needs its own
    // branch or it would start the download.
    const std::function<void()>& callback = value == A::edit        ? m_callbacks.edit
                                            : value == A::returnKey ? m_callbacks.returnKey
                                                                    : m_callbacks.downloadPdf;
    // The callback may be unset, and calling an empty std::function throws.
    if (callback)
        callback();
}

} // namespace orv
