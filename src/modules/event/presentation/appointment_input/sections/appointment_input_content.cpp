/*
 * Runs the appointment editor: it ties the input state, the appointment list and the save and
 * delete actions to the form, the detail tab and the buttons. With a tenant, build makes the
 * widgets and connects the three sources to render, which derives the whole visible state anew at
 * each change. The actions talk back through the host methods at the end, for confirmations, the
 * form tab and the room selection. Without a tenant there is just a progress bar and the other
 * members stay null, which is why several methods check them.
 */
#include "modules/event/presentation/appointment_input/sections/appointment_input_content.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>

#include "core/session/session_manager.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "modules/event/models/appointment_period.h"
#include "modules/event/presentation/appointment_input/appointment_input_texts.h"
#include "modules/event/presentation/appointment_input/tabs/appointment_detail_tab.h"
#include "modules/event/presentation/appointment_input/tabs/appointment_tab.h"
#include "modules/event/state/event_lists.h"
#include "shared/dialogs/widgets/question_dialogs.h"

namespace orv {

AppointmentEditorIdentity signedInEditorIdentity(AppScope& scope) {
    AppointmentEditorIdentity identity;
    const SessionManager& session = scope.read(sessionManagerProvider);
    // Without a session value the defaults stay: no tenant and user 0.
    if (session.state().hasValue()) {
        identity.userId = session.state().value().userId;
        identity.tenantId = session.activeTenantId();
    }
    return identity;
}

namespace {

constexpr int kButtonGap = 8;

// Takes every pointer event over the tab pages while an action runs; keys
// still reach the focused field.
class PointerBlocker : public QWidget {
public:
    explicit PointerBlocker(QWidget* parent) : QWidget(parent) {
        hide();
        // The blocker lies in no layout, so it watches its parent to follow its size.
        parent->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parentWidget() && event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        return QWidget::eventFilter(watched, event);
    }
    bool event(QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
            // Accepted and reported as handled, so the event does not travel on to the parent
            // widget.
            event->accept();
            return true;
        default:
            return QWidget::event(event);
        }
    }
};

} // namespace

AppointmentInputContent::AppointmentInputContent(AppScope& scope, AppointmentEditorArgs args,
                                                 AppointmentEditorIdentity identity,
                                                 std::function<void()> afterSave,
                                                 std::function<void()> afterDelete, QWidget* parent)
    : QWidget(parent), m_scope(scope), m_args(std::move(args)), m_identity(identity),
      m_afterSave(std::move(afterSave)), m_afterDelete(std::move(afterDelete)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    if (!m_identity.tenantId) {
        m_progress = new QProgressBar(this);
        // An empty range makes Qt show a moving busy bar instead of a percentage.
        static_cast<QProgressBar*>(m_progress)->setRange(0, 0);
        static_cast<QProgressBar*>(m_progress)->setTextVisible(false);
        m_progress->setFixedSize(48, 4);
        column->addWidget(m_progress, 0, Qt::AlignCenter);
        return;
    }
    build(*m_identity.tenantId);
}

AppointmentInputContent::~AppointmentInputContent() {
    // The actions hold this editor as their host: they go first. Nothing
    // typed outlives the editor.
    m_actions.reset();
    // The watch is released before the state is invalidated, so this editor no longer holds what
    // is thrown away. Without a tenant there is no key and nothing to discard.
    m_input = {};
    if (m_key)
        m_scope.invalidate(appointmentInputNotifierProvider, *m_key);
}

void AppointmentInputContent::build(int tenantId) {
    const bool isNew = m_args.appointmentId == 0;
    // The period is part of the key just for a new appointment. A stored one gets the same key
    // whatever period the caller passed, so its input state does not depend on where it was opened
    // from.
    m_key = AppointmentInputKey{.appointmentId = m_args.appointmentId,
                                .endDate = isNew ? m_args.endDate : std::nullopt,
                                .startDate = isNew ? m_args.startDate : std::nullopt,
                                .tenantId = tenantId};
    m_input = m_scope.watch(appointmentInputNotifierProvider, *m_key);
    m_appointments = &m_scope.read(appointmentNotifierProvider, tenantId);
    m_actions =
        std::make_unique<AppointmentEditorActions>(m_scope, *m_key, *this, m_afterSave, m_afterDelete);

    // The cast holds because the constructor has set a QVBoxLayout before it calls build.
    auto* column = static_cast<QVBoxLayout*>(layout());
    column->setSpacing(8);
    m_tabs = new QTabBar(this);
    m_tabs->setExpanding(false);
    m_tabs->setUsesScrollButtons(true);
    // The tabs start without text; retranslate fills them by index, 0 for the form and 1 for the
    // detail view.
    m_tabs->addTab(QString());
    m_tabs->addTab(QString());
    column->addWidget(m_tabs, 0, Qt::AlignLeft);

    m_pages = new QStackedWidget(this);
    m_form = new AppointmentTab(m_scope, *m_key, m_pages);
    m_pages->addWidget(m_form);
    // Holds page 1 until the detail view is first opened, so that tab index and page index agree
    // from the start.
    m_detailPlaceholder = new QWidget(m_pages);
    m_pages->addWidget(m_detailPlaceholder);
    // A child of the stack but never added as a page, so it can lie over whichever page is
    // current.
    m_inputBlocker = new PointerBlocker(m_pages);
    column->addWidget(m_pages, 1);

    m_error = new QLabel(this);
    m_error->setWordWrap(true);
    m_error->hide();
    column->addWidget(m_error);

    m_buttonBar = new QWidget(this);
    m_buttonLayout = new QBoxLayout(QBoxLayout::LeftToRight, m_buttonBar);
    m_buttonLayout->setContentsMargins(0, 0, 0, 0);
    m_buttonLayout->setSpacing(kButtonGap);
    if (!isNew) {
        m_delete = new QPushButton(m_buttonBar);
        m_buttonLayout->addWidget(m_delete);
        connect(m_delete, &QPushButton::clicked, this, [this] { m_actions->remove(); });
    }
    // The stretch takes up index 1 when Delete exists, so Save goes in at 2 and ends at the right,
    // opposite Delete. For a new appointment Save goes in at 0, before the stretch, and stands at
    // the left.
    m_buttonLayout->addStretch(1);
    m_save = new QPushButton(m_buttonBar);
    m_buttonLayout->insertWidget(isNew ? 0 : 2, m_save);
    connect(m_save, &QPushButton::clicked, this, [this] { m_actions->save(); });
    column->addWidget(m_buttonBar);

    // Connected after the tabs were added: the first addTab already emits currentChanged, and
    // render would then meet buttons that do not exist yet.
    connect(m_tabs, &QTabBar::currentChanged, this, &AppointmentInputContent::onTabChanged);
    connect(m_input.get(), &StateHolder::changed, this, &AppointmentInputContent::render);
    connect(m_appointments, &StateHolder::changed, this, &AppointmentInputContent::render);
    connect(m_actions.get(), &StateHolder::changed, this, &AppointmentInputContent::render);
    bindUi(this, [this] {
        // Texts and styles come first, because render ends by measuring the buttons' size hints.
        retranslate();
        render();
    });
}

void AppointmentInputContent::retranslate() {
    const AppLocalizations& l = BuildContextX::l10n(this);
    m_tabs->setTabText(0, AppointmentInputTexts::tabAppointment(l));
    m_tabs->setTabText(1, AppointmentInputTexts::tabDetail(l));
    applyButtonStyle(m_save, BuildContextX::filledButtonStyle(this, UIRegion::content));
    m_save->setText(AppointmentInputTexts::saveButton(l));
    if (m_delete) {
        applyButtonStyle(m_delete, BuildContextX::outlinedButtonStyle(this, UIRegion::content));
        m_delete->setText(AppointmentInputTexts::deleteButton(l));
    }
    QPalette p = m_error->palette();
    p.setColor(QPalette::WindowText, toQColor(BuildContextX::colors(this).error));
    m_error->setPalette(p);
}

void AppointmentInputContent::onTabChanged(int index) {
    if (index == 1 && !m_detail) {
        m_detail = new AppointmentDetailSlot(m_scope, m_args.appointmentId, m_key->tenantId,
                                             m_identity.userId, m_pages);
        // The new page pushes the placeholder to index 2, from where it is removed, so the detail
        // view keeps index 1. removeWidget does not delete, hence the explicit delete.
        m_pages->insertWidget(1, m_detail);
        m_pages->removeWidget(m_detailPlaceholder);
        delete m_detailPlaceholder;
        m_detailPlaceholder = nullptr;
    }
    m_pages->setCurrentIndex(index);
    render();
}

// Safe to repeat at any time after build, since it sets everything from current state and keeps no
// steps in between.
void AppointmentInputContent::render() {
    if (!m_key)
        return;
    const AsyncValue<AppointmentInputState>& state = m_input->state();
    // Through the list's id index: this runs at every keystroke, and the
    // list may hold 100,000 appointments.
    const AppointmentModel* stored = m_appointments->findById(m_args.appointmentId);
    // An appointment the list does not find counts as editable.
    const bool readOnly = stored && stored->readOnly;
    // The form is told just when the flag flips, not at every keystroke.
    if (readOnly != m_readOnly) {
        m_readOnly = readOnly;
        m_form->setReadOnly(readOnly);
    }
    const bool busy = m_actions->isBusy();
    const bool hasValue = state.hasValue();
    // hasValue is tested before value() is read; the order of the conditions matters. Delete below
    // needs a value too, but no valid period.
    const bool canSave =
        !busy && hasValue && isValidAppointmentPeriod(state.value().startDate, state.value().endDate);
    m_save->setEnabled(canSave);
    if (m_delete)
        m_delete->setEnabled(!busy && hasValue);
    // The detail tab and read-only appointments show no buttons at all.
    m_buttonBar->setVisible(!m_readOnly && m_tabs->currentIndex() == 0);

    m_inputBlocker->setGeometry(m_pages->rect());
    m_inputBlocker->setVisible(busy);
    // The detail page is created after the blocker and would otherwise lie above it.
    m_inputBlocker->raise();

    const std::optional<QString>& line = m_actions->errorLine();
    m_error->setVisible(line.has_value());
    m_error->setText(line.value_or(QString()));
    placeButtons();
}

bool AppointmentInputContent::buttonsStacked() const {
    return m_buttonLayout && m_buttonLayout->direction() == QBoxLayout::TopToBottom;
}

void AppointmentInputContent::placeButtons() {
    if (!m_buttonLayout)
        return;
    // With hints of 90 for Save and 100 for Delete, 90 + 8 + 100 = 198 is needed: a width of 198
    // keeps the row, 197 stacks. A new appointment counts Save alone.
    int needed = m_save->sizeHint().width();
    if (m_delete)
        needed += kButtonGap + m_delete->sizeHint().width();
    // The editor's own width is compared, which the button bar shares because the column has no
    // side margins.
    const bool stack = width() < needed;
    m_buttonLayout->setDirection(stack ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    // Stacked buttons keep their own width at the right edge; the empty alignment undoes this when
    // the row returns.
    const Qt::Alignment align = stack ? Qt::AlignRight : Qt::Alignment();
    m_buttonLayout->setAlignment(m_save, align);
    if (m_delete)
        m_buttonLayout->setAlignment(m_delete, align);
}

void AppointmentInputContent::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A resize can come before build or without a tenant; placeButtons then returns at once.
    placeButtons();
}

bool AppointmentInputContent::isShown() const {
    return isVisible();
}

void AppointmentInputContent::askConfirmation(const QString& title, const QString& message,
                                              const QString& cancelLabel, const QString& confirmLabel,
                                              Callback<bool> done) {
    // The dialog function takes the message before the title, the reverse of this method's order.
    showConfirmationDialog(this, message, title, {.cancelLabel = cancelLabel, .confirmLabel = confirmLabel},
                           std::move(done));
}

void AppointmentInputContent::showFormTab(std::function<void()> afterFrame) {
    if (m_tabs)
        m_tabs->setCurrentIndex(0);
    // Waits for the next pass of the event loop, so the tab change is done first. With this as
    // context, the callback is dropped if the editor is destroyed meanwhile.
    QTimer::singleShot(0, this, std::move(afterFrame));
}

void AppointmentInputContent::showRoomSelection(std::function<void()> closed) {
    // Without a form there is nothing to choose from, but closed still runs, and not before this
    // call has returned, so a waiting caller goes on.
    if (!m_form) {
        QTimer::singleShot(0, this, std::move(closed));
        return;
    }
    m_form->showRoomSelection(std::move(closed));
}

} // namespace orv
