/*
 * Runs the entry block from loading to saving. After the deferred load(), each change of the
 * tenant's input state comes back through render(), which shows progress, a failure or the page.
 * The first value after a load also goes through takeLoadedValues(), which sets what save() will
 * send and raises the form version that makes showInputs() build a new work form. Project picks go
 * to the state holder and return as a change, so the drop-downs follow the state and not the other
 * way round.
 */
#include "modules/worktime/presentation/work_input/worktime_input_content.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "core/components/widgets/load_state_view.h"
#include "core/messages/app_message_bus.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "modules/worktime/presentation/work_input/time_off_form.h"
#include "modules/worktime/presentation/work_input/work_form.h"
#include "modules/worktime/presentation/work_input/worktime_input_texts.h"
#include "modules/worktime/presentation/work_input/worktime_project_selector.h"
#include "modules/worktime/services/saving/hour_entry_actions.h"
#include "modules/worktime/state/input/worktime_input.h"

namespace orv {

namespace {

constexpr int kBlockGap = 16;
constexpr int kSaveHeight = 44;

// Returns a copy of the first record with this id, so it stays valid when a pick replaces the
// list. A missing list, a missing id and an unknown id all give nullopt.
template <class T> std::optional<T> withId(const std::optional<QList<T>>& list, std::optional<int> id) {
    if (!list || !id)
        return std::nullopt;
    for (const T& record : *list) {
        if (record.id == *id)
            return record;
    }
    return std::nullopt;
}

template <class T> std::optional<int> idOf(const std::optional<T>& record) {
    return record ? std::optional<int>(record->id) : std::nullopt;
}

QLabel* centredLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

} // namespace

// The initialisers run in the order of the header's fields, and several use earlier ones: m_page
// comes before m_dropDowns, and m_dropDowns before the label and the selector inside it. Moving a
// field in the header can hand a widget a parent that is not yet set.
WorktimeInputContent::WorktimeInputContent(AppScope& scope, int tenantId, int hourDataId,
                                           const QDateTime& date, HourEntryType type,
                                           std::function<void(bool)> close, QWidget* parent,
                                           std::optional<HourModel> preset, HourSaveHook saveHook)
    : QWidget(parent), m_scope(scope), m_tenantId(tenantId), m_hourDataId(hourDataId), m_date(date),
      m_type(type), m_close(std::move(close)), m_preset(std::move(preset)), m_saveHook(std::move(saveHook)),
      m_input(scope.watch(worktimeInputProvider, tenantId)),
      m_actions(scope.watch(hourEntryActionsProvider, tenantId)),
      m_state(new LoadStateView(scope, &WorktimeInputTexts::formLoadFailed, this)), m_page(new QWidget),
      m_column(new QVBoxLayout(m_page)), m_dropDowns(new QWidget(m_page)),
      m_noProjects(centredLabel(m_dropDowns)),
      m_selector(new WorktimeProjectSelector(WorktimeProjectSelector::Params{}, m_dropDowns)),
      m_inputs(new QWidget(m_page)), m_inputsColumn(new QVBoxLayout(m_inputs)),
      m_save(new QPushButton(m_page)) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_state);
    m_state->addPage(m_page);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(kBlockGap);

    auto* dropDownColumn = new QVBoxLayout(m_dropDowns);
    dropDownColumn->setContentsMargins(0, 0, 0, 0);
    dropDownColumn->addWidget(m_noProjects);
    dropDownColumn->addWidget(m_selector);
    m_column->addWidget(m_dropDowns);

    m_inputsColumn->setContentsMargins(0, 0, 0, 0);
    m_column->addWidget(m_inputs);

    m_save->setMinimumHeight(kSaveHeight);
    m_save->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_save->setCursor(Qt::PointingHandCursor);
    m_column->addWidget(m_save);
    m_column->addStretch(1);
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });

    connect(m_input.get(), &StateHolder::changed, this, [this] { render(); });
    bindUi(this, [this] {
        const AppLocalizations& l = BuildContextX::l10n(this);
        m_noProjects->setText(WorktimeInputTexts::noProjects(l));
        m_save->setText(WorktimeInputTexts::save(l));
        ButtonStyle style = BuildContextX::filledButtonStyle(this, UIRegion::dialog);
        style.labelStyle = style.labelStyle.withSize(16, 1.2);
        style.labelStyle.fontWeight = 600;
        applyButtonStyle(m_save, style);
        // Fully rounded ends.
        m_save->setStyleSheet(QStringLiteral("QPushButton { border-radius: %1px; }").arg(kSaveHeight / 2));
        // A language change has to reach this label here, since showInputs() does not rebuild it
        // while the kind stays the same.
        if (m_chooseArticle)
            m_chooseArticle->setText(WorktimeInputTexts::chooseArticle(l));
        render();
    });
    // Loads once the block stands, so that its first frame is the
    // progress indicator rather than another entry's values.
    QTimer::singleShot(0, this, [this] { load(); });
}

WorktimeInputContent::~WorktimeInputContent() = default;

// isVisibleTo() asks whether the selector would show if this block did, so the answer holds before
// the window is on screen. A hidden area around it counts as hidden too.
WorktimeProjectSelector* WorktimeInputContent::projectSelector() const {
    return m_selector->isVisibleTo(this) ? m_selector : nullptr;
}

QPushButton* WorktimeInputContent::saveButton() const {
    return m_save->isVisibleTo(this) ? m_save : nullptr;
}

QString WorktimeInputContent::noticeText() const {
    if (const QString failure = m_state->failureText(); !failure.isEmpty())
        return failure;
    // With an empty project list and no article both labels can be up; the project text then wins.
    if (m_noProjects->isVisibleTo(this) && m_dropDowns->isVisibleTo(this))
        return m_noProjects->text();
    if (m_chooseArticle && m_chooseArticle->isVisibleTo(this))
        return m_chooseArticle->text();
    return QString();
}

// Waits for the holder's first value, then asks for this entry. Each change uses up the
// single-shot connection, and a holder that is still loading gets a new one.
void WorktimeInputContent::load() {
    // The form's first value comes from its build; a holder still building
    // calls back when it is done.
    if (m_input->state().isLoading()) {
        connect(
            m_input.get(), &StateHolder::changed, this, [this] { load(); }, Qt::SingleShotConnection);
        return;
    }
    // Both flags are set before loadData(), because a change it publishes at once runs render(),
    // which must take that value as a loaded one.
    m_loaded = true;
    m_fresh = true;
    // Its values are taken by render(), here or when a failed load loads
    // again.
    m_input->loadData(m_hourDataId, m_date, m_preset);
    render();
}

// Starts a new form version from a load's values. m_fresh is cleared first, because the selects
// below publish, and a render() they cause would otherwise come back here again. The kilometres
// and the remark are copied before the selects, which may replace the state they are read from.
void WorktimeInputContent::takeLoadedValues(const WorktimeInputState& state) {
    m_fresh = false;
    m_km = state.initialKm;
    m_comment = state.initialComment;
    ++m_formVersion;
    // Id 0 is a new entry; an existing one keeps the article it was loaded with.
    if (m_hourDataId == 0) {
        if (m_type == HourEntryType::holiday)
            m_input->trySelectHoliday();
        else if (m_type == HourEntryType::absence)
            m_input->trySelectAbsence();
    }
}

void WorktimeInputContent::render() {
    if (!m_loaded) {
        m_state->showProgress();
        return;
    }
    const WorktimeInputState* value = m_state->settle(m_input->state());
    if (!value) {
        // The next value is a load's: the form starts from it.
        m_fresh = true;
        clearInputs();
        return;
    }
    if (m_fresh) {
        // The picks publish and so show the form; without one it shows here.
        takeLoadedValues(*value);
        // Asks the holder again instead of using value, which the selects may have outdated.
        // m_fresh has been cleared, which ends the recursion.
        return render();
    }
    m_state->showPage(m_page);
    showValue(*value);
}

// Goes by the type the block was opened with, not by the chosen article. A locked existing absence
// has an id other than 0 and so does not count.
bool WorktimeInputContent::isNewTimeOff(const WorktimeInputState& state) const {
    return state.hourDataId == 0 && m_type != HourEntryType::work;
}

void WorktimeInputContent::showValue(const WorktimeInputState& s) {
    m_dropDowns->show();
    const bool noProjects = s.projectList.isEmpty();
    m_noProjects->setVisible(noProjects);
    m_selector->setVisible(!noProjects);
    if (!noProjects) {
        // Each pick is looked up in the lists of the state current then;
        // an id it does not offer changes nothing.
        WorktimeInput* input = m_input.get();
        // Builds the handler of one level from a reader of its list and the select method to call.
        // The project reader wraps its plain list in an optional, because the other three lists
        // are optional and withId() takes that form.
        const auto pickIn = [input](auto listOf, auto select) {
            return [input, listOf, select](std::optional<int> id) {
                const std::optional<WorktimeInputState> current = input->state().valueOrNull();
                if (!current)
                    return;
                if (const auto record = withId(listOf(*current), id))
                    (input->*select)(*record);
            };
        };
        // A level without a list is passed as an empty one, which the selector shows as a disabled
        // box.
        m_selector->setParams({
            .projects = s.projectList,
            .structures = s.projectStructureList.value_or(QList<ProjectStructureModel>()),
            .segments = s.projectSegmentList.value_or(QList<ProjectSegmentModel>()),
            .articles = s.projectArticleList.value_or(QList<ProjectArticleModel>()),
            .projectId = idOf(s.selectedProject),
            .structureId = idOf(s.selectedProjectStructure),
            .segmentId = idOf(s.selectedProjectSegment),
            .articleId = idOf(s.selectedProjectArticle),
            .onProject = pickIn([](const WorktimeInputState& c) { return std::optional(c.projectList); },
                                &WorktimeInput::selectProject),
            .onStructure = pickIn([](const WorktimeInputState& c) { return c.projectStructureList; },
                                  &WorktimeInput::selectProjectStructure),
            .onSegment = pickIn([](const WorktimeInputState& c) { return c.projectSegmentList; },
                                &WorktimeInput::selectProjectSegment),
            .onArticle = pickIn([](const WorktimeInputState& c) { return c.projectArticleList; },
                                &WorktimeInput::selectProjectArticle),
        });
    }
    // A locked entry is shown, not changed.
    m_dropDowns->setEnabled(s.isEditable);

    showInputs(s);
    m_inputs->show();
    // A new time-off booking keeps its range usable: picking days inside
    // the booking window is what unlocks it.
    m_inputs->setEnabled(s.isEditable || isNewTimeOff(s));

    // A new time-off booking that is not yet editable has a usable form but no button; the button
    // appears once the state turns editable.
    m_save->setVisible(s.isEditable);
    // A render during a running save must not free the button again.
    m_save->setEnabled(!m_saving);
}

// Picks the form for the article and keeps the present one while it still fits. Example: the first
// load makes m_formVersion 1 and the work form is built with m_inputVersion 1. A later pick of a
// time leaves both at 1 and the form stays; a second load makes the version 2 and the form is
// replaced.
void WorktimeInputContent::showInputs(const WorktimeInputState& s) {
    InputKind kind = InputKind::chooseArticle;
    // Time off is tested first, so an article of type "ferien" gets that form even when it is
    // marked "produktiv". An article that fits neither group leaves the request to choose one.
    if (const std::optional<ProjectArticleModel>& a = s.selectedProjectArticle) {
        if (a->txtSysWorktype == QLatin1String("ferien") || a->txtSysProductiv == QLatin1String("absenz"))
            kind = InputKind::timeOff;
        else if (a->txtSysProductiv == QLatin1String("produktiv") ||
                 a->txtSysProductiv == QLatin1String("unproduktiv"))
            kind = InputKind::work;
    }
    // The work form is made anew for freshly loaded values, so its text
    // fields start from them; otherwise the forms follow the state
    // themselves.
    if (kind == m_inputKind && (kind != InputKind::work || m_inputVersion == m_formVersion))
        return;
    clearInputs();
    m_inputKind = kind;
    m_inputVersion = m_formVersion;
    switch (kind) {
    case InputKind::work: {
        const int interval = s.config ? s.config->timeMinuteIntervalInput : 1;
        // The handler keeps only the two typed values; the form's picks are in the tenant's state
        // already.
        m_workForm = new WorkForm(
            m_scope, m_tenantId,
            [this](int km, const QString& comment) {
                m_km = km;
                m_comment = comment;
            },
            s, interval, m_inputs);
        m_inputsColumn->addWidget(m_workForm);
        m_workForm->show();
        break;
    }
    case InputKind::timeOff:
        m_timeOffForm = new TimeOffForm(m_scope, m_tenantId, s, m_date, m_date, m_inputs);
        m_inputsColumn->addWidget(m_timeOffForm);
        m_timeOffForm->show();
        break;
    case InputKind::chooseArticle:
    case InputKind::none:
        m_chooseArticle = new QLabel(WorktimeInputTexts::chooseArticle(BuildContextX::l10n(this)), m_inputs);
        m_inputsColumn->addWidget(m_chooseArticle);
        m_chooseArticle->show();
        break;
    }
}

void WorktimeInputContent::clearInputs() {
    // Never called from inside a form: picks in the forms keep the article.
    delete m_workForm;
    delete m_timeOffForm;
    delete m_chooseArticle;
    // The pointers must be null after the delete: the accessors hand them out, and the next call
    // would delete them a second time.
    m_workForm = nullptr;
    m_timeOffForm = nullptr;
    m_chooseArticle = nullptr;
    // showInputs() does not choose none itself, so the next value is sure to build its form.
    m_inputKind = InputKind::none;
}

void WorktimeInputContent::save() {
    // One save at a time: a double click must not book the entry twice.
    if (m_saving)
        return;
    // Set before the call, so that an answer given at once still leaves the flag cleared.
    m_saving = true;
    m_save->setEnabled(false);
    m_actions->saveInput(
        m_comment.value_or(QString()), m_km.value_or(0), this,
        [this](HourEntrySaveResult result) {
            m_saving = false;
            m_save->setEnabled(true);
            if (result.first) {
                // The owner may take the block away in this call, so no member is touched after
                // it.
                if (m_close)
                    m_close(true);
                return;
            }
            // A refused save leaves the form and its values in place, with the button free for
            // another try.
            m_scope.read(appMessageBusProvider).error(result.second, {.persistent = false});
        },
        m_saveHook);
}

} // namespace orv
