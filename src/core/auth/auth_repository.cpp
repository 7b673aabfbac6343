/*
 * Talks to the sign-in server, keeps the tokens in secure storage and renews them. login only
 * starts a sign-in; tokens arrive with confirm or with tryRefresh, and both store them through
 * storeIfNewest. Each of these requests draws a ticket when it is sent, and m_storedTicket holds
 * the ticket of the last change to the stored tokens, so an answer overtaken by a later sign-in or
 * a sign-out is dropped. Callers of tryRefresh share one running request through m_refreshWaiters.
 * Failed refreshes start a growing wait during which further ones are turned down at once.
 */
#include "core/auth/auth_repository.h"

#include "core/auth/json_record.h"
#include "core/auth/json_web_token.h"
#include "core/logging/app_logger.h"
#include "core/logging/log_redaction.h"

namespace orv {

namespace {

const QString logSource = QStringLiteral("AuthRepository");

// The record body of an answer, or the reason it cannot be read.
template <class Dto> Result<Dto> readDto(const QByteArray& body) {
    // A body that is no JSON object and an object with unfit members both end as one
    // "FormatException: " text, so callers handle a single kind of failure.
    const Result<QJsonObject> object = parseJsonObject(body);
    const Result<Dto> dto = object ? Dto::fromJson(object.value()) : Result<Dto>::fail(object.failure());
    if (!dto)
        return Result<Dto>::fail(QStringLiteral("FormatException: ") + dto.errorMessage());
    return dto;
}

} // namespace

AuthRepositorySettings AuthRepositorySettings::fromConfig(const AppConfig& config, AppEnvironment track) {
    AuthRepositorySettings settings;
    // The same track picks the TLS trust here and the storage keys in the constructor, so the two
    // must not be set apart.
    settings.endpoint = AuthServerEndpoint::fromConfig(config, track);
    settings.track = track;
    settings.appVersion = config.appVersion;
    settings.appName = config.appName;
    settings.clientTypeName = config.clientTypeName;
    return settings;
}

const Provider<AuthRepository> authRepositoryProvider{
    QStringLiteral("authRepositoryProvider"), [](AppScope&) {
        return std::make_unique<AuthRepository>(
            SecureStorageFactory::create(),
            AuthRepositorySettings::fromConfig(AppConfig::instance(), AppEnv::track()));
    }};

// m_keys and m_http read m_settings, not the parameter, which has been moved from. Members are
// initialised in declaration order, so m_settings has to be declared before both.
AuthRepository::AuthRepository(std::unique_ptr<SecureStorage> store, AuthRepositorySettings settings,
                               QObject* parent)
    : QObject(parent), m_store(std::move(store)), m_settings(std::move(settings)),
      m_keys(AuthTokenKeys::forTrack(m_settings.track)),
      m_http(std::make_unique<AuthHttpClient>(m_settings.endpoint)) {
    m_refreshWaitTimer.setSingleShot(true);
    // A coarse timer may end a wait by up to 5 % early.
    m_refreshWaitTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_refreshWaitTimer, &QTimer::timeout, this, [this] {
        // storeIfNewest and a refusal set the count to 0 without stopping the timer; the timeout
        // then has no wait to report.
        if (m_failedRefreshes != 0)
            emit refreshWaitEnded();
    });
}

AuthRepository::~AuthRepository() {
    // Those waiting for a refresh learn that none came; the aborted
    // request itself is then dropped with the client.
    for (RefreshWaiter& waiter : std::exchange(m_refreshWaiters, {}))
        deliver<bool>(waiter.context, std::move(waiter.done), false);
    m_http.reset();
}

// First step of signing in: it brings a user id or a message, never tokens. Every outcome reaches
// done as a LoginDto, with failures described in its message.
void AuthRepository::login(const QString& username, const QString& password, QObject* context,
                           Callback<LoginDto> done) {
    LoginDto request;
    request.username = username;
    // The digest goes into the request in place of the typed password.
    request.password = LoginDto::passwordDigest(password);
    request.applicationInstallationVersion = m_settings.appVersion;
    request.applicationInstallationType = m_settings.appName;
    request.deviceinfoType = m_settings.clientTypeName;
    request.deviceinfoOperatingSystem = QStringLiteral("platform");

    // Copied into the callback, which therefore uses nothing of this object and still works after
    // the repository is gone.
    const QString url = m_http->urlFor(QLatin1String(loginPath));
    const QString authApiUrl = m_settings.endpoint.baseUrl;
    const QString source = QStringLiteral("AuthRepository/login");
    m_http->postJson(
        QLatin1String(loginPath), request.toJson(), context,
        [username, url, authApiUrl, source, done = std::move(done)](AuthHttpAnswer answer) {
            QString exception = answer.exception;
            // A 401 also carries a LoginDto, so the server's own reason for refusing reaches the
            // user. An unreadable body falls through to the error log below.
            if (!answer.failed() && (answer.status == 200 || answer.status == 401)) {
                Result<LoginDto> dto = readDto<LoginDto>(answer.body);
                if (dto) {
                    done(std::move(dto).value());
                    return;
                }
                exception = dto.errorMessage();
            } else if (!answer.failed()) {
                const QString text =
                    QStringLiteral("Login fehlgeschlagen. HTTP ") + QString::number(answer.status);
                AppLogger::info(text, {.source = source,
                                       .data = {{"status", answer.status},
                                                {"body", LogRedaction::responseBody(answer.body)},
                                                {"url", url}}});
                LoginDto refused;
                // For example status 503 with the body "down" gives "Login fehlgeschlagen. HTTP
                // 503", a line break, then "down".
                refused.message = text + QLatin1Char('\n') + QString::fromUtf8(answer.body);
                refused.username = username;
                done(std::move(refused));
                return;
            }
            AppLogger::error(QStringLiteral("Login Exception"),
                             {.source = source,
                              .error = exception,
                              .data = {{"username", username}, {"url", url}, {"authApiUrl", authApiUrl}}});
            LoginDto failed;
            failed.message = exception;
            done(std::move(failed));
        });
}

void AuthRepository::confirmLogin(const QString& code, qint64 userId, QObject* context,
                                  Callback<std::optional<AuthDto>> done) {
    confirm(confirmationPath, code, userId, context, std::move(done));
}

void AuthRepository::loginConfirmationBypassed(qint64 userId, QObject* context,
                                               Callback<std::optional<AuthDto>> done) {
    confirm(bypassPath, QString(), userId, context, std::move(done));
}

// Shared by the code and the bypass route, which differ in path, code and logging. An empty
// optional means no usable or no current answer; a readable refusal is passed on as a dto with
// isSuccess false.
void AuthRepository::confirm(const char* path, const QString& code, qint64 userId, QObject* context,
                             Callback<std::optional<AuthDto>> done) {
    // The bypass is quieter: it logs only its failures.
    const bool withCode = QLatin1String(path) == QLatin1String(confirmationPath);
    LoginDto request;
    request.userId = userId;
    request.confirmationCode = code;
    // Empty until a confirmation has succeeded; the id in that answer is stored and sent from then
    // on. Its key does not depend on the track.
    request.applicationInstallationId = m_store->read(AuthTokenKeys::installationId()).value_or(QString());
    request.applicationInstallationVersion = m_settings.appVersion;
    request.applicationInstallationType = m_settings.appName;
    request.deviceinfoType = m_settings.clientTypeName;
    request.deviceinfoOperatingSystem = QStringLiteral("platform");

    const QString url = m_http->urlFor(QLatin1String(path));
    if (withCode)
        AppLogger::info(QStringLiteral("Sende Login-Bestätigung"),
                        {.source = logSource, .data = {{"userId", userId}, {"url", url}}});

    // Drawn at sending, so the order of requests counts and not the order of answers. If this one
    // gets 5 and a sign-out then draws 6, the answer to 5 is discarded.
    const quint64 ticket = nextTicket();
    // The callback is tied to the caller's context, not to this object, so it may run after the
    // repository has been destroyed.
    QPointer<AuthRepository> self(this);
    m_http->postJson(
        QLatin1String(path), request.toJson(), context,
        [self, ticket, withCode, userId, done = std::move(done)](AuthHttpAnswer answer) {
            QString exception = answer.exception;
            if (!answer.failed() && answer.status != 200 && answer.status != 401) {
                if (withCode)
                    AppLogger::warning(QStringLiteral("Unbekannter Status bei Loginconfirmation"),
                                       {.source = logSource,
                                        .data = {{"status", answer.status},
                                                 {"body", LogRedaction::responseBody(answer.body)},
                                                 {"userId", userId}}});
                done(std::nullopt);
                return;
            }
            if (!answer.failed()) {
                Result<AuthDto> dto = readDto<AuthDto>(answer.body);
                if (dto && dto.value().isSuccess) {
                    // Stored before done runs, so a caller told of success can read the tokens at
                    // once. A dropped answer is reported as none, although the server accepted it.
                    if (!self || !self->storeIfNewest(ticket, dto.value(), true)) {
                        AppLogger::warning(QStringLiteral("Veraltete Anmeldung verworfen"),
                                           {.source = logSource, .data = {{"userId", userId}}});
                        done(std::nullopt);
                        return;
                    }
                    if (withCode)
                        AppLogger::info(QStringLiteral("Login erfolgreich – Tokens gespeichert"),
                                        {.source = logSource, .data = {{"userId", userId}}});
                    done(std::move(dto).value());
                    return;
                }
                if (dto) {
                    if (withCode)
                        AppLogger::warning(QStringLiteral("Login-Bestätigung fehlgeschlagen (Code falsch?)"),
                                           {.source = logSource, .data = {{"userId", userId}}});
                    // Readable but not successful: handed on whole, because confirmLogin shows the
                    // server's message.
                    done(std::move(dto).value());
                    return;
                }
                exception = dto.errorMessage();
            }
            AppLogger::error(withCode ? QStringLiteral("Confirm Login Exception")
                                      : QStringLiteral("Bypass confirmation exception"),
                             {.source = logSource, .error = exception, .data = {{"userId", userId}}});
            done(std::nullopt);
        });
}

// Tells a final no from a passing trouble. 400, 401 and 403 are refusals; 408 (request timeout)
// and 429 (too many requests) are not, and neither is a 302 or a 503. tryRefresh retries only
// after the latter kind.
bool AuthRepository::isRefusal(int httpStatus) {
    return httpStatus >= 400 && httpStatus < 500 && httpStatus != 408 && httpStatus != 429;
}

void AuthRepository::tryRefresh(QObject* context, Callback<bool> done) {
    // Queued before any check, so every way out, even the immediate ones, answers through
    // finishRefresh.
    m_refreshWaiters.push_back({context, std::move(done)});
    if (m_refreshRunning)
        return; // answered with the refresh already on its way

    const std::optional<QString> refreshToken = getRefreshToken();
    const std::optional<QString> accessToken = getAccessToken();
    // The request carries both tokens, so it needs both. Turning a caller down here neither counts
    // as a failed refresh nor emits refreshRefused.
    if (!refreshToken || refreshToken->isEmpty() || !accessToken || isRefreshWaiting()) {
        finishRefresh(false);
        return;
    }

    AuthDto request;
    request.isSuccess = true;
    request.accessToken = *accessToken;
    request.refreshToken = *refreshToken;

    m_refreshRunning = true;
    const quint64 ticket = nextTicket();
    m_http->postJson(QLatin1String(refreshPath), request.toJson(), this,
                     [this, ticket](AuthHttpAnswer answer) {
                         if (!answer.failed() && answer.status != 200) {
                             // A refusal ends the refresh token's use; anything
                             // else is a server that may answer later.
                             if (isRefusal(answer.status)) {
                                 m_failedRefreshes = 0;
                                 // Emitted while m_refreshRunning is still true: a directly
                                 // connected slot that calls tryRefresh joins the waiters and gets
                                 // their false, instead of starting another request with the
                                 // refused token.
                                 emit refreshRefused();
                             } else {
                                 noteFailedRefresh();
                             }
                             finishRefresh(false);
                             return;
                         }
                         // No answer at all and a 200 with an unreadable body are treated alike:
                         // both are logged and lengthen the wait.
                         Result<AuthDto> dto = answer.failed() ? Result<AuthDto>::fail(answer.exception)
                                                               : readDto<AuthDto>(answer.body);
                         if (!dto) {
                             AppLogger::error(QStringLiteral("Token Refresh Exception"),
                                              {.source = logSource, .error = dto.errorMessage()});
                             noteFailedRefresh();
                             finishRefresh(false);
                             return;
                         }
                         m_failedRefreshes = 0;
                         // A 200 whose record says no is as final as a 4xx, so it also ends the
                         // waiting and reports a refusal.
                         if (!dto.value().isSuccess) {
                             emit refreshRefused();
                             finishRefresh(false);
                             return;
                         }
                         // False when a sign-in, saveTokens or a sign-out came after this request
                         // was sent; the waiters then hear false although the server renewed.
                         finishRefresh(storeIfNewest(ticket, dto.value(), false));
                     });
}

void AuthRepository::noteFailedRefresh() {
    // Counted before refreshWait() is asked, which derives the wait from it. The cap keeps the
    // count from growing without end; the wait stops growing well below it.
    m_failedRefreshes = std::min(m_failedRefreshes + 1, 16);
    m_lastRefreshFailure = AppClock::orCurrent(m_settings.clock).now();
    m_refreshWaitTimer.start(std::chrono::duration_cast<std::chrono::milliseconds>(refreshWait()));
}

std::chrono::seconds AuthRepository::refreshWait() const {
    // 2, 4, 8, 16, 32, then 60 s.
    return std::min(refreshRetryFirstWait * (1 << std::min(m_failedRefreshes - 1, 5)),
                    refreshRetryLongestWait);
}

void AuthRepository::endRefreshWait() {
    // Stopping the timer is enough for isRefreshWaiting to return false, and no refreshWaitEnded
    // follows. The failure count stays, so if the next attempt fails as well, the wait goes on
    // growing: after three failures it would be 16 s.
    m_refreshWaitTimer.stop();
}

bool AuthRepository::isRefreshWaiting() const {
    // Over when the timer says so, too: a caller it wakes must not be
    // turned away by a clock a moment behind it.
    if (m_failedRefreshes == 0 || !m_refreshWaitTimer.isActive())
        return false;
    const AppInstant now = AppClock::orCurrent(m_settings.clock).now();
    // A clock set back ends the wait instead of stretching it.
    return now >= m_lastRefreshFailure && now < m_lastRefreshFailure + refreshWait();
}

// For a token the server turned down although it may not have expired. Remembering it keeps
// getValidAccessToken from handing it out again.
void AuthRepository::renewRefused(const QString& accessToken, QObject* context, Callback<bool> done) {
    if (!accessToken.isEmpty()) {
        m_refusedAccessTokens.insert(accessToken);
        // The stored token may already be a newer one. Say two requests fail with token A: the
        // first report leads to a refresh that stores B, and the second finds B and gets true
        // without another refresh.
        if (getUnrefusedAccessToken()) {
            deliver<bool>(context, std::move(done), true);
            return;
        }
    }
    tryRefresh(context, std::move(done));
}

void AuthRepository::finishRefresh(bool stored) {
    // Cleared before the signal and the answers, so whoever reacts to them can start a new
    // refresh.
    m_refreshRunning = false;
    if (stored)
        emit tokensRenewed();
    // The list is emptied in the same step, so no waiter is answered again by a later refresh.
    for (RefreshWaiter& waiter : std::exchange(m_refreshWaiters, {}))
        deliver<bool>(waiter.context, std::move(waiter.done), stored);
}

// Posts the whole check, so done never runs on the caller's stack, even when the stored token is
// good, and the token is read when the check runs.
void AuthRepository::getValidAccessToken(QObject* context, Callback<Result<QString>> done) {
    QPointer<AuthRepository> self(this);
    postToUi(context, [self, context, done = std::move(done)]() mutable {
        if (!self) {
            done(Result<QString>::fail(QStringLiteral("Token expired and refresh failed")));
            return;
        }
        const std::optional<QString> token = self->getUnrefusedAccessToken();
        // Uses the margin, unlike the start-up check, so a token about to run out is renewed
        // before it is handed out.
        if (token && !self->isExpiredSoon(*token)) {
            done(Result<QString>::ok(*token));
            return;
        }
        self->tryRefresh(context, [self, done = std::move(done)](bool refreshed) {
            if (!refreshed || !self) {
                done(Result<QString>::fail(QStringLiteral("Token expired and refresh failed")));
                return;
            }
            // Read again from the store and checked against the refused ones: a refresh that
            // brings back a token turned down earlier ends in failure here. The expiry is not
            // checked a second time.
            const std::optional<QString> fresh = self->getUnrefusedAccessToken();
            if (!fresh) {
                done(Result<QString>::fail(QStringLiteral("No valid access token available")));
                return;
            }
            done(Result<QString>::ok(*fresh));
        });
    });
}

std::optional<QString> AuthRepository::getAccessToken() {
    return m_store->read(m_keys.accessToken);
}

std::optional<QString> AuthRepository::getUnrefusedAccessToken() {
    std::optional<QString> token = getAccessToken();
    if (token && m_refusedAccessTokens.contains(*token))
        return std::nullopt;
    return token;
}

std::optional<QString> AuthRepository::getRefreshToken() {
    return m_store->read(m_keys.refreshToken);
}

void AuthRepository::saveTokens(const QString& refreshToken, const QString& accessToken) {
    // Counts as the newest change, so answers to requests sent earlier cannot overwrite these
    // tokens.
    m_storedTicket = nextTicket();
    m_store->write(m_keys.refreshToken, refreshToken);
    m_store->write(m_keys.accessToken, accessToken);
}

bool AuthRepository::storeIfNewest(quint64 ticket, const AuthDto& answer, bool withInstallationId) {
    // Tickets must grow with each draw for this to hold. A ticket equal to the stored one is
    // refused too, so one request stores at most once.
    if (ticket <= m_storedTicket)
        return false;
    m_storedTicket = ticket;
    // New tokens end any wait left from earlier failures, also when they come from a sign-in.
    m_failedRefreshes = 0;
    m_store->write(m_keys.refreshToken, answer.refreshToken);
    m_store->write(m_keys.accessToken, answer.accessToken);
    // Only a confirmation brings the id; a refresh passes false and leaves the stored one alone.
    if (withInstallationId)
        m_store->write(AuthTokenKeys::installationId(), answer.applicationInstallationId);
    return true;
}

Status AuthRepository::clearTokens() {
    // A token answer still on its way must not bring them back.
    m_storedTicket = nextTicket();
    // The installation id is not removed, so the next confirmation sends it again. If the removal
    // fails, the ticket has still moved on and pending answers stay shut out.
    const Status removed = m_store->remove(QStringList{m_keys.refreshToken, m_keys.accessToken});
    if (!removed)
        return Status::fail(QStringLiteral("Die Anmeldedaten konnten nicht gelöscht werden (") +
                            removed.errorMessage() + QLatin1Char(')'));
    return removed;
}

Status AuthRepository::logout() {
    return clearTokens();
}

bool AuthRepository::isExpiredSoon(const QString& token) const {
    return isExpiredWithMargin(token, expiryMargin);
}

bool AuthRepository::isExpired(const QString& token) const {
    return isExpiredWithMargin(token, std::chrono::seconds(0));
}

// True once now is past the expiry less the margin. With an expiry of 1000 s and a margin of 30 s,
// 970 s still passes and anything later counts as expired.
bool AuthRepository::isExpiredWithMargin(const QString& token, std::chrono::seconds margin) const {
    const std::optional<qint64> exp = JsonWebToken::expirySeconds(token);
    // A token whose expiry cannot be read counts as expired, which sends callers to a refresh.
    if (!exp)
        return true;
    // The token gives seconds, AppInstant takes microseconds.
    const AppInstant expiry = AppInstant::fromMicrosecondsSinceEpoch(*exp * 1'000'000);
    return AppClock::orCurrent(m_settings.clock).now() > expiry - margin;
}

} // namespace orv
