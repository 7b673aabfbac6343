/*
 * Edits one appointment as a form, or shows it as a plain summary when it is read-only. The state
 * lives in the notifier behind m_input: the form's controls send edits to it, and its change
 * signal brings render() back to write the state into the widgets. m_syncing keeps that writing
 * from being taken for typing. The room is chosen from a popup list whose result is stored first
 * and applied in menuClosed(), after the panel has closed. Callers that wait for the list pass a
 * callback, which runs later from the event loop, even when no list could be opened.
 */
#include "modules/event/presentation/appointment_input/tabs/appointment_tab.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include "core/components/widgets/app_text_field.h"
#include "core/components/widgets/compact_switch.h"
#include "core/components/widgets/load_state_view.h"
#include "core/l10n/date_skeletons.h"
#include "core/theme/ui/app_fonts.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "core/time/app_time.h"
#include "core/utils/color_super_utils.h"
#include "modules/event/models/appointment_period.h"
#include "modules/event/models/appointment_texts.h"
#include "modules/event/presentation/appointment_input/appointment_input_texts.h"
#include "modules/event/state/event_lists.h"
#include "shared/controls/calendar/widgets/date_picker_dialogs.h"
#include "shared/controls/command_bar/widgets/command_bar_popup.h"
#include "shared/controls/time_picker/widgets/time_field_trigger.h"

namespace orv {

namespace {

constexpr int kInset = 16;
constexpr int kRowGap = 12;
// Used both for the size of a list row and for the height of the whole panel, so the two stay in
// step.
constexpr int kMenuItemHeight = 48;

class Dot : public QWidget {
public:
    explicit Dot(QWidget* parent) : QWidget(parent) { setFixedSize(12, 12); }
    // Setting it does not repaint; the owner has to call update() afterwards.
    QColor color;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(rect());
    }
};

// An entry carries two colours, and isReservation decides which one applies. The label in the form
// and the list icons both take theirs from here, so they match.
QColor entryColor(const RoomModel& entry) {
    return toQColor(
        ColorSuperUtils::hexToColor(entry.isReservation ? entry.reservationColor : entry.requestColor));
}

QString entryText(const RoomModel& entry, const AppLocalizations& l) {
    const QString type = entry.isReservation ? AppointmentInputTexts::reservationEntry(l)
                                             : AppointmentInputTexts::requestEntry(l);
    return entry.name + QStringLiteral(" (") + type + QLatin1Char(')');
}

QIcon dotIcon(const QColor& color) {
    QPixmap pixmap(12, 12);
    // A new pixmap has undefined contents, so the corners around the circle must be cleared first.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(pixmap.rect());
    return QIcon(pixmap);
}

// The text as the state holds it; the caret moves only when the text does.
void setControllerText(QLineEdit* edit, const QString& text) {
    if (edit->text() != text) {
        edit->setText(text);
        edit->setCursorPosition(int(text.size()));
    }
}

void setControllerText(QPlainTextEdit* edit, const QString& text) {
    // setPlainText() also throws away the undo history. Each typed letter comes back here through
    // the state, so equal text must be left alone.
    if (edit->toPlainText() != text) {
        edit->setPlainText(text);
        edit->moveCursor(QTextCursor::End);
    }
}

} // namespace

AppointmentRoomLabel::AppointmentRoomLabel(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_dotWidget = new Dot(this);
    row->addWidget(m_dotWidget, 0, Qt::AlignVCenter);
    m_text = new QLabel(this);
    // Ignored lets a long room name be cut off instead of widening the form.
    m_text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(m_text, 1);
}

// Without an entry the dot is hidden and m_dot becomes an invalid colour, so no colour of an
// earlier room is left behind.
void AppointmentRoomLabel::setEntry(const std::optional<RoomModel>& entry) {
    const AppLocalizations& l = BuildContextX::l10n(this);
    m_dotWidget->setVisible(entry.has_value());
    if (!entry) {
        m_dot = QColor();
        m_text->setText(AppointmentInputTexts::noRoomChosen(l));
        return;
    }
    m_dot = entryColor(*entry);
    // The cast holds because the constructor puts a Dot into m_dotWidget.
    static_cast<Dot*>(m_dotWidget)->color = m_dot;
    m_dotWidget->update();
    m_text->setText(entryText(*entry, l));
}

QString AppointmentRoomLabel::text() const {
    return m_text->text();
}

// The key parameter is moved from, so the watches read m_key, which must be initialised before
// them.
AppointmentTab::AppointmentTab(AppScope& scope, AppointmentInputKey key, QWidget* parent)
    : QWidget(parent), m_scope(scope), m_key(std::move(key)),
      m_input(scope.watch(appointmentInputNotifierProvider, m_key)),
      m_appointments(scope.read(appointmentNotifierProvider, m_key.tenantId)) {
    m_state = new LoadStateView(scope, &AppointmentTexts::loadFailed, this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_state);

    // Needs m_state as the parent of the scroll area, and must come before the connections and
    // bindUi(), whose handlers use the form's widgets.
    buildForm();

    connect(m_input.get(), &StateHolder::changed, this, &AppointmentTab::render);
    // The summary reads the stored appointment from this list, so a change there has to redraw as
    // well.
    connect(&m_appointments, &StateHolder::changed, this, &AppointmentTab::render);
    // render() is needed besides retranslate(), because dates, time labels, the room text and the
    // error text are written there in the current language.
    bindUi(this, [this] {
        retranslate();
        render();
    });
}

void AppointmentTab::buildForm() {
    m_formScroll = new QScrollArea(m_state);
    m_formScroll->setFrameShape(QFrame::NoFrame);
    m_formScroll->setWidgetResizable(true);
    m_formScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Made without a parent; setWidget() at the end hands it to the scroll area, which then owns
    // it.
    m_formArea = new QWidget;
    auto* column = new QVBoxLayout(m_formArea);
    column->setContentsMargins(kInset, kInset, kInset, kInset);
    column->setSpacing(0);

    m_title = new AppTextField(QString(), m_formArea);
    connect(m_title, &AppTextField::textChanged, this, [this](const QString& text) {
        // renderForm() sets this text too, and that also emits textChanged. Without the m_syncing
        // test the state's own value would be sent back as an edit.
        if (!m_syncing && m_input)
            m_input->updateAppointmentTitle(text);
    });
    column->addWidget(m_title);
    column->addSpacing(kRowGap);

    m_roomField = new QFrame(m_formArea);
    m_roomField->setObjectName(QStringLiteral("appointment-room-field"));
    static_cast<QFrame*>(m_roomField)->setFrameShape(QFrame::StyledPanel);
    m_roomField->setCursor(Qt::PointingHandCursor);
    auto* roomColumn = new QVBoxLayout(m_roomField);
    roomColumn->setContentsMargins(12, 4, 12, 8);
    roomColumn->setSpacing(2);
    m_roomCaption = new QLabel(m_roomField);
    roomColumn->addWidget(m_roomCaption);
    auto* roomRow = new QHBoxLayout;
    m_roomLabel = new AppointmentRoomLabel(m_roomField);
    roomRow->addWidget(m_roomLabel, 1);
    auto* arrow = new QLabel(m_roomField);
    arrow->setPixmap(
        materialIconPixmap(QStringLiteral("arrow_drop_down"), 20, palette().color(QPalette::Text)));
    roomRow->addWidget(arrow);
    roomColumn->addLayout(roomRow);
    // The labels inside the field ignore mouse events, which then travel up to the field, so one
    // filter here catches a click anywhere in it.
    m_roomField->installEventFilter(this);
    column->addWidget(m_roomField);
    column->addSpacing(kRowGap);

    auto* allDayRow = new QHBoxLayout;
    m_allDayText = new QLabel(m_formArea);
    allDayRow->addWidget(m_allDayText, 1);
    m_allDay = new CompactSwitch({.onChanged =
                                      [this](bool on) {
                                          if (!m_syncing && m_input)
                                              m_input->toggleAllDay(on);
                                      }},
                                 m_formArea);
    allDayRow->addWidget(m_allDay);
    column->addLayout(allDayRow);
    column->addSpacing(kRowGap);

    const auto dateField = [this](bool start) {
        auto* field = new AppTextField(QString(), m_formArea);
        // The date is changed through the picker alone; typed text would have nothing to parse it.
        // The filter below makes a click into the text open the picker just as the icon does.
        field->lineEdit()->setReadOnly(true);
        QAction* pick = field->addTrailingAction(
            materialIcon(QStringLiteral("calendar_today"), 20, palette().color(QPalette::Text)));
        connect(pick, &QAction::triggered, this, [this, start] { pickDate(start); });
        field->lineEdit()->installEventFilter(this);
        return field;
    };
    const auto timeField = [this](bool start) {
        return new TimeFieldTrigger(
            {.onChanged =
                 [this, start](QTime time) {
                     if (!m_input)
                         return;
                     if (start)
                         m_input->updateAppointmentStartTime(TimeOfDay::fromQTime(time));
                     else
                         m_input->updateAppointmentEndTime(TimeOfDay::fromQTime(time));
                 }},
            m_formArea);
    };
    m_startDate = dateField(true);
    m_startTime = timeField(true);
    auto* startRow = new QHBoxLayout;
    startRow->setSpacing(10);
    startRow->addWidget(m_startDate, 1);
    startRow->addWidget(m_startTime, 1);
    column->addLayout(startRow);
    column->addSpacing(10);
    m_endDate = dateField(false);
    m_endTime = timeField(false);
    auto* endRow = new QHBoxLayout;
    endRow->setSpacing(10);
    endRow->addWidget(m_endDate, 1);
    endRow->addWidget(m_endTime, 1);
    column->addLayout(endRow);
    column->addSpacing(kRowGap);

    m_descriptionCaption = new QLabel(m_formArea);
    column->addWidget(m_descriptionCaption);
    m_description = new QPlainTextEdit(m_formArea);
    const int line = m_description->fontMetrics().lineSpacing();
    // Keeps the box between two and six lines tall, plus 12 pixels. With a line spacing of 16 that
    // is 44 to 108 pixels; longer text scrolls inside.
    m_description->setMinimumHeight(2 * line + 12);
    m_description->setMaximumHeight(6 * line + 12);
    connect(m_description, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_syncing && m_input)
            m_input->updateAppointmentDescription(m_description->toPlainText());
    });
    column->addWidget(m_description);
    column->addStretch(1);

    m_formScroll->setWidget(m_formArea);
    m_state->addPage(m_formScroll);
}

void AppointmentTab::retranslate() {
    const AppLocalizations& l = BuildContextX::l10n(this);
    m_title->setLabel(AppointmentInputTexts::titleLabel(l));
    m_title->lineEdit()->setPlaceholderText(AppointmentInputTexts::titleHint(l));
    m_roomCaption->setText(AppointmentInputTexts::roomLabel(l));
    m_allDayText->setText(AppointmentInputTexts::allDay(l));
    m_startDate->setLabel(AppointmentInputTexts::startDate(l));
    m_endDate->setLabel(AppointmentInputTexts::endDate(l));
    m_descriptionCaption->setText(AppointmentInputTexts::description(l));
}

void AppointmentTab::setReadOnly(bool readOnly) {
    if (m_readOnly == readOnly)
        return;
    m_readOnly = readOnly;
    render();
}

// The id and the type must both match, so an entry that shares just the id is not taken for the
// chosen one. The result is empty when nothing in availableRooms fits, for example with an empty
// list.
std::optional<RoomModel> AppointmentTab::selectedEntry(const AppointmentInputState& v) const {
    for (const RoomModel& entry : v.availableRooms) {
        if (v.selectedRoomId == entry.id && v.txtAppointmentTyp == entry.txtIdAppointmentTyp)
            return entry;
    }
    return std::nullopt;
}

const AppointmentModel* AppointmentTab::storedAppointment(int id) const {
    return m_appointments.findById(id);
}

QString AppointmentTab::fmtDate(const QDateTime& value) const {
    return formatDateSkeleton(value.date(), DateSkeleton::yMd, BuildContextX::l10n(this).locale());
}

// Runs on each change of the input state or the appointment list. A null result from settle()
// means there is no value to draw, so the widgets keep what they show. Otherwise the read-only
// flag decides between summary and form.
void AppointmentTab::render() {
    if (!m_input) {
        m_state->showProgress();
        return;
    }
    const AppointmentInputState* value = m_state->settle(m_input->state());
    if (!value) {
        // A form kept under a save or a failure takes no edits: the holder
        // would drop them.
        if (QWidget* page = m_state->currentPage())
            page->setEnabled(false);
        return;
    }
    if (m_readOnly) {
        if (!m_summaryScroll) {
            // Only series the user may not change need it.
            m_summaryScroll = new QScrollArea(m_state);
            m_summaryScroll->setFrameShape(QFrame::NoFrame);
            m_summaryScroll->setWidgetResizable(true);
            m_summary = new QWidget;
            // The layout installs itself on m_summary, which owns it; renderSummary() gets it back
            // through layout().
            new QVBoxLayout(m_summary);
            m_summaryScroll->setWidget(m_summary);
        }
        renderSummary(*value);
        m_state->showPage(m_summaryScroll);
    } else {
        renderForm(*value);
        m_state->showPage(m_formScroll);
    }
    // Undoes the disabling done above while there was no value. It has to follow showPage(), so
    // that it reaches the page now shown.
    m_state->currentPage()->setEnabled(true);
}

// Copies the state into the form. The title, the description and the switch are set under
// m_syncing, because their handlers would otherwise report the new values as edits.
void AppointmentTab::renderForm(const AppointmentInputState& v) {
    const AppLocalizations& l = BuildContextX::l10n(this);
    m_syncing = true;
    setControllerText(m_title->lineEdit(), v.title);
    setControllerText(m_description, v.description.value_or(QString()));
    m_allDay->setChecked(v.isAllDay);
    m_syncing = false;

    // Without any rooms there is nothing to choose; eventFilter() tests this flag before it opens
    // the list.
    m_roomField->setEnabled(!v.availableRooms.isEmpty());
    m_roomLabel->setEntry(selectedEntry(v));
    m_startDate->setText(fmtDate(v.startDate));
    m_endDate->setText(fmtDate(v.endDate));
    // Seconds are dropped, so 09:30:45 is set as 09:30.
    m_startTime->setTime(QTime(v.startDate.time().hour(), v.startDate.time().minute()));
    m_endTime->setTime(QTime(v.endDate.time().hour(), v.endDate.time().minute()));
    m_startTime->field()->setLabel(AppointmentInputTexts::startTime(l));
    m_endTime->field()->setLabel(AppointmentInputTexts::endTime(l));
    // An empty text takes away an earlier error once the period is valid again.
    m_endDate->setErrorText(isValidAppointmentPeriod(v.startDate, v.endDate)
                                ? QString()
                                : AppointmentInputTexts::endBeforeStart(l));
}

// Builds the rows anew on each call, so there are no labels to keep in step with the state.
void AppointmentTab::renderSummary(const AppointmentInputState& v) {
    const AppLocalizations& l = BuildContextX::l10n(this);
    QLayout* column = m_summary->layout();
    while (QLayoutItem* item = column->takeAt(0)) {
        // The stretch at the end has no widget; widget() is then null and deleting null does
        // nothing.
        delete item->widget();
        delete item;
    }
    column->setContentsMargins(kInset, kInset, kInset, kInset);
    static_cast<QVBoxLayout*>(column)->setSpacing(kRowGap);
    const auto text = [&](const QString& value) {
        auto* label = new QLabel(value, m_summary);
        label->setWordWrap(true);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        column->addWidget(label);
        return label;
    };
    const auto row = [&](const QString& caption, const QString& value) {
        auto* box = new QFrame(m_summary);
        box->setFrameShape(QFrame::StyledPanel);
        auto* boxColumn = new QVBoxLayout(box);
        boxColumn->setContentsMargins(12, 6, 12, 8);
        auto* captionLabel = new QLabel(caption, box);
        applyTextStyle(captionLabel, BuildContextX::textStyle(this, UITextRole::label, UIRegion::content));
        boxColumn->addWidget(captionLabel);
        auto* valueLabel = new QLabel(value, box);
        valueLabel->setWordWrap(true);
        valueLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
        boxColumn->addWidget(valueLabel);
        column->addWidget(box);
    };
    applyTextStyle(text(AppointmentInputTexts::readOnlyHeader(l)),
                   BuildContextX::textStyle(this, UITextRole::title, UIRegion::content));

    // The stored appointment goes before the input state, field by field. If the list does not
    // hold it, the values of v are shown.
    const AppointmentModel* stored = storedAppointment(v.appointmentId);
    const QDateTime start = stored ? stored->start : v.startDate;
    const QDateTime end = stored ? stored->end : v.endDate;
    const bool allDay = stored ? stored->fullDay : v.isAllDay;
    const QLocale locale = l.locale();
    // An all-day appointment gets the date alone; others get the date, a space and the short time
    // of the locale.
    const auto dateTime = [&](const QDateTime& value) {
        const QString date = fmtDate(value);
        return allDay ? date : date + QLatin1Char(' ') + locale.toString(value.time(), QLocale::ShortFormat);
    };
    row(AppointmentInputTexts::titleLabel(l), stored ? stored->name : v.title);
    if (const std::optional<RoomModel> entry = selectedEntry(v))
        row(AppointmentInputTexts::roomLabel(l), entry->name);
    row(AppointmentInputTexts::startDate(l), dateTime(start));
    row(AppointmentInputTexts::endDate(l), dateTime(end));
    if (allDay)
        text(AppointmentInputTexts::allDay(l));
    // The description falls back on its own: a stored appointment without one shows the text from
    // the input state.
    row(AppointmentInputTexts::description(l),
        stored && stored->description ? *stored->description : v.description.value_or(QString()));
    static_cast<QVBoxLayout*>(column)->addStretch(1);
}

bool AppointmentTab::eventFilter(QObject* watched, QEvent* event) {
    // The type is tested first, because the cast to QMouseEvent is valid for mouse events only.
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // An event filter also sees clicks on a disabled widget, since Qt drops them later in
        // QWidget::event(). That is why isEnabled() is asked here.
        if (watched == m_roomField && m_roomField->isEnabled() && m_input && m_input->state().hasValue()) {
            openRoomMenu(m_input->state().value().availableRooms);
            return true;
        }
        if (watched == m_startDate->lineEdit() || watched == m_endDate->lineEdit()) {
            pickDate(watched == m_startDate->lineEdit());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Does nothing until the state has a value, because the picker starts on the current start or end
// date. It offers days from 1 January 2000 to 1 January 2100.
void AppointmentTab::pickDate(bool start) {
    if (!m_input || !m_input->state().hasValue())
        return;
    const AppointmentInputState& v = m_input->state().value();
    const QDateTime current = start ? v.startDate : v.endDate;
    showDatePickerDialog(
        this, {.initial = current.date(), .firstDay = QDate(2000, 1, 1), .lastDay = QDate(2100, 1, 1)},
        [this, start](std::optional<QDateTime> picked) {
            // An empty result means nothing was picked, and the date stays. m_input is tested
            // again because this runs after the dialog has been shown.
            if (!picked || !m_input)
                return;
            const QDateTime date = AppTime::fromWallClock(*picked);
            if (start)
                m_input->updateAppointmentStartDate(date);
            else
                m_input->updateAppointmentEndDate(date);
        });
}

// Opens the list below the room field. If a list is already open, there are no entries or there is
// no space, nothing opens and closed runs on the next turn of the event loop. Otherwise it is kept
// in m_menuClosed until menuClosed() runs it.
void AppointmentTab::openRoomMenu(const QList<RoomModel>& entries, std::function<void()> closed) {
    const auto closeLater = [this, &closed] {
        // The timer takes its own copy of closed, so the reference held by this lambda need not
        // outlive the call. With this as context, the callback is dropped if the tab is destroyed
        // first.
        if (closed)
            QTimer::singleShot(0, this, closed);
    };
    if (m_menuOpen || entries.isEmpty()) {
        closeLater();
        return;
    }
    const QRect field(m_roomField->mapTo(window(), QPoint(0, 0)), m_roomField->size());
    // QRect::bottom() is the last row inside the rectangle, so a field at y 100 with height 50
    // gives 149, and the list starts at 150.
    const int top = field.bottom() + 1;
    const QWidget* viewport = m_formScroll->viewport();
    const int formBottom = viewport->mapTo(window(), QPoint(0, viewport->height())).y();
    // Ends the list 8 pixels above the bottom of the form or of the window, whichever is higher.
    // With the form ending at 600 in a window 620 tall, lowest is 592, which leaves 442 pixels
    // below a top of 150.
    const int lowest = std::min(formBottom - 8, window()->height() - 8);
    const int available = lowest - top;
    if (available <= 0) {
        closeLater();
        return;
    }
    m_menuOpen = true;
    if (closed)
        m_menuClosed.push_back(std::move(closed));
    // Closing the panel without a choice must leave the room unchanged, so nothing may remain from
    // an earlier opening.
    m_menuChoice.reset();
    // The program's own panel, placed by its rectangle right under the
    // field: a plain menu that does not fit the screen (a parish with a
    // dozen rooms) breaks into columns and is moved to the screen's corner.
    const ColorScheme& colors = BuildContextX::colors(this);
    auto* popup = new CommandBarPopup(
        {.cornerRadius = 4, .elevation = 8, .background = colors.surface, .border = colors.outlineVariant},
        this);
    popup->setObjectName(QStringLiteral("appointment-room-list"));
    popup->setAnchor(m_roomField);
    auto* list = new QListWidget(popup);
    list->setFrameShape(QFrame::NoFrame);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setUniformItemSizes(true);
    list->setIconSize(QSize(12, 12));
    list->setStyleSheet(QStringLiteral("QListWidget { background: transparent; }"
                                       "QListWidget::item { padding: 0 12px; }"));
    const AppLocalizations& l = BuildContextX::l10n(this);
    for (const RoomModel& entry : entries) {
        // Giving the list as parent appends the item, so row numbers equal positions in entries;
        // choose relies on this and the list must not be sorted.
        auto* item = new QListWidgetItem(dotIcon(entryColor(entry)), entryText(entry, l), list);
        item->setSizeHint(QSize(0, kMenuItemHeight));
    }
    // Holds its own copy of entries, because the caller passes a reference into the state, which
    // may change while the list is open. It just notes the entry and closes the panel;
    // menuClosed() applies it.
    const auto choose = [this, popup, entries](QListWidgetItem* item) {
        const int row = item ? item->listWidget()->row(item) : -1;
        if (row >= 0 && row < entries.size())
            m_menuChoice = entries.at(row);
        popup->close();
    };
    connect(list, &QListWidget::itemClicked, this, choose);
    // Brings in the Enter key. Where a single click also activates, choose runs twice with the
    // same row and the same result.
    connect(list, &QListWidget::itemActivated, this, choose);
    popup->contentLayout()->addWidget(list);
    connect(popup, &CommandBarPopup::closed, this, [this] {
        // The choice is taken in after the panel went.
        QTimer::singleShot(0, this, &AppointmentTab::menuClosed);
    });
    m_menu = popup;
    m_roomList = list;
    // Five entries want 5 * 48 + 2 = 242 pixels and get them if 442 are available; ten want 482,
    // are cut to 442 and scroll.
    const int wanted = int(entries.size()) * kMenuItemHeight + 2;
    popup->showAt(QRect(m_roomField->mapToGlobal(QPoint(0, m_roomField->height())),
                        QSize(field.width(), std::min(wanted, available))));
    // Lets the arrow keys move through the list at once.
    list->setFocus();
}

// Applies the choice before the callbacks run, so they find the new room already passed to the
// input.
void AppointmentTab::menuClosed() {
    if (m_menuChoice && m_input)
        m_input->updateSelectedRoom(m_menuChoice->id, m_menuChoice->txtIdAppointmentTyp);
    m_menuChoice.reset();
    m_menuOpen = false;
    std::vector<std::function<void()>> closed;
    // m_menuOpen is already false and the vector emptied by now, so a callback may open the list
    // again and add a new callback without disturbing this loop.
    closed.swap(m_menuClosed);
    for (const auto& done : closed)
        done();
}

// Opens the room list from code instead of by a click. If the form is hidden, read-only or without
// a value, no list opens, but closed still runs later, so a waiting caller goes on.
void AppointmentTab::showRoomSelection(std::function<void()> closed) {
    if (!isVisible() || m_readOnly || !m_input || !m_input->state().hasValue()) {
        if (closed)
            QTimer::singleShot(0, this, closed);
        return;
    }
    if (QWidget* focus = QApplication::focusWidget(); focus && isAncestorOf(focus))
        focus->clearFocus();
    // Must come before openRoomMenu(), which measures where the field now stands. A field at y 70
    // scrolls the form to 54, which leaves the inset above it; the scroll bar limits the value to
    // its range.
    m_formScroll->verticalScrollBar()->setValue(m_roomField->y() - kInset);
    openRoomMenu(m_input->state().value().availableRooms, std::move(closed));
}

} // namespace orv
