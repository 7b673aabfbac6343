#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace orv::devserver {

// Small office files made in code, valid enough that office programs open
// them: the devserver serves them where a sample needs a real document.

// A zip archive of stored (uncompressed) entries, by name.
QByteArray storedZip(const QList<std::pair<QByteArray, QByteArray>>& entries);
// A one-sheet workbook of text cells.
QByteArray sampleXlsx(const QList<QStringList>& rows, const QString& sheetName);
// A text document of one paragraph per line.
QByteArray sampleDocx(const QStringList& paragraphs);

} // namespace orv::devserver
