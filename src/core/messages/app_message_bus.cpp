/*
 * Keeps the list of current notices as the notifier's state and publishes a new list for each
 * change. Methods copy or rebuild the list, edit the copy and hand it to setState(). The id
 * returned on creation ties later updates, dismissals and timers to their message, and an id that
 * is gone changes nothing.
 */
#include "core/messages/app_message_bus.h"

#include <QPointer>
#include <QTimer>

#include "core/time/app_time.h"

namespace orv {

const Provider<AppMessageBus> appMessageBusProvider{
    QStringLiteral("appMessageBusProvider"), [](AppScope&) { return std::make_unique<AppMessageBus>(); }};

AppMessageBus::AppMessageBus(const AppClock* clock, Delay delay, QObject* parent)
    : Notifier(QList<AppMessage>{}, parent), m_clock(clock), m_delay(std::move(delay)) {
    // Without a delay function from the caller, Qt timers are used. The bus is the timer's context
    // object, so a pending callback is dropped when the bus is destroyed.
    if (!m_delay) {
        m_delay = [this](std::chrono::milliseconds delay, std::function<void()> fn) {
            QTimer::singleShot(delay, this, std::move(fn));
        };
    }
}

int AppMessageBus::show(const QString& text, std::chrono::milliseconds duration, AppMessageType type,
                        AppMessageShowOptions options) {
    AppMessage m;
    m.id = nextId();
    m.text = text;
    m.title = std::move(options.title);
    m.type = type;
    m.createdAt = now();
    m.actionLabel = std::move(options.actionLabel);
    // A message with an action never goes by itself.
    m.persistent = options.persistent || bool(options.onAction);
    // The move must follow the test above, which would otherwise find the action empty and let the
    // message expire.
    m.onAction = std::move(options.onAction);
    m.duration = duration;

    // Id and persistence are read before the message is moved into the list.
    const int id = m.id;
    const bool timed = !m.persistent;
    QList<AppMessage> next = state();
    next.append(std::move(m));
    setState(std::move(next));
    // Scheduled only after publishing, so that even a delay function that runs its callback at
    // once finds the message to remove.
    if (timed)
        dismissLater(id, duration);
    return id;
}

int AppMessageBus::error(const QString& text, AppMessageErrorOptions o) {
    // The options are filled by position: title, persistent, action label, action. An error with
    // an action therefore stays, even with persistent false.
    return show(text, o.duration, AppMessageType::error,
                AppMessageShowOptions{std::move(o.title), o.persistent, std::move(o.actionLabel),
                                      std::move(o.onAction)});
}

int AppMessageBus::warning(const QString& text, AppMessageWarningOptions o) {
    return show(text, o.duration, AppMessageType::warning,
                AppMessageShowOptions{std::nullopt, o.persistent, {}, {}});
}

int AppMessageBus::success(const QString& text, std::chrono::milliseconds duration) {
    return show(text, duration, AppMessageType::success);
}

int AppMessageBus::info(const QString& text, std::chrono::milliseconds duration) {
    return show(text, duration, AppMessageType::info);
}

void AppMessageBus::dismiss(int id) {
    QList<AppMessage> next;
    next.reserve(state().size());
    for (const AppMessage& m : state()) {
        if (m.id != id)
            next.append(m);
    }
    // An id that is already gone is no change: nothing to publish.
    if (next.size() == state().size())
        return;
    setState(std::move(next));
}

// Starts at "0 / total" and schedules no dismissal, so the message stays until finishProgress() or
// dismiss() is called with its id.
int AppMessageBus::showProgress(const QString& text, const std::optional<QString>& title, int total) {
    AppMessage m;
    m.id = nextId();
    m.text = text;
    m.title = title;
    m.type = AppMessageType::info;
    m.createdAt = now();
    m.persistent = true;
    m.duration = kInfoDuration;
    m.progress = AppMessageProgress{0, total, std::nullopt};
    const int id = m.id;
    QList<AppMessage> next = state();
    next.append(std::move(m));
    setState(std::move(next));
    return id;
}

void AppMessageBus::updateProgress(int id, int done, const std::optional<QString>& detail,
                                   const QString& text, const std::optional<QString>& title, int total) {
    QList<AppMessage> next = state();
    bool found = false;
    for (AppMessage& m : next) {
        if (m.id != id)
            continue;
        // Progress, text and title are replaced whole: a caller that passes no title or detail
        // clears the earlier one.
        m.progress = AppMessageProgress{done, total, detail};
        m.text = text;
        m.title = title;
        found = true;
    }
    if (found)
        setState(std::move(next));
}

void AppMessageBus::finishProgress(int id, const QString& text, const std::optional<QString>& title,
                                   AppMessageType type) {
    const bool stays = type == AppMessageType::warning || type == AppMessageType::error;
    QList<AppMessage> next = state();
    bool found = false;
    for (AppMessage& m : next) {
        if (m.id != id)
            continue;
        // Starting from a fresh message drops the progress and any action. Id and creation time
        // are carried over, and the message keeps its place in the list.
        AppMessage finished;
        finished.id = m.id;
        finished.createdAt = m.createdAt;
        finished.text = text;
        finished.title = title;
        finished.type = type;
        finished.persistent = stays;
        finished.duration = kFinishedProgressDuration;
        m = std::move(finished);
        found = true;
    }
    if (found)
        setState(std::move(next));
    // Successes and infos go after the delay; warnings and errors stay until dismissed. This also
    // runs when the id was not found, where the later dismissal does nothing.
    if (!stays)
        dismissLater(id, kFinishedProgressDuration);
}

QDateTime AppMessageBus::now() const {
    return AppTime::now(AppClock::orCurrent(m_clock));
}

QList<AppMessage> AppMessageBus::newest(int count) const {
    const QList<AppMessage>& all = state();
    // The last count messages, oldest of them first: with 5 messages and a count of 3, mid(2)
    // returns the third to the fifth.
    return all.size() > count ? all.mid(all.size() - count) : all;
}

void AppMessageBus::dismissLater(int id, std::chrono::milliseconds after) {
    // Not cancelled by an earlier dismissal: dismissing a gone id is a no-op.
    QPointer<AppMessageBus> self(this);
    // A delay function supplied by the caller may fire after the bus is gone, hence the guarded
    // pointer.
    m_delay(after, [self, id] {
        if (self)
            self->dismiss(id);
    });
}

} // namespace orv
