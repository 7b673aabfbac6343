/*
 * Supplies the dashboard cards with their shared texts, placeholder boxes and grid look. The label
 * functions turn an enum value into a text in the language of the given localizations, and the box
 * functions build fixed-height widgets to stand in a card in place of its content. The grid
 * functions belong together: one gives the options, the other sets the font on the finished grid.
 */
#include "features/dashboard/widgets/card_texts.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include "core/l10n/app_localizations.h"

namespace orv {

// The texts go to pick in the order German, English, French, Italian; a new range has to keep it.
QString movementsRangeLabel(MembersMovementsRange range, const AppLocalizations& l10n) {
    switch (range) {
    case MembersMovementsRange::today:
        return l10n.pick(u"Heute", u"Today", u"Aujourd’hui", u"Oggi");
    case MembersMovementsRange::week:
        return l10n.pick(u"Diese Woche", u"This week", u"Cette semaine", u"Questa settimana");
    case MembersMovementsRange::month:
        return l10n.pick(u"Dieser Monat", u"This month", u"Ce mois", u"Questo mese");
    case MembersMovementsRange::year:
        return l10n.pick(u"Dieses Jahr", u"This year", u"Cette année", u"Quest’anno");
    case MembersMovementsRange::lastYear:
        return l10n.pick(u"Letztes Jahr", u"Last year", u"L’année dernière", u"L’anno scorso");
    }
    // Reached only by a value without a case above. With no default in the switch, compilers can
    // warn when a new range is left out.
    return {};
}

QString movementTypeLabel(member::ProtoMemberMovementType type, const AppLocalizations& l10n) {
    switch (type) {
    case member::MEMBER_MOVEMENT_TYPE_BIRTH:
        return l10n.pick(u"Geburt", u"Birth", u"Naissance", u"Nascita");
    case member::MEMBER_MOVEMENT_TYPE_ENTRY:
        return l10n.pick(u"Beitritt", u"Entry", u"Entrée", u"Entrata");
    case member::MEMBER_MOVEMENT_TYPE_MOVE_IN:
        return l10n.pick(u"Zuzug", u"Move-in", u"Arrivée", u"Trasferimento in entrata");
    case member::MEMBER_MOVEMENT_TYPE_CHURCH_WEDDING:
        return l10n.pick(u"Kirchentrauung", u"Church wedding", u"Mariage religieux", u"Matrimonio religioso");
    case member::MEMBER_MOVEMENT_TYPE_EXIT:
        return l10n.pick(u"Austritt", u"Exit", u"Sortie", u"Uscita");
    case member::MEMBER_MOVEMENT_TYPE_MOVE_OUT:
        return l10n.pick(u"Wegzug", u"Move-out", u"Départ", u"Trasferimento in uscita");
    case member::MEMBER_MOVEMENT_TYPE_DEATH:
        return l10n.pick(u"Tod", u"Death", u"Décès", u"Decesso");
    case member::MEMBER_MOVEMENT_TYPE_FUNERAL:
        return l10n.pick(u"Beerdigung", u"Funeral", u"Enterrement", u"Funerale");
    // Catches types without a case above, also numbers that have no name in the enum, so the cell
    // is not left blank.
    default:
        return QStringLiteral("-");
    }
}

// The label has no parent, so the caller must place it in a layout or own it. A pixelSize of 0 or
// less keeps the default font.
QWidget* cardMessageBox(const QString& text, int height, int pixelSize) {
    auto* label = new QLabel(text);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setFixedHeight(height);
    if (pixelSize > 0) {
        QFont f = label->font();
        f.setPixelSize(pixelSize);
        label->setFont(f);
    }
    return label;
}

QWidget* cardBusyBox(int height) {
    auto* box = new QWidget;
    box->setFixedHeight(height);
    auto* layout = new QVBoxLayout(box);
    auto* busy = new QProgressBar;
    busy->setRange(0, 0); // no known progress: a running indicator
    busy->setTextVisible(false);
    busy->setFixedWidth(120);
    // Centred in the cell, the bar keeps its own size; the layout makes it a child of the box,
    // which deletes it.
    layout->addWidget(busy, 0, Qt::AlignCenter);
    return box;
}

GridOptions cardGridOptions(int rowHeight, int headerHeight) {
    GridOptions options;
    options.rowHeight = rowHeight;
    options.headerHeight = headerHeight;
    options.lines = GridLines::horizontal;
    options.selection = GridSelection::none;
    options.sortable = false;
    options.header.weight = QFont::DemiBold;
    return options;
}

// Changes a copy of the grid's own font, so family and weight stay and only the size becomes 12
// pixels.
void styleCardGrid(QWidget* grid) {
    QFont f = grid->font();
    f.setPixelSize(12);
    grid->setFont(f);
}

} // namespace orv
