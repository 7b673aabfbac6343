/*
 * Puts the gateway, its data and the session in place before a page exists, so that a test only
 * has to call open() and wait. Fields, cells and text lists come from the record store, while the
 * family lives in one message of the fixture, packed anew for each query. familyFails turns that
 * query into an error and familyQueries counts how often it was asked. A signed-in fixture
 * remembers tenant 5, so a page of tenant 7 has to wait until the test switches.
 */
#pragma once

// The person page on a gateway that answers from a record store with a small
// register of tenant 7, signed in or not, on the desktop or a narrow layout.

#include "core.pb.h"
#include "core/auth/token_source_provider.h"
#include "core/theme/device_type.h"
#include "core/theme/ui/theme_qt.h"
#include "core/theme/ui/ui_context.h"
#include "core/time/app_clock.h"
#include "core/time/app_time.h"
#include "devserver/file_transfers.h"
#include "devserver/record_store.h"
#include "devserver/sample/sample.h"
#include "devserver/sample_data.h"
#include "member.pb.h"
#include "modules/member/presentation/fields/family_fields_widget.h"
#include "modules/member/presentation/fields/field_builder.h"
#include "modules/member/presentation/fields/field_grid_builder.h"
#include "modules/member/presentation/fields/person_fields_widget.h"
#include "modules/member/presentation/main/members_main.h"
#include "modules/member/presentation/main/tabs/person_data_tab.h"
#include "modules/member/presentation/persons_list/person_status_avatar.h"
#include "modules/member/presentation/persons_list/persons_list_widget.h"
#include "modules/member/services/person_state_helper.h"
#include "support/fixed_token_source.h"
#include "support/screenshot.h"
#include "support/session_fixture.h"
#include "wire/any_codec.h"
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>
#include <atomic>
#include <mutex>

namespace orv::test {

using namespace orv::devserver;

constexpr int kTenant = 7;
constexpr int kOtherTenant = 5;
// The household key equals the first person's key: the two number series
// overlap, and the page must keep their values apart.
constexpr int kHousehold = 500;
constexpr int kShared = 20; // a field in both parts of the form

// Without a sign-in there is no active tenant; the gateway calls still
// need a bearer token.
inline ResettableProviderScope::Configure fixedTokens() {
    // The function is only handed back here. PageFixture calls it on its own scope when nobody
    // signs in, SampleRegister passes it to SessionLife as it is.
    return [](AppScope& scope) {
        scope.overrideWith(tokenSourceProvider, [](AppScope&) -> std::unique_ptr<TokenSource> {
            return std::make_unique<FixedTokenSource>();
        });
    };
}

// A signed-in life (or none) whose gateway answers from a record store with
// a small register of tenant 7: household 500 with persons 500, 501, 502.
struct PageFixture {
    // The order of the members counts: files is initialised from store and dir, and ui from
    // life.root, so each of these has to stand above its user.
    SessionLife life;
    QTemporaryDir dir;
    RecordStore store;
    FileTransfers files{store, dir.path()};
    UiContext ui{life.root, UiContext::Options{true, Brightness::light}};
    std::atomic<bool> familyFails{false};
    std::atomic<int> familyQueries{0};
    // Guards family: seedRegister() fills it and the query handler packs it under this lock.
    std::mutex mutex;
    member::ProtoHhBwFamily family;

    explicit PageFixture(bool signedIn, DeviceType device = DeviceType::desktop)
        : life([signedIn, device](AppScope& scope) {
              // A signed-in life gets its tokens from seedTokensFor() below and keeps its own
              // token source.
              if (!signedIn)
                  fixedTokens()(scope);
              scope.overrideWith(deviceTypeProvider,
                                 [device](AppScope&) { return std::make_unique<DeviceType>(device); });
          }) {
        installCoreSample(store, files, {});
        // The handler captures this, so the fixture has to stay alive and in place while the
        // gateway answers. It counts before it looks at familyFails, so a failed query counts as
        // well: one failure and one good retry make 2.
        store.onQuery(communicator::MEM_QUERY_FAMILY_BY_KEY, [this](Records&, const StoreCall& call) {
            ++familyQueries;
            if (familyFails)
                return StoreAnswer::error(communicator::SYSTEM_UNAVAILABLE, "Wartung");
            std::lock_guard lock(mutex);
            communicator::ProtoQuery answer;
            answer.set_action(call.query->action());
            *answer.mutable_data() = wire::pack(family);
            return StoreAnswer{Reply::answer(std::move(answer)), {}};
        });
        store.serve(life.gateway);
        seedRegister();
        if (signedIn) {
            // Claims for both tenants, so that the session can later change from 5 to 7.
            life.addUser("dora", 21, maskClaims({{kOtherTenant, {2}}, {kTenant, {2}}}));
            life.seedTokensFor("dora");
            life.rememberTenant(kOtherTenant);
            // The scope was built before the user, the tokens and the remembered tenant were
            // there; the reset lets it start again with them in place.
            life.root.reset();
        }
        // A QVERIFY would only leave the constructor and let the test run on without a session, so
        // the program ends here.
        if (!life.settled())
            qFatal("no session");
    }

    void seedRegister() {
        store.withRecords([](Records& r) {
            auto txt = [&](const char* kind, int id, const char* name, const char* sys) {
                core::ProtoTxt t;
                t.set_id(id);
                t.set_txt_art(kind);
                t.set_txt_name(name);
                t.set_txt_sys(sys);
                r.insert(kTenant, "txt", t);
            };
            txt("bw_geschlecht", 1, "männlich", "m");
            txt("bw_geschlecht", 2, "weiblich", "W");
            txt("hhbw_status", 10, "Aktiv", "aktiv");
            txt("hhbw_status", 11, "Andere Konfession", "andere konfession");
            auto field = [&](int id, const char* sys, const char* label, const char* type) {
                core::ProtoField f;
                f.set_id(id);
                f.set_field_sys(sys);
                f.set_field_label(label);
                f.set_field_type_name(type);
                r.insert(kTenant, "field", f);
            };
            field(1, "vorname", "Vorname", "text");
            field(2, "name", "Name", "text");
            field(kShared, "bemerkung", "Bemerkung", "text");
            field(30, "hhbw_status", "Status", "combo");
            int cellId = 0;
            auto cell = [&](int fieldId, int row, int column, bool household) {
                core::ProtoViewField v;
                v.set_id(++cellId);
                v.set_field_id(fieldId);
                v.set_row(row);
                v.set_column(column);
                v.set_row_span(1);
                v.set_column_span(1);
                v.set_is_hh(household);
                r.insert(kTenant, "view_field", v);
            };
            // Each part counts its rows and columns from 0, so two cells sit at 0/0 and only the
            // household flag tells them apart. The person's cells form two rows: Vorname and Name,
            // then Bemerkung and Status.
            cell(kShared, 0, 0, true);
            cell(1, 0, 0, false);
            cell(2, 0, 1, false);
            cell(kShared, 1, 0, false);
            cell(30, 1, 1, false);
        });
        std::lock_guard lock(mutex);
        // A key alone does not say whose value it is, since 500 is both a household and a person;
        // hh decides.
        auto data = [&](int key, bool hh, int fieldId, const char* value) {
            member::ProtoData* d = family.add_datas();
            d->set_key_id(key);
            d->set_is_hh(hh);
            d->set_field_id(fieldId);
            d->set_value(value);
        };
        // State 99 matches neither of the two status texts seeded above.
        const struct {
            int key;
            int state;
            const char* first;
        } persons[] = {{500, 10, "Anna"}, {501, 11, "Beat"}, {502, 99, "Chiara"}};
        // The state is stored twice, as the entry's state id and as the text of field 30. For
        // person 500 that is 10, which the form shows as "Aktiv".
        for (const auto& p : persons) {
            member::ProtoHhBw* m = family.add_entries();
            m->set_id(p.key);
            m->set_key_id_hh(kHousehold);
            m->set_key_id_bw(p.key);
            m->set_state_id(p.state);
            data(p.key, false, 1, p.first);
            data(p.key, false, 2, "Muster");
            data(p.key, false, 30, std::to_string(p.state).c_str());
        }
        // Same key and same field, different only in the flag: a lookup that ignored it would show
        // one text in both grids. Persons 501 and 502 get no such value, so their field stays
        // empty.
        data(kHousehold, true, kShared, "Haushaltswert");
        data(kHousehold, false, kShared, "Personenwert");
    }

    // Returns once the window is exposed, which may be before the data is there; callers poll
    // loaded() or showing(). The name stays "Anna Muster" for other persons too unless one is
    // passed. The page uses the fixture's scope, so it has to go before the fixture does.
    std::unique_ptr<MembersMain> open(int person, int tenant = kTenant,
                                      const QString& name = QStringLiteral("Anna Muster"),
                                      QSize size = {1100, 700}) {
        auto page = std::make_unique<MembersMain>(life.scope(), person, tenant, name);
        page->resize(size);
        page->show();
        if (!QTest::qWaitForWindowExposed(page.get()))
            qFatal("page not shown");
        return page;
    }
};

// The texts the fields of a grid show, in the grid's order.
inline QStringList shownValues(const FieldGridBuilder* grid) {
    QStringList out;
    for (QWidget* w : grid->cellWidgets()) {
        // Cells that are no FieldBuilder are left out, while an empty field adds "" and so keeps
        // the positions of the others. A combo box gives its shown text, not the stored id.
        const auto* f = qobject_cast<const FieldBuilder*>(w);
        if (f)
            out.append(f->comboBox() ? f->comboBox()->currentText() : f->lineEdit()->text());
    }
    return out;
}

inline bool loaded(const MembersMain& page) {
    return page.showing() == MembersMain::Showing::page;
}

} // namespace orv::test
