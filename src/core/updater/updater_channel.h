#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

#include "core/scope/provider.h"
#include "core/utils/callback.h"
#include "core/utils/result.h"

namespace orv {

// The method channel to the native updater, a program of the platform
// outside this one. A call names a method and has no arguments; the answer
// is the updater's value (null for none) or a failure (no updater, unknown
// method, the updater's own error).
class UpdaterChannel {
public:
    static constexpr const char* channelName = "orvanta/updater";

    virtual ~UpdaterChannel() = default;

    // done runs later on the UI thread, exactly once while context lives.
    virtual void invokeMethod(const QString& method, QObject* context, Callback<Result<QVariant>> done) = 0;
};

// The channel of this platform. No native updater ships with the desktop
// build here: "checkForUpdates" answers that there is no update
// ({"updateAvailable": false}); any other method is unknown.
class PlatformUpdaterChannel : public UpdaterChannel {
public:
    void invokeMethod(const QString& method, QObject* context, Callback<Result<QVariant>> done) override;
};

// The scope's updater channel (tests put the updater of their own in).
extern const Provider<UpdaterChannel> updaterChannelProvider;

// What the native updater answered to checkForUpdates.
enum class UpdateCheck {
    // It found nothing newer ({"updateAvailable": false}).
    noUpdate,
    // It took the update over and reports for itself (any other answer).
    handedOver,
};

// Hands the update over to the native updater.
class MacUpdater {
public:
    static constexpr const char* checkForUpdatesMethod = "checkForUpdates";

    explicit MacUpdater(UpdaterChannel& channel) : m_channel(channel) {}

    // Asks the updater to look for, fetch and install a new version; done
    // once it returned, with what it answered or its failure.
    void checkForUpdates(QObject* context, Callback<Result<UpdateCheck>> done = {});

private:
    UpdaterChannel& m_channel;
};

} // namespace orv
