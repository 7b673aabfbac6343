/*
 * Loads a person's page: the family, the status and gender texts, the field cells with their
 * definitions, and one text list per combo field. PersonPageLoad runs these reads as a chain of
 * callbacks, filling m_state step by step until finish() hands it to the notifier. A missing
 * family, an empty one or missing fields end the run through fail(), while a missing text list is
 * only reported and the chain goes on. Each step leads either to the next read or to m_done, so
 * that the result is delivered once.
 */
#include "modules/member/state/members_main_notifier.h"

#include <exception>
#include <memory>
#include <utility>

#include <QHash>
#include <QPointer>

#include "core/core_data/core_data_providers.h"
#include "core/errors/error_bus.h"
#include "core/l10n/app_locale.h"
#include "core/logging/app_logger.h"
#include "modules/member/data/members_repository.h"

namespace orv {

namespace {

const QString kStatusKind = QStringLiteral("hhbw_status");
const QString kGenderKind = QStringLiteral("bw_geschlecht");

QString familyFailedText(const AppLocalizations& l10n) {
    return l10n.pick(u"Die Familiendaten konnten nicht geladen werden.",
                     u"The family data could not be loaded.",
                     u"Les données familiales n’ont pas pu être chargées.",
                     u"Non è stato possibile caricare i dati della famiglia.");
}

QString statusTextsFailedText(const AppLocalizations& l10n) {
    return l10n.pick(u"Die Statustexte konnten nicht geladen werden.",
                     u"The status texts could not be loaded.",
                     u"Les textes de statut n’ont pas pu être chargés.",
                     u"Non è stato possibile caricare i testi di stato.");
}

QString genderTextsFailedText(const AppLocalizations& l10n) {
    return l10n.pick(u"Die Geschlechtstexte konnten nicht geladen werden.",
                     u"The gender texts could not be loaded.",
                     u"Les textes de genre n’ont pas pu être chargés.",
                     u"Non è stato possibile caricare i testi relativi al genere.");
}

QString fieldsFailedText(const AppLocalizations& l10n) {
    return l10n.pick(u"Die Felder konnten nicht geladen werden.", u"The fields could not be loaded.",
                     u"Les champs n’ont pas pu être chargés.", u"Non è stato possibile caricare i campi.");
}

QString comboListFailedText(const AppLocalizations& l10n, const QString& fieldSys) {
    const QString quoted = u'"' + fieldSys + u'"';
    return l10n
        .pick(u"TXT %1 konnte nicht geladen werden.", u"TXT %1 could not be loaded.",
              u"Le TXT %1 n’a pas pu être chargé.", u"Non è stato possibile caricare il TXT %1.")
        .arg(quoted);
}

// The visible cells that have a definition, in the cells' order; a later
// definition with the same id wins.
QList<ResolvedViewFieldModel> resolveCells(const QList<ViewFieldModel>& cells,
                                           const QList<FieldModel>& fields) {
    // Indexed by id so that each cell finds its definition in one lookup; insert() overwrites,
    // which lets the later definition win.
    QHash<int, FieldModel> byId;
    byId.reserve(fields.size());
    for (const FieldModel& f : fields)
        byId.insert(f.id, f);
    QList<ResolvedViewFieldModel> out;
    for (const ViewFieldModel& cell : cells) {
        const auto found = byId.constFind(cell.fieldId);
        if (found == byId.cend())
            continue;
        ResolvedViewFieldModel resolved{cell, *found};
        // Visibility is asked of the resolved pair, so it can only be tested once the definition
        // is found; a cell without one is dropped before.
        if (resolved.isVisible())
            out.append(std::move(resolved));
    }
    return out;
}

// Each combo fieldSys once, in the order of first appearance.
QStringList comboKinds(const QList<ResolvedViewFieldModel>& cells) {
    QStringList kinds;
    for (const ResolvedViewFieldModel& cell : cells) {
        if (cell.isCombo() && !kinds.contains(cell.field.fieldSys))
            kinds.append(cell.field.fieldSys);
    }
    return kinds;
}

// One run of the load. Every read waits for the one before; the run lives
// as long as a callback of it is pending, and those end with the context.
class PersonPageLoad : public std::enable_shared_from_this<PersonPageLoad> {
public:
    using Done = Callback<Result<MembersMainState>>;

    PersonPageLoad(AppScope& scope, MembersMainKey key, QObject* context, Done done)
        : m_scope(scope), m_key(key), m_context(context), m_done(std::move(done)) {}

    void start() {
        MembersRepository* repository = nullptr;
        try {
            repository = &m_scope.read(membersRepositoryProvider);
        } catch (const std::exception& e) {
            AppLogger::error(QStringLiteral("Personenseite konnte nicht geladen werden"),
                             {.source = QStringLiteral("MembersMainNotifier"),
                              .error = QString::fromUtf8(e.what()),
                              .data = {{QStringLiteral("bwKeyId"), m_key.bwKeyId},
                                       {QStringLiteral("tenantId"), m_key.tenantId}}});
            m_done(Result<MembersMainState>::fail(QString::fromUtf8(e.what())));
            return;
        }
        // The captured self keeps the run alive after start() returns; the later reads do the same
        // in readList().
        repository->queryFamily(
            m_key.tenantId, m_key.bwKeyId, m_context,
            [self = shared_from_this()](RepoResult<FamilyModel> r) { self->familyRead(std::move(r)); });
    }

private:
    void familyRead(RepoResult<FamilyModel> result) {
        if (!result.isSuccess() || !result.data()) {
            fail(familyFailedText(l10n()), true, result.cause());
            return;
        }
        m_state.family = *result.data();
        if (m_state.family.members.isEmpty()) {
            // Nobody to show: the page says so itself and the bus stays
            // quiet; the lists are not read for nothing.
            fail(familyFailedText(l10n()), false);
            return;
        }
        // A failed status or gender list leaves its part of m_state as it was made, and the page
        // still loads. The next read starts in both outcomes, otherwise m_done would never be
        // called.
        readTexts(kStatusKind, [](PersonPageLoad& self, Result<QList<TxtModel>> texts) {
            if (texts)
                self.m_state.hhbwStates = texts.value();
            else
                self.post(statusTextsFailedText(self.l10n()));
            self.readTexts(kGenderKind, [](PersonPageLoad& self, Result<QList<TxtModel>> texts) {
                if (texts)
                    self.m_state.genders = texts.value();
                else
                    self.post(genderTextsFailedText(self.l10n()));
                self.readCells();
            });
        });
    }

    void readCells() {
        readList(viewFieldsProvider, m_key.tenantId,
                 [](PersonPageLoad& self, Result<QList<ViewFieldModel>> cells) {
                     // Cells and definitions are both needed to resolve a field, so a failure of
                     // either ends the run with the same text.
                     if (!cells) {
                         self.fail(fieldsFailedText(self.l10n()), true, cells.failure().cause);
                         return;
                     }
                     // The cells are copied into the callback because the result they came in is
                     // gone when the definitions arrive.
                     self.readList(
                         fieldsProvider, self.m_key.tenantId,
                         [cells = cells.value()](PersonPageLoad& self, Result<QList<FieldModel>> fields) {
                             if (!fields) {
                                 self.fail(fieldsFailedText(self.l10n()), true, fields.failure().cause);
                                 return;
                             }
                             self.m_state.resolvedViewFields = resolveCells(cells, fields.value());
                             // The kinds are taken from the resolved cells, so hidden or undefined
                             // ones cause no read.
                             self.m_pendingKinds = comboKinds(self.m_state.resolvedViewFields);
                             self.readNextComboList();
                         });
                 });
    }

    void readNextComboList() {
        // Calls itself after each answer: with two kinds, the first is taken and read, then the
        // second, and the third call finds the list empty and finishes.
        if (m_pendingKinds.isEmpty()) {
            finish();
            return;
        }
        const QString kind = m_pendingKinds.takeFirst();
        readTexts(kind, [kind](PersonPageLoad& self, Result<QList<TxtModel>> texts) {
            // A failed list gets no entry in txtMap, so readers of the map must expect a missing
            // kind.
            if (texts)
                self.m_state.txtMap.insert(kind, texts.value());
            else
                self.post(comboListFailedText(self.l10n(), kind));
            self.readNextComboList();
        });
    }

    void finish() {
        const QList<HouseholdMemberModel>& members = m_state.family.members;
        // first() needs a non-empty list, which familyRead() ensures by ending the run for an
        // empty family. The first member is the fallback when none has the asked key: with keys 7
        // and 9, key 9 selects the second and key 5 the first.
        m_state.selectedHouseholdMember = members.first();
        for (const HouseholdMemberModel& m : members) {
            if (m.keyIdBw == m_key.bwKeyId) {
                m_state.selectedHouseholdMember = m;
                break;
            }
        }
        // Moves m_state out, and members refers into it, so neither may be used after this.
        m_done(Result<MembersMainState>::ok(std::move(m_state)));
    }

    template <class Next> void readTexts(const QString& kind, Next next) {
        readList(txtsProvider, TxtsKey{m_key.tenantId, kind}, std::move(next));
    }

    // Asks a tenant list of the scope for its list (a failed holder loads
    // again for this request) and goes on with its outcome; a holder that
    // cannot be made counts as a failed list.
    template <class T, class Key, class Next>
    void readList(const Family<TenantListNotifier<T>, Key>& family, const Key& key, Next next) {
        TenantListNotifier<T>* holder = nullptr;
        try {
            holder = &m_scope.read(family, key);
        } catch (const std::exception& e) {
            // Continues at once, in the caller's own stack, so a step must be done with its own
            // work before it calls readList().
            next(*this, Result<QList<T>>::fail(QString::fromUtf8(e.what())));
            return;
        }
        // next receives the run as an argument, so the step callbacks can do without capturing it;
        // self here holds it until the answer comes.
        holder->get(m_context, [self = shared_from_this(), next = std::move(next)](Result<QList<T>> r) {
            next(*self, std::move(r));
        });
    }

    // cause: why no answer of the server came, so that the page names it
    // and the load runs again once it may be gone.
    void fail(const QString& text, bool toBus, FailureCause cause = FailureCause::none) {
        if (toBus)
            post(text);
        // Ends the run, so callers return right after it; going on would deliver a second result.
        m_done(Result<MembersMainState>::fail(Failure{text, 0, cause}));
    }

    void post(const QString& text) { m_scope.read(errorBusProvider).show(text); }

    // Asked for at each use, so a message appears in the language in force when the failure comes.
    const AppLocalizations& l10n() { return m_scope.read(appLocalizationsProvider).l10n(); }

    AppScope& m_scope;
    MembersMainKey m_key;
    QObject* m_context;
    Done m_done;
    MembersMainState m_state;
    QStringList m_pendingKinds;
};

} // namespace

MembersMainNotifier::MembersMainNotifier(AppScope& scope, MembersMainKey key)
    : AsyncNotifier<MembersMainState>(
          [&scope, key](QObject* context, Callback<Result<MembersMainState>> done) {
              // Each load gets its own run and with it a new m_state, so nothing of an earlier
              // load remains.
              std::make_shared<PersonPageLoad>(scope, key, context, std::move(done))->start();
          }),
      m_key(key) {}

void MembersMainNotifier::selectPersonInFamily(const HouseholdMemberModel& member) {
    // A choice works on the loaded value alone and starts no read; without a value there is no
    // family to choose from.
    if (!state().hasValue())
        return;
    setState(AsyncValue<MembersMainState>::data(state().value().withSelectedHouseholdMember(member)));
}

const Family<MembersMainNotifier, MembersMainKey> membersMainProvider{
    QStringLiteral("membersMainProvider"), [](AppScope& scope, const MembersMainKey& key) {
        return std::make_unique<MembersMainNotifier>(scope, key);
    }};

} // namespace orv
