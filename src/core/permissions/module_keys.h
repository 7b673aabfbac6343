#pragma once

#include <QString>
#include <QStringList>

namespace orv {

// The permission keys of the client's modules: the one place that spells
// them. The tab table, the search categories, the enabled modules and the
// module start-ups name them through this table.
namespace ModuleKeys {

inline const QString dashboard = QStringLiteral("dashboard");
inline const QString members = QStringLiteral("personendaten");
inline const QString events = QStringLiteral("raumverwaltung");
inline const QString documents = QStringLiteral("dokumentverwaltung");
inline const QString worktime = QStringLiteral("ovtime");
inline const QString keyManagement = QStringLiteral("schluesselverwaltung");

// Every key, in the order the client shows its modules.
inline const QStringList all{dashboard, members, events, documents, worktime, keyManagement};

} // namespace ModuleKeys

} // namespace orv
