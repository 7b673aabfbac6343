/*
 * Tests how GlobalEventDispatcher passes pushed commands to the modules' handlers and what it logs
 * when a handler fails or is not there. Two scripted modules record the actions they get. Two
 * pushes go to the documents module and then one to the events module, which shows that trouble in
 * one does not stop the next.
 */
#include <QtTest>

#include "core/live/global_event_dispatcher.h"
#include "support/log_recorder.h"

using namespace orv;
using namespace orv::test;
using communicator::ProtoCommand;

namespace {

// Both texts must match the dispatcher's log messages, since the entries are counted by them.
const QString kFailed = QStringLiteral("Push-Nachricht konnte nicht verarbeitet werden");
const QString kDropped = QStringLiteral("Push-Nachricht ohne Empfänger verworfen");

// absent registers nothing, while resolvesToNothing registers a function that returns null. The
// other three reach the handler.
enum class Handler { absent, resolvesToNothing, succeeds, fails, throws };

// A module's handler as the test scripts it: what it received, and what it
// answers.
struct ScriptedModule : ModuleEventDispatcher {
    Handler kind = Handler::succeeds;
    QList<int> received;
    Status handle(communicator::ProtoAction action, const ProtoCommand&) override {
        // Recorded before the outcome is decided, so failed and thrown calls count too. The size
        // then numbers the failure texts from 1.
        received.append(action);
        if (kind == Handler::fails)
            return Status::fail(QStringLiteral("Ordner %1 unbekannt").arg(received.size()));
        if (kind == Handler::throws)
            throw std::runtime_error("kaputt");
        return Status::ok({});
    }
};

ProtoCommand pushed() {
    ProtoCommand command;
    command.mutable_meta()->set_tenant_id(3);
    return command;
}

} // namespace

// Lets the enum travel in a QVariant, as a test data column needs. The macro has to stand outside
// any named namespace.
Q_DECLARE_METATYPE(Handler)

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
        // Two pushes are dropped but one entry is expected: drops are logged once, failures each
        // time.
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
        if (handler != Handler::absent) {
            // The dispatcher gets a function that yields the handler, not the handler itself. It
            // captures locals by reference, so the modules are declared before the dispatcher and
            // outlive it.
            dispatcher.registerDispatcher(
                GlobalEventDispatcher::Module::documents, [&]() -> ModuleEventDispatcher* {
                    return handler == Handler::resolvesToNothing ? nullptr : &documents;
                });
        }
        dispatcher.registerDispatcher(GlobalEventDispatcher::Module::events, [&] { return &events; });

        dispatcher.handleMessage(communicator::DOC_COMMAND_DOCUMENT_FOLDER, pushed());
        dispatcher.handleMessage(communicator::DOC_COMMAND_FOLDER_USER_RIGHT, pushed());
        // The next push still arrives, whatever became of these.
        dispatcher.handleMessage(communicator::EVT_COMMAND_ROOM, pushed());

        QCOMPARE(documents.received.size(), received);
        // 252 is the number of EVT_COMMAND_ROOM, the only push meant for this module.
        QCOMPARE(events.received, QList<int>({252}));
        QCOMPARE(log.count(LogLevel::error, kFailed), failuresLogged);
        QCOMPARE(log.count(LogLevel::info, kDropped), dropsLogged);
        for (const DebugLogEntry& e : log.at(LogLevel::error)) {
            QCOMPARE(e.source, QStringLiteral("GlobalEventDispatcher/handleMessage"));
            QVERIFY(e.error && !e.error->isEmpty());
        }
        // The last error belongs to the second push, whose handler call found two received
        // actions, hence "Ordner 2".
        if (handler == Handler::fails)
            QCOMPARE(log.at(LogLevel::error).last().error, std::optional<QString>("Ordner 2 unbekannt"));
    }

    void actionsOfNoModuleAreIgnoredQuietly() {
        LogRecorder log;
        GlobalEventDispatcher dispatcher;
        // Numbers that belong to no module, 253 being the one right after EVT_COMMAND_ROOM. Unlike
        // a push whose module has no handler, they leave no log entry at any level.
        for (int action : {0, 253, 300, 999})
            dispatcher.handleMessage(communicator::ProtoAction(action), pushed());
        QVERIFY(log.entries.isEmpty());
    }
};

QTEST_MAIN(TestGlobalEventDispatcher)
#include "tst_global_event_dispatcher.moc"
