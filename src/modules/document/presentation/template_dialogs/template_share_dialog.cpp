/*
 * Shows the root folders a template can be linked to and saves the ticked ids as one list. show
 * puts the content into a dialog; the content watches the template's assignments, and showList
 * hands a loaded list to the selection, rebuilds the rows and ends in refresh. The selection holds
 * the ticks: clicks reach it through _toggle, and refresh copies it back to boxes, subtitles,
 * icons, count and highlight. _save locks the controls through m_saving until the action answers.
 * Rows, boxes and highlight values are all keyed by root folder id.
 */
#include "modules/document/presentation/template_dialogs/template_share_dialog.h"

#include <algorithm>
#include <memory>

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVariantAnimation>

#include "core/components/widgets/failed_load_view.h"
#include "core/components/widgets/list_tile_row.h"
#include "core/components/widgets/load_state_view.h"
#include "core/theme/ui/app_fonts.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "core/widgets/elided_label.h"
#include "modules/document/presentation/rights_dialogs/rights_dialog_parts.h"
#include "modules/document/presentation/template_dialogs/template_dialog_parts.h"
#include "modules/document/services/actions/document_template_actions.h"
#include "shared/dialogs/widgets/app_dialog.h"
#include "shared/dialogs/widgets/question_dialogs.h"

namespace orv {

namespace {

constexpr int kMaxWidth = 560;
constexpr int kMaxHeight = 640;
constexpr int kMaxListHeight = 420;
constexpr int kHeaderIconBox = 38;
constexpr double kSelectedAlpha = 0.35;
constexpr int kRowFadeMs = 200;

using TemplateDialogParts::divider;

const AppLocalizations& shareL10n(const QWidget* widget) {
    return BuildContextX::l10n(widget);
}

QColor muted(const QWidget* widget) {
    return toQColor(BuildContextX::colors(widget).onSurfaceVariant);
}

// Small muted text, as the header's name, the information and the count.
void styleSmall(QWidget* label) {
    bindUi(label, [label] {
        applyTextStyle(label, BuildContextX::textStyle(label, UITextRole::label, UIRegion::dialog));
        label->setStyleSheet(
            QStringLiteral("color: %1;").arg(cssColor(BuildContextX::colors(label).onSurfaceVariant)));
    });
}

} // namespace

AppDialog* TemplateShareDialog::show(QWidget* context, AppScope& scope, TemplateShareTarget target,
                                     const DocumentModel& document, Callback<Unit> closed) {
    // placement needs the content's size but is set up before the content exists. The shared
    // QPointer is filled further down; it reads as null until then and again once the content is
    // destroyed.
    auto shown = std::make_shared<QPointer<QWidget>>();
    AppDialog::Params params{AppDialog::Look::bare, std::nullopt, true, false};
    // Centres the dialog and leaves at least 16 pixels on each side. A 1000 x 700 host with a
    // wanted height of 300 gives 560 x 300 at (220, 200). A 400 x 200 host gives 368 x 168 at (16,
    // 16): the host's limit wins over the floor of 240.
    params.placement = [shown](QSize host) {
        const int width = std::min(kMaxWidth, host.width() - 32);
        const int wanted = *shown ? (*shown)->sizeHint().height() : 0;
        const int height = std::min({std::max(wanted, 240), kMaxHeight, host.height() - 32});
        return QRect((host.width() - width) / 2, (host.height() - height) / 2, width, height);
    };
    auto* dialog = new AppDialog(context, std::move(params));
    // A close request that arrives after the dialog is destroyed finds the guard null and does
    // nothing.
    QPointer<AppDialog> guard(dialog);
    auto* content = new TemplateShareContent(scope, target, document, [guard] {
        if (guard)
            guard->accept();
    });
    *shown = content;
    dialog->setBody(content);
    // Without a context there is no receiver to tie closed to, so it is not connected at all.
    if (closed && context)
        QObject::connect(dialog, &AppDialog::finished, context, [closed](int) { closed(Unit{}); });
    dialog->open();
    return dialog;
}

// Builds header, information, list and footer inside one page of m_state, then sets up the watch.
// showList must come last: it can end in refresh, which uses the count label and the three buttons
// without a null check, so buildHeader and buildFooter have to run before it.
TemplateShareContent::TemplateShareContent(AppScope& scope, TemplateShareTarget target,
                                           DocumentModel document, std::function<void()> close,
                                           QWidget* parent)
    : QWidget(parent), m_scope(scope), m_target(target), m_document(std::move(document)),
      m_closeDialog(std::move(close)), m_selection(target.rootFolderId) {
    setMaximumWidth(kMaxWidth);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_state = new LoadStateView(scope, &TemplateShareTexts::loadFailed, this);
    outer->addWidget(m_state);
    m_main = new QWidget(m_state);
    m_state->addPage(m_main);

    auto* column = new QVBoxLayout(m_main);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader());
    column->addWidget(divider(m_main));

    auto* info = new QWidget(m_main);
    auto* infoRow = new QHBoxLayout(info);
    infoRow->setContentsMargins(16, 12, 16, 4);
    infoRow->setSpacing(8);
    auto* infoIcon = new QLabel(info);
    infoIcon->setFixedSize(18, 18);
    auto* infoText = new QLabel(info);
    infoText->setWordWrap(true);
    styleSmall(infoText);
    bindUi(info, [info, infoIcon, infoText] {
        infoIcon->setPixmap(
            materialIconPixmap(QStringLiteral("info_outline"), 18, muted(info), info->devicePixelRatioF()));
        infoText->setText(TemplateShareTexts::information(shareL10n(info)));
    });
    infoRow->addWidget(infoIcon, 0, Qt::AlignTop);
    infoRow->addWidget(infoText, 1);
    column->addWidget(info);

    auto* scroll = new QScrollArea(m_main);
    m_scroll = scroll;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* rows = new QWidget(scroll);
    m_rowsColumn = new QVBoxLayout(rows);
    m_rowsColumn->setContentsMargins(12, 8, 12, 8);
    m_rowsColumn->setSpacing(4);
    m_listMessage = RightsDialogParts::centredText(rows, &TemplateShareTexts::noEntries);
    m_rowsColumn->addWidget(m_listMessage);
    m_rowsColumn->addStretch(1);
    scroll->setWidget(rows);
    column->addWidget(scroll, 1);
    column->addWidget(divider(m_main));
    column->addWidget(buildFooter());

    m_assignments =
        m_scope.watch(templateRootFolderAssignmentsProvider, TemplateKey{m_document.id, target.tenantId});
    if (m_assignments)
        connect(m_assignments.get(), &StateHolder::changed, this, &TemplateShareContent::showList);
    // The connection only hears signals sent from here on, so the state already present is shown
    // directly.
    showList();
}

QWidget* TemplateShareContent::buildHeader() {
    auto* header = new QWidget(m_main);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(16, 14, 10, 14);
    row->setSpacing(12);
    auto* iconBox = new QLabel(header);
    iconBox->setFixedSize(kHeaderIconBox, kHeaderIconBox);
    iconBox->setAlignment(Qt::AlignCenter);
    row->addWidget(iconBox);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title = new QLabel(header);
    auto* name = new ElidedLabel(header);
    styleSmall(name);
    texts->addWidget(title);
    texts->addWidget(name);
    row->addLayout(texts, 1);
    // refresh disables this button during a save; the check also ignores a call that still arrives
    // then.
    m_close = RightsDialogParts::closeButton(header, [this] {
        if (!m_saving && m_closeDialog)
            m_closeDialog();
    });
    row->addWidget(m_close, 0, Qt::AlignTop);
    bindUi(header, [this, header, iconBox, title, name] {
        const ColorScheme& colors = BuildContextX::colors(header);
        iconBox->setStyleSheet(
            QStringLiteral("background: %1; border-radius: 10px;").arg(cssColor(colors.primaryContainer)));
        iconBox->setPixmap(materialIconPixmap(QStringLiteral("link"), 22, toQColor(colors.onPrimaryContainer),
                                              header->devicePixelRatioF()));
        title->setText(TemplateShareTexts::title(shareL10n(header)));
        applyTextStyle(title, BuildContextX::textStyle(header, UITextRole::title, UIRegion::dialog));
        name->setText(DocumentTemplateTexts::name(m_document, shareL10n(header)));
    });
    return header;
}

QWidget* TemplateShareContent::buildFooter() {
    const AppLocalizations& l10n = shareL10n(this);
    auto* footer = new QWidget(m_main);
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(0);
    m_count = new QLabel(footer);
    styleSmall(m_count);
    m_cancel = makeDialogButton(TemplateShareTexts::cancel(l10n), ButtonKind::text);
    m_save = makeDialogButton(TemplateShareTexts::save(l10n), ButtonKind::filled);
    // The buttons are created without a parent, so the footer becomes their owner here.
    for (QPushButton* b : {m_cancel, m_save})
        b->setParent(footer);
    row->addWidget(m_count, 1);
    row->addWidget(m_cancel);
    row->addSpacing(8);
    row->addWidget(m_save);
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (!m_saving && m_closeDialog)
            m_closeDialog();
    });
    connect(m_save, &QPushButton::clicked, this, &TemplateShareContent::_save);
    return footer;
}

FailedLoadView* TemplateShareContent::stateMessage() const {
    return m_state->failure();
}

// Runs once from the constructor and again whenever the watched assignments change, replacing all
// rows. take precedes rebuildRows, which asks the selection for each row's starting highlight.
// refresh comes last because new rows still lack their icon, subtitle and tick.
void TemplateShareContent::showList() {
    // Without a watch there is no state to read, so an error state stands in and takes the same
    // path as a failed load.
    const AsyncValue<QList<TemplateRootFolderAssignment>> state =
        m_assignments ? m_assignments->state()
                      : AsyncValue<QList<TemplateRootFolderAssignment>>::error(QString());
    // Null means there is no list to show; rows and selection then stay as they were.
    const QList<TemplateRootFolderAssignment>* loaded = m_state->settle(state);
    if (!loaded)
        return;
    const QList<TemplateRootFolderAssignment> entries = m_selection.take(*loaded);
    rebuildRows(entries);
    // The dialog grows with the list up to its limit, then the list scrolls.
    m_scroll->setMinimumHeight(std::min(m_scroll->widget()->sizeHint().height(), kMaxListHeight));
    m_state->showPage(m_main);
    updateGeometry();
    refresh();
}

// Deletes the old rows at once, which also ends their running fades, as those are children of the
// row. The containers are cleared straight after so that none keeps a pointer to a deleted row.
// m_shownIds preserves the order of entries, which the hashes do not.
void TemplateShareContent::rebuildRows(const QList<TemplateRootFolderAssignment>& entries) {
    for (ListTileRow* row : std::as_const(m_rows))
        delete row;
    m_rows.clear();
    m_boxes.clear();
    m_rowAlpha.clear();
    m_shownIds.clear();
    m_listMessage->setVisible(entries.isEmpty());
    QWidget* rows = m_rowsColumn->parentWidget();
    int position = 0;
    for (const TemplateRootFolderAssignment& entry : entries) {
        const int id = entry.rootFolderId;
        auto* box = new QCheckBox;
        // A tap on the row inverts the selection, while a click on the box passes on the state the
        // box has just taken; both end in _toggle. The empty icon and blank subtitle are filled by
        // the refresh that follows in showList.
        auto* row = new ListTileRow(
            ListTileRow::Params{.region = UIRegion::dialog,
                                .leadingKind = AppLeadingKind::icon,
                                .icon = QIcon(),
                                .title = entry.rootFolderName,
                                .subtitle = QStringLiteral(" "),
                                .trailing = box,
                                .onTap = [this, id] { _toggle(id, !m_selection.isSelected(id)); }},
            rows);
        // Draws the highlight its style sheet gives.
        row->setAttribute(Qt::WA_StyledBackground);
        // clicked, unlike toggled, is not emitted by setChecked, so refresh setting the tick does
        // not lead back into _toggle.
        connect(box, &QCheckBox::clicked, this, [this, id](bool checked) { _toggle(id, checked); });
        // Rows go in at 0, 1, 2 and so on, which leaves the message and the stretch below them.
        m_rowsColumn->insertWidget(position++, row);
        m_rows.insert(id, row);
        m_boxes.insert(id, box);
        // Starts at the final value, so the next refresh finds start and target equal and paints
        // the row without a fade.
        m_rowAlpha.insert(id, m_selection.isSelected(id) ? kSelectedAlpha : 0.0);
        m_shownIds.append(id);
    }
}

// During a save the call is dropped, so the ticks stay as they were sent.
void TemplateShareContent::_toggle(int rootFolderId, bool selected) {
    if (m_saving)
        return;
    m_selection.toggle(rootFolderId, selected);
    refresh();
}

// Copies the selection and m_saving into the widgets and changes neither, so it has to be called
// after each change to one of them.
void TemplateShareContent::refresh() {
    const AppLocalizations& l10n = shareL10n(this);
    const bool idle = !m_saving;
    for (int id : std::as_const(m_shownIds)) {
        const bool selected = m_selection.isSelected(id);
        ListTileRow* row = m_rows.value(id);
        QCheckBox* box = m_boxes.value(id);
        {
            const QSignalBlocker quiet(box);
            box->setChecked(selected);
        }
        box->setEnabled(idle);
        row->setEnabled(idle);
        row->subtitleLabel()->setText(selected ? TemplateShareTexts::linkedHere(l10n)
                                               : TemplateShareTexts::notLinked(l10n));
        if (auto* icon = qobject_cast<QLabel*>(row->leadingWidget()))
            icon->setPixmap(materialIconPixmap(selected ? QStringLiteral("link") : QStringLiteral("link_off"),
                                               ListTileRow::kIconSize, muted(this), devicePixelRatioF()));
        restyleRow(id, true);
    }
    m_count->setText(TemplateShareTexts::count(int(m_selection.ids().size()), l10n));
    m_close->setEnabled(idle);
    m_cancel->setEnabled(idle);
    m_save->setEnabled(idle);
    m_save->setIcon(materialIcon(m_saving ? QStringLiteral("hourglass_top") : QStringLiteral("save"), 16,
                                 toQColor(BuildContextX::colors(this).onPrimary)));
}

// Brings a row's highlight to the value its selection asks for: 0.35 when selected, 0 when not. A
// fade starts from m_rowAlpha, the value painted last.
void TemplateShareContent::restyleRow(int rootFolderId, bool animate) {
    ListTileRow* row = m_rows.value(rootFolderId);
    if (!row)
        return;
    const double target = m_selection.isSelected(rootFolderId) ? kSelectedAlpha : 0.0;
    const double from = m_rowAlpha.value(rootFolderId);
    // Looks the row up by id at each step and records the painted value as the start for the next
    // fade.
    const auto paint = [this, rootFolderId](double alpha) {
        ListTileRow* r = m_rows.value(rootFolderId);
        if (!r)
            return;
        m_rowAlpha.insert(rootFolderId, alpha);
        QColor background = toQColor(BuildContextX::colors(this).primaryContainer);
        background.setAlphaF(float(alpha));
        // Qt style sheets write the :: of a namespaced type as --. Naming the type keeps the
        // background off the row's child widgets; at 0 the sheet is dropped altogether.
        r->setStyleSheet(alpha <= 0 ? QString()
                                    : QStringLiteral("orv--ListTileRow { background: rgba(%1,%2,%3,%4); "
                                                     "border-radius: 10px; }")
                                          .arg(background.red())
                                          .arg(background.green())
                                          .arg(background.blue())
                                          .arg(background.alphaF()));
    };
    // qFuzzyCompare does not work against 0, so both sides are shifted by 1: 0 and 0 become 1 and
    // 1 and paint directly, while 0 and 0.35 become 1 and 1.35 and fade.
    if (!animate || qFuzzyCompare(from + 1, target + 1)) {
        paint(target);
        return;
    }
    // The highlight fades in or out; the animation goes with the row.
    auto* fade = new QVariantAnimation(row);
    fade->setDuration(kRowFadeMs);
    fade->setStartValue(from);
    fade->setEndValue(target);
    connect(fade, &QVariantAnimation::valueChanged, this,
            [paint](const QVariant& v) { paint(v.toDouble()); });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

// Sends the complete selection, not just the changes. m_saving is set before refresh, which reads
// it to disable the controls; a second call during the save returns at once.
void TemplateShareContent::_save() {
    if (m_saving)
        return;
    m_saving = true;
    refresh();
    // The dialog's own root folder never takes part.
    m_scope.read(documentTemplateActionsProvider)
        .saveRootFolderAssignments(m_selection.ids(), m_document.id, m_target.tenantId, this,
                                   [this](bool saved) {
                                       // Cleared whatever the answer is: after a refusal, or a
                                       // success without a close callback, the refresh below makes
                                       // the controls usable again.
                                       m_saving = false;
                                       if (saved && m_closeDialog) {
                                           m_closeDialog();
                                           return;
                                       }
                                       refresh();
                                   });
}

} // namespace orv
