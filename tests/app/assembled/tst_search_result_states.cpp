#include <atomic>

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QtTest>

#include "core/time/app_time.h"
#include "core/widgets/elided_label.h"
#include "features/search/presentation/search_input/search_input.h"
#include "features/search/presentation/search_input/search_panel_overlay.h"
#include "features/search/presentation/search_result/full_result_view.h"
#include "features/search/presentation/search_result/inside_result_view.h"
#include "features/search/state/search_input_notifier.h"
#include "modules/document/presentation/result_list/document_result_view.h"
#include "modules/member/presentation/shell/members_result_view.h"
#include "support/sample_life.h"
#include "support/screenshot.h"
#include "support/test_main.h"
#include "support/user_input.h"

using namespace orv;
using namespace orv::test;

// Its own namespace: the tests of an area are compiled together.
namespace tst_search_result_states {

namespace {

constexpr int kWait = 20000;
const QString kNoResults = QStringLiteral("Keine Ergebnisse");
const QString kTryAnother = QStringLiteral("Probieren Sie ein anderes Schlüsselwort aus.");
// The members' list, the documents' list, and the results page: each says
// its own sentence, then the server's why.
const QString kMembersFailed = QStringLiteral("Die Mitgliedersuche ist fehlgeschlagen.\nSuche gestört");
const QString kResultsFailed =
    QStringLiteral("Die Suchergebnisse konnten nicht geladen werden.\nSuche gestört");
const QString kDocumentsFailed = QStringLiteral("Die Dokumentsuche ist fehlgeschlagen.\nSuche gestört");

// How the gateway answers the searches of every category.
enum class Answer { held, empty, failed };

bool isSearch(int action) {
    return action == communicator::MEM_QUERY_STREAM_SEARCH_RESULTS ||
           action == communicator::DOC_QUERY_STREAM_SEARCH_RESULTS ||
           action == communicator::EVT_QUERY_STREAM_SEARCH_RESULTS;
}

// The texts a user reads in a pane.
QStringList shownTexts(const QWidget* pane) {
    QStringList out;
    for (const QLabel* label : pane->findChildren<QLabel*>())
        if (label->isVisible() && !label->text().isEmpty())
            out << label->text();
    for (const ElidedLabel* label : pane->findChildren<ElidedLabel*>())
        if (label->isVisible() && !label->text().isEmpty())
            out << label->text();
    return out;
}

// Whether the pane shows a running indicator.
bool showsBusy(const QWidget* pane) {
    const QList<QProgressBar*> bars = pane->findChildren<QProgressBar*>();
    return std::any_of(bars.cbegin(), bars.cend(),
                       [](const QProgressBar* bar) { return bar->isVisible() && bar->maximum() == 0; });
}

} // namespace

class TestSearchResultStates : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(AppTime::initialize()); }

    // A search typed into the field and sent with Enter, in each place
    // that shows its hits: until the server answers the pane is busy and
    // does not say that nothing was found; that it says only for an
    // answer without hits, and a failed search says it failed.
    void aSearchShowsBusyUntilItsAnswer_data() {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<int>("answer");
        for (const char* tab : {"Mitglieder", "Dokumente", "Dashboard"}) {
            QTest::addRow("%s, held", tab) << QString::fromUtf8(tab) << int(Answer::held);
            QTest::addRow("%s, empty", tab) << QString::fromUtf8(tab) << int(Answer::empty);
            QTest::addRow("%s, failed", tab) << QString::fromUtf8(tab) << int(Answer::failed);
        }
    }
    void aSearchShowsBusyUntilItsAnswer() {
        QFETCH(QString, tab);
        QFETCH(int, answer);
        // Read on the gateway's threads, so made before the program and
        // gone after it: searches wait while it is set.
        std::atomic<bool> holding = answer == int(Answer::held);
        SampleLife f(AppTime::dateTime(2026, 12, 16, 10, 0));
        f.app.setAnswers([&f, &holding, answer](const RecordedRequest& r) -> std::optional<Reply> {
            if (!isSearch(r.action()))
                return f.store.answer(r);
            switch (Answer(answer)) {
            case Answer::held: {
                std::optional<Reply> reply = f.store.answer(r);
                if (reply && holding)
                    reply->held();
                return reply;
            }
            case Answer::empty:
                return Reply::stream({});
            case Answer::failed:
                return Reply::errorEnvelope(communicator::SYSTEM_INTERNAL_ERROR, "Suche gestört");
            }
            return std::nullopt;
        });
        MainShell* shell = f.signIn(true);
        QVERIFY(shell);
        bool opened = false;
        for (NavigationDestination* d : shell->navigation()->destinations()) {
            if (d->text() == tab) {
                QTest::mouseClick(d, Qt::LeftButton);
                opened = true;
            }
        }
        QVERIFY(opened);

        // The pane of the hits: the tab's result view, or the results page
        // that a search from the dashboard opens.
        const auto paneShown = [&]() -> QWidget* {
            if (tab == QLatin1String("Mitglieder"))
                return f.onScreen<MembersResultView>();
            if (tab == QLatin1String("Dokumente"))
                return f.onScreen<DocumentResultView>();
            return f.onScreen<FullResultView>();
        };
        // The module's list is on screen before the search.
        if (tab == QLatin1String("Mitglieder"))
            QTRY_VERIFY_WITH_TIMEOUT(f.onScreen<MembersResultView>() &&
                                         f.onScreen<MembersResultView>()->showing() ==
                                             MembersResultView::Showing::list,
                                     kWait);
        if (tab == QLatin1String("Dokumente"))
            QTRY_VERIFY_WITH_TIMEOUT(f.onScreen<DocumentResultView>() &&
                                         f.onScreen<DocumentResultView>()->showing() ==
                                             DocumentResultView::Showing::list,
                                     kWait);
        QWidget* pane = nullptr;

        SearchPanelOverlay* search = f.onScreen<SearchPanelOverlay>();
        QVERIFY(search);
        QLineEdit* edit = search->field()->lineEdit();
        SearchInputNotifier& state =
            f.app.scope().read(inputSearchProvider, SearchInputKey{search->searchKey(), 1});
        // As the field is ready for a user: its state built with the
        // categories the user may search.
        QTRY_VERIFY_WITH_TIMEOUT(
            state.state().hasValue() && !state.state().value().availableCategories().isEmpty(), kWait);
        QTest::mouseClick(edit, Qt::LeftButton);
        QTRY_VERIFY(edit->hasFocus());
        // The panel opens on the tab's category, as the field's hint says.
        const std::optional<SearchCategory> category =
            tab == QLatin1String("Mitglieder")  ? std::optional(SearchCategory::persons)
            : tab == QLatin1String("Dokumente") ? std::optional(SearchCategory::documents)
                                                : std::nullopt;
        QTRY_VERIFY_WITH_TIMEOUT(search->panel() && state.state().hasValue() &&
                                     state.state().value().selectedCategory() == category,
                                 kWait);
        const QString query = QStringLiteral("Meier");
        QVERIFY(typeKeys(query));
        QTRY_COMPARE_WITH_TIMEOUT(state.state().value().query(), query, kWait);
        QVERIFY(pressKey(Qt::Key_Return));
        QTRY_VERIFY_WITH_TIMEOUT(state.state().hasValue() && state.state().value().hasCommittedSearch(),
                                 kWait);
        QTRY_VERIFY2_WITH_TIMEOUT((pane = paneShown()) != nullptr, qPrintable(f.app.location()), kWait);

        switch (Answer(answer)) {
        case Answer::held: {
            // The pane is given the time a large parish's server takes.
            QTest::qWait(300);
            QVERIFY(state.state().value().isLoading());
            keepScreenshot(f.app.window.grab().toImage(),
                           QStringLiteral("search-busy-%1.png").arg(tab.toLower()));
            const QStringList texts = shownTexts(pane);
            QVERIFY2(!texts.contains(kNoResults) && !texts.contains(kTryAnother),
                     qPrintable(texts.join('|')));
            QVERIFY2(showsBusy(pane), qPrintable(texts.join('|')));
            // The answer ends the wait.
            holding = false;
            f.app.life.gateway.releaseHeld();
            QTRY_VERIFY_WITH_TIMEOUT(!state.state().value().isLoading(), kWait);
            QTRY_VERIFY_WITH_TIMEOUT(!showsBusy(paneShown()), kWait);
            break;
        }
        case Answer::empty:
            QTRY_VERIFY_WITH_TIMEOUT(shownTexts(pane = paneShown()).contains(kNoResults), kWait);
            QVERIFY(shownTexts(pane).contains(kTryAnother));
            QVERIFY(!showsBusy(pane));
            break;
        case Answer::failed:
            QTRY_VERIFY_WITH_TIMEOUT(state.state().value().errorMessage().has_value(), kWait);
            QTRY_VERIFY2_WITH_TIMEOUT(shownTexts(pane = paneShown())
                                          .contains(tab == QLatin1String("Mitglieder")  ? kMembersFailed
                                                    : tab == QLatin1String("Dokumente") ? kDocumentsFailed
                                                                                        : kResultsFailed),
                                      qPrintable(shownTexts(paneShown()).join('|')), kWait);
            QVERIFY2(!shownTexts(pane).contains(kNoResults), qPrintable(shownTexts(pane).join('|')));
            QVERIFY(!showsBusy(pane));
            keepScreenshot(f.app.window.grab().toImage(),
                           QStringLiteral("search-failed-%1.png").arg(tab.toLower()));
            break;
        }
    }
};

ORV_TEST_MAIN(TestSearchResultStates)

} // namespace tst_search_result_states

#include "tst_search_result_states.moc"
