#pragma once

// The window and dialog lookups the working-time live screens' tests share.

#include <atomic>
#include <memory>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QtTest>

#include "core/permissions/module_keys.h"
#include "core/startup/module_bootstrap.h"
#include "core/widgets/elided_label.h"
#include "modules/worktime/live_timer/live_timer_fixture.h"
#include "modules/worktime/services/live_timer/live_timer_lifecycle_coordinator.h"
#include "modules/worktime/worktime_app.h"
#include "shared/dialogs/widgets/app_dialog.h"
#include "support/failed_loads.h"
#include "support/open_dialogs.h"

namespace orv::test::liveviews {

using namespace livetimer;

// A shown top-level window the screens under test sit in; dialogs open
// over it.
struct Window {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();

    Window() {
        window->resize(700, 500);
        window->show();
    }

    // The dialogs open on the window and not closing, oldest first.
    QList<AppDialog*> dialogs() const { return openDialogs(window.get()); }
    AppDialog* dialog() const {
        const QList<AppDialog*> open = dialogs();
        return open.size() == 1 ? open.first() : nullptr;
    }
};

inline QString titleOf(const AppDialog* dialog) {
    return dialog && dialog->titleLabel() ? dialog->titleLabel()->text() : QString();
}

inline QStringList buttonTexts(const AppDialog* dialog) {
    QStringList texts;
    for (QAbstractButton* b : dialog->actions())
        texts << b->text();
    return texts;
}

inline QAbstractButton* buttonOf(const AppDialog* dialog, const QString& text) {
    for (QAbstractButton* b : dialog->actions()) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

// The live input follows the fixture's clock as well.
inline std::function<void(Fixture&, AppScope&)> liveOnFixtureClock() {
    return [](Fixture& f, AppScope& scope) {
        scope.overrideWith(worktimeInputLiveProvider, [&f](AppScope& s, const int& tenant) {
            return std::make_unique<WorktimeInputLive>(s, tenant, &f.clock);
        });
    };
}

// What the gateway holds for the tenant before the screens load.
struct Seed {
    std::optional<LiveTimerModel> timer;
    // Hours booked on 2024-06-10.
    double bookedToday = 1.5;
    // Further entries of an hour, eight a day going back from 2024-06-09.
    int earlierEntries = 0;
};

inline void seedStore(devserver::RecordStore& store, const Seed& seed) {
    store.withRecords([&](devserver::Records& r) {
        worktime::ProtoProject project;
        project.set_id(1);
        project.set_name("Pfarrei Test");
        r.insert(kTenant, "project", project);
        worktime::ProtoProjectStructure structure;
        structure.set_id(1);
        structure.set_name("Mitarbeitende");
        structure.set_project_id(1);
        r.insert(kTenant, "project_structure", structure);
        worktime::ProtoProjectArticle article;
        article.set_id(2);
        article.set_name("Verwaltung");
        article.set_project_structure_id(1);
        article.set_project_segment_id(1);
        article.set_txt_sys_productiv("produktiv");
        r.insert(kTenant, "project_article", article);
        if (seed.bookedToday > 0) {
            worktime::ProtoHourData hour =
                WorktimeMapper::hoursToProto(booked(0, "2024-06-09T22:00:00", seed.bookedToday));
            r.insert(kTenant, "hour", hour);
        }
        for (int i = 0; i < seed.earlierEntries; ++i) {
            worktime::ProtoHourData hour = WorktimeMapper::hoursToProto(
                booked(0, utc("2024-06-08T22:00:00").addDays(-(i / 8)).toString(Qt::ISODate), 1.0));
            r.insert(kTenant, "hour", hour);
        }
        if (seed.timer) {
            worktime::ProtoLiveTimer t = WorktimeMapper::liveTimerToProto(*seed.timer);
            t.set_id(0);
            r.insert(kTenant, "live_timer", t);
        }
    });
}

// The card's whole setting: the start-up routine, and the live input, day
// handling and card on the fixture's clock; the store seeded first.
inline std::function<void(Fixture&, AppScope&)> cardSetting(Seed seed) {
    return [seed](Fixture& f, AppScope& scope) {
        liveOnFixtureClock()(f, scope);
        scope.overrideWith(liveTimerLifecycleProvider, [&f](AppScope& s, const int& tenant) {
            return std::make_unique<LiveTimerLifecycleCoordinator>(s, tenant, &f.clock);
        });
        scope.read(moduleBootstrapsProvider).set(ModuleKeys::worktime, &WorktimeApp::bootstrap);
        seedStore(f.store, seed);
    };
}

// The live timer's query fails with reply while fail holds; every other
// request, and the query after, the store answers. fail must outlive the
// fixture: the gateway's thread may ask the responder while it shuts down.
inline void failLiveTimerWhile(Fixture& f, const std::atomic<bool>& fail, Reply reply) {
    f.life.gateway.setResponder([&f, &fail, reply](const RecordedRequest& request) -> std::optional<Reply> {
        if (fail && request.query && request.action() == communicator::WT_QUERY_LIVE_TIMER)
            return reply;
        return f.store.answer(request);
    });
}

// Runs the live timer's query again, failing with the server out of reach,
// and answers the failure the view then shows; null when none shows.
inline FailedLoadView* failedReloadOfTheLiveTimer(Fixture& f, std::atomic<bool>& fail, QWidget* view) {
    fail = true;
    f.scope().read(liveTimerQueryProvider, kTenant).refresh();
    if (!QTest::qWaitFor([view] { return shownFailure(view) != nullptr; }))
        return nullptr;
    FailedLoadView* failure = shownFailure(view);
    fail = false;
    return failure;
}

} // namespace orv::test::liveviews
