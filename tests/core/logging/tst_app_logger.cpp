#include <thread>

#include <QtTest>

#include "communicator.pb.h"
#include "core/logging/app_logger.h"
#include "core/logging/client_log_sender.h"
#include "core/logging/log_redaction.h"
#include "core/time/app_clock.h"
#include "core/time/app_time.h"
#include "support/foreign_zone.h"

using namespace orv;

Q_DECLARE_METATYPE(orv::LogSourceType)

// Its own namespace: the tests of an area are compiled together.
namespace tst_app_logger {

namespace {

// The debug log as the console keeps it: a sink owned by a QObject.
struct Collector : QObject {
    Collector() {
        AppLogger::setDebugSink(this, [this](const DebugLogEntry& e) {
            entries.append(e);
            threads.append(QThread::currentThread());
        });
    }
    ~Collector() override { AppLogger::detachDebugSink(this); }
    QList<DebugLogEntry> entries;
    QList<QThread*> threads;
};

QString text(const std::string& s) {
    return QString::fromStdString(s);
}

ClientLogSender& processSender() {
    return *ClientLogSender::instance();
}

QString dataText(const LogData& data) {
    QStringList parts;
    for (const auto& [k, v] : data)
        parts << k + QLatin1Char('=') + logValueText(v);
    return parts.join(QLatin1Char(';'));
}

} // namespace

class TestAppLogger : public QObject {
    Q_OBJECT

private slots:
    void entriesReachTheDebugLog() {
        ManualClock clock(QDateTime::fromString(QStringLiteral("2024-07-01T06:00:00Z"), Qt::ISODate));
        ScopedAppClock useClock(clock);
        Collector log;

        AppLogger::info(QStringLiteral("Starte queryFamily"),
                        {.source = QStringLiteral("MembersRepository/queryFamily"),
                         .data = {{QStringLiteral("tenantId"), 7}}});
        AppLogger::warning(QStringLiteral("Keine OvTimeConfig gefunden."));
        AppLogger::error(QStringLiteral("queryFamily failed"),
                         {.source = QStringLiteral("MembersRepository/queryFamily"),
                          .error = QStringLiteral("deadline exceeded"),
                          .stackTrace = QStringLiteral("#0 query"),
                          .protoCode = communicator::DATA_NOT_FOUND,
                          .data = {{QStringLiteral("tenantId"), 7}}});

        QCOMPARE(log.entries.size(), 3);
        const DebugLogEntry& info = log.entries[0];
        QCOMPARE(info.level, LogLevel::info);
        QCOMPARE(info.sourceType, LogSourceType::client);
        QCOMPARE(info.source, QStringLiteral("MembersRepository/queryFamily"));
        QCOMPARE(info.time.timeZone(), AppTime::zone());
        QCOMPARE(info.time.time(), QTime(8, 0));
        QCOMPARE(dataText(info.data), QStringLiteral("tenantId=7"));
        QVERIFY(!info.error && !info.protoCode);

        QCOMPARE(log.entries[1].source, QStringLiteral("App")); // the defaults
        QCOMPARE(log.entries[1].level, LogLevel::warning);
        QVERIFY(log.entries[1].data.isEmpty());

        // Errors carry what went wrong in their data too, after the caller's values.
        const DebugLogEntry& error = log.entries[2];
        QCOMPARE(error.error, QStringLiteral("deadline exceeded"));
        QCOMPARE(error.protoCode, communicator::DATA_NOT_FOUND);
        QCOMPARE(dataText(error.data),
                 QStringLiteral(
                     "tenantId=7;exception=deadline exceeded;stackTrace=#0 query;protoCode=DATA_NOT_FOUND"));
    }

    void onlyClientEntriesAreUploaded_data() {
        QTest::addColumn<LogSourceType>("type");
        QTest::addColumn<int>("queued");
        QTest::newRow("client") << LogSourceType::client << 1;
        QTest::newRow("service") << LogSourceType::service << 0;
        QTest::newRow("system") << LogSourceType::system << 0;
    }

    void onlyClientEntriesAreUploaded() {
        QFETCH(LogSourceType, type);
        QFETCH(int, queued);
        Collector log;
        const qsizetype before = processSender().queueSize();
        AppLogger::info(QStringLiteral("i"), {.sourceType = type});
        AppLogger::warning(QStringLiteral("w"), {.sourceType = type});
        AppLogger::error(QStringLiteral("e"), {.sourceType = type});
        AppLogger::log(LogLevel::debug, QStringLiteral("d"), {.sourceType = type});
        QCOMPARE(log.entries.size(), 4); // the debug log sees them all
        QCOMPARE(processSender().queueSize() - before, 4 * queued);
    }

    void anUploadedErrorCarriesItsFailureAsTags() {
        AppLogger::error(
            QStringLiteral("Upload fehlgeschlagen"),
            {.error = QStringLiteral("Socket closed"), .stackTrace = QStringLiteral("#0 upload")});
        const clientlog::ClientLogEntry& e = processSender().queue().back();
        QCOMPARE(text(e.message()), QStringLiteral("Upload fehlgeschlagen"));
        QCOMPARE(e.level(), clientlog::ERROR);
        QCOMPARE(text(e.tags().at("exception")), QStringLiteral("Socket closed"));
        QCOMPARE(text(e.tags().at("stackTrace")), QStringLiteral("#0 upload"));
        QVERIFY(e.exception_message().empty() && e.stacktrace().empty());
    }

    void theSinkBelongsToItsOwner() {
        int calls = 0;
        auto owner = std::make_unique<QObject>();
        QObject other;
        AppLogger::setDebugSink(owner.get(), [&](const DebugLogEntry&) { ++calls; });
        AppLogger::detachDebugSink(&other); // not other's to remove
        AppLogger::info(QStringLiteral("a"));
        QCOMPARE(calls, 1);

        // An owner gone without detaching is never called again.
        owner.reset();
        AppLogger::info(QStringLiteral("b"));
        QCOMPARE(calls, 1);

        // A new debug log (after sign-out) takes over; the old one's late detach leaves it alone.
        Collector first;
        {
            Collector second;
            AppLogger::detachDebugSink(&first);
            AppLogger::info(QStringLiteral("c"));
            QCOMPARE(second.entries.size(), 1);
        }
        AppLogger::info(QStringLiteral("d"));
        QVERIFY(first.entries.isEmpty());
    }

    void aSinkThatLogsDoesNotRecurse() {
        QObject owner;
        int calls = 0;
        AppLogger::setDebugSink(&owner, [&](const DebugLogEntry&) {
            ++calls;
            AppLogger::warning(QStringLiteral("from the sink"));
        });
        AppLogger::info(QStringLiteral("x"));
        QCOMPARE(calls, 1);
        AppLogger::detachDebugSink(&owner);
    }

    void entriesFromOtherThreadsArriveOnTheUiThread() {
        Collector log;
        std::thread worker([] { AppLogger::info(QStringLiteral("vom Netzwerk-Thread")); });
        worker.join();
        QTRY_COMPARE(log.entries.size(), 1);
        QCOMPARE(log.threads.front(), QCoreApplication::instance()->thread());
        QCOMPARE(log.entries.front().message, QStringLiteral("vom Netzwerk-Thread"));
    }

    void secretsNeverReachTheLog() {
        Collector log;
        const QString jwt = QStringLiteral("eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiI0MiJ9.c2lnbmF0dXJl");
        const QByteArray body =
            "{\"access_token\":\"" + jwt.toUtf8() + "\",\"note\":\"" + QByteArray(5000, 'x') + "\"}";
        AppLogger::error(QStringLiteral("Refresh fehlgeschlagen: Authorization: Bearer ") + jwt,
                         {.error = QStringLiteral("password=hunter2&user=anna"),
                          .data = {{QStringLiteral("refreshToken"), QStringLiteral("r-123")},
                                   {QStringLiteral("body"), LogRedaction::responseBody(body)},
                                   {QStringLiteral("user"), QStringLiteral("anna")}}});

        const DebugLogEntry& e = log.entries.front();
        QStringList all{e.message, *e.error, dataText(e.data)};
        const clientlog::ClientLogEntry& up = processSender().queue().back();
        all << text(up.message());
        for (const auto& [k, v] : up.tags())
            all << text(k) + QLatin1Char('=') + text(v);
        for (const QString& s : all) {
            QVERIFY2(!s.contains(QStringLiteral("hunter2")), qPrintable(s));
            QVERIFY2(!s.contains(QStringLiteral("r-123")), qPrintable(s));
            QVERIFY2(!s.contains(QStringLiteral("eyJ")), qPrintable(s));
        }
        QVERIFY(e.message.startsWith(QStringLiteral("Refresh fehlgeschlagen")));
        QCOMPARE(text(up.tags().at("user")), QStringLiteral("anna"));
        // The body is cut to a bounded length.
        const QString loggedBody = text(up.tags().at("body"));
        QVERIFY(loggedBody.size() < LogRedaction::maxBodyLength + 50);
        QVERIFY(loggedBody.contains(QStringLiteral("gek\u00fcrzt")));
    }

    void redaction_data() {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::newRow("bearer") << "authorization: Bearer abc.DEF-123"
                                << "authorization: ***";
        QTest::newRow("bearer alone") << "sent Bearer abc.DEF-123 to x"
                                      << "sent Bearer *** to x";
        QTest::newRow("json field") << R"({"password":"s3cret","user":"a"})"
                                    << R"({"password":***,"user":"a"})";
        QTest::newRow("query field") << "grant=x&refresh_token=abc&y=1"
                                     << "grant=x&refresh_token=***&y=1";
        QTest::newRow("german") << "Passwort = geheim"
                                << "Passwort = ***";
        QTest::newRow("bare jwt") << "token eyJa.eyJb.c ok"
                                  << "token *** ok";
        QTest::newRow("plain text stays") << "Token abgelaufen, bitte neu anmelden"
                                          << "Token abgelaufen, bitte neu anmelden";
    }

    void redaction() {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(LogRedaction::redact(in), out);
    }

    void longTextsAreBounded() {
        Collector log;
        AppLogger::info(QString(20000, QLatin1Char('a')),
                        {.data = {{QStringLiteral("v"), QString(5000, QLatin1Char('b'))}}});
        const DebugLogEntry& e = log.entries.front();
        QVERIFY(e.message.size() < LogRedaction::maxTextLength + 50);
        QVERIFY(e.message.endsWith(QStringLiteral("[12000 Zeichen gek\u00fcrzt]")));
        QVERIFY(logValueText(e.data.front().second).size() < LogRedaction::maxValueLength + 50);
    }
};

ORV_TEST_MAIN_IN_FOREIGN_ZONE(TestAppLogger)

} // namespace tst_app_logger

#include "tst_app_logger.moc"
