/*
 * Shows log entries as a filtered list with level chips, copying and clearing. A model built from
 * the log and the filter feeds the list, and the delegate lays out each row as a small text
 * document, once to measure it and again to paint it. The chips and the Clear button change only
 * the filter and the log; sync() then brings the panel in line when the model or filter reports a
 * change. The list itself keeps short logs at the bottom and follows new entries there.
 */
#include "core/shell/debug_console/debug_console_panel.h"

#include <QAction>
#include <QClipboard>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

#include "core/diagnostic/debug_log_format.h"
#include "core/diagnostic/debug_log_model.h"
#include "core/diagnostic/debug_log_notifier.h"
#include "core/scope/app_scope.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"

namespace orv {

namespace {

constexpr QRgb kGrey = 0xFF9E9E9E;
constexpr QRgb kBlueGrey = 0xFF607D8B;
constexpr QRgb kOrange = 0xFFFF9800;
constexpr QRgb kRed = 0xFFF44336;
// The dark shades of the accent colours.
constexpr QRgb kClientGreen = 0xFF00C853;
constexpr QRgb kServiceLightBlue = 0xFF0091EA;
constexpr QRgb kSystemPurple = 0xFFAA00FF;

constexpr int kEntryPadding = 2;

// Only error takes its colour from the scheme; the Error chip uses the fixed kRed instead, so the
// two can differ.
QColor levelColor(LogLevel level, const ColorScheme& scheme) {
    switch (level) {
    case LogLevel::debug:
        return QColor::fromRgba(kGrey);
    case LogLevel::info:
        return QColor::fromRgba(kBlueGrey);
    case LogLevel::warning:
        return QColor::fromRgba(kOrange);
    case LogLevel::error:
        break;
    }
    return toQColor(scheme.error);
}

QColor sourceTypeColor(LogSourceType type) {
    switch (type) {
    case LogSourceType::client:
        return QColor::fromRgba(kClientGreen);
    case LogSourceType::service:
        return QColor::fromRgba(kServiceLightBlue);
    case LogSourceType::system:
        break;
    }
    return QColor::fromRgba(kSystemPurple);
}

QFont monospace(int pixelSize) {
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setStyleHint(QFont::Monospace);
    f.setPixelSize(pixelSize);
    return f;
}

// Starts from the theme's label style and overrides size and weight only, so the family still
// follows the theme.
QFont uiFont(const QWidget* w, int pixelSize, int weight = 400) {
    TextStyle s = BuildContextX::textStyle(w, UITextRole::label, UIRegion::content);
    return toQFont(s.withSize(pixelSize, s.lineHeight).withWeight(weight));
}

} // namespace

LevelChip::LevelChip(LogLevel level, const QString& label, QColor color, QWidget* parent)
    : QAbstractButton(parent), m_level(level), m_color(color) {
    setText(label);
    setCursor(Qt::PointingHandCursor);
    // Clicking a chip leaves the keyboard focus where it is, for instance in the list, whose copy
    // shortcut needs it.
    setFocusPolicy(Qt::NoFocus);
}

void LevelChip::setActive(bool active) {
    if (m_active == active)
        return;
    m_active = active;
    update();
}

// Measures with the same font paintEvent() draws with. A text 30 wide and 14 high gives 42 by 22:
// 6 pixels at either side, and 8 in height, which leave room for the underline.
QSize LevelChip::sizeHint() const {
    const QFontMetrics fm(uiFont(this, 11, 600));
    return {fm.horizontalAdvance(text()) + 12, fm.height() + 8};
}

void LevelChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QColor grey = QColor::fromRgba(kGrey);
    p.setFont(uiFont(this, 11, 600));
    p.setPen(m_active ? m_color : grey);
    p.drawText(rect().adjusted(0, 0, 0, -4), Qt::AlignCenter, text());
    QColor line = m_active ? m_color : grey;
    if (!m_active)
        line.setAlphaF(0.3);
    const int thickness = m_active ? 2 : 1;
    const int textWidth = p.fontMetrics().horizontalAdvance(text());
    // Both line weights end on the same row, 2 pixels above the bottom edge: at height 22 the
    // active line covers rows 18 and 19, the inactive one row 19.
    p.fillRect(QRect((width() - textWidth) / 2, height() - 2 - thickness, textWidth, thickness), line);
}

DebugLogDelegate::DebugLogDelegate(QListView* view) : QStyledItemDelegate(view), m_view(view) {}

// Used by both paint() and sizeHint(), so the measured height fits the painted text. A change to
// fonts or pieces belongs here, or rows would be cut off or overlap.
void DebugLogDelegate::layoutEntry(QTextDocument& doc, const DebugLogEntry& entry, int width) const {
    const ColorScheme& scheme = BuildContextX::colors(m_view);
    const DebugLogLine line = debugLogLine(entry);
    doc.setDocumentMargin(0);
    doc.setDefaultFont(monospace(10));
    // The floor keeps the width positive in a very narrow view: 3 pixels less the padding of 4
    // would be -1, which QTextDocument takes as no wrapping at all.
    doc.setTextWidth(std::max(40, width));
    QTextCursor c(&doc);
    QTextCharFormat main;
    main.setFont(monospace(10));
    main.setForeground(levelColor(entry.level, scheme));
    QTextCharFormat source = main;
    source.setForeground(sourceTypeColor(entry.sourceType));
    QTextCharFormat data;
    data.setFont(monospace(9));
    data.setForeground(QColor::fromRgba(kGrey));

    c.insertText(line.time + line.level, main);
    c.insertText(line.sourceType, source);
    c.insertText(line.head, main);
    // The pieces are inserted back to back, so any separators must already be in the strings of
    // debugLogLine().
    for (const QString& d : line.data)
        c.insertText(d, data);
    c.insertText(line.details, main);
}

void DebugLogDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    // The cast needs the view to hold a DebugLogListModel directly; with a proxy model in between,
    // index.model() would be another type.
    const auto* model = static_cast<const DebugLogListModel*>(index.model());
    if (option.state & QStyle::State_Selected) {
        QColor sel = toQColor(BuildContextX::colors(m_view).primary);
        sel.setAlphaF(0.15);
        painter->fillRect(option.rect, sel);
    }
    QTextDocument doc;
    layoutEntry(doc, model->entryAt(index.row()), option.rect.width() - 2 * kEntryPadding);
    painter->save();
    // The document draws itself from the origin, so the painter is moved to the row; save and
    // restore keep that shift from the rows painted after it.
    painter->translate(option.rect.topLeft() + QPoint(kEntryPadding, kEntryPadding));
    doc.drawContents(painter);
    painter->restore();
}

QSize DebugLogDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
    const auto* model = static_cast<const DebugLogListModel*>(index.model());
    // The height depends on where the text wraps, so it is worked out for the viewport's current
    // width. A document 27.2 pixels high gives a row of 28 + 4 = 32.
    const int width = m_view->viewport()->width();
    QTextDocument doc;
    layoutEntry(doc, model->entryAt(index.row()), width - 2 * kEntryPadding);
    return {width, int(std::ceil(doc.size().height())) + 2 * kEntryPadding};
}

// Moves a list shorter than the view to the bottom by means of a top margin. With 300 pixels of
// room and 120 of rows the gap is 180; rows of 500 pixels leave none.
void DebugLogListView::updateGeometries() {
    QListView::updateGeometries();
    int content = 0;
    // visualRect() is relative to the scrolled viewport, so the scroll offset is added back to get
    // the full height of the rows.
    if (const int rows = model() ? model()->rowCount() : 0; rows > 0)
        content = visualRect(model()->index(rows - 1, 0)).bottom() + 1 + verticalOffset();
    // The viewport has already lost the present gap, so m_gap is added to get the whole room: 120
    // + 180 - 120 is 180 again.
    const int gap = std::max(0, viewport()->height() + m_gap - content);
    // Setting the margin resizes the viewport, which can lead back here; an unchanged gap ends
    // that.
    if (gap != m_gap) {
        m_gap = gap;
        setViewportMargins(0, gap, 0, 0);
    }
}

DebugConsolePanel::DebugConsolePanel(AppScope& scope, QWidget* parent)
    : QWidget(parent), m_log(&scope.read(debugLogProvider)), m_filter(&scope.read(debugLogFilterProvider)) {
    setObjectName(QStringLiteral("debugConsolePanel"));
    m_model = new DebugLogListModel(*m_log, *m_filter, this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 6, 8, 6);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    m_title = new QLabel(QStringLiteral("Debug Console"), this);
    header->addWidget(m_title);
    auto* chips = new QHBoxLayout;
    chips->setSpacing(4);
    // The chips in their order, each a level with its label and colour.
    const struct {
        LogLevel level;
        const char* label;
        QRgb color;
    } levelChips[] = {{LogLevel::debug, "Debug", kGrey},
                      {LogLevel::info, "Info", kBlueGrey},
                      {LogLevel::warning, "Warn", kOrange},
                      {LogLevel::error, "Error", kRed}};
    for (const auto& levelChip : levelChips) {
        auto* chip = new LevelChip(levelChip.level, QString::fromLatin1(levelChip.label),
                                   QColor::fromRgba(levelChip.color), this);
        // The click does not alter the chip itself: its look follows from sync() once the filter
        // reports the change.
        connect(chip, &QAbstractButton::clicked, this, [this, level = levelChip.level] {
            if (m_filter)
                m_filter->toggle(level);
        });
        chips->addWidget(chip);
        m_chips.append(chip);
    }
    chips->addStretch(1);
    header->addLayout(chips, 1);
    m_copy = new QPushButton(QStringLiteral("Copy"), this);
    m_clear = new QPushButton(QStringLiteral("Clear"), this);
    header->addWidget(m_copy);
    header->addWidget(m_clear);
    column->addLayout(header);
    column->addSpacing(4);

    m_empty = new QLabel(QStringLiteral("Keine Logs vorhanden."), this);
    m_empty->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    column->addWidget(m_empty, 1);

    m_list = new DebugLogListView(this);
    m_list->setObjectName(QStringLiteral("debugLogList"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new DebugLogDelegate(m_list));
    // Wrapped entries differ in height, so each row needs its own size hint; Adjust below lays
    // them out again when the width changes.
    m_list->setUniformItemSizes(false);
    m_list->setResizeMode(QListView::Adjust);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setFrameShape(QFrame::NoFrame);
    column->addWidget(m_list, 1);

    // Ctrl+C on selected entries copies them as "Copy" does.
    auto* copySelection = new QAction(m_list);
    copySelection->setShortcut(QKeySequence::Copy);
    // Works only while the list itself has the focus, so Ctrl+C elsewhere keeps its own meaning.
    copySelection->setShortcutContext(Qt::WidgetShortcut);
    m_list->addAction(copySelection);
    connect(copySelection, &QAction::triggered, this, [this] {
        // The selection model promises no row order. Sorting downwards puts the newest first, as
        // copyShown() does: rows 2, 7, 5 become 7, 5, 2.
        QModelIndexList rows = m_list->selectionModel()->selectedRows();
        std::sort(rows.begin(), rows.end(),
                  [](const QModelIndex& a, const QModelIndex& b) { return a.row() > b.row(); });
        QList<DebugLogEntry> entries;
        for (const QModelIndex& i : rows)
            entries.append(m_model->entryAt(i.row()));
        if (!entries.isEmpty())
            QGuiApplication::clipboard()->setText(debugLogCopyText(entries));
    });

    // The list starts at the newest entry and follows new ones while the
    // user has not scrolled away from the bottom.
    QScrollBar* bar = m_list->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this,
            [this, bar](int value) { m_followNewest = value >= bar->maximum(); });
    // A growing range leaves the value alone, so m_followNewest still tells whether the list was
    // at the bottom before. At 400 of 400, a new maximum of 450 moves the bar to 450; a user at
    // 300 stays there.
    connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int max) {
        if (m_followNewest)
            bar->setValue(max);
    });
    // After a reset the old scroll position says nothing about the new rows, so following starts
    // again.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { m_followNewest = true; });

    connect(m_copy, &QPushButton::clicked, this, &DebugConsolePanel::copyShown);
    connect(m_clear, &QPushButton::clicked, this, [this] {
        if (m_log)
            m_log->clear();
    });
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &DebugConsolePanel::sync);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &DebugConsolePanel::sync);
    connect(m_model, &QAbstractItemModel::modelReset, this, &DebugConsolePanel::sync);
    connect(m_filter, &StateHolder::changed, this, &DebugConsolePanel::sync);

    bindUi(this, [this] {
        const ColorScheme& s = BuildContextX::colors(this);
        m_title->setFont(uiFont(this, 11, 600));
        m_empty->setFont(uiFont(this, 11));
        QPalette pal = m_title->palette();
        pal.setColor(QPalette::WindowText, toQColor(s.onSurface));
        m_title->setPalette(pal);
        m_empty->setPalette(pal);
        for (QPushButton* b : {m_copy, m_clear}) {
            applyButtonStyle(b, BuildContextX::textButtonStyle(b, UIRegion::content), ButtonDensity::compact);
            b->setFont(uiFont(this, 10));
        }
        // The delegate reads its theme colours while painting, so a repaint is enough to recolour
        // the rows.
        m_list->viewport()->update();
    });
    sync();
}

// The list and the empty text take turns in the same place. Clear stays enabled even with no rows
// shown, because the log may hold entries the filter hides. Without a filter the chips all turn
// inactive.
void DebugConsolePanel::sync() {
    const bool any = m_model->rowCount() > 0;
    m_empty->setVisible(!any);
    m_list->setVisible(any);
    m_copy->setEnabled(any);
    for (LevelChip* chip : std::as_const(m_chips))
        chip->setActive(m_filter && m_filter->shows(chip->level()));
}

// Copies only the entries that pass the filter; with none shown the clipboard keeps its content.
void DebugConsolePanel::copyShown() {
    const QList<DebugLogEntry> shown = m_model->shownNewestFirst();
    if (!shown.isEmpty())
        QGuiApplication::clipboard()->setText(debugLogCopyText(shown));
}

} // namespace orv
