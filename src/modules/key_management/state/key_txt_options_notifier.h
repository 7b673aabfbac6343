#pragma once

#include <QList>
#include <QString>

#include "core/grpc/repo_result.h"
#include "core/models/txt_model.h"
#include "core/scope/async_notifier.h"
#include "core/scope/provider.h"

namespace orv {

class CoreRepository;
class KeyManagementRepository;

// The text kinds of the module.
namespace KeyTxtKind {
inline const QString keyCategory = QStringLiteral("schluesseltyp"); // KeyModel::txtIdTyp
inline const QString typeOfUse = QStringLiteral("benutzungsart");   // KeyDistribution::txtIdBenutzungsart
} // namespace KeyTxtKind

// The text options of one tenant and kind, keyed by both: a list keyed by
// kind alone would keep one tenant's options after a switch and write its
// ids into the next tenant's records.
struct KeyTxtOptionsKey {
    int tenantId = 0;
    QString kind;
    friend bool operator<(const KeyTxtOptionsKey& a, const KeyTxtOptionsKey& b) {
        return a.tenantId != b.tenantId ? a.tenantId < b.tenantId : a.kind < b.kind;
    }
};

// The options, sorted. A failed load is logged and kept as the holder's
// error, with its cause, so that a screen says it and it runs again.
// Changes go to the server first and are applied to the list current when
// the answer arrives.
class KeyTxtOptionsNotifier : public AsyncNotifier<QList<TxtModel>> {
public:
    template <class T> using Done = Callback<RepoResult<T>>;

    KeyTxtOptionsNotifier(CoreRepository& core, KeyManagementRepository& repository, KeyTxtOptionsKey key);

    void addOption(const TxtModel& option, QObject* context, Done<TxtModel> done);
    void updateOption(const TxtModel& option, QObject* context, Done<TxtModel> done);
    void removeOption(const TxtModel& option, QObject* context, Done<Unit> done);

    // By sort number (options without one last), then by name (txtName,
    // else txtSys) ignoring case, then by their order before sorting.
    static QList<TxtModel> sortedOptions(const QList<TxtModel>& options);

private:
    // Applies change to the current list (empty when there is none) and
    // publishes it.
    void apply(const std::function<void(QList<TxtModel>&)>& change);

    KeyManagementRepository& m_repository;
    KeyTxtOptionsKey m_key;
};

extern const Family<KeyTxtOptionsNotifier, KeyTxtOptionsKey> keyTxtOptionsProvider;

} // namespace orv
