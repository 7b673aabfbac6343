/*
 * A search field that mirrors the query of a shared notifier and sizes itself. Typing writes to
 * the notifier through setQuery(), and a change of the notifier is written back by
 * syncFromState(), with m_writingFromState keeping the two from chasing each other. refresh() then
 * derives the form, hint, buttons, text style and target width from the state, the text and the
 * focus, so whatever alters one of these has to end in it. Widths go through animateWidth() and
 * applyWidth(), which caps them at the host's limit.
 */
#include "features/search/presentation/search_input/search_input.h"

#include <QFocusEvent>

#include <algorithm>

#include <QAction>
#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QToolButton>
#include <QVariantAnimation>

#include "core/components/widgets/failed_load_view.h"
#include "core/theme/ui/app_fonts.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "features/search/mappers/search_result_mapper.h"
#include "features/search/presentation/filters/search_panel_texts.h"
#include "features/search/state/search_input_notifier.h"

namespace orv {

namespace {

constexpr int kIconSize = 20;

QToolButton* makeButton(QWidget* parent, const char* name, const std::function<void()>& onClick) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setFixedWidth(SearchInput::kButtonWidth);
    button->setAutoRaise(true);
    // A click on such a button does not take the focus away from the text. The run button depends
    // on that, as it shows only while the text has the focus.
    button->setFocusPolicy(Qt::NoFocus);
    QObject::connect(button, &QToolButton::clicked, parent, [onClick] { onClick(); });
    return button;
}

} // namespace

QString SearchInputTexts::shortcutHint(const AppLocalizations& l10n) {
    return l10n.pick(u"Suchen (Ctrl E)", u"Search (Ctrl E)", u"Rechercher (Ctrl E)", u"Cerca (Ctrl E)");
}

QString SearchInputTexts::categoryHint(const AppLocalizations& l10n, const QString& label) {
    return l10n.pick(u"Nach %1 suchen", u"Search for %1", u"Rechercher %1", u"Cerca %1").arg(label);
}

// The three labels go in with a single arg() call, which fills all places in one pass, so a
// percent sign inside a label is not taken for a place marker.
QString SearchInputTexts::allCategoriesHint(const AppLocalizations& l10n) {
    const QString p = SearchResultMapper::searchCategoryLabel(l10n, SearchCategory::persons);
    const QString e = SearchResultMapper::searchCategoryLabel(l10n, SearchCategory::events);
    const QString d = SearchResultMapper::searchCategoryLabel(l10n, SearchCategory::documents);
    return l10n
        .pick(u"Nach %1, %2, %3 und mehr suchen", u"Search for %1, %2, %3 and more",
              u"Rechercher %1, %2, %3 et plus", u"Cerca %1, %2, %3 e altro")
        .arg(p, e, d);
}

SearchInput::SearchInput(AppScope& scope, const SearchFamilyKey& searchKey, int tenantId, Params params,
                         QWidget* parent)
    : QWidget(parent), m_notifier(scope.read(inputSearchProvider, SearchInputKey{searchKey, tenantId})),
      m_params(std::move(params)), m_progress(new QProgressBar(this)), m_box(new QWidget(this)),
      m_edit(new QLineEdit(m_box)), m_buttonBox(new QWidget(m_box)),
      m_filter(makeButton(m_buttonBox, "searchFilterButton",
                          [this] {
                              if (m_params.onFilterPressed)
                                  m_params.onFilterPressed();
                          })),
      m_run(makeButton(m_buttonBox, "searchRunButton", [this] { submit(); })),
      m_reset(makeButton(m_buttonBox, "searchResetButton", [this] { clearSearch(); })),
      m_failure(new FailedLoadView(scope, m_box, FailedLoadView::Shape::line)),
      m_widthAnimation(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("searchInput"));
    m_progress->setObjectName(QStringLiteral("searchInputProgress"));
    // An empty range turns the bar into a busy indicator without a percentage.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setFixedSize(kLoadingWidth, 4);
    m_failure->setObjectName(QStringLiteral("searchInputFailure"));
    m_edit->setObjectName(QStringLiteral("searchInputEdit"));
    m_edit->setFrame(false);
    m_edit->installEventFilter(this);
    // Lets the text shrink to make room for the buttons when the bar is narrow.
    m_edit->setMinimumWidth(0);

    auto* buttons = new QHBoxLayout(m_buttonBox);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(0);
    buttons->addWidget(m_filter);
    buttons->addWidget(m_run);
    buttons->addWidget(m_reset);
    // The reset button shows only while the text has no focus. Taking the
    // click's focus itself keeps Qt from handing it to the field (its
    // nearest focusable ancestor), which would count as a click into the
    // text and open the recent searches.
    m_reset->setFocusPolicy(Qt::ClickFocus);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_edit, 1);
    row->addWidget(m_buttonBox);
    // Takes the text's place, so that the bar keeps its one row.
    row->addWidget(m_failure, 1);
    auto* column = new QVBoxLayout(m_box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(row);

    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(m_progress, 0, Qt::AlignVCenter);
    outer->addWidget(m_box);
    // Focus given to the whole field lands in the line edit, so hosts need not know about it.
    setFocusProxy(m_edit);
    setFocusPolicy(Qt::StrongFocus);

    m_widthAnimation->setDuration(kAnimationMs);
    m_widthAnimation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_widthAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { applyWidth(value.toInt()); });

    // setText() emits this signal too. Without the flag a query coming from the state would be
    // sent straight back to it as if it had been typed.
    connect(m_edit, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (m_writingFromState)
            return;
        m_notifier.setQuery(text);
        // The buttons and the width depend on the text itself, so they are brought up to date here
        // without relying on the notifier to report a change.
        refresh();
    });
    connect(m_edit, &QLineEdit::returnPressed, this, [this] { submit(); });
    // The text is taken over first, because refresh() reads it from the line edit to choose
    // buttons and width.
    connect(&m_notifier, &StateHolder::changed, this, [this] {
        syncFromState();
        refresh();
    });
    bindUi(this, [this] {
        const AppLocalizations& l10n = BuildContextX::l10n(this);
        const ColorScheme& colors = BuildContextX::colors(this);
        const QColor iconColor = toQColor(colors.onSurfaceVariant);
        m_filter->setIcon(materialIcon(QStringLiteral("tune"), kIconSize, iconColor));
        m_run->setIcon(materialIcon(QStringLiteral("arrow_forward"), kIconSize, iconColor));
        m_reset->setIcon(materialIcon(QStringLiteral("close"), kIconSize, iconColor));
        m_filter->setToolTip(l10n.pick(u"Filter", u"Filter", u"Filtre", u"Filtro"));
        m_run->setToolTip(
            l10n.pick(u"Suche ausführen", u"Run search", u"Lancer la recherche", u"Esegui la ricerca"));
        m_reset->setToolTip(l10n.pick(u"Suche zurücksetzen", u"Reset search", u"Réinitialiser la recherche",
                                      u"Reimposta la ricerca"));
        // The old icon has to go first, or each theme change would add another one. The list is a
        // copy, so removing from the line edit while going through it is fine.
        const auto actions = m_edit->actions();
        for (QAction* action : actions)
            m_edit->removeAction(action);
        m_edit->addAction(materialIcon(QStringLiteral("search"), kIconSize, iconColor),
                          QLineEdit::LeadingPosition);
        // Forces the text style to be set again; refresh() otherwise skips it while the validity
        // of the query is unchanged.
        m_styled = false;
        refresh();
    });
    syncFromState();
    refresh();
}

void SearchInput::forceRequestFocus() {
    // A line edit that is not on screen, as in the loading and failed forms or before the host is
    // shown, is left alone and the request is not kept for later.
    if (m_edit->isVisible())
        m_edit->setFocus(Qt::ShortcutFocusReason);
}

void SearchInput::setForceExpanded(bool expanded) {
    if (m_params.forceExpanded == expanded)
        return;
    m_params.forceExpanded = expanded;
    refresh();
}

// Spaces alone do not count: with "  " in it the field still narrows when it loses the focus and
// shows neither run nor reset.
bool SearchInput::hasText() const {
    return !m_edit->text().trimmed().isEmpty();
}

bool SearchInput::inputHasFocus() const {
    return m_edit->hasFocus();
}

// Text keeps the field wide after the focus has left, so a query stays readable.
bool SearchInput::isExpanded() const {
    return inputHasFocus() || m_params.forceExpanded || hasText();
}

// Asks isHidden() and not isVisible(): the latter is false for each button while the box or the
// window is not shown, and the width reserved for them would come out as 0.
int SearchInput::visibleButtons() const {
    return int(!m_filter->isHidden()) + int(!m_run->isHidden()) + int(!m_reset->isHidden());
}

bool SearchInput::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_edit) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            // The event is only observed. The line edit still gets the press and places its
            // cursor.
            if (m_form == Form::field && m_params.onTap)
                m_params.onTap();
            break;
        case QEvent::FocusIn:
        case QEvent::FocusOut: {
            // Only gaining the focus passes on its real reason; losing it is reported as
            // OtherFocusReason. The event is gone by the time the queued call runs, so the reason
            // is copied out now.
            const Qt::FocusReason reason = event->type() == QEvent::FocusIn
                                               ? static_cast<QFocusEvent*>(event)->reason()
                                               : Qt::OtherFocusReason;
            // After the line edit took the change in.
            QMetaObject::invokeMethod(
                this,
                [this, reason] {
                    refresh();
                    if (m_params.onFocusChanged)
                        m_params.onFocusChanged(reason);
                },
                Qt::QueuedConnection);
            break;
        }
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SearchInput::syncFromState() {
    const AsyncValue<SearchInputState>& async = m_notifier.state();
    if (!async.hasValue())
        return;
    const QString& query = async.value().query();
    // While the user types, the state returns the text the field already has. Leaving here keeps
    // the cursor where it is; setText() would throw it to the end in the middle of an edit.
    if (query == m_edit->text())
        return;
    m_writingFromState = true;
    m_edit->setText(query);
    m_edit->setCursorPosition(int(query.size()));
    m_writingFromState = false;
}

// Can be called at any time and as often as needed: the hint, the style and the width are changed
// only when they differ. The loading and failed forms return early, since only the field form may
// read the state's value.
void SearchInput::refresh() {
    const AsyncValue<SearchInputState>& async = m_notifier.state();
    const AppLocalizations& l10n = BuildContextX::l10n(this);
    m_form = async.isLoading() ? Form::loading : async.hasError() ? Form::failed : Form::field;
    m_progress->setVisible(m_form == Form::loading);
    m_box->setVisible(m_form != Form::loading);
    m_failure->setVisible(m_form == Form::failed);
    m_edit->setVisible(m_form != Form::failed);
    const bool desktop = BuildContextX::isDesktopLayout(this);
    if (m_form == Form::loading) {
        // A running animation would go on overwriting the loading width, so it is stopped and the
        // width set directly.
        m_widthAnimation->stop();
        m_targetWidth = kLoadingWidth;
        applyWidth(kLoadingWidth);
        return;
    }
    if (m_form == Form::failed) {
        m_failure->setFailure(&SearchPanelTexts::searchFailed, async.failure());
        m_buttonBox->hide();
        animateWidth(kWideWidth);
        return;
    }
    const SearchInputState& state = async.value();
    const bool focused = inputHasFocus();
    const bool text = hasText();
    const bool expanded = isExpanded();
    const QString hint = !expanded ? SearchInputTexts::shortcutHint(l10n)
                         : state.selectedCategory()
                             ? SearchInputTexts::categoryHint(l10n, SearchResultMapper::searchCategoryLabel(
                                                                        l10n, *state.selectedCategory()))
                             : SearchInputTexts::allCategoriesHint(l10n);
    if (hint != m_edit->placeholderText())
        m_edit->setPlaceholderText(hint);
    m_filter->setVisible(desktop && expanded);
    // Run and reset exclude each other, and the focus decides. On a desktop layout "ab" with focus
    // shows filter and run, and without focus filter and reset: two buttons either way, so the
    // text does not shift. Elsewhere it is one button either way.
    m_run->setVisible(text && focused);
    m_reset->setVisible(text && !focused);
    const int buttons = visibleButtons();
    m_buttonBox->setVisible(buttons > 0);
    m_buttonBox->setFixedWidth(buttons * kButtonWidth);

    // Restyled only when it changes: typing should not relayout the field.
    const bool invalid = state.hasInvalidQueryFilter();
    if (!m_styled || invalid != m_styledInvalid) {
        TextStyle style = BuildContextX::textStyle(this, UITextRole::body, UIRegion::search);
        if (invalid)
            style.color = BuildContextX::colors(this).error;
        applyTextStyle(m_edit, style);
        m_styled = true;
        m_styledInvalid = invalid;
    }
    animateWidth(expanded ? kWideWidth : kNarrowWidth);
}

void SearchInput::animateWidth(int width) {
    // refresh() asks for a width on each keystroke. Without this check each one would restart the
    // animation that is already heading there.
    if (width == m_targetWidth)
        return;
    m_targetWidth = width;
    m_widthAnimation->stop();
    // Nobody sees an animation while hidden, and the final width is then right from the first
    // layout on.
    if (!isVisible()) {
        applyWidth(width);
        return;
    }
    // Starts from the width of the moment, so a change of direction halfway goes on from there
    // without a jump.
    m_widthAnimation->setStartValue(this->width());
    m_widthAnimation->setEndValue(width);
    m_widthAnimation->start();
}

void SearchInput::applyWidth(int width) {
    // The cap is applied here and not to the target, so m_targetWidth remembers the width that is
    // wanted. With a target of 400, a limit of 300 gives 300, and raising the limit to 500 gives
    // 400 again.
    setFixedWidth(std::min(width, m_widthLimit));
}

void SearchInput::setWidthLimit(int limit) {
    if (limit == m_widthLimit)
        return;
    m_widthLimit = limit;
    // A running animation needs no help, as its next value passes through applyWidth() with the
    // new limit. Without a target there is no width to apply yet.
    if (m_widthAnimation->state() != QAbstractAnimation::Running && m_targetWidth > 0)
        applyWidth(m_targetWidth);
}

void SearchInput::submit() {
    // Enter and the run button both end here. While the search is loading or failed, nothing is
    // submitted.
    if (m_form == Form::field && m_params.onSubmitted)
        m_params.onSubmitted(m_edit->text());
}

void SearchInput::clearSearch() {
    // Emptying the text emits textChanged, so the notifier first gets an empty query through
    // setQuery() and is then cleared as a whole.
    m_edit->clear();
    m_notifier.clear();
}

} // namespace orv
