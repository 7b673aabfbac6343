/*
 * Answers calls on the updater channel and turns the raw answer into an UpdateCheck. MacUpdater
 * sends the method name through whichever UpdaterChannel it was given and reads the QVariant that
 * comes back.
 */
#include "core/updater/updater_channel.h"

#include <QVariantMap>

namespace orv {

const Provider<UpdaterChannel> updaterChannelProvider{
    QStringLiteral("updaterChannelProvider"),
    [](AppScope&) { return std::make_unique<PlatformUpdaterChannel>(); }};

void PlatformUpdaterChannel::invokeMethod(const QString& method, QObject* context,
                                          Callback<Result<QVariant>> done) {
    if (method == QLatin1String(MacUpdater::checkForUpdatesMethod)) {
        // Queued even though the answer is known at once, so that done runs after this call has
        // returned, as the interface promises.
        deliver(context, std::move(done),
                Result<QVariant>::ok(QVariantMap{{QStringLiteral("updateAvailable"), false}}));
        return;
    }
    deliver(context, std::move(done),
            Result<QVariant>::fail(QStringLiteral("Unbekannte Methode %1 auf %2").arg(method, channelName)));
}

void MacUpdater::checkForUpdates(QObject* context, Callback<Result<UpdateCheck>> done) {
    m_channel.invokeMethod(
        QString::fromLatin1(checkForUpdatesMethod), context,
        [done = std::move(done)](Result<QVariant> answer) {
            // Without a done the request still goes out; only its answer is dropped.
            if (!done)
                return;
            if (!answer) {
                done(Result<UpdateCheck>::fail(answer.failure()));
                return;
            }
            const QVariant available = answer.value().toMap().value(QStringLiteral("updateAvailable"));
            // Only an explicit false counts as no update. A null answer gives an empty map and an
            // invalid QVariant, hence handedOver.
            const bool none = available.isValid() && !available.toBool();
            done(Result<UpdateCheck>::ok(none ? UpdateCheck::noUpdate : UpdateCheck::handedOver));
        });
}

} // namespace orv
