/*
 * Shows the form for worked time and rebuilds its upper part when the shared state, the
 * authorizations or the side of the width threshold changes. The lower part, kilometres and
 * remark, is created once and kept, so text typed there survives a rebuild. Times and switches go
 * to m_input and come back through its changed signal as a new m_state, from which refresh()
 * builds a fresh section. Kilometres and remark take another way: report() hands them to the
 * m_onChanged callback.
 */
#include "modules/worktime/presentation/work_input/work_form.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "core/components/widgets/app_text_field.h"
#include "core/components/widgets/switch_button.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "modules/worktime/presentation/work_input/time_field_button.h"
#include "modules/worktime/presentation/work_input/window_width_watch.h"
#include "modules/worktime/presentation/work_input/worktime_input_texts.h"
#include "modules/worktime/state/input/worktime_input.h"
#include "shared/controls/time_picker/widgets/super_time_picker.h"

namespace orv {

namespace {

constexpr int kFormGap = 12;
constexpr int kRemarkMinLines = 4;
constexpr int kRemarkMaxLines = 6;

using Level = WorktimeAuthorizationLevel;

// total leaves the switch and shares the last return with any value outside the enum.
TimeOfDay timeOf(const WorktimeInputState& state, WorkForm::TimeField field) {
    switch (field) {
    case WorkForm::TimeField::start:
        return state.startTime;
    case WorkForm::TimeField::end:
        return state.endTime;
    case WorkForm::TimeField::breakTime:
        return state.breakDuration;
    case WorkForm::TimeField::total:
        break;
    }
    return state.totalHours;
}

// A text with a switch at the row's right end.
QWidget* switchRow(QWidget* context, QLabel* text, SwitchButton* toggle) {
    // text and toggle may arrive without a parent; adding them to the layout makes them children
    // of row.
    auto* row = new QWidget(context);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(text, 1);
    layout->addWidget(toggle, 0, Qt::AlignRight | Qt::AlignVCenter);
    return row;
}

} // namespace

// minuteInterval is taken once here, while m_state is replaced by each new state that holds a
// value. The width watch calls refresh() because the arrangement of the time fields depends on the
// window's width.
WorkForm::WorkForm(AppScope& scope, int tenantId, ChangeHandler onChanged, const WorktimeInputState& state,
                   int minuteInterval, QWidget* parent)
    : QWidget(parent), m_tenantId(tenantId), m_onChanged(std::move(onChanged)), m_state(state),
      m_minuteInterval(minuteInterval), m_input(scope.watch(worktimeInputProvider, tenantId)),
      m_authorizations(scope.watch(worktimeAuthorizationsProvider, tenantId)),
      m_column(new QVBoxLayout(this)),
      m_width(new WindowWidthWatch(this, kDesktopRowWidth, [this] { refresh(); })) {
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(kFormGap);

    m_km = new AppTextField(QString(), this);
    // Filled before textChanged is connected below, so that the initial text does not run
    // report(); the same goes for the remark. Later states touch neither text, which keeps what
    // the user has typed.
    m_km->setText(QString::number(state.initialKm));
    // A hint for on-screen keyboards. It does not filter input, so kilometresOf() has to cope with
    // other text.
    m_km->lineEdit()->setInputMethodHints(Qt::ImhDigitsOnly);
    m_column->addWidget(m_km);

    m_commentLabel = new QLabel(this);
    m_comment = new QPlainTextEdit(this);
    m_comment->setPlainText(state.initialComment);
    // Tab moves to the next control instead of entering a tab character.
    m_comment->setTabChangesFocus(true);
    m_column->addWidget(m_commentLabel);
    m_column->addWidget(m_comment);
    // Takes the spare height, so that the controls stay together at the top.
    m_column->addStretch(1);

    connect(m_km, &AppTextField::textChanged, this, [this] { report(); });
    connect(m_comment, &QPlainTextEdit::textChanged, this, [this] { report(); });
    connect(m_input.get(), &StateHolder::changed, this, [this] {
        if (const std::optional<WorktimeInputState> s = m_input->state().valueOrNull()) {
            m_state = *s;
            refresh();
        }
    });
    // The authorizations decide which controls exist, so a change needs a rebuild and not just new
    // values.
    connect(m_authorizations.get(), &StateHolder::changed, this, [this] { refresh(); });

    bindUi(this, [this] {
        const AppLocalizations& l = BuildContextX::l10n(this);
        m_km->setLabel(WorktimeInputTexts::kilometres(l));
        m_km->lineEdit()->setPlaceholderText(WorktimeInputTexts::kilometresHint(l));
        m_commentLabel->setText(WorktimeInputTexts::remark(l));
        applyTextStyle(m_commentLabel, BuildContextX::textStyle(this, UITextRole::label, UIRegion::dialog));
        m_comment->setPlaceholderText(WorktimeInputTexts::remarkHint(l));
        // Height limits in text lines plus the space around them. With a line of 16, a frame width
        // of 1 and a margin of 4, frame is 2 + 8 = 10, which gives 4 * 16 + 10 = 74 to 6 * 16 + 10
        // = 106 px.
        const int line = m_comment->fontMetrics().lineSpacing();
        const int frame = 2 * m_comment->frameWidth() + int(2 * m_comment->document()->documentMargin());
        m_comment->setMinimumHeight(kRemarkMinLines * line + frame);
        m_comment->setMaximumHeight(kRemarkMaxLines * line + frame);
        refresh();
    });
}

WorkForm::~WorkForm() = default;

// Empty text, text that is no whole number and numbers too large for int count as 0: 120 stays
// 120, but 12,5 becomes 0.
int WorkForm::kilometresOf(const QString& text) {
    bool ok = false;
    const int km = text.toInt(&ok);
    return ok ? km : 0;
}

// Null when the current section does not show the field, such as start outside period mode. Do not
// keep the pointer, as the next refresh() replaces the buttons.
TimeFieldButton* WorkForm::timeField(TimeField field) const {
    return m_fields[int(field)];
}

// Both values are sent at each edit, so the receiver gets a full pair whichever of them changed.
void WorkForm::report() {
    if (m_onChanged)
        m_onChanged(kilometresOf(m_km->text()), m_comment->toPlainText());
}

// Builds the new section completely before it takes the old one's place. The first call finds no
// old section and inserts at index 0, above the kilometres.
void WorkForm::refresh() {
    const WorktimeAuthorizations& auth = m_authorizations->state();
    QWidget* section = buildTimeSection(m_state, auth);
    // replaceWidget() hands back the old section's layout item, which the caller has to delete.
    // The widget itself is not part of that item's deletion.
    if (m_timeSection) {
        // Later: a switch or picker of the old section may be what called.
        delete m_column->replaceWidget(m_timeSection, section);
        // The old section stays a child of the form until deleteLater() takes effect, so without
        // this it could show over the new one.
        m_timeSection->hide();
        m_timeSection->deleteLater();
    } else {
        m_column->insertWidget(0, section);
    }
    m_timeSection = section;
    // Shown now rather than when the layout gets round to it, so that the
    // new fields are there as soon as the state that made them.
    section->show();
    // none hides the field, write makes it editable, and a level in between shows it locked.
    m_km->setVisible(auth.travelCosts != Level::none);
    m_km->lineEdit()->setReadOnly(auth.travelCosts != Level::write);
}

// Returns a section that is a child of the form but in no layout yet; refresh() places it. On the
// way it also resets m_desktopRow, m_fields and the two switch pointers, so these describe the
// newest section.
QWidget* WorkForm::buildTimeSection(const WorktimeInputState& state, const WorktimeAuthorizations& auth) {
    const AppLocalizations& l = BuildContextX::l10n(this);
    auto* section = new QWidget(this);
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kFormGap);
    // The old controls are about to be deleted. Clearing the pointers first leaves null for those
    // the new section does not have.
    m_periodSwitch = nullptr;
    m_lunchSwitch = nullptr;
    for (TimeFieldButton*& f : m_fields)
        f = nullptr;

    const bool periodMode = state.uiHelperTimeSpacewithBreak;
    // The switch chooses between two ways of entry, so it appears when both are visible and works
    // when both are writable. With write on inputFromTo and less on inputHours it shows but is
    // disabled.
    if (auth.inputFromTo != Level::none && auth.inputHours != Level::none) {
        auto* text = new QLabel(WorktimeInputTexts::definePeriod(l));
        TextStyle style = BuildContextX::textStyle(this, UITextRole::body, UIRegion::dialog);
        style.fontWeight = 600;
        applyTextStyle(text, style);
        m_periodSwitch = new SwitchButton;
        m_periodSwitch->setValue(periodMode);
        m_periodSwitch->setEnabled(auth.inputFromTo == Level::write && auth.inputHours == Level::write);
        connect(m_periodSwitch, &SwitchButton::toggleRequested, this,
                [this](bool on) { m_input->toggleTimeSpaceWithBreak(on); });
        column->addWidget(switchRow(section, text, m_periodSwitch));
    }

    // In period mode the total is shown but locked. With write on both levels, period mode gives
    // three editable fields and a locked total; without it the total stands alone and is editable.
    const bool totalsEditable = auth.inputHours == Level::write && !periodMode;
    const bool periodEditable = auth.inputFromTo == Level::write;
    const bool periodShown = auth.inputFromTo != Level::none && periodMode;
    // atLeast() also records the side for the width watch, so it is needed at each rebuild.
    // Without it m_last would stay on the old side and further resizes would call refresh() again.
    m_desktopRow = m_width->atLeast();
    if (m_desktopRow) {
        auto* row = new QHBoxLayout;
        row->setSpacing(kFormGap);
        if (periodShown) {
            for (TimeField f : {TimeField::start, TimeField::end, TimeField::breakTime})
                row->addWidget(makeField(f, state, periodEditable), 1);
            row->addWidget(makeField(TimeField::total, state, totalsEditable), 1);
        } else {
            // The stretch weighs as much as three fields, so the total keeps about the right-hand
            // quarter it has in period mode.
            row->addStretch(3);
            row->addWidget(makeField(TimeField::total, state, totalsEditable), 1);
        }
        // The fields in row have no parent until here; adding row to column makes them children of
        // section.
        column->addLayout(row);
    } else {
        if (periodShown) {
            for (TimeField f : {TimeField::start, TimeField::end, TimeField::breakTime})
                column->addWidget(makeField(f, state, periodEditable));
        }
        column->addWidget(makeField(TimeField::total, state, totalsEditable));
    }

    if (auth.lunch != Level::none) {
        auto* text = new QLabel(WorktimeInputTexts::lunch(l));
        applyTextStyle(text,
                       BuildContextX::textStyle(this, UITextRole::body, UIRegion::dialog).withSize(16, 1.4));
        m_lunchSwitch = new SwitchButton;
        m_lunchSwitch->setValue(state.isLunch);
        // Without write the switch still shows the value but cannot be operated.
        m_lunchSwitch->setEnabled(auth.lunch == Level::write);
        connect(m_lunchSwitch, &SwitchButton::toggleRequested, this,
                [this](bool on) { m_input->toggleLunch(on); });
        column->addWidget(switchRow(section, text, m_lunchSwitch));
    }
    return section;
}

QString WorkForm::labelOf(TimeField field) const {
    const AppLocalizations& l = BuildContextX::l10n(this);
    switch (field) {
    case TimeField::start:
        return WorktimeInputTexts::from(l);
    case TimeField::end:
        return WorktimeInputTexts::to(l);
    case TimeField::breakTime:
        return WorktimeInputTexts::breakTime(l);
    case TimeField::total:
        return WorktimeInputTexts::workingHours(l);
    }
    return QString();
}

// The button is created without a parent because the layout it goes into supplies one. It is
// stored under its enum value, where timeField() looks it up.
TimeFieldButton* WorkForm::makeField(TimeField field, const WorktimeInputState& state, bool enabled) {
    TimeFieldButton* button = buildTimeFieldButton(
        nullptr, labelOf(field), enabled, [this, field] { openPicker(field); }, timeOf(state, field));
    m_fields[int(field)] = button;
    return button;
}

void WorkForm::openPicker(TimeField field) {
    // The form, not the field, hears the answer: a new state rebuilds the
    // fields.
    showCustomTimePicker(this, labelOf(field), m_minuteInterval, timeOf(m_state, field).toQTime(),
                         [this, field](QTime picked) {
                             const TimeOfDay time = TimeOfDay::fromQTime(picked);
                             // The pick goes to m_input and not to m_state or the button. Both
                             // follow through the changed signal, so the form shows what the state
                             // made of the pick.
                             switch (field) {
                             case TimeField::start:
                                 m_input->selectedStartTime(time);
                                 break;
                             case TimeField::end:
                                 m_input->selectedEndTime(time);
                                 break;
                             case TimeField::breakTime:
                                 m_input->selectedBreakTime(time);
                                 break;
                             case TimeField::total:
                                 m_input->selectedTotalHours(time);
                                 break;
                             }
                         });
}

} // namespace orv
