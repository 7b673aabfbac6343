/*
 * Holds one tenant's text options of one kind, loaded through CoreRepository and changed through
 * KeyManagementRepository. loadOptions sorts before it hands the list over, and addOption and
 * updateOption sort again after their edit, so the published list keeps the order of
 * sortedOptions. Edits run after the server's success, on the list held at that time, and before
 * done is called.
 */
#include "modules/key_management/state/key_txt_options_notifier.h"

#include <algorithm>
#include <memory>

#include <QPointer>

#include "core/logging/app_logger.h"
#include "core/repository/core_repository.h"
#include "core/scope/app_scope.h"
#include "modules/key_management/data/key_management_repository.h"
#include "modules/key_management/state/key_server_answer.h"

namespace orv {

namespace {

// Lower-cased here, which lets sortedOptions compare case-sensitively and still ignore case. A
// txtName that is set but empty still wins over txtSys; with neither, the name is empty and comes
// first among options of the same sort number.
QString nameOf(const TxtModel& option) {
    return option.txtName.value_or(option.txtSys.value_or(QString())).toLower();
}

void loadOptions(CoreRepository& core, const KeyTxtOptionsKey& key, QObject* context,
                 Callback<Result<QList<TxtModel>>> done) {
    // kind is copied into the callback, since key is only a reference and the answer may come
    // after this function has returned.
    core.queryTxt(
        key.tenantId, key.kind, context, [kind = key.kind, done](RepoResult<QList<TxtModel>> result) {
            if (!result.isSuccess()) {
                AppLogger::warning(
                    QStringLiteral("KeyTxtOptionsProvider(%1): queryTxt fehlgeschlagen").arg(kind),
                    {.source = QStringLiteral("KeyTxtOptionsProvider"),
                     .data = {{QStringLiteral("error"),
                               result.error() ? result.error()->debugText() : QStringLiteral("unknown")}}});
                // Kept as a failure: an empty list would read as "no options"
                // and stay so, while a failure is said and runs again.
                done(Result<QList<TxtModel>>::fail(result.failureOr(QStringLiteral("queryTxt"))));
                // Keeps done from being called a second time with an empty list.
                return;
            }
            // A success without data becomes an empty list here, whereas repoWork would make it a
            // failure.
            done(Result<QList<TxtModel>>::ok(
                KeyTxtOptionsNotifier::sortedOptions(result.data().value_or(QList<TxtModel>{}))));
        });
}

} // namespace

// The load holds its own copy of key, made before m_key takes the parameter by move, as the base
// is initialised before the members.
KeyTxtOptionsNotifier::KeyTxtOptionsNotifier(CoreRepository& core, KeyManagementRepository& repository,
                                             KeyTxtOptionsKey key)
    : AsyncNotifier<QList<TxtModel>>([&core, key](QObject* context, Callback<Result<QList<TxtModel>>> done) {
          loadOptions(core, key, context, std::move(done));
      }),
      m_repository(repository), m_key(std::move(key)) {}

QList<TxtModel> KeyTxtOptionsNotifier::sortedOptions(const QList<TxtModel>& options) {
    QList<TxtModel> sorted = options;
    // Stable: equal options keep their order.
    std::stable_sort(sorted.begin(), sorted.end(), [](const TxtModel& a, const TxtModel& b) {
        // Decides only when exactly one of the two has a sort number. For example 2 "b", none "a",
        // 2 "A", 1 "c" becomes 1 "c", 2 "A", 2 "b", none "a".
        if (a.txtSort.has_value() != b.txtSort.has_value())
            return a.txtSort.has_value();
        if (a.txtSort && *a.txtSort != *b.txtSort)
            return *a.txtSort < *b.txtSort;
        return QString::compare(nameOf(a), nameOf(b), Qt::CaseSensitive) < 0;
    });
    return sorted;
}

void KeyTxtOptionsNotifier::apply(const std::function<void(QList<TxtModel>&)>& change) {
    QList<TxtModel> next = state().hasValue() ? takeState().takeValue() : QList<TxtModel>{};
    change(next);
    setState(AsyncValue<QList<TxtModel>>::data(std::move(next)));
}

void KeyTxtOptionsNotifier::addOption(const TxtModel& option, QObject* context, Done<TxtModel> done) {
    m_repository.addType(
        option, m_key.tenantId, this,
        applyStoredThenAnswer<TxtModel>(context, std::move(done), [this](const TxtModel& stored) {
            apply([&](QList<TxtModel>& list) {
                list.append(stored);
                list = sortedOptions(list);
            });
        }));
}

void KeyTxtOptionsNotifier::updateOption(const TxtModel& option, QObject* context, Done<TxtModel> done) {
    m_repository.updateType(
        option, m_key.tenantId, this,
        applyStoredThenAnswer<TxtModel>(context, std::move(done), [this](const TxtModel& stored) {
            apply([&](QList<TxtModel>& list) {
                for (TxtModel& entry : list) {
                    // Replaces in place; an ident that is not in the list adds nothing. Sorting
                    // follows because the sort number or name may have changed.
                    if (entry.ident == stored.ident)
                        entry = stored;
                }
                list = sortedOptions(list);
            });
        }));
}

void KeyTxtOptionsNotifier::removeOption(const TxtModel& option, QObject* context, Done<Unit> done) {
    // Copied for the callback, which may run after option is gone. Removing leaves the rest in
    // order, so no sort follows.
    const int ident = option.ident;
    m_repository.removeType(option, m_key.tenantId, this,
                            applyStoredThenAnswer<Unit>(context, std::move(done), [this, ident](const Unit&) {
                                apply([ident](QList<TxtModel>& list) {
                                    list.removeIf([ident](const TxtModel& t) { return t.ident == ident; });
                                });
                            }));
}

const Family<KeyTxtOptionsNotifier, KeyTxtOptionsKey> keyTxtOptionsProvider{
    QStringLiteral("keyTxtOptionsProvider"), [](AppScope& scope, const KeyTxtOptionsKey& key) {
        return std::make_unique<KeyTxtOptionsNotifier>(scope.read(coreRepositoryProvider),
                                                       scope.read(keyManagementRepositoryProvider), key);
    }};

} // namespace orv
