#pragma once

#include <chrono>
#include <functional>

#include <QDateTime>
#include <QList>

#include "core/messages/app_message.h"
#include "core/scope/provider.h"
#include "core/scope/state_holder.h"
#include "core/time/app_clock.h"

namespace orv {

// Named arguments of AppMessageBus::show, error and warning.
struct AppMessageShowOptions {
    std::optional<QString> title{};
    bool persistent = false;
    std::optional<QString> actionLabel{};
    AppMessageAction onAction{};
};

struct AppMessageErrorOptions {
    std::optional<QString> title{};
    bool persistent = true;
    std::chrono::milliseconds duration{6000};
    std::optional<QString> actionLabel{};
    AppMessageAction onAction{};
};

// A warning goes after its duration unless the caller asks it to stay: a
// notice nobody closes must not follow the user from page to page.
struct AppMessageWarningOptions {
    std::chrono::milliseconds duration{5000};
    bool persistent = false;
};

// The one application-wide list of short notices, oldest first. Any state
// holder or screen posts here (read it through appMessageBusProvider); the
// shell's overlay shows the newest three. Lives with the dependency scope,
// so ids start at 0 again after sign-out.
//
//     bus.error(text);                                  // stays until closed
//     bus.error(text, {.persistent = false});           // goes after 6 s
//     bus.warning(text);                                // goes after 5 s
//     bus.success(text);                                // goes after 4 s
//     bus.show(text, 4s, AppMessageType::info,
//              {.actionLabel = label, .onAction = syncMessageAction(reload)}); // stays until used
//     const int id = bus.showProgress(text, title, 10);
//     bus.updateProgress(id, 3, detail, text, title, 10);
//     bus.finishProgress(id, doneText, title, AppMessageType::success);   // goes after 4 s
//
// Texts are the caller's, in the user's language (appLocalizationsProvider).
class AppMessageBus : public Notifier<QList<AppMessage>> {
public:
    // Runs fn once after delay unless the bus is gone by then. The default
    // uses a single-shot QTimer owned by the bus; tests pass their own to
    // step through time.
    using Delay = std::function<void(std::chrono::milliseconds delay, std::function<void()> fn)>;

    static constexpr std::chrono::milliseconds kInfoDuration{4000};
    static constexpr std::chrono::milliseconds kSuccessDuration{4000};
    static constexpr std::chrono::milliseconds kWarningDuration{5000};
    static constexpr std::chrono::milliseconds kErrorDuration{6000};
    static constexpr std::chrono::milliseconds kFinishedProgressDuration{4000};

    // createdAt is read from clock (null: the process-wide application
    // clock), in the application zone.
    explicit AppMessageBus(const AppClock* clock = nullptr, Delay delay = {}, QObject* parent = nullptr);

    // Appends a message and returns its id. A message with an action is
    // persistent whatever the options say; one that is not persistent goes
    // by itself after duration.
    int show(const QString& text, std::chrono::milliseconds duration, AppMessageType type,
             AppMessageShowOptions options = {});

    int error(const QString& text, AppMessageErrorOptions options = {});

    int warning(const QString& text, AppMessageWarningOptions options = {});

    int success(const QString& text, std::chrono::milliseconds duration = kSuccessDuration);
    int info(const QString& text, std::chrono::milliseconds duration = kInfoDuration);

    // Removes the message of id; an id that is gone changes nothing.
    void dismiss(int id);

    // A persistent info message with progress 0 of total; returns its id.
    int showProgress(const QString& text, const std::optional<QString>& title, int total);
    void updateProgress(int id, int done, const std::optional<QString>& detail, const QString& text,
                        const std::optional<QString>& title, int total);
    // Replaces the progress message by a final one; a warning or error stays
    // until closed, success and info go after 4 s.
    void finishProgress(int id, const QString& text, const std::optional<QString>& title,
                        AppMessageType type);

    // The newest count messages in list order (the overlay shows three).
    QList<AppMessage> newest(int count) const;

private:
    int nextId() { return m_counter++; }
    void dismissLater(int id, std::chrono::milliseconds after);

    QDateTime now() const;

    const AppClock* m_clock;
    Delay m_delay;
    int m_counter = 0;
};

extern const Provider<AppMessageBus> appMessageBusProvider;

} // namespace orv
