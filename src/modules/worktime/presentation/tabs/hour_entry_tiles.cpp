/*
 * Turns booked hour entries into what the day grid and the week cards display, and routes open,
 * edit and delete requests back to callbacks. HoursDataSource formats a list of entries into grid
 * rows, while HourContextMenuDataSource decides what an entry's menu offers and passes the choice
 * on. WeekEntryTile shows one entry through hourEntrySummary and hands clicks to its handlers.
 * Nothing here deletes an entry itself: handleHourDelete turns away what is too old or approved,
 * confirmHourDelete then asks, and only a yes runs the callback.
 */
#include "modules/worktime/presentation/tabs/hour_entry_tiles.h"

#include <QEnterEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/l10n/app_localizations.h"
#include "core/messages/app_message_bus.h"
#include "core/theme/ui/app_fonts.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "core/time/app_time.h"
#include "core/widgets/elided_label.h"
#include "modules/worktime/presentation/widgets/overview_widgets.h"
#include "shared/dialogs/widgets/question_dialogs.h"

namespace orv {

namespace {

constexpr char32_t kEditIcon = 0xe3c9;
constexpr char32_t kDeleteIcon = 0xe872;
constexpr int kTileIconSize = 20;
// Red accent at 90 %.
const QColor kTileIconColor = QColor(0xff, 0x52, 0x52, 230);

constexpr int kCentred = Qt::AlignCenter;

// An absent width makes the column fill the free space, with 80 still stored as its width. The
// project column, given std::nullopt, becomes fill with 80; the comment column, given 150, becomes
// fixed with 150.
GridColumn gridColumn(const char* name, const QString& header, std::optional<int> width) {
    GridColumn c;
    c.name = QString::fromLatin1(name);
    c.header = header;
    c.sizing = width ? GridColumnSizing::fixed : GridColumnSizing::fill;
    c.width = width.value_or(80);
    c.alignment = kCentred;
    return c;
}

GridCell textCell(const char* column, const QString& text) {
    return GridCell{.column = QString::fromLatin1(column), .value = text, .alignment = kCentred};
}

} // namespace

namespace HourEntryTexts {

QString tooOldToDelete(const AppLocalizations& l) {
    return l.pick(u"Das Datum liegt zu weit in der Vergangenheit, um Einträge zu löschen.",
                  u"The date is too far in the past to delete entries.",
                  u"La date est trop ancienne pour supprimer des saisies.",
                  u"La data è troppo nel passato per eliminare registrazioni.");
}

QString approvedNotDeletable(const AppLocalizations& l) {
    return l.pick(u"Einträge können nicht gelöscht werden, wenn sie genehmigt sind.",
                  u"Approved entries cannot be deleted.",
                  u"Les saisies approuvées ne peuvent pas être supprimées.",
                  u"Le registrazioni approvate non possono essere eliminate.");
}

QString confirmDeleteTitle(const AppLocalizations& l) {
    return l.pick(u"Löschen bestätigen", u"Confirm deletion", u"Confirmer la suppression",
                  u"Conferma eliminazione");
}

QString confirmDeleteMessage(const AppLocalizations& l) {
    return l.pick(
        u"Möchten Sie diesen Eintrag wirklich löschen?", u"Do you really want to delete this entry?",
        u"Voulez-vous vraiment supprimer cette saisie ?", u"Vuoi davvero eliminare questa registrazione?");
}

// Carries no colon, because it serves both as the grid's column header and as the start of the
// summary's break line, which adds ": " itself.
QString breakLabel(const AppLocalizations& l) {
    return l.pick(u"Pause", u"Break", u"Pause", u"Pausa");
}

// The opening bracket is part of each translation and the closing one is appended after the date,
// so a new translation has to end in "(".
QString editTitle(const AppLocalizations& l, const QString& date) {
    return l.pick(u"Stundeneintrag ändern (", u"Edit hour entry (", u"Modifier la saisie d'heures (",
                  u"Modifica registrazione ore (") +
           date + QLatin1Char(')');
}

QString addTitle(const AppLocalizations& l, const QString& date) {
    return l.pick(u"Stundeneintrag hinzufügen ", u"Add hour entry ", u"Ajouter une saisie d'heures ",
                  u"Aggiungi registrazione ore ") +
           date;
}

} // namespace HourEntryTexts

// Half a second and 00:00 both give "-", while one second already goes to formatDuration.
QString gridTimeText(std::optional<AppDuration> time) {
    if (!time || *time < std::chrono::seconds(1))
        return QStringLiteral("-");
    // The dereference relies on formatDuration returning a value whenever a time is present.
    return *HourModel::formatDuration(time);
}

// Unlike gridTimeText it has no lower limit, so a present 00:00 is formatted like every other time
// and only an absent one becomes "-".
QString tileTimeText(std::optional<AppDuration> time) {
    return HourModel::formatDuration(time).value_or(QStringLiteral("-"));
}

// Row i belongs to entry i, so a row index can be used to look up its entry. The loop has to read
// m_entries, since the parameter has already been moved from.
HoursDataSource::HoursDataSource(QList<HourModel> entries) : m_entries(std::move(entries)) {
    m_rows.reserve(size_t(m_entries.size()));
    for (const HourModel& e : m_entries) {
        m_rows.push_back(GridRow{{
            textCell("hours", AppTime::doubleHoursToFormatted(e.workHours)),
            textCell("from", gridTimeText(e.startTime)),
            textCell("to", gridTimeText(e.endTime)),
            textCell("pause", gridTimeText(e.breakTime)),
            textCell("project", e.projectName + QStringLiteral(" / ") + e.projectArticleName),
            textCell("comment", e.comment),
        }});
    }
}

// The six names are the ones the constructor gives its cells; renaming a column here means
// renaming its cell there too.
QList<GridColumn> HoursDataSource::columns(const AppLocalizations& l) {
    return {
        gridColumn("hours", l.pick(u"Stunden", u"Hours", u"Heures", u"Ore"), 80),
        gridColumn("from", l.pick(u"Von", u"From", u"De", u"Da"), 80),
        gridColumn("to", l.pick(u"Bis", u"To", u"À", u"A"), 80),
        gridColumn("pause", HourEntryTexts::breakLabel(l), 80),
        gridColumn("project", l.pick(u"Projekt", u"Project", u"Projet", u"Progetto"), std::nullopt),
        gridColumn("comment", l.pick(u"Kommentar", u"Comment", u"Commentaire", u"Commento"), 150),
    };
}

HourContextMenuDataSource::HourContextMenuDataSource(Handler onEdit, Handler onDelete, bool mayDelete)
    : m_onEdit(std::move(onEdit)), m_onDelete(std::move(onDelete)), m_mayDelete(mayDelete) {}

// Without an item the entry counts as not approved, so the delete flag then depends on m_mayDelete
// alone. With m_mayDelete true, an approved entry gives false and an open one true.
QList<SuperContextMenuAction<HourContextAction>>
HourContextMenuDataSource::actionsForContext(const std::optional<HourModel>& item) const {
    using A = HourContextAction;
    const bool approved = item && item->approval;
    return {
        {A::edit, ContextMenuTarget::itemOnly, QStringLiteral("Bearbeiten"), kEditIcon},
        {A::deleteEntry, ContextMenuTarget::itemOnly, QStringLiteral("Löschen"), kDeleteIcon,
         !approved && m_mayDelete},
    };
}

void HourContextMenuDataSource::onActionSelected(const std::optional<HourModel>& item,
                                                 const HourContextAction& value) {
    if (!item)
        return;
    // Every value other than edit selects the delete handler, so a further HourContextAction needs
    // its own branch here. An empty handler is skipped.
    const Handler& handler = value == HourContextAction::edit ? m_onEdit : m_onDelete;
    if (handler)
        handler(*item);
}

// Returns without waiting for the answer's effect: the callback is moved into the dialog's
// handler, so whatever it captures must still be valid when the user confirms. It must not be
// empty, as it is called without a test.
void confirmHourDelete(QWidget* context, std::function<void()> onConfirmed) {
    const AppLocalizations& l = BuildContextX::l10n(context);
    showConfirmationDialog(context, HourEntryTexts::confirmDeleteMessage(l),
                           HourEntryTexts::confirmDeleteTitle(l),
                           [onConfirmed = std::move(onConfirmed)](bool confirmed) {
                               if (confirmed)
                                   onConfirmed();
                           });
}

void handleHourDelete(QWidget* context, AppMessageBus& messages, bool editable, const HourModel& entry,
                      std::function<void()> deleteEntry) {
    const AppLocalizations& l = BuildContextX::l10n(context);
    // Age is tested before approval, so an entry that is both too old and approved gets only the
    // notice about its date.
    if (!editable) {
        messages.info(HourEntryTexts::tooOldToDelete(l));
        return;
    }
    if (entry.approval) {
        messages.info(HourEntryTexts::approvedNotDeletable(l));
        return;
    }
    confirmHourDelete(context, std::move(deleteEntry));
}

// The context supplies just language, colours and fonts. The returned widget has no parent, so the
// caller must take ownership, as WeekEntryTile does by adding it to its layout. An entry from
// 08:00 to 17:00 with a 00:30 break reads "08:00 - 17:00" and, in German, "Pause: 00:30".
QWidget* hourEntrySummary(const HourModel& entry, QWidget* context) {
    using namespace OverviewLook;
    const AppLocalizations& l = BuildContextX::l10n(context);
    const ColorScheme& c = BuildContextX::colors(context);
    const TextStyle body = sized(context, 13, 400, toQColor(c.onSurface));
    auto* summary = new QWidget;
    auto* column = new QVBoxLayout(summary);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(styledLabel(AppTime::doubleHoursToFormatted(entry.workHours),
                                  sized(context, 15, 600, toQColor(c.onSurface))));
    column->addWidget(styledLabel(
        tileTimeText(entry.startTime) + QStringLiteral(" - ") + tileTimeText(entry.endTime), body));
    column->addWidget(styledLabel(
        HourEntryTexts::breakLabel(l) + QStringLiteral(": ") + tileTimeText(entry.breakTime), body));
    if (!entry.comment.isEmpty()) {
        QLabel* comment = styledLabel(QStringLiteral("„") + entry.comment + QStringLiteral("“"), body);
        comment->setWordWrap(true);
        column->addWidget(comment);
    }
    // Project and article names are elided when space is short, whereas the comment above wraps
    // and makes the summary taller.
    auto* project = new ElidedLabel(entry.projectName + QStringLiteral(" / ") + entry.projectArticleName, 1);
    applyTextStyle(project, body);
    column->addWidget(project);
    return summary;
}

// The entry is copied and the rights are fixed at construction, so a changed entry needs a new
// tile.
WeekEntryTile::WeekEntryTile(const HourModel& entry, bool editable, bool mayDelete, Handlers handlers,
                             QWidget* parent)
    : QFrame(parent), m_entry(entry), m_editable(editable), m_mayDelete(mayDelete),
      m_handlers(std::move(handlers)), m_summary(hourEntrySummary(entry, this)),
      m_icon(new QToolButton(this)) {
    setObjectName(QStringLiteral("weekEntryTile"));
    setFrameShape(QFrame::NoFrame);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    const QColor border = toQColor(BuildContextX::colors(this).outlineVariant);
    // The selector matches the object name set above, which keeps the border off the child
    // widgets; both strings must change together. HexArgb keeps the colour's alpha.
    setStyleSheet(QStringLiteral("#weekEntryTile { border: 1px solid %1; border-radius: 8px; }")
                      .arg(border.name(QColor::HexArgb)));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 8, 10, 8);
    column->addWidget(m_summary);

    m_icon->setAutoRaise(true);
    m_icon->setIconSize(QSize(kTileIconSize, kTileIconSize));
    m_icon->setIcon(materialIcon(QString::fromLatin1(isLocked() ? "lock" : "delete_outline"), kTileIconSize,
                                 kTileIconColor));
    m_icon->setEnabled(m_mayDelete);
    // Starts hidden to agree with m_hovering being false; setHovering would otherwise return early
    // and leave the icon visible.
    m_icon->hide();
    // A lock does not block the click: the handler still runs and receives m_editable, the flag
    // handleHourDelete needs to choose its notice. Only a missing right to delete or an empty
    // handler stops it.
    connect(m_icon, &QToolButton::clicked, this, [this] {
        if (m_mayDelete && m_handlers.remove)
            m_handlers.remove(m_entry, m_editable);
    });
}

// Takes the QLabel lines first and the elided one second. This matches top to bottom only because
// hourEntrySummary adds the project last; an elided line further up would come out of order.
QStringList WeekEntryTile::summaryTexts() const {
    QStringList out;
    for (const QLabel* label : m_summary->findChildren<QLabel*>())
        out << label->text();
    for (const ElidedLabel* label : m_summary->findChildren<ElidedLabel*>())
        out << label->text();
    return out;
}

void WeekEntryTile::enterEvent(QEnterEvent* event) {
    QFrame::enterEvent(event);
    setHovering(true);
}

// Moving onto the icon sends no leave event to the tile, because the icon is its child, so the
// icon stays visible while the pointer heads for it.
void WeekEntryTile::leaveEvent(QEvent* event) {
    QFrame::leaveEvent(event);
    setHovering(false);
}

void WeekEntryTile::mouseReleaseEvent(QMouseEvent* event) {
    QFrame::mouseReleaseEvent(event);
    // Qt sends the release to the widget that was pressed even when the pointer has left it, so
    // the position test lets the user cancel by dragging off the tile.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_handlers.open)
        m_handlers.open(m_entry);
}

// The icon is not in the layout, so it must be moved by hand whenever the width changes.
void WeekEntryTile::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    placeIcon();
}

void WeekEntryTile::setHovering(bool hovering) {
    if (m_hovering == hovering)
        return;
    m_hovering = hovering;
    m_icon->setVisible(hovering);
    if (hovering) {
        // Positioned again on each showing and raised, so that it lies over the summary, which
        // shares the same corner.
        placeIcon();
        m_icon->raise();
    }
}

// Keeps 2 px free at the top and right: in a tile 200 px wide, an icon 26 px wide starts at x =
// 200 - 26 - 2 = 172.
void WeekEntryTile::placeIcon() {
    const QSize size = m_icon->sizeHint();
    m_icon->setGeometry(width() - size.width() - 2, 2, size.width(), size.height());
}

} // namespace orv
