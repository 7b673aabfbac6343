/*
 * Keeps the four-level choice of project, structure, segment and article for the live timer and
 * hands it on once the user confirms. A pick in the shared drop-downs comes back through the
 * callbacks set in refresh, clears the levels below it, fills levels with a single entry and
 * refreshes the fields and buttons. Confirm passes the finished choice to onSelected and closes
 * the dialog when that reports the end. The lists in the parameters stay unchanged; the narrowed
 * ones are worked out anew from the current ids.
 */
#include "modules/worktime/presentation/work_input_live/worktime_live_project_selector.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "modules/worktime/presentation/work_input/worktime_project_selector.h"
#include "shared/dialogs/widgets/app_dialog.h"

namespace orv {

namespace {

// Whether the id is set and among the records. An unset id counts as not held, even when the list
// is empty.
template <class T> bool holds(const QList<T>& records, std::optional<int> id) {
    if (!id)
        return false;
    return std::any_of(records.begin(), records.end(), [&](const T& r) { return r.id == *id; });
}

// Copies the records that keep accepts, in their given order.
template <class T, class Keep> QList<T> filtered(const QList<T>& records, Keep keep) {
    QList<T> out;
    for (const T& r : records) {
        if (keep(r))
            out.append(r);
    }
    return out;
}

} // namespace

// The ids are read from m_params, not from params, which has been moved from by then. This relies
// on m_params being declared before them in the class. The fields start with empty parameters and
// get the real ones from refresh.
WorktimeLiveProjectSelector::WorktimeLiveProjectSelector(Params params, std::function<void()> close,
                                                         QWidget* parent)
    : QWidget(parent), m_params(std::move(params)), m_close(std::move(close)),
      m_projectId(m_params.projectId), m_structureId(m_params.structureId), m_segmentId(m_params.segmentId),
      m_articleId(m_params.articleId), m_fields(new WorktimeProjectSelector({}, this)),
      m_cancel(new QPushButton(this)), m_confirm(new QPushButton(this)) {
    setObjectName(QStringLiteral("worktimeLiveProjectSelector"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(0);
    column->addWidget(m_fields);
    column->addSpacing(20);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addWidget(m_cancel);
    buttons->addStretch(1);
    buttons->addWidget(m_confirm);
    column->addLayout(buttons);
    m_cancel->setObjectName(QStringLiteral("worktimeLiveSelectorCancel"));
    m_confirm->setObjectName(QStringLiteral("worktimeLiveSelectorConfirm"));
    for (QPushButton* b : {m_cancel, m_confirm})
        b->setCursor(Qt::PointingHandCursor);
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (m_close)
            m_close();
    });
    connect(m_confirm, &QPushButton::clicked, this, &WorktimeLiveProjectSelector::confirm);
    bindUi(this, [this] { applyTexts(); });
    refresh();
}

// Empty while no project is chosen, so the levels below offer nothing either.
QList<ProjectStructureModel> WorktimeLiveProjectSelector::_structures() const {
    return filtered(m_params.structures, [this](const ProjectStructureModel& s) {
        return m_projectId && s.projectId == *m_projectId;
    });
}

QList<ProjectSegmentModel> WorktimeLiveProjectSelector::_segments() const {
    return filtered(m_params.segments, [this](const ProjectSegmentModel& s) {
        return m_structureId && s.projectStructureId == *m_structureId;
    });
}

// An article hangs on both levels: it must match the chosen structure and the chosen segment.
QList<ProjectArticleModel> WorktimeLiveProjectSelector::_articles() const {
    return filtered(m_params.articles, [this](const ProjectArticleModel& a) {
        return m_structureId && m_segmentId && a.projectStructureId == *m_structureId &&
               a.projectSegmentId == *m_segmentId;
    });
}

// Each id is looked up in the list already narrowed by the levels above. With project 3 chosen, a
// structure of project 4 is not in _structures(), so a mismatched initial choice cannot be
// confirmed.
bool WorktimeLiveProjectSelector::_isComplete() const {
    return holds(m_params.projects, m_projectId) && holds(_structures(), m_structureId) &&
           holds(_segments(), m_segmentId) && holds(_articles(), m_articleId);
}

// The lower levels are cleared before the single entries are filled, since their old ids belong to
// the former project. A project with one structure that has two segments ends with the structure
// set and segment and article open. The fields are refreshed once, with the settled choice.
void WorktimeLiveProjectSelector::_selectProject(std::optional<int> id) {
    m_projectId = id;
    m_structureId.reset();
    m_segmentId.reset();
    m_articleId.reset();
    _selectSingleStructure();
    refresh();
}

void WorktimeLiveProjectSelector::_selectStructure(std::optional<int> id) {
    m_structureId = id;
    m_segmentId.reset();
    m_articleId.reset();
    _selectSingleSegment();
    refresh();
}

void WorktimeLiveProjectSelector::_selectSegment(std::optional<int> id) {
    m_segmentId = id;
    m_articleId.reset();
    _selectSingleArticle();
    refresh();
}

void WorktimeLiveProjectSelector::_selectArticle(std::optional<int> id) {
    m_articleId = id;
    refresh();
}

// Fills downwards: a filled structure goes on to its segments and from there to the articles, and
// the chain stops at the first level that offers none or several.
void WorktimeLiveProjectSelector::_selectSingleStructure() {
    const QList<ProjectStructureModel> offered = _structures();
    if (offered.size() != 1)
        return;
    m_structureId = offered.first().id;
    _selectSingleSegment();
}

void WorktimeLiveProjectSelector::_selectSingleSegment() {
    const QList<ProjectSegmentModel> offered = _segments();
    if (offered.size() != 1)
        return;
    m_segmentId = offered.first().id;
    _selectSingleArticle();
}

void WorktimeLiveProjectSelector::_selectSingleArticle() {
    const QList<ProjectArticleModel> offered = _articles();
    if (offered.size() == 1)
        m_articleId = offered.first().id;
}

// Pushes the whole choice with freshly narrowed lists into the fields, so it must run after each
// change of an id or of m_confirming. While a confirmed choice is being carried out, both buttons
// stay disabled.
void WorktimeLiveProjectSelector::refresh() {
    m_fields->setParams({
        m_params.projects,
        _structures(),
        _segments(),
        _articles(),
        m_projectId,
        m_structureId,
        m_segmentId,
        m_articleId,
        [this](std::optional<int> id) { _selectProject(id); },
        [this](std::optional<int> id) { _selectStructure(id); },
        [this](std::optional<int> id) { _selectSegment(id); },
        [this](std::optional<int> id) { _selectArticle(id); },
    });
    m_confirm->setEnabled(!m_confirming && _isComplete());
    m_cancel->setEnabled(!m_confirming);
}

void WorktimeLiveProjectSelector::applyTexts() {
    const AppLocalizations& l10n = BuildContextX::l10n(this);
    m_cancel->setText(l10n.pick(u"Abbrechen", u"Cancel", u"Annuler", u"Annulla"));
    // With a timer the confirmation moves it to another project; without one it only picks the
    // project.
    m_confirm->setText(m_params.timerExists
                           ? l10n.pick(u"Wechseln", u"Switch", u"Changer", u"Cambia")
                           : l10n.pick(u"Auswählen", u"Select", u"Sélectionner", u"Seleziona"));
    applyButtonStyle(m_cancel, BuildContextX::outlinedButtonStyle(m_cancel, UIRegion::dialog));
    applyButtonStyle(m_confirm, BuildContextX::filledButtonStyle(m_confirm, UIRegion::dialog));
}

// The early return also makes the dereferences below valid, as a complete choice has all four ids
// set. m_confirming is not reset, because the dialog closes once the choice was carried out.
void WorktimeLiveProjectSelector::confirm() {
    if (m_confirming || !_isComplete())
        return;
    m_confirming = true;
    refresh();
    const LiveProjectChoice choice{*m_projectId, *m_structureId, *m_segmentId, *m_articleId};
    // The switch may end after the dialog was dismissed and this widget deleted; finished then
    // does nothing.
    QPointer<WorktimeLiveProjectSelector> alive(this);
    auto finished = [alive] {
        if (alive && alive->m_close)
            alive->m_close();
    };
    if (m_params.onSelected)
        m_params.onSelected(choice, m_params.timerExists, finished);
    else
        finished();
}

void showWorktimeLiveProjectSelector(QWidget* context, WorktimeLiveProjectSelector::Params params) {
    // The body closes the dialog through the handle the dialog hands out.
    auto closer = std::make_shared<std::function<void()>>();
    // The body has to exist before the dialog and its handle do, so it gets a shared slot that is
    // filled when the dialog hands out the handle. Until then the slot is empty and closing does
    // nothing.
    auto* body = new WorktimeLiveProjectSelector(std::move(params), [closer] {
        if (*closer)
            (*closer)();
    });
    showAppDialog<bool>(
        context, body, AppDialogOptions{std::nullopt, true},
        [closer](const AppDialogHandle<bool>& handle) {
            *closer = [handle] { handle.dismiss(); };
            // No dialog buttons, as the body brings its own cancel and confirm.
            return QList<QAbstractButton*>{};
        },
        Callback<std::optional<bool>>{});
}

} // namespace orv
