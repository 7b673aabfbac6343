#include <map>

#include <QtTest>

#include "core/live/global_event_dispatcher.h"
#include "support/log_recorder.h"
#include "support/test_main.h"

using namespace orv;
using namespace orv::test;

// Its own namespace: the tests of an area are compiled together.
namespace tst_global_event_dispatcher {
using communicator::ProtoCommand;

namespace {

const QString kFailed = QStringLiteral("Push-Nachricht konnte nicht verarbeitet werden");
const QString kDropped = QStringLiteral("Push-Nachricht ohne Empfänger verworfen");

enum class Handler { absent, resolvesToNothing, succeeds, fails, throws };

// A module's handler as the test scripts it: what it received, and what it
// answers.
struct ScriptedModule : ModuleEventDispatcher {
    Handler kind = Handler::succeeds;
    QList<int> received;
    Status handle(communicator::ProtoAction action, const ProtoCommand&) override {
        received.append(action);
        if (kind == Handler::fails)
            return Status::fail(QStringLiteral("Ordner %1 unbekannt").arg(received.size()));
        if (kind == Handler::throws)
            throw std::runtime_error("kaputt");
        return Status::ok({});
    }
};

// Ranges as the modules register theirs.
constexpr ActionRange kDocuments{communicator::DOC_COMMAND_DOCUMENT_FOLDER,
                                 communicator::DOC_COMMAND_PROPAGATE_FOLDER_RIGHT};
constexpr ActionRange kEvents{communicator::EVT_COMMAND_APPOINTMENT, communicator::EVT_COMMAND_ROOM};
constexpr ActionRange kWorktime{communicator::WT_COMMAND_HOUR_DATA, communicator::WT_COMMAND_LIVE_TIMER};

ProtoCommand pushed() {
    ProtoCommand command;
    command.mutable_meta()->set_tenant_id(3);
    return command;
}

} // namespace

} // namespace tst_global_event_dispatcher

Q_DECLARE_METATYPE(tst_global_event_dispatcher::Handler)

namespace tst_global_event_dispatcher {

class TestGlobalEventDispatcher : public QObject {
    Q_OBJECT

private slots:
    void eachPushEndsAsAValue_data() {
        QTest::addColumn<Handler>("handler");
        QTest::addColumn<int>("received");
        QTest::addColumn<int>("failuresLogged");
        QTest::addColumn<int>("dropsLogged");
        // Two pushes of the documents module each time.
        QTest::newRow("handled") << Handler::succeeds << 2 << 0 << 0;
        QTest::newRow("failed, each logged once") << Handler::fails << 2 << 2 << 0;
        QTest::newRow("thrown all the same") << Handler::throws << 2 << 2 << 0;
        QTest::newRow("no handler registered") << Handler::absent << 0 << 0 << 1;
        QTest::newRow("the handler is not there") << Handler::resolvesToNothing << 0 << 0 << 1;
    }
    void eachPushEndsAsAValue() {
        QFETCH(Handler, handler);
        QFETCH(int, received);
        QFETCH(int, failuresLogged);
        QFETCH(int, dropsLogged);
        LogRecorder log;
        ScriptedModule documents;
        documents.kind = handler;
        ScriptedModule events;
        GlobalEventDispatcher dispatcher;
        GlobalEventDispatcher::Resolver resolver;
        if (handler != Handler::absent) {
            resolver = [&]() -> ModuleEventDispatcher* {
                return handler == Handler::resolvesToNothing ? nullptr : &documents;
            };
        }
        dispatcher.registerDispatcher(kDocuments, resolver);
        dispatcher.registerDispatcher(kEvents, [&] { return &events; });

        dispatcher.handleMessage(communicator::DOC_COMMAND_DOCUMENT_FOLDER, pushed());
        dispatcher.handleMessage(communicator::DOC_COMMAND_FOLDER_USER_RIGHT, pushed());
        // The next push still arrives, whatever became of these.
        dispatcher.handleMessage(communicator::EVT_COMMAND_ROOM, pushed());

        QCOMPARE(documents.received.size(), received);
        QCOMPARE(events.received, QList<int>({252}));
        QCOMPARE(log.count(LogLevel::error, kFailed), failuresLogged);
        QCOMPARE(log.count(LogLevel::info, kDropped), dropsLogged);
        for (const DebugLogEntry& e : log.at(LogLevel::error)) {
            QCOMPARE(e.source, QStringLiteral("GlobalEventDispatcher/handleMessage"));
            QVERIFY(e.error && !e.error->isEmpty());
        }
        if (handler == Handler::fails)
            QCOMPARE(log.at(LogLevel::error).last().error, std::optional<QString>("Ordner 2 unbekannt"));
    }

    void actionsOfNoModuleAreIgnoredQuietly() {
        LogRecorder log;
        GlobalEventDispatcher dispatcher;
        for (int action : {0, 253, 300, 999})
            dispatcher.handleMessage(communicator::ProtoAction(action), pushed());
        QVERIFY(log.entries.isEmpty());
    }

    // Each push goes to the module whose range holds its action, the ends
    // included; one outside every range reaches none and is not logged.
    void eachActionReachesTheModuleOfItsRange_data() {
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("module");
        const QList<std::pair<int, QString>> rows{
            {0, {}},   {150, {}},         {151, "documents"}, {153, "documents"}, {154, "documents"},
            {155, {}}, {249, {}},         {250, "events"},    {252, "events"},    {253, {}},
            {449, {}}, {450, "worktime"}, {451, "worktime"},  {452, {}},          {999, {}}};
        for (const auto& [action, module] : rows)
            QTest::addRow("%d", action) << action << module;
    }
    void eachActionReachesTheModuleOfItsRange() {
        QFETCH(int, action);
        QFETCH(QString, module);
        LogRecorder log;
        std::map<QString, ScriptedModule> modules;
        GlobalEventDispatcher dispatcher;
        ScriptedModule replaced;
        dispatcher.registerDispatcher(kEvents, [&] { return &replaced; });
        for (const auto& [name, range] : {std::pair{QStringLiteral("documents"), kDocuments},
                                          std::pair{QStringLiteral("events"), kEvents},
                                          std::pair{QStringLiteral("worktime"), kWorktime}}) {
            ScriptedModule* target = &modules[name];
            // The events range again: its later resolver is the one asked.
            dispatcher.registerDispatcher(range, [target] { return target; });
        }

        dispatcher.handleMessage(communicator::ProtoAction(action), pushed());
        for (const auto& [name, handler] : modules)
            QCOMPARE(handler.received, name == module ? QList<int>({action}) : QList<int>());
        QVERIFY(replaced.received.isEmpty());
        QVERIFY(log.entries.isEmpty());
    }
};

ORV_TEST_MAIN(TestGlobalEventDispatcher)

} // namespace tst_global_event_dispatcher

#include "tst_global_event_dispatcher.moc"
