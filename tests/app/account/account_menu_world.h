#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>
#include <QtTest>

#include "app/account/widgets/account_registration.h"
#include "app/account/widgets/account_tenant_menu.h"
#include "core/core_data/tenants_notifier.h"
#include "core/l10n/app_locale.h"
#include "core/messages/app_message_bus.h"
#include "core/shell/titlebar/desktop_title_bar.h"
#include "core/shell/titlebar/title_bar_right.h"
#include "core/theme/ui/ui_context.h"
#include "support/session_fixture.h"
#include "tenant.pb.h"
#include "wire/any_codec.h"

namespace orv::test {

inline communicator::ProtoQuery tenantEnvelope(int id, const std::string& name) {
    tenant::ProtoTenant t;
    t.set_id(id);
    t.set_tenant_name(name);
    communicator::ProtoQuery q;
    q.set_action(communicator::PROF_QUERY_STREAM_TENANTS);
    *q.mutable_data() = wire::pack(t);
    return q;
}

// The signed-in program around the account menu: a real session against
// the test sign-in server, the tenant list from the test gateway, the
// title bar in a window, German as the system language and short holds.
struct AccountMenuWorld {
    static constexpr std::chrono::milliseconds kHold{150};

    SessionLife life{[](AppScope& scope) {
        registerAccountFeature(scope);
        scope.overrideWith(accountMenuTimingsProvider, [](AppScope&) {
            return std::make_unique<AccountMenuTimings>(AccountMenuTimings{kHold, kHold});
        });
        scope.overrideWith(systemLocaleProvider, [](AppScope&) {
            return std::make_unique<QLocale>(QLocale::German, QLocale::Switzerland);
        });
    }};
    UiContext ui{life.root, UiContext::Options{false, Brightness::light}};
    std::unique_ptr<QWidget> window;
    DesktopTitleBar* bar = nullptr;

    AccountMenuWorld() {
        // The window is built on a scope: it goes before that scope does.
        QObject::connect(&life.root, &ResettableProviderScope::aboutToReplace, &life.root,
                         [this] { window.reset(); });
    }

    // Signs user 42 in with these permitted tenants (the active one
    // remembered when given) and has the gateway list the envelopes.
    void signIn(const QList<int>& permitted, std::optional<int> active,
                std::vector<communicator::ProtoQuery> listed) {
        QMap<int, QList<int>> claims;
        for (int id : permitted)
            claims.insert(id, {0});
        life.addUser(QStringLiteral("anna"), 42, maskClaims(claims));
        life.gateway.reply(communicator::PROF_QUERY_STREAM_TENANTS, Reply::stream(std::move(listed)));
        if (active)
            life.rememberTenant(*active);
        life.seedTokensFor(QStringLiteral("anna"));
        life.root.reset();
        QVERIFY(life.settled());
        QVERIFY(life.session().state().hasValue());
    }

    void showWindow() {
        window = std::make_unique<QWidget>();
        window->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        auto* column = new QVBoxLayout(window.get());
        column->setContentsMargins(0, 0, 0, 0);
        bar = new DesktopTitleBar(life.scope(), {}, window.get());
        column->addWidget(bar);
        column->addStretch(1);
        window->resize(1280, 700);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    // Opens the popup once the tenant list has settled; the menu in it.
    AccountTenantMenu* open() {
        if (!window)
            showWindow();
        TitleBarRight* right = bar->titleBarRight();
        if (!QTest::qWaitFor([&] { return right->accountChip()->isVisible(); }))
            return nullptr;
        QTest::mouseClick(right->accountChip(), Qt::LeftButton);
        AnchoredMenu* menu = right->menu();
        if (!menu || !QTest::qWaitForWindowExposed(menu))
            return nullptr;
        return menu->findChild<AccountTenantMenu*>();
    }

    AnchoredMenu* popup() const { return bar ? bar->titleBarRight()->menu() : nullptr; }

    QStringList messages() {
        QStringList out;
        for (const AppMessage& m : life.scope().read(appMessageBusProvider).state())
            out << m.text;
        return out;
    }

    int tenantRequests() const {
        int n = 0;
        for (const RecordedRequest& r : life.gateway.requests())
            n += r.action() == communicator::PROF_QUERY_STREAM_TENANTS;
        return n;
    }
};

} // namespace orv::test
