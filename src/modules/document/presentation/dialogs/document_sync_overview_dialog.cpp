/*
 * Builds the dialog that lists local working copies with their state against the server and lets
 * the user upload, replace, open, reveal or finish the selected one. DocumentSyncOverviewState
 * holds the list, the selection and the busy flag; the widgets keep copies for display. A click in
 * the grid passes up as selectRequested to the state, whose changed signal comes back down through
 * refresh. The two sync buttons and finishing go through a question where one is needed before the
 * state runs the action; opening and revealing go to it directly. Texts and theme colours are set
 * in callbacks given to bindUi.
 */
#include "modules/document/presentation/dialogs/document_sync_overview_dialog.h"

#include <algorithm>

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/components/widgets/flow_layout.h"
#include "core/logging/app_logger.h"
#include "core/messages/app_message_bus.h"
#include "core/theme/ui/app_fonts.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "modules/document/presentation/dialogs/document_conflict_dialogs.h"
#include "modules/document/services/helpers/document_path_helper.h"
#include "modules/document/services/sync_overview/document_sync_overview_helpers.h"
#include "modules/document/services/working_copy/document_sync_service.h"
#include "shared/controls/data_grid/super_data_grid_model.h"
#include "shared/controls/data_grid/widgets/super_data_grid.h"
#include "shared/dialogs/widgets/app_dialog.h"
#include "shared/dialogs/widgets/question_dialogs.h"

namespace orv {

namespace {

// The width is used for both the stacked content and the action row, so that their edges line up.
constexpr int kOverviewWidth = 940;
constexpr int kContentHeight = 460;
constexpr int kNameWidth = 300;
constexpr int kOverviewIconSize = 18;

// These names tie the cells built in showItems to the columns declared in retranslate, and the
// name column to its delegate. A cell and its column must use the same constant.
const QString kNameColumn = QStringLiteral("document");
const QString kStatusColumn = QStringLiteral("status");
const QString kLocalColumn = QStringLiteral("localChanged");
const QString kServerColumn = QStringLiteral("serverChanged");

// The states in the order of the summary.
const DocumentSyncState kSummaryOrder[] = {DocumentSyncState::synced, DocumentSyncState::localNewer,
                                           DocumentSyncState::serverNewer, DocumentSyncState::conflict};

// The state's own text, but conflicts counted in the plural.
QString summaryLabel(DocumentSyncState state, const AppLocalizations& l10n) {
    if (state == DocumentSyncState::conflict)
        return l10n.pick(u"Konflikte", u"Conflicts", u"Conflits", u"Conflitti");
    return DocumentSyncOverviewHelpers::statusText(state, l10n);
}

QColor stateColor(DocumentSyncState state, const QWidget* context) {
    return toQColor(DocumentSyncOverviewHelpers::statusColor(state, BuildContextX::colors(context)));
}

// A button of the action row with a Material icon in the button's colour.
QPushButton* overviewButton(ButtonKind kind, const QString& icon) {
    // The label starts empty here; the widget that owns the button fills it in its own
    // retranslate.
    QPushButton* button = makeDialogButton(QString(), kind);
    // The icon's name lives in a property rather than in the callback below, so that an icon
    // exchanged by setOverviewIcon is still the one drawn when the callback runs again.
    button->setProperty("iconName", icon);
    bindUi(button, [button, kind] {
        const ColorScheme& colors = BuildContextX::colors(button);
        // The icon is a coloured pixmap and does not follow the button's text colour by itself: on
        // a filled button it takes onPrimary, on the other kinds primary.
        const Argb color = kind == ButtonKind::filled ? colors.onPrimary : colors.primary;
        button->setIcon(
            materialIcon(button->property("iconName").toString(), kOverviewIconSize, toQColor(color)));
    });
    return button;
}

// Exchanges the icon of a button made by overviewButton. The kind must be the one the button was
// made with, otherwise the colour chosen here differs from the one the button's own callback gives
// it.
void setOverviewIcon(QPushButton* button, const QString& icon, ButtonKind kind) {
    // SyncActionButtons::update comes here at each refresh, mostly with the name already set; the
    // icon is then not rendered again.
    if (button->property("iconName").toString() == icon)
        return;
    button->setProperty("iconName", icon);
    const ColorScheme& colors = BuildContextX::colors(button);
    const Argb color = kind == ButtonKind::filled ? colors.onPrimary : colors.primary;
    button->setIcon(materialIcon(icon, kOverviewIconSize, toQColor(color)));
}

} // namespace

// --- small parts ----------------------------------------------------------

_StatusDot::_StatusDot(QWidget* parent) : QWidget(parent) {
    // Width and height are equal, so the ellipse painted over the whole rect is a circle.
    setFixedSize(7, 7);
}

void _StatusDot::setColor(const QColor& color) {
    m_color = color;
    update();
}

void _StatusDot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_color);
    painter.drawEllipse(rect());
}

// One state of the summary with its count. The state is fixed at construction; just the label and
// the number change, through setCount.
SummaryPill::SummaryPill(DocumentSyncState state, QWidget* parent)
    : QWidget(parent), m_state(state), m_dot(new _StatusDot(this)), m_text(new QLabel(this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 6, 12, 6);
    row->setSpacing(8);
    row->addWidget(m_dot, 0, Qt::AlignVCenter);
    row->addWidget(m_text);
    m_text->setTextFormat(Qt::PlainText);
    // Dot, text and ground share the state's colour. The first two are given it here, while
    // paintEvent looks it up itself, hence the update at the end to repaint the ground.
    bindUi(this, [this] {
        const QColor color = stateColor(m_state, this);
        m_dot->setColor(color);
        TextStyle style = BuildContextX::textStyle(this, UITextRole::label, UIRegion::dialog);
        style.fontWeight = 600;
        // The label style brings its own colour, which is replaced by that of the state.
        applyTextStyle(m_text, style.withColor(DocumentSyncOverviewHelpers::statusColor(
                                   m_state, BuildContextX::colors(this))));
        update();
    });
}

// The label arrives translated and the number follows it, as in "Conflicts: 2".
void SummaryPill::setCount(const QString& label, int count) {
    m_text->setText(label + QStringLiteral(": ") + QString::number(count));
}

QString SummaryPill::text() const {
    return m_text->text();
}

void SummaryPill::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = stateColor(m_state, this);
    QColor border = fill;
    // Ground and outline are the same state colour at 8 and 20 percent opacity, so whatever lies
    // behind the pill shows through.
    fill.setAlphaF(0.08f);
    border.setAlphaF(0.2f);
    painter.setPen(QPen(border, 1));
    painter.setBrush(fill);
    // A pen of one pixel is centred on its path. Moving the path in by half a pixel puts the line
    // on whole pixels and keeps it inside the widget. A pill 30 pixels high gets a box of 29 and a
    // radius of 14.5, which makes its ends half circles.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
}

// The alphas are out of 255: 26 is about 0.1 for the fill and 89 about 0.35 for the border.
GridBadgeStyle StatusBadge::style() {
    // A pill: the fill at alpha 0.1 and a lighter border than the text.
    return GridBadgeStyle{.radius = 11, .dot = true, .border = true, .tintAlpha = 26, .borderAlpha = 89};
}

// Gives the cell the general text of the state. The table then overwrites it with the text for the
// particular item and keeps the colour and weight set here.
GridCell StatusBadge::cell(const QString& column, DocumentSyncState state, const QWidget* context) {
    GridCell cell{column, DocumentSyncOverviewHelpers::statusText(state, BuildContextX::l10n(context))};
    cell.color = DocumentSyncOverviewHelpers::statusColor(state, BuildContextX::colors(context));
    cell.weight = 600;
    return cell;
}

// --- name cell ------------------------------------------------------------

DocumentNameCell::DocumentNameCell(ItemAt itemAt, QObject* parent)
    : QStyledItemDelegate(parent), m_itemAt(std::move(itemAt)) {}

// The display name appears if the file is called exactly what buildFileName makes of the
// document's name and extension; the comparison is case-sensitive. An item without a document
// shows its file name, as there is nothing else to name it by.
QString DocumentNameCell::title(const DocumentSyncItem& item) {
    const QString file = DocumentSyncOverviewHelpers::fileName(item.file);
    // A file beside the working copy (an earlier name) shows its own name,
    // so that two rows of one document tell apart.
    if (!item.document || QFileInfo(file).fileName() !=
                              DocumentPathHelper::buildFileName(item.document->name, item.document->ext))
        return QFileInfo(file).fileName();
    return item.document->displayName();
}

// The document type is checked before the folder and without regard to case, so a template shows
// the templates label even if it has a folder path. A path that is missing or just blanks gives no
// subtitle, and paint then centres the title alone.
std::optional<QString> DocumentNameCell::subtitle(const DocumentSyncItem& item,
                                                  const AppLocalizations& l10n) {
    if (item.document && item.document->type && item.document->type->toLower() == u"template")
        return l10n.pick(u"Vorlagen", u"Templates", u"Modèles", u"Modelli");
    const QString label = item.folderPath.value_or(QString()).trimmed();
    if (label.isEmpty())
        return std::nullopt;
    return label;
}

// Changes the size on a copy, so family and weight stay those of the row.
QFont DocumentNameCell::subtitleFont(const QFont& rowFont) {
    QFont font = rowFont;
    // Sizes of the design are pixels, as everywhere in the program.
    font.setPixelSize(11);
    return font;
}

// Draws the whole cell itself: ground, selection, bottom line, icon and one or two lines of text.
// The content comes from the item and not from the cell's text, so a change to what the cell holds
// does not show here.
void DocumentNameCell::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    // The item is looked up by its source row, the position in the table's list. The pointer leads
    // into that list and is used during this call alone; it must not be kept, since showItems
    // replaces the list.
    const DocumentSyncItem* item = m_itemAt(index.data(SuperDataGridModel::SourceRowRole).toInt());
    if (!item)
        return;
    const auto* widget = qobject_cast<const QWidget*>(option.widget);
    const ColorScheme& colors = BuildContextX::colors(widget);
    const QColor muted = toQColor(colors.onSurfaceVariant);
    // The painter is handed in by the view, so pen and font are put back by the restore at the
    // end.
    painter->save();
    // The row's ground as the grid paints its other cells.
    painter->fillRect(option.rect, option.palette.color(QPalette::Base));
    if (option.state & QStyle::State_Selected) {
        QColor selected = toQColor(colors.primary);
        // The selection is a translucent layer over the ground just painted, so the two fills must
        // stay in this order.
        selected.setAlphaF(0.12f);
        painter->fillRect(option.rect, selected);
    }
    painter->setPen(QPen(toQColor(colors.outlineVariant), 1));
    painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    const QRect area = option.rect.adjusted(12, 0, -8, 0);
    // Rendered for the device's pixel ratio to stay sharp on scaled screens. The icon is 20
    // logical pixels high, hence the 10 that centres it in the next step.
    const QPixmap icon =
        materialIconPixmap(QStringLiteral("description"), 20, muted, painter->device()->devicePixelRatioF());
    painter->drawPixmap(QPoint(area.left(), area.center().y() - 10), icon);
    const int textLeft = area.left() + 20 + 10;
    // In a cell 300 pixels wide the text starts 42 from the left (12 margin, 20 icon, 10 gap) and
    // has 249 left. In a very narrow column the difference turns negative and is held at 0.
    const int textWidth = std::max(0, area.right() - textLeft);
    const std::optional<QString> sub = subtitle(*item, BuildContextX::l10n(widget));
    QFont titleFont = option.font;
    const QFontMetrics titleMetrics(titleFont);
    const QFont subFont = subtitleFont(option.font);
    const QFontMetrics subMetrics(subFont);
    // Title and subtitle are centred as one block. In a row 48 pixels high, a title of 17 and a
    // subtitle of 14 make 31: the centre is 23, the title starts at 23 - 15 = 8 and the subtitle
    // at 25.
    const int height = titleMetrics.height() + (sub ? subMetrics.height() : 0);
    int top = area.center().y() - height / 2;
    painter->setFont(titleFont);
    painter->setPen(option.palette.color(QPalette::Text));
    painter->drawText(QRect(textLeft, top, textWidth, titleMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      titleMetrics.elidedText(title(*item), Qt::ElideRight, textWidth));
    if (sub) {
        top += titleMetrics.height();
        painter->setFont(subFont);
        painter->setPen(muted);
        painter->drawText(QRect(textLeft, top, textWidth, subMetrics.height()),
                          Qt::AlignLeft | Qt::AlignVCenter,
                          subMetrics.elidedText(*sub, Qt::ElideRight, textWidth));
    }
    painter->restore();
}

// --- table ----------------------------------------------------------------

_DocumentSyncTable::_DocumentSyncTable(QWidget* parent)
    : QWidget(parent), m_stack(new QStackedWidget(this)), m_grid(new SuperDataGrid), m_empty(new QLabel) {
    auto* box = new QVBoxLayout(this);
    // The margin of one pixel keeps the grid off the outline that paintEvent draws; child widgets
    // are painted over their parent and would cover it.
    box->setContentsMargins(1, 1, 1, 1);
    box->addWidget(m_stack);
    // Grid and empty text were created without a parent; the stack takes them over here.
    m_stack->addWidget(m_grid);
    m_stack->addWidget(m_empty);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setObjectName(QStringLiteral("emptyList"));
    GridOptions options;
    options.rowHeight = 48;
    options.selection = GridSelection::single;
    options.selectionBoxColumn = true;
    // With sorting by the user off, the rows stay in the order in which the list was given.
    options.sortable = false;
    options.heightMode = GridHeightMode::fill;
    m_grid->setOptions(options);
    m_grid->setFrameShape(QFrame::NoFrame);
    // The delegate asks for items through this function instead of holding a list, so it sees the
    // current m_items at each paint. A row outside the list yields null, for which paint draws
    // nothing.
    m_nameCell = new DocumentNameCell(
        [this](int row) -> const DocumentSyncItem* {
            return row >= 0 && row < m_items.size() ? &m_items[row] : nullptr;
        },
        this);
    // Passes on the user's clicks alone. m_updating is set while the table itself changes rows or
    // selection; without it, showing the state's selection would be sent back to the state as a
    // new request. A negative row, meaning no selection, is not reported either.
    connect(m_grid, &SuperDataGrid::selectedSourceRowChanged, this, [this](int row) {
        if (m_updating || row < 0 || row >= m_items.size())
            return;
        emit selectRequested(m_items[row].documentId, m_items[row].file);
    });
    bindUi(this, [this] { retranslate(); });
}

// Sets columns and empty text, then rebuilds the rows too, because status texts, dates and the
// templates label depend on the language.
void _DocumentSyncTable::retranslate() {
    const AppLocalizations& l10n = BuildContextX::l10n(this);
    m_grid->setColumns({
        GridColumn{.name = kNameColumn,
                   .header = l10n.pick(u"Dokument", u"Document", u"Document", u"Documento"),
                   .sizing = GridColumnSizing::fixed,
                   .width = kNameWidth,
                   .look = GridCellLook::delegate},
        GridColumn{.name = kStatusColumn,
                   .header = l10n.pick(u"Status", u"Status", u"Statut", u"Stato"),
                   .sizing = GridColumnSizing::content,
                   .width = 170,
                   .look = GridCellLook::badge,
                   .badge = StatusBadge::style()},
        GridColumn{.name = kLocalColumn,
                   .header = l10n.pick(u"Lokal geändert", u"Locally modified", u"Modifié localement",
                                       u"Modificato localmente")},
        GridColumn{.name = kServerColumn,
                   .header = l10n.pick(u"Server geändert", u"Modified on server", u"Modifié sur le serveur",
                                       u"Modificato sul server")},
    });
    m_grid->setColumnDelegate(kNameColumn, m_nameCell);
    applyTextStyle(m_empty, BuildContextX::textStyle(this, UITextRole::body, UIRegion::dialog)
                                .withColor(BuildContextX::colors(this).onSurfaceVariant));
    m_empty->setText(l10n.pick(u"Keine Dokumente in Arbeit.", u"No documents in progress.",
                               u"Aucun document en cours.", u"Nessun documento in elaborazione."));
    // The selected item is copied before the rows are rebuilt, so that it can be found again
    // afterwards by its identity and not by a row number.
    std::optional<DocumentSyncItem> selected;
    const int row = m_grid->selectedSourceRow();
    if (row >= 0 && row < m_items.size())
        selected = m_items[row];
    // The table's own list is passed in here, so the assignment at the start of showItems is a
    // self-assignment, which QList permits.
    showItems(m_items, selected);
}

// Replaces all rows. Row i of the grid always stands for m_items[i]; the click handler, the name
// delegate and showSelected rely on that, so no item may be skipped in the loop.
void _DocumentSyncTable::showItems(const QList<DocumentSyncItem>& items,
                                   const std::optional<DocumentSyncItem>& selected) {
    // Stored before the grid gets its rows, since the delegate and the selection handler look
    // items up here as soon as the grid shows or selects them.
    m_items = items;
    const AppLocalizations& l10n = BuildContextX::l10n(this);
    std::vector<GridRow> rows;
    rows.reserve(size_t(items.size()));
    for (const DocumentSyncItem& item : items) {
        GridRow row;
        GridCell name{kNameColumn, DocumentNameCell::title(item)};
        // The painted subtitle may be cut off with an ellipsis; the tooltip has it in full.
        name.tooltip = DocumentNameCell::subtitle(item, l10n).value_or(QString());
        row.cells.append(name);
        GridCell status = StatusBadge::cell(kStatusColumn, item.state, this);
        // Replaces the state's general text with the one for this item, which can be more
        // specific.
        status.text = DocumentSyncOverviewHelpers::statusText(item, BuildContextX::l10n(this));
        row.cells.append(status);
        // The local time is asked for by file path each time the rows are built; it is not a value
        // stored with the item.
        row.cells.append(
            GridCell{kLocalColumn, DocumentSyncOverviewHelpers::formatDateOrDash(
                                       DocumentSyncOverviewHelpers::safeLastModifiedUtc(item.file), l10n)});
        // The server's time is that of the last update, or of creation if the document has no
        // update time. Without a document it stays empty, and the formatter receives no date.
        std::optional<QDateTime> server;
        if (item.document) {
            server = item.document->updatedAtUtc();
            if (!server)
                server = item.document->createdAtUtc();
        }
        row.cells.append(
            GridCell{kServerColumn, DocumentSyncOverviewHelpers::formatDateOrDash(server, l10n)});
        rows.push_back(std::move(row));
    }
    // Setting rows can change the grid's selection, which must not count as a click. The flag is
    // cleared before showSelected, which raises it again for its own change.
    m_updating = true;
    m_grid->setRows(std::move(rows));
    m_updating = false;
    // The cast gives both branches a common type; a label and a grid pointer have none of their
    // own.
    m_stack->setCurrentWidget(items.isEmpty() ? static_cast<QWidget*>(m_empty) : m_grid);
    showSelected(selected);
}

// Marks the item's row without reporting it as a click. Document id and file must both match,
// because one document can have several files in the list. With no item given, or one that is not
// listed, the grid stays as it is.
void _DocumentSyncTable::showSelected(const std::optional<DocumentSyncItem>& selected) {
    if (!selected)
        return;
    for (int i = 0; i < m_items.size(); ++i) {
        if (m_items[i].documentId != selected->documentId || m_items[i].file != selected->file)
            continue;
        // Selecting a row that is already selected is skipped. This is the usual case after a
        // click, when the state answers with the selection the grid already has.
        if (m_grid->selectedSourceRow() != i) {
            m_updating = true;
            m_grid->selectSourceRow(i);
            m_updating = false;
        }
        return;
    }
}

// Reads the texts back from the grid's model, row by row in column order. They are the cells'
// display texts, so the subtitle that the delegate paints is not among them.
QList<QStringList> _DocumentSyncTable::rowTexts() const {
    QList<QStringList> rows;
    const SuperDataGridModel* model = m_grid->gridModel();
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < model->columnCount(); ++c)
            cells << model->index(r, c).data(Qt::DisplayRole).toString();
        rows << cells;
    }
    return rows;
}

void _DocumentSyncTable::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(toQColor(BuildContextX::colors(this).outlineVariant), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

// --- content --------------------------------------------------------------

DocumentsInProgressContent::DocumentsInProgressContent(QWidget* parent)
    : QWidget(parent), m_heading(new QLabel(this)), m_table(new _DocumentSyncTable(this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_heading->setObjectName(QStringLiteral("overviewHeading"));
    m_heading->setTextFormat(Qt::PlainText);
    bindUi(m_heading, [heading = m_heading] {
        applyTextStyle(heading, BuildContextX::textStyle(heading, UITextRole::title, UIRegion::dialog));
    });
    column->addWidget(m_heading);
    column->addSpacing(14);
    auto* pillsRow = new QWidget(this);
    auto* pills = new FlowLayout(pillsRow, 8, 8);
    pills->setContentsMargins(0, 0, 0, 0);
    // The pills are created in the order of kSummaryOrder, so m_pills[i] belongs to
    // kSummaryOrder[i]. retranslate depends on this pairing.
    for (DocumentSyncState state : kSummaryOrder) {
        auto* pill = new SummaryPill(state, pillsRow);
        pills->addWidget(pill);
        m_pills.append(pill);
    }
    column->addWidget(pillsRow);
    column->addSpacing(18);
    // The table alone has a stretch factor and takes the height that heading and pills leave.
    column->addWidget(m_table, 1);
    connect(m_table, &_DocumentSyncTable::selectRequested, this,
            &DocumentsInProgressContent::selectRequested);
    bindUi(this, [this] { retranslate(); });
}

// Sets the heading and also recounts the pills, so it serves both a change of language and a
// change of the list.
void DocumentsInProgressContent::retranslate() {
    const AppLocalizations& l10n = BuildContextX::l10n(this);
    m_heading->setText(l10n.pick(u"In Arbeit", u"In progress", u"En cours", u"In elaborazione"));
    for (int i = 0; i < m_pills.size(); ++i) {
        const DocumentSyncState state = kSummaryOrder[i];
        // Counts by countedState, not by item.state, from which the table takes the badge's
        // colour. A state without items keeps its pill, with the number 0.
        const auto count =
            std::count_if(m_items.cbegin(), m_items.cend(),
                          [state](const DocumentSyncItem& item) { return countedState(item) == state; });
        m_pills[i]->setCount(summaryLabel(state, l10n), int(count));
    }
}

void DocumentsInProgressContent::showItems(const QList<DocumentSyncItem>& items,
                                           const std::optional<DocumentSyncItem>& selected) {
    // Kept here as well as in the table, because the pills are recounted from this list; it must
    // be set before retranslate.
    m_items = items;
    retranslate();
    m_table->showItems(items, selected);
}

void DocumentsInProgressContent::showSelected(const std::optional<DocumentSyncItem>& selected) {
    m_table->showSelected(selected);
}

// --- sync buttons -----------------------------------------------------------

SyncActionButtons::SyncActionButtons(QWidget* parent)
    : QWidget(parent), m_upToDate(overviewButton(ButtonKind::filled, QStringLiteral("check_circle"))),
      m_useServer(overviewButton(ButtonKind::outlined, QStringLiteral("cloud_download"))),
      m_uploadLocal(overviewButton(ButtonKind::filled, QStringLiteral("cloud_upload"))) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(m_upToDate);
    row->addWidget(m_useServer);
    row->addWidget(m_uploadLocal);
    // This button is a sign rather than an action: it has no click handler, and update changes its
    // visibility but not its disabled state.
    m_upToDate->setEnabled(false);
    connect(m_useServer, &QPushButton::clicked, this, &SyncActionButtons::useServerRequested);
    connect(m_uploadLocal, &QPushButton::clicked, this, &SyncActionButtons::uploadLocalRequested);
    bindUi(this, [this] { retranslate(); });
    // Puts the buttons into the state for no selection, so they are right before the first refresh
    // arrives.
    update(std::nullopt, false);
}

void SyncActionButtons::retranslate() {
    const AppLocalizations& l10n = BuildContextX::l10n(this);
    m_upToDate->setText(l10n.pick(u"Aktuell", u"Up to date", u"À jour", u"Aggiornato"));
    m_useServer->setText(l10n.pick(u"Server übernehmen", u"Use server version",
                                   u"Utiliser la version du serveur", u"Usa versione server"));
    m_uploadLocal->setText(l10n.pick(u"Lokal hochladen", u"Upload local version",
                                     u"Téléverser la version locale", u"Carica versione locale"));
}

// A synced item shows just the up-to-date sign. Any other item shows the two actions, enabled
// unless an operation runs; without a selection they are visible but disabled. Within this class
// the name hides QWidget::update, so a repaint would have to be requested with the qualified name.
void SyncActionButtons::update(const std::optional<DocumentSyncItem>& selected, bool busy) {
    const bool synced = selected && selected->state == DocumentSyncState::synced;
    m_upToDate->setVisible(synced);
    m_useServer->setVisible(!synced);
    m_uploadLocal->setVisible(!synced);
    const bool enabled = selected && !busy;
    m_useServer->setEnabled(enabled);
    m_uploadLocal->setEnabled(enabled);
    // The icon of the upload turns into a sign of work while a resolve runs.
    setOverviewIcon(m_uploadLocal, busy ? QStringLiteral("hourglass_top") : QStringLiteral("cloud_upload"),
                    ButtonKind::filled);
}

// --- the overview -----------------------------------------------------------

DocumentSyncOverview::DocumentSyncOverview(AppScope& scope, int tenantId,
                                           DocumentSyncOverviewState::ResolveOperation resolve,
                                           DocumentSyncOverviewState::OpenOperation open, QWidget* parent)
    : QWidget(parent),
      m_state(new DocumentSyncOverviewState(scope, tenantId, std::move(resolve), std::move(open), this)),
      m_dialogs(std::make_unique<DocumentSyncOverviewConfirmationDialogs>()),
      m_stack(new QStackedWidget(this)), m_progress(new QWidget), m_content(new DocumentsInProgressContent),
      m_finish(overviewButton(ButtonKind::text, QStringLiteral("check_circle"))),
      m_open(overviewButton(ButtonKind::text, QStringLiteral("open_in_new"))),
      m_reveal(overviewButton(ButtonKind::text, QStringLiteral("folder_open"))),
      m_sync(new SyncActionButtons) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 20);
    column->setSpacing(16);
    // The size is fixed so that changing from the progress bar to the list does not change the
    // size of the dialog.
    m_stack->setFixedSize(kOverviewWidth, kContentHeight);
    auto* progressBox = new QVBoxLayout(m_progress);
    auto* bar = new QProgressBar(m_progress);
    // No range: it runs until the list is there.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedWidth(120);
    progressBox->addWidget(bar, 0, Qt::AlignCenter);
    m_stack->addWidget(m_progress);
    m_stack->addWidget(m_content);
    column->addWidget(m_stack);

    auto* actions = new QWidget(this);
    actions->setFixedWidth(kOverviewWidth);
    auto* row = new QHBoxLayout(actions);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_finish);
    row->addStretch(1);
    row->addWidget(m_open);
    row->addSpacing(8);
    row->addWidget(m_reveal);
    row->addSpacing(16);
    row->addWidget(m_sync);
    column->addWidget(actions);

    // A click does not mark anything in the state directly from the grid's side: the request goes
    // to the state, and refresh shows what the state made of it.
    connect(m_content, &DocumentsInProgressContent::selectRequested, m_state,
            &DocumentSyncOverviewState::select);
    connect(m_state, &DocumentSyncOverviewState::changed, this, &DocumentSyncOverview::refresh);
    // Nothing waits for the failure message to be closed, hence the empty callback.
    connect(m_state, &DocumentSyncOverviewState::syncFailed, this,
            [this](const DocumentSyncItem& item) { m_dialogs->showFailedDialog(this, item, [](Unit) {}); });
    connect(m_finish, &QPushButton::clicked, this, &DocumentSyncOverview::_finishWork);
    connect(m_open, &QPushButton::clicked, m_state, &DocumentSyncOverviewState::_openSelected);
    connect(m_reveal, &QPushButton::clicked, m_state, &DocumentSyncOverviewState::_revealSelected);
    connect(m_sync, &SyncActionButtons::useServerRequested, this,
            [this] { askSync(DocumentConflictChoice::useServer); });
    connect(m_sync, &SyncActionButtons::uploadLocalRequested, this,
            [this] { askSync(DocumentConflictChoice::uploadLocal); });
    bindUi(this, [this] { retranslate(); });
    // Shows the state as it is before loading. start comes last, when all connections stand, so
    // that no change it reports is missed.
    refresh();
    m_state->start();
}

// Defined here, where the class held by m_dialogs is complete; unique_ptr needs that to delete it.
DocumentSyncOverview::~DocumentSyncOverview() = default;

QString DocumentSyncOverview::_revealText(const AppLocalizations& l10n) {
    return l10n.pick(u"Im Explorer zeigen", u"Show in Explorer", u"Afficher dans l’Explorateur",
                     u"Mostra in Esplora file");
}

void DocumentSyncOverview::retranslate() {
    const AppLocalizations& l10n = BuildContextX::l10n(this);
    m_finish->setText(
        l10n.pick(u"Arbeit beenden", u"Finish work", u"Terminer le travail", u"Termina lavoro"));
    m_open->setText(l10n.pick(u"Öffnen", u"Open", u"Ouvrir", u"Apri"));
    m_reveal->setText(_revealText(l10n));
}

// Brings all parts in line with the state after any change. Nothing is displayed from a second
// source, so a new control that depends on selection or busy state belongs here.
void DocumentSyncOverview::refresh() {
    const DocumentSyncOverviewState& s = *m_state;
    m_stack->setCurrentWidget(s.isLoading() ? m_progress : static_cast<QWidget*>(m_content));
    // The rows are rebuilt when the list's revision has moved, since that resets the grid and asks
    // for file times again. A change of selection or busy state keeps the rows and just marks the
    // selected one.
    if (s.itemsRevision() != m_shownRevision) {
        m_shownRevision = s.itemsRevision();
        m_content->showItems(s.items(), s.selectedItem());
    } else {
        m_content->showSelected(s.selectedItem());
    }
    const bool enabled = s.selectedItem() && !s.isBusy();
    m_finish->setEnabled(enabled);
    m_open->setEnabled(enabled);
    m_reveal->setEnabled(enabled);
    m_sync->update(s.selectedItem(), s.isBusy());
}

// Chooses how a sync action starts. An upload whose file type does not fit the document goes
// straight to the action, an upload of an extra file asks the conflict question, and the rest,
// including each use of the server version, asks for a plain confirmation.
void DocumentSyncOverview::askSync(DocumentConflictChoice choice) {
    const std::optional<DocumentSyncItem>& selected = m_state->selectedItem();
    if (!selected || m_state->isBusy())
        return;
    // selectedItem returns a reference into the state, which may change while a question is open.
    // The copy makes the answer apply to the item the question was about.
    const DocumentSyncItem item = *selected;
    if (choice == DocumentConflictChoice::uploadLocal && item.document &&
        !DocumentSyncService::hasDocumentType(*item.document, item.file)) {
        // Never uploaded as the document: no question whose answer could
        // not be carried out; the action itself says why.
        m_state->_runSyncAction(item, choice);
        return;
    }
    if (choice == DocumentConflictChoice::uploadLocal && item.document && isExtraFile(item)) {
        // A file other than the tracked one has no known base version: its
        // upload is the conflict's question, naming the file, the server's
        // version and the new name the upload gives the document.
        DocumentConflictFacts facts = DocumentConflictFacts::of(item.file, *item.document);
        // A rename is announced if the file's base name differs from the document's name, a
        // missing name counting as empty. A file with the base name "Offer new" for the document
        // "Offer" sets renamesTo to "Offer new"; with the base name "Offer" it stays empty.
        const QString name = DocumentPathHelper::splitFileName(QFileInfo(item.file).fileName()).first;
        if (name != item.document->name.value_or(QString()))
            facts.renamesTo = name;
        // The answer may differ from the button pressed: the user can turn from uploading to the
        // server version here, so the answer is run and not the original choice. Keeping the draft
        // or dismissing does nothing. The question is bound to this widget and answers no choice
        // when it goes, so m_state is not touched then.
        showConflictDialogWhenOpenDocument(
            this,
            [this, item](std::optional<DocumentConflictChoice> answer) {
                if (answer == DocumentConflictChoice::uploadLocal ||
                    answer == DocumentConflictChoice::useServer)
                    m_state->_runSyncAction(item, *answer);
            },
            facts);
        return;
    }
    // Beside other files of the same document, the question names the one
    // it acts on.
    const bool several = m_state->selectedFiles().size() > 1;
    // Used for uploads of the tracked file and for taking the server version of any file. The
    // action runs with the item and choice captured here, not with the selection at the time of
    // the answer.
    m_dialogs->showSyncConfirmDialog(
        this, item, choice,
        [this, item, choice](bool confirmed) {
            if (confirmed)
                m_state->_runSyncAction(item, choice);
        },
        several);
}

// Ends work on the whole document of the selected row. It asks first as soon as one of the
// document's files is not synced, even if the selected one is.
void DocumentSyncOverview::_finishWork() {
    const std::optional<DocumentSyncItem>& selected = m_state->selectedItem();
    if (!selected || m_state->isBusy())
        return;
    // Finishing removes every file of the document's folder, whichever row
    // is selected: the question names them all.
    const QList<DocumentSyncItem> files = m_state->selectedFiles();
    const bool synced = std::all_of(files.cbegin(), files.cend(), [](const DocumentSyncItem& item) {
        return item.state == DocumentSyncState::synced;
    });
    if (synced) {
        // Nothing unsynchronised would be lost, so there is no question, and accordingly no list
        // of confirmed files to pass on.
        m_state->_finishWork(std::nullopt);
        return;
    }
    // Copied out of the state's reference, because the selection may have changed when the answer
    // comes.
    const qint64 documentId = selected->documentId;
    // File names with their signatures as they are when the question is put. The list goes to the
    // state with the confirmation, as the record of what the user agreed to remove.
    CopySignatures listed;
    QStringList names;
    // Synced files are listed too, since they are removed along with the others.
    for (const DocumentSyncItem& item : files) {
        const QString name = QFileInfo(item.file).fileName();
        listed.insert(name, item.signature);
        names.append(name);
    }
    const AppLocalizations& l10n = BuildContextX::l10n(this);
    ConfirmationDialogLabels labels;
    labels.cancelLabel = l10n.pick(u"Zurück", u"Back", u"Retour", u"Indietro");
    labels.confirmLabel =
        l10n.pick(u"Trotzdem beenden", u"Finish anyway", u"Terminer quand même", u"Termina comunque");
    const QString removed =
        names.size() == 1 ? l10n.pick(u"Diese Datei wird entfernt:", u"This file will be removed:",
                                      u"Ce fichier sera supprimé :", u"Questo file verrà rimosso:")
                          : l10n.pick(u"Diese Dateien werden entfernt:", u"These files will be removed:",
                                      u"Ces fichiers seront supprimés :", u"Questi file verranno rimossi:");
    // The first bullet is written before the joined names and the others come from the separator,
    // so "a.docx" and "b.docx" each stand on a line of their own with a bullet.
    const QString message =
        l10n.pick(
            u"Nicht synchronisierte Änderungen gehen verloren. Möchten Sie die lokale Arbeitskopie "
            u"wirklich entfernen?",
            u"Unsynchronized changes will be lost. Are you sure you want to remove the local working copy?",
            u"Les modifications non synchronisées seront perdues. Voulez-vous vraiment supprimer la copie "
            u"de travail locale ?",
            u"Le modifiche non sincronizzate andranno perse. Vuoi davvero rimuovere la copia di lavoro "
            u"locale?") +
        QStringLiteral("\n\n") + removed + QStringLiteral("\n• ") + names.join(QStringLiteral("\n• "));
    // After a confirmation the selection is compared by document id and not by file: another row
    // of the same document still fits, as finishing concerns all its files. If another document or
    // none is selected by then, nothing is removed.
    showConfirmationDialog(
        this, message,
        l10n.pick(u"Arbeit beenden?", u"Finish work?", u"Terminer le travail ?", u"Terminare il lavoro?"),
        labels, [this, documentId, listed](bool confirmed) {
            // The question was about this copy; a list applied meanwhile may
            // have selected another.
            if (confirmed && m_state->selectedItem() && m_state->selectedItem()->documentId == documentId)
                m_state->_finishWork(listed);
        });
}

// --- opening ----------------------------------------------------------------

void showDocumentSyncOverviewDialog(QWidget* screen, AppScope& scope, int tenantId, Callback<Unit> closed) {
    // Without a screen there is nothing to show the dialog on. closed is tied to a dialog that
    // finishes, so it is not called on this return nor after the failed read below.
    if (!screen)
        return;
    DocumentWorkingCopies* actions = nullptr;
    // Getting the service can throw. The error is then logged with the tenant and reported to the
    // user as a message, and no dialog is built.
    try {
        actions = &scope.read(documentWorkingCopiesProvider);
    } catch (const std::exception& e) {
        AppLogger::error(QStringLiteral("showDocumentSyncOverviewDialog failed"),
                         {.source = QStringLiteral("DocumentSyncOverviewDialog/show"),
                          .data = {{QStringLiteral("tenantId"), tenantId},
                                   {QStringLiteral("error"), QString::fromUtf8(e.what())}}});
        const AppLocalizations& l10n = BuildContextX::l10n(screen);
        scope.read(appMessageBusProvider)
            .error(l10n.pick(u"Dokumente in Arbeit konnten nicht geladen werden.",
                             u"Documents in progress could not be loaded.",
                             u"Les documents en cours n'ont pas pu être chargés.",
                             u"Non è stato possibile caricare i documenti in elaborazione."));
        return;
    }
    // The pointers become null when their objects are deleted, so the two operations below can be
    // held by the overview without keeping service or screen alive.
    QPointer<DocumentWorkingCopies> guard(actions);
    QPointer<QWidget> caller(screen);
    auto resolve = [guard](const DocumentSyncItem& item, DocumentConflictChoice choice, QObject* context,
                           Callback<DocumentSyncResult> done) {
        if (guard)
            guard->resolveConflict(item, choice, context, std::move(done));
    };
    auto open = [guard, caller, tenantId](const DocumentSyncItem& item, QObject* context,
                                          Callback<Unit> done) {
        // The save prompt is bound to the calling screen and not to the overview: a prompt goes
        // with its screen, and a document opened here can still be in work after the overview is
        // closed.
        if (guard)
            guard->openSyncItemForEdit(item, documentSavePrompt(caller), tenantId, context, std::move(done));
    };
    auto* overview = new DocumentSyncOverview(scope, tenantId, std::move(resolve), std::move(open));
    AppDialog::Params params{AppDialog::Look::bare, std::nullopt, true, false};
    // Its own size, centred; a small window cuts it rather than squeezing it.
    params.placement = [shown = QPointer<QWidget>(overview)](QSize host) {
        // The overview's natural width is 988, that is 940 plus two margins of 24. In a window
        // 1400 wide it starts at (1400 - 988) / 2 = 206; in one 800 wide it gets 800 and starts at
        // 0.
        const QSize size = shown ? shown->sizeHint() : QSize();
        const int width = std::min(size.width(), host.width());
        const int height = std::min(size.height(), host.height());
        return QRect((host.width() - width) / 2, (host.height() - height) / 2, width, height);
    };
    auto* dialog = new AppDialog(screen, std::move(params));
    dialog->setBody(overview);
    QPointer<AppScope> scopeGuard(&scope);
    // The scope is the context of this connection, so the refresh also happens if the screen is
    // gone by then. If no status object exists for the tenant, there is nothing to refresh.
    QObject::connect(dialog, &AppDialog::finished, &scope, [scopeGuard, tenantId] {
        // The badge of the command bar counts the copies afresh.
        if (auto* status = scopeGuard ? scopeGuard->existing(documentSyncStatusProvider, tenantId) : nullptr)
            status->refresh();
    });
    // Here the screen is the context: once it is deleted, Qt drops the connection and closed is
    // not called into a caller that no longer exists.
    if (closed)
        QObject::connect(dialog, &AppDialog::finished, screen, [closed](int) { closed(Unit{}); });
    dialog->open();
}

} // namespace orv
