/*
 * Shows a text input with a list of matching options below it, and reports what is typed, picked
 * or cleared as a filter value. Each of these goes through report(), which stores the value and
 * calls the owner's callback, and then through refresh(), which redraws the hint, the failure line
 * and the options. Whether options may show is held in m_optionsVisible, which follows focus, taps
 * and picks. listChanged() builds the options from the shared list before it refreshes. A field
 * without a kind or a scope leaves the constructor early and gets no list.
 */
#include "features/search/presentation/filters/search_filter_combo_field.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollArea>

#include "core/components/widgets/failed_load_view.h"
#include "core/core_data/core_data_providers.h"
#include "core/scope/app_scope.h"
#include "core/theme/ui/app_fonts.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "core/widgets/elided_label.h"
#include "features/search/presentation/filters/search_filter_row.h"
#include "features/search/presentation/filters/search_filter_texts.h"
#include "features/search/state/filter_editor_kind.h"

namespace orv {

namespace {

// Upper limit for the whole panel in pixels, including its margins of 6 above and 6 below.
constexpr int kPanelMaxHeight = 220;

} // namespace

// One option: picked when the pointer goes down on it, before the input
// loses focus (the row takes none).
class SearchFilterInlineComboField::OptionRow : public QWidget {
public:
    OptionRow(const ComboFilterOption& option, bool checked, std::function<void()> onPick, QWidget* parent)
        : QWidget(parent), m_onPick(std::move(onPick)), m_label(option.label), m_checked(checked) {
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
        auto* box = new QHBoxLayout(this);
        box->setContentsMargins(14, 10, 14, 10);
        auto* text = new ElidedLabel(option.label, 1, this);
        applyTextStyle(text, BuildContextX::textStyle(this, UITextRole::body, UIRegion::search));
        box->addWidget(text, 1);
        if (checked) {
            auto* mark = new QLabel(this);
            mark->setPixmap(materialIconPixmap(QStringLiteral("check"), 16,
                                               toQColor(BuildContextX::colors(this).primary),
                                               devicePixelRatioF()));
            box->addWidget(mark);
        }
    }

    const QString& label() const { return m_label; }
    bool checked() const { return m_checked; }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton)
            return;
        event->accept();
        // The row goes with the list: call last.
        auto pick = m_onPick;
        pick();
    }

private:
    std::function<void()> m_onPick;
    QString m_label;
    bool m_checked;
};

// A null value becomes the empty value here and in setValue(), because m_value is dereferenced
// without a check elsewhere.
SearchFilterInlineComboField::SearchFilterInlineComboField(Params params, QWidget* parent)
    : QWidget(parent), m_onChanged(std::move(params.onChanged)),
      m_value(params.value ? params.value : emptySearchFilterValue()),
      m_input(new SearchFilterInputField({}, this)), m_panel(new FilterPopupBox(0.35, this)),
      m_scroll(new QScrollArea(m_panel)), m_rows(nullptr) {
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    box->addWidget(m_input);
    box->addSpacing(8);
    box->addWidget(m_panel);
    m_panel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_panel->hide();

    auto* panelBox = new QVBoxLayout(m_panel);
    panelBox->setContentsMargins(0, 6, 0, 6);
    panelBox->addWidget(m_scroll);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: "
                                           "transparent; }"));
    auto* content = new QWidget(m_scroll);
    m_rows = new QVBoxLayout(content);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    m_scroll->setWidget(content);

    // A kind made only of spaces counts as none. The trimmed text is also part of the key the list
    // is read with.
    const QString kind = params.field.fieldSys.trimmed();
    if (kind.isEmpty() || !params.scope) {
        // Nothing to choose from: a greyed input that takes nothing.
        m_input->setEnabled(false);
        bindUi(this, [this] { m_input->setHint(SearchFilterTexts::noTxtKind(BuildContextX::l10n(this))); });
        // Leaves before the signals and the event filter are connected, so no edit of this field
        // reaches m_onChanged.
        return;
    }

    // Set before the changed signal is connected below, so the starting text cannot be reported as
    // an edit.
    m_input->setText(m_value->text.value_or(QString()));
    m_input->setShowClear(!m_input->text().trimmed().isEmpty());
    m_input->lineEdit()->installEventFilter(this);
    connect(m_input, &SearchFilterInputField::changed, this, &SearchFilterInlineComboField::handleChanged);
    // An input that already has focus gets no new FocusIn, so a tap sets the flag itself.
    connect(m_input, &SearchFilterInputField::tapped, this, [this] {
        m_optionsVisible = true;
        refresh();
    });
    connect(m_input, &SearchFilterInputField::clearRequested, this,
            &SearchFilterInlineComboField::clearValue);

    m_list = &params.scope->read(txtsProvider, TxtsKey{params.tenantId, kind});
    // A failed list stays failed when the field is opened again: it says so
    // under the input, with "Erneut versuchen".
    m_error = new FailedLoadView(*params.scope, this, FailedLoadView::Shape::row);
    m_error->hide();
    // Index 1 puts the failure view right under the input, above the spacing and the panel.
    box->insertWidget(1, m_error);
    connect(m_list, &StateHolder::changed, this, &SearchFilterInlineComboField::listChanged);
    bindUi(this, [this] { refresh(); });
    // The signal tells only of later changes; this call takes in the state the list already has.
    listChanged();
}

// Null for a field without a list, since the failure view is created only together with one.
QLabel* SearchFilterInlineComboField::errorLine() const {
    return m_error ? m_error->label() : nullptr;
}

void SearchFilterInlineComboField::setValue(SearchFilterValueRef value) {
    m_value = value ? value : emptySearchFilterValue();
    if (!m_list)
        return;
    // While the user is in the input its text stays as it is, so a value coming back from the
    // owner does not overwrite the typing.
    if (!m_input->lineEdit()->hasFocus()) {
        m_input->setText(m_value->text.value_or(QString()));
        m_input->setShowClear(!m_input->text().trimmed().isEmpty());
    }
    refresh();
}

QStringList SearchFilterInlineComboField::shownLabels() const {
    QStringList labels;
    // isHidden() reads the panel's own flag, so the labels are also given while the window around
    // it is not shown.
    if (!m_panel->isHidden()) {
        for (const OptionRow* row : m_shown)
            labels.append(row->label());
    }
    return labels;
}

QList<bool> SearchFilterInlineComboField::shownChecks() const {
    QList<bool> checks;
    if (!m_panel->isHidden()) {
        for (const OptionRow* row : m_shown)
            checks.append(row->checked());
    }
    return checks;
}

// If two options share a label, the first row is returned.
QWidget* SearchFilterInlineComboField::optionRow(const QString& label) const {
    for (OptionRow* row : m_shown) {
        if (row->label() == label)
            return row;
    }
    return nullptr;
}

// Only watches: the base class result is returned, so the line edit still handles its focus
// events.
bool SearchFilterInlineComboField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_input->lineEdit() &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        m_optionsVisible = event->type() == QEvent::FocusIn;
        refresh();
    }
    return QWidget::eventFilter(watched, event);
}

void SearchFilterInlineComboField::listChanged() {
    const auto& state = m_list->state();
    // Built once per list, not per keystroke.
    m_options = state.hasValue() ? ComboFilterOptions::build(state.value()) : QList<ComboFilterOption>{};
    refresh();
}

void SearchFilterInlineComboField::handleChanged(const QString& text) {
    // Text that changes while the input has no focus does not open the list.
    m_optionsVisible = m_input->lineEdit()->hasFocus();
    m_input->setShowClear(!text.trimmed().isEmpty());
    // The search resolves typed text against the list when it runs.
    report(FilterEditorKinds::textValue(text));
    refresh();
}

void SearchFilterInlineComboField::selectOption(const ComboFilterOption& option) {
    m_input->setText(option.label);
    m_input->setShowClear(true);
    m_optionsVisible = false;
    // The id goes along with the label, and refresh() ticks the option by that id.
    report(makeFilterValue({.text = option.label, .selectedId = option.idText()}));
    // Comes after report(): losing focus runs refresh() through the event filter, which must find
    // the new value. The refresh() below covers an input that had no focus to lose.
    m_input->lineEdit()->clearFocus();
    refresh();
}

// Keeps the order of selectOption(): the empty value is stored before the focus goes.
void SearchFilterInlineComboField::clearValue() {
    m_input->setText(QString());
    m_input->setShowClear(false);
    m_optionsVisible = false;
    report(emptySearchFilterValue());
    m_input->lineEdit()->clearFocus();
    refresh();
}

void SearchFilterInlineComboField::report(SearchFilterValueRef value) {
    // Stored before the callback, so a setValue() made from inside it is not overwritten
    // afterwards.
    m_value = value;
    if (m_onChanged)
        m_onChanged(std::move(value));
}

void SearchFilterInlineComboField::refresh() {
    if (!m_list)
        return;
    const AppLocalizations& l10n = BuildContextX::l10n(this);
    const auto& state = m_list->state();
    const bool failed = state.hasError();
    // Loading and failure are tested before the empty list, so a list that is not there yet is not
    // described as having no values. With options at hand the hint stays empty.
    QString hint;
    if (state.isLoading())
        hint = SearchFilterTexts::loading(l10n);
    else if (failed)
        hint = SearchFilterTexts::valuesFailed(l10n);
    else if (m_options.isEmpty())
        hint = SearchFilterTexts::noValues(l10n);
    m_input->setHint(hint);
    if (failed)
        m_error->setFailure(&SearchFilterTexts::valuesFailed, state.failure());
    m_error->setVisible(failed);

    // A pick arrives here from inside the mouse press of one of these rows, so they are hidden now
    // and deleted later. Emptying m_shown first keeps optionRow() from finding them.
    for (OptionRow* row : std::exchange(m_shown, {})) {
        row->hide();
        row->deleteLater();
    }
    // takeAt() hands over the layout item but not its widget. The rows were dealt with above; the
    // dividers are in no list and are known by their object name.
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        if (QWidget* w = item->widget(); w && w->objectName() == u"optionDivider")
            w->deleteLater();
        delete item;
    }
    // A list that is loading gives no rows, even if it has a value.
    const QList<ComboFilterOption> filtered = m_optionsVisible && state.hasValue() && !state.isLoading()
                                                  ? ComboFilterOptions::filter(m_options, m_input->text())
                                                  : QList<ComboFilterOption>{};
    const QString selectedId = m_value->selectedId.value_or(QString());
    QWidget* content = m_scroll->widget();
    for (const ComboFilterOption& option : filtered) {
        // A divider goes before each row except the first: three options get two dividers.
        if (!m_shown.isEmpty()) {
            auto* divider = new QWidget(content);
            divider->setObjectName(QStringLiteral("optionDivider"));
            divider->setFixedHeight(1);
            divider->setAutoFillBackground(true);
            QPalette palette = divider->palette();
            palette.setColor(QPalette::Window, toQColor(BuildContextX::colors(this).outlineVariant));
            divider->setPalette(palette);
            m_rows->addWidget(divider);
            divider->show();
        }
        // Without the test for an empty id, a value that has only text would tick an option whose
        // id text is empty. The option is captured by value because the filtered list ends with
        // this call.
        auto* row = new OptionRow(
            option, !selectedId.isEmpty() && option.idText() == selectedId,
            [this, option] { selectOption(option); }, content);
        m_rows->addWidget(row);
        row->show();
        m_shown.append(row);
    }
    m_panel->setVisible(!filtered.isEmpty());
    if (!filtered.isEmpty()) {
        content->adjustSize();
        // Content 100 high gives a scroll area of 100; content 400 high is cut to 220 - 12 = 208
        // and scrolls, which makes the panel 220 with its margins.
        m_scroll->setFixedHeight(std::min(content->sizeHint().height(), kPanelMaxHeight - 12));
    }
    updateGeometry();
}

} // namespace orv
