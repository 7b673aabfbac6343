/*
 * Shows a time in a read-only text field and lets the user change it in a small dialog. The
 * field's button, its submit signal, a left click and the Space key end in openPicker(), which
 * hands the current time to showStandardTimePicker(). A picked time goes to the owner's callback
 * while m_time stays as it is, so the display changes only once the owner calls setTime().
 */
#include "shared/controls/time_picker/widgets/time_field_trigger.h"

#include <QAction>
#include <QBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimeEdit>

#include "core/components/widgets/app_text_field.h"
#include "core/theme/ui/app_fonts.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "shared/controls/time_picker/super_time_helper.h"
#include "shared/dialogs/widgets/app_dialog.h"
#include "shared/dialogs/widgets/question_dialogs.h"

namespace orv {

TimeFieldTrigger::TimeFieldTrigger(Params params, QWidget* parent)
    : QWidget(parent), m_time(params.time), m_onChanged(std::move(params.onChanged)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_field = new AppTextField(params.label, this);
    layout->addWidget(m_field);
    setSizePolicy(m_field->sizePolicy());
    // Focus given to this widget lands in the text field, so the keys handled in eventFilter()
    // arrive there.
    setFocusProxy(m_field);

    QLineEdit* edit = m_field->lineEdit();
    edit->setReadOnly(true);
    edit->setCursor(Qt::PointingHandCursor);
    edit->setText(formatTimeField(m_time));
    // The filter gets clicks and keys before the line edit does, which is how a read-only edit can
    // act as a button.
    edit->installEventFilter(this);
    m_pick = m_field->addTrailingAction(QIcon(), TimeFieldTexts::pickTime());
    connect(m_pick, &QAction::triggered, this, &TimeFieldTrigger::openPicker);
    connect(m_field, &AppTextField::submitted, this, &TimeFieldTrigger::openPicker);
    if (params.errorText)
        m_field->setErrorText(*params.errorText);

    // The action was added with an empty icon; it gets its real one here, sized and coloured from
    // this widget's context.
    bindUi(this, [this] {
        const int size = BuildContextX::iconButtonSize(this) + 2;
        m_pick->setIcon(materialIcon(MaterialIcons::schedule, size,
                                     toQColor(BuildContextX::colors(this).onSurfaceVariant)));
    });
}

void TimeFieldTrigger::setTime(QTime time) {
    // Only the hour and minute are shown; seconds alone change nothing.
    if (time.hour() == m_time.hour() && time.minute() == m_time.minute() &&
        time.isValid() == m_time.isValid())
        return;
    // Not reached when only the seconds differ: with 08:30:00 stored, 08:30:45 is dropped and
    // time() still gives 08:30:00.
    m_time = time;
    m_field->setText(formatTimeField(time));
}

void TimeFieldTrigger::setErrorText(const std::optional<QString>& errorText) {
    m_field->setErrorText(errorText.value_or(QString()));
}

void TimeFieldTrigger::openPicker() {
    // An unset field starts the picker at 00:00, since an invalid QTime names no time to begin
    // from.
    showStandardTimePicker(this, m_time.isValid() ? m_time : QTime(0, 0),
                           [this](std::optional<QTime> picked) {
                               // picked is empty after a cancel, and the owner may have given no
                               // callback; calling an empty std::function would throw.
                               if (picked && m_onChanged)
                                   m_onChanged(*picked);
                           });
}

bool TimeFieldTrigger::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_field->lineEdit()) {
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            openPicker();
            return true;
        }
        // Enter needs no case here, as it comes in through the field's submitted signal.
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
            openPicker();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void showStandardTimePicker(QWidget* context, QTime initialTime, Callback<std::optional<QTime>> done) {
    auto* dialog = new AppDialog(
        context, AppDialog::Params{AppDialog::Look::alert, TimeFieldTexts::pickTime(), true, false});
    auto* edit = new QTimeEdit(initialTime);
    edit->setDisplayFormat(QStringLiteral("HH:mm"));
    edit->setAlignment(Qt::AlignCenter);
    bindUi(edit, [edit] { edit->setFont(toQFont(BuildContextX::theme(edit).textTheme.headlineSmall)); });
    dialog->setBody(edit);
    dialog->setInitialFocus(edit);
    openDialogForAnswer<QTime>(
        dialog, context,
        [edit](const AppDialogHandle<QTime>& handle) {
            QPushButton* cancel = makeDialogButton(DialogTexts::cancel(), ButtonKind::text);
            QPushButton* ok = makeDialogButton(DialogTexts::ok(), ButtonKind::filled);
            // Each lambda keeps its own copy of handle, because the parameter is a reference and
            // the click comes after this function has returned.
            QObject::connect(cancel, &QPushButton::clicked, [handle] { handle.dismiss(); });
            // The time is read at the click, so it includes what the user has entered since the
            // dialog opened.
            QObject::connect(ok, &QPushButton::clicked, [edit, handle] { handle.close(edit->time()); });
            // Enter in the time edit picks, as OK does.
            if (auto* line = edit->findChild<QLineEdit*>())
                QObject::connect(line, &QLineEdit::returnPressed,
                                 [edit, handle] { handle.close(edit->time()); });
            return QList<QAbstractButton*>{cancel, ok};
        },
        std::move(done));
}

} // namespace orv
