#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

#include "core/components/widgets/failed_load_view.h"
#include "core/components/widgets/load_state_view.h"
#include "core/grpc/grpc_gateway_service.h"
#include "core/l10n/app_localizations.h"
#include "core/live/failed_load_retry.h"
#include "core/scope/async_notifier.h"
#include "support/scripted_token_source.h"
#include "support/test_gateway.h"
#include "support/test_main.h"
#include "support/ui_test_context.h"
#include "support/user_input.h"

using namespace orv;
using namespace orv::test;

// Its own namespace: the tests of an area are compiled together.
namespace tst_load_state_view {

namespace {

constexpr communicator::ProtoAction kAction = communicator::WT_QUERY_OVTIME_CFG;
const QString kSentence = QStringLiteral("Die Liste konnte nicht geladen werden.");

Reply answered(int value) {
    communicator::ProtoQuery q;
    q.set_action(kAction);
    // The value travels in a field the load reads back.
    q.set_page_number(value);
    return Reply::answer(q);
}

// A view of one load through the real gateway against a test gateway: the
// load's value in a label as its page, the failed load's button wired to
// the program's retry of failed loads.
struct Fixture {
    Fixture() {
        endpoint = GatewayEndpoint{"127.0.0.1", server.port(), true, true, "dev"};
        data = std::make_unique<GrpcDataClient>(tokens, endpoint);
        gateway = std::make_unique<GrpcGatewayService>(*data);
        AppScope& scope = ctx.scopes.scope();
        scope.overrideWith(failedLoadRetryProvider,
                           [this](AppScope& s) { return std::make_unique<FailedLoadRetry>(s, *gateway); });
        view = new LoadStateView(
            scope, [](const AppLocalizations&) { return kSentence; }, &window);
        page = new QLabel;
        view->addPage(page);
        window.resize(480, 320);
        view->resize(window.size());
        window.show();
    }

    void startLoad() {
        // Made by the scope, whose retry of failed loads runs it again.
        ctx.scopes.scope().overrideWith(kLoad, [this](AppScope&) {
            return std::make_unique<AsyncNotifier<int>>([this](QObject* context, Callback<Result<int>> done) {
                communicator::ProtoQuery q;
                q.set_action(kAction);
                gateway->query(q, 1, context, [done](GatewayOutcome<communicator::ProtoQuery> o) {
                    done(o.isOk()        ? Result<int>::ok(o.value().page_number())
                         : o.isFailure() ? Result<int>::fail(o.failure())
                                         : Result<int>::fail(o.errorMessage()));
                });
            });
        });
        holder = &ctx.scopes.scope().read(kLoad);
        QObject::connect(holder, &StateHolder::changed, view, [this] { show(); });
        show();
    }

    void show() {
        if (const int* value = view->settle(holder->state())) {
            page->setText(QString::number(*value));
            view->showPage(page);
        }
    }

    // Clicks where the user sees the button.
    void click(QPushButton* button) {
        QVERIFY(button->isVisible());
        clickAt(&window, button->mapTo(&window, button->rect().center()));
    }

    inline static const Provider<AsyncNotifier<int>> kLoad{
        QStringLiteral("loadStateViewTestLoad"),
        [](AppScope&) -> std::unique_ptr<AsyncNotifier<int>> { return nullptr; }};

    UiTestContext ctx;
    TestGateway server;
    ScriptedTokenSource tokens;
    GatewayEndpoint endpoint;
    std::unique_ptr<GrpcDataClient> data;
    std::unique_ptr<GrpcGatewayService> gateway;
    QWidget window;
    LoadStateView* view = nullptr;
    QLabel* page = nullptr;
    AsyncNotifier<int>* holder = nullptr;
};

} // namespace

class TestLoadStateView : public QObject {
    Q_OBJECT

private slots:
    // Busy, then the failure with its sentence, why and the button; the
    // button loads again and the page shows. A later failed reload keeps the
    // page and says the failure above it, with a button that loads again.
    void busyFailureRetryPage_data() {
        QTest::addColumn<Reply>("failing");
        QTest::addColumn<QString>("why");
        QTest::newRow("server out of reach") << Reply::failure(grpc::StatusCode::UNAVAILABLE, "refused")
                                             << QStringLiteral("Der Server ist nicht erreichbar.");
        QTest::newRow("no answer in time") << Reply::failure(grpc::StatusCode::DEADLINE_EXCEEDED, "late")
                                           << QStringLiteral("Der Server hat nicht rechtzeitig geantwortet.");
        QTest::newRow("the server's refusal")
            << Reply::errorEnvelope(communicator::AUTH_FORBIDDEN, "Keine Berechtigung für diese Liste.")
            << QStringLiteral("Keine Berechtigung für diese Liste.");
    }
    void busyFailureRetryPage() {
        QFETCH(Reply, failing);
        QFETCH(QString, why);
        Fixture f;
        Reply held = failing;
        f.server.replyOnce(kAction, held.held());
        f.server.reply(kAction, failing);
        f.startLoad();

        // Busy: the progress indicator, nothing else.
        QCOMPARE(f.view->showing(), LoadStateView::Showing::progress);
        QVERIFY(!f.view->failure()->isVisible());
        QVERIFY(!f.page->isVisible());
        QVERIFY(TestGateway::waitFor([&] { return f.server.heldCount() == 1; }));
        f.server.releaseHeld();

        QTRY_COMPARE(f.view->showing(), LoadStateView::Showing::failure);
        QVERIFY(f.view->failure()->isVisible());
        QCOMPARE(f.view->failureText(), kSentence + QLatin1Char('\n') + why);
        QCOMPARE(f.view->failure()->label()->text(), kSentence + QLatin1Char('\n') + why);
        QCOMPARE(f.view->failure()->retryButton()->text(), QStringLiteral("Erneut versuchen"));
        QVERIFY(!f.view->failureLine()->isVisible());
        // A search for the view's failed load finds the one shown.
        QCOMPARE(f.view->findChild<FailedLoadView*>(), f.view->failure());

        f.server.reply(kAction, answered(7));
        f.click(f.view->failure()->retryButton());
        QTRY_COMPARE(f.view->showing(), LoadStateView::Showing::page);
        QVERIFY(f.page->isVisible());
        QCOMPARE(f.page->text(), QStringLiteral("7"));
        QVERIFY(f.view->failureText().isEmpty());
        QVERIFY(!f.view->failureLine()->isVisible());

        // A reload keeps the page while it runs and when it fails.
        held = failing;
        f.server.replyOnce(kAction, held.held());
        f.server.reply(kAction, failing);
        f.holder->refresh();
        QCOMPARE(f.view->showing(), LoadStateView::Showing::page);
        QVERIFY(f.page->isVisible());
        QVERIFY(TestGateway::waitFor([&] { return f.server.heldCount() == 1; }));
        f.server.releaseHeld();
        QTRY_VERIFY(f.view->failureLine()->isVisible());
        QVERIFY(f.page->isVisible());
        QCOMPARE(f.page->text(), QStringLiteral("7"));
        QCOMPARE(f.view->failureText(), kSentence + QLatin1Char(' ') + why);
        QVERIFY(!f.view->failure()->isVisible());

        f.server.reply(kAction, answered(8));
        f.click(f.view->failureLine()->retryButton());
        QTRY_COMPARE(f.page->text(), QStringLiteral("8"));
        QVERIFY(!f.view->failureLine()->isVisible());
        QVERIFY(f.view->failureText().isEmpty());
    }

    // Other data (another tenant) shows the progress indicator first; its
    // failure then stands in place of the data, not above the page of the
    // data before.
    void otherDataFailsInPlaceOfThePage() {
        Fixture f;
        f.server.reply(kAction, answered(3));
        f.startLoad();
        QTRY_COMPARE(f.view->showing(), LoadStateView::Showing::page);

        f.view->showProgress();
        QVERIFY(!f.page->isVisible());
        f.view->showFailure(Failure{QStringLiteral("weg"), 0, FailureCause::transport});
        QCOMPARE(f.view->showing(), LoadStateView::Showing::failure);
        QVERIFY(f.view->failure()->isVisible());
        QVERIFY(!f.view->failureLine()->isVisible());
        QVERIFY(!f.page->isVisible());
        QCOMPARE(f.view->failureText(), kSentence + QStringLiteral("\nDer Server ist nicht erreichbar."));
    }

    // A view's own busy page stands where the program's progress indicator
    // stood, at once when the view is busy and for every later wait; given
    // while a page shows, it waits behind the page.
    void aViewsOwnBusyPageStandsForTheProgressIndicator() {
        Fixture f;
        QPointer<QWidget> indicator = f.view->progressPage();
        QVERIFY(indicator && indicator->isVisible());
        QPointer<QLabel> busy = new QLabel(QStringLiteral("Die Liste wird geladen..."));
        f.view->setProgressPage(busy);
        QCOMPARE(f.view->showing(), LoadStateView::Showing::progress);
        QVERIFY(busy->isVisible());
        QVERIFY(!indicator);
        QVERIFY(!f.view->findChild<QProgressBar*>());

        f.server.reply(kAction, answered(4));
        f.startLoad();
        QTRY_COMPARE(f.view->showing(), LoadStateView::Showing::page);
        QVERIFY(!busy->isVisible());
        QVERIFY(f.page->isVisible());

        auto* later = new QLabel(QStringLiteral("Noch einmal..."));
        f.view->setProgressPage(later);
        QVERIFY(!busy);
        QCOMPARE(f.view->showing(), LoadStateView::Showing::page);
        QVERIFY(f.page->isVisible());
        QVERIFY(!later->isVisible());
        f.view->showProgress();
        QVERIFY(later->isVisible());
        QVERIFY(!f.page->isVisible());
    }
};

ORV_TEST_MAIN(TestLoadStateView)

} // namespace tst_load_state_view

#include "tst_load_state_view.moc"
