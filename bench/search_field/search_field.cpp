// 50 keystrokes into the search field of the overlay host with the quick
// panel open, until the state holds the whole text and its quick search
// is over (the gateway answers at once, no pause before the search),
// against 50 keystrokes into a bare line edit of the same window. The two
// take turns, each figure the median of its side, on the wall clock: the
// user waits for what the keys show.

#include <functional>

#include <QApplication>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>

#include "app/router/app_router_provider.h"
#include "core/theme/ui/ui_context.h"
#include "features/search/presentation/search_input/search_input.h"
#include "features/search/presentation/search_input/search_panel_overlay.h"
#include "features/search/search_registration.h"
#include "features/search/state/search_input_notifier.h"
#include "modules/member/data/member_search_source.h"
#include "support/bench_support.h"
#include "support/interleaved.h"
#include "support/person_hits.h"
#include "support/session_fixture.h"

using namespace orv;
using namespace orv::bench;
using namespace orv::test;

namespace {

constexpr int kTenant = 1;
constexpr int kRounds = 11;
constexpr int kKeys = 50;

QString keysOfRound() {
    QString keys;
    for (int i = 0; i < kKeys; ++i)
        keys.append(QChar(u'a' + i % 26));
    return keys;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The persons' search source, as the members module registers it.
    SessionLife life{[](AppScope& scope) { addMemberSearchSource(scope); }};
    life.auth.server.setActionPermissions(moduleCatalogue());
    life.addUser("dora", 21, maskClaims({{kTenant, moduleReadBits({ModuleKeys::members})}}));
    life.gateway.reply(communicator::PROF_QUERY_STREAM_FIELDS, Reply::stream({}));
    life.gateway.reply(communicator::PROF_QUERY_STREAM_FIELDCONFSEARCH, Reply::stream({}));
    life.gateway.reply(communicator::MEM_QUERY_STREAM_SEARCH_RESULTS, tenPersonHits());
    life.gateway.reply(communicator::MEM_QUERY_STREAM_SEARCH_HISTORY, Reply::stream({}));
    life.seedTokensFor("dora");
    if (!life.settled() || !life.session().state().hasValue())
        qFatal("no session");
    UiContext ui{life.root, UiContext::Options{true, Brightness::light}};
    registerSearchFeature(life.scope());
    life.scope().read(appRouterProvider).router().go(QStringLiteral("/dashboard"));

    SearchInputNotifier& search =
        life.scope().read(inputSearchProvider, SearchInputKey{SearchFamilyKey{}, kTenant});
    waitFor([&] { return !search.state().isLoading(); });
    if (!search.state().hasValue())
        qFatal("the search state did not build");
    search.setDebounceInterval(std::chrono::milliseconds(0));

    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* host = new SearchPanelOverlay(life.scope(), kTenant, {}, &window);
    auto* bare = new QLineEdit(&window);
    column->addWidget(host);
    column->addWidget(bare);
    column->addStretch(1);
    window.resize(1280, 800);
    window.show();
    QApplication::setActiveWindow(&window);
    if (!QTest::qWaitForWindowActive(&window))
        qFatal("window not active");
    QLineEdit* field = host->field()->lineEdit();
    // The quick panel opens for a click into the field, as a user opens it.
    const auto openPanel = [&] {
        QTest::mouseClick(field, Qt::LeftButton);
        if (!waitFor([&] { return field->hasFocus() && host->panel() && host->panel()->isVisible(); }))
            qFatal("the quick panel did not open");
    };

    const QString keys = keysOfRound();
    const auto typed = [&]() -> Figure {
        openPanel();
        const bench::Clock::time_point started = bench::Clock::now();
        for (QChar key : keys) {
            QTest::keyClick(field, key.toLatin1());
            QCoreApplication::processEvents();
        }
        const bool searched = waitFor([&] {
            const SearchInputState& s = search.state().value();
            return s.query() == keys && !s.isLoading();
        });
        const double ms = millisSince(started);
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        waitFor([&] { return search.state().value().query().isEmpty(); });
        return searched ? Figure(ms) : Figure();
    };
    const auto plain = [&]() -> Figure {
        bare->setFocus();
        const bench::Clock::time_point asked = bench::Clock::now();
        for (QChar key : keys) {
            QTest::keyClick(bare, key.toLatin1());
            QCoreApplication::processEvents();
        }
        const double ms = millisSince(asked);
        const bool shown = bare->text() == keys;
        bare->clear();
        return shown ? Figure(ms) : Figure();
    };
    Interleaved sides;
    sides.side("search_field_ms", typed).side("bare_line_edit_ms", plain);
    sides.run(kRounds);
    return Report().ratioAtMost(3, sides, "search_field_ms", "bare_line_edit_ms");
}
