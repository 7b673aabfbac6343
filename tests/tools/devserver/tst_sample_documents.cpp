#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtEndian>
#include <QtTest>

#include <zlib.h>

#include "devserver/file_transfers.h"
#include "devserver/record_store.h"
#include "devserver/sample/sample.h"
#include "devserver/sample_data.h"
#include "document.pb.h"
#include "support/test_main.h"

using namespace orv;
using namespace orv::devserver;

// Its own namespace: the tests of an area are compiled together.
namespace tst_sample_documents {

namespace {

// The entries of a zip archive as an office program reads them: through
// the central directory at its end, each checked against its local header
// and its checksum. Empty when anything does not add up.
QMap<QString, QByteArray> unzip(const QByteArray& zip) {
    const auto u16 = [&zip](qsizetype at) { return qFromLittleEndian<quint16>(zip.constData() + at); };
    const auto u32 = [&zip](qsizetype at) { return qFromLittleEndian<quint32>(zip.constData() + at); };
    QMap<QString, QByteArray> entries;
    if (zip.size() < 22 || u32(zip.size() - 22) != 0x06054b50)
        return {};
    const int count = u16(zip.size() - 22 + 10);
    qsizetype at = u32(zip.size() - 22 + 16);
    for (int i = 0; i < count; ++i) {
        if (at + 46 > zip.size() || u32(at) != 0x02014b50)
            return {};
        const quint16 method = u16(at + 10);
        const quint32 crc = u32(at + 16);
        const quint32 size = u32(at + 20);
        const quint16 nameLength = u16(at + 28);
        const qsizetype local = u32(at + 42);
        const QByteArray name = zip.mid(at + 46, nameLength);
        at += 46 + nameLength + u16(at + 30) + u16(at + 32);
        if (method != 0 || local + 30 > zip.size() || u32(local) != 0x04034b50 ||
            zip.mid(local + 30, u16(local + 26)) != name)
            return {};
        const QByteArray data = zip.mid(local + 30 + u16(local + 26) + u16(local + 28), size);
        if (data.size() != qsizetype(size) ||
            crc32(0, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size())) != crc)
            return {};
        entries.insert(QString::fromUtf8(name), data);
    }
    return entries;
}

// The text of an XML part, or a note of what is wrong with it.
QString textOf(const QByteArray& xml) {
    QXmlStreamReader reader(xml);
    QString text;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isCharacters())
            text += reader.text();
    }
    return reader.hasError() ? u"<invalid: "_qs + reader.errorString() + u">"_qs : text;
}

} // namespace

class TestSampleDocuments : public QObject {
    Q_OBJECT

private slots:
    // The office samples are office files: a package whose parts the
    // content types name, each well-formed, the main part holding the
    // document's title.
    void officeSamplesAreOfficeFiles_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("mainPart");
        QTest::addColumn<QString>("mainType");
        QTest::newRow("docx") << u"Sitzungsnotizen"_qs << u"word/document.xml"_qs
                              << u"wordprocessingml.document.main+xml"_qs;
        QTest::newRow("xlsx") << u"Kollektenliste"_qs << u"xl/worksheets/sheet1.xml"_qs
                              << u"spreadsheetml.sheet.main+xml"_qs;
    }
    void officeSamplesAreOfficeFiles() {
        QFETCH(QString, name);
        QFETCH(QString, mainPart);
        QFETCH(QString, mainType);
        QTemporaryDir dir;
        RecordStore store;
        FileTransfers files(store, dir.path());
        installDocumentSample(store, files, {});
        // The first tenant that has it.
        std::optional<QString> path;
        for (const SampleTenant& tenant : SampleData::tenants()) {
            const std::optional<qint64> id =
                store.withRecords([&](Records& records) -> std::optional<qint64> {
                    for (const auto& [recordId, any] : records.all(tenant.id, FileTransfers::documentKind)) {
                        document::ProtoDocument record;
                        if (any.UnpackTo(&record) && QString::fromStdString(record.name()) == name)
                            return recordId;
                    }
                    return std::nullopt;
                });
            if (id && !path)
                path = files.fileOf(tenant.id, *id);
        }
        QVERIFY(path);
        QFile file(*path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QMap<QString, QByteArray> parts = unzip(file.readAll());
        QVERIFY2(parts.contains(u"[Content_Types].xml"_qs), qPrintable(parts.keys().join(u", "_qs)));
        QVERIFY(parts.contains(u"_rels/.rels"_qs));
        QVERIFY(parts.contains(mainPart));
        for (auto part = parts.cbegin(); part != parts.cend(); ++part)
            QVERIFY2(!textOf(*part).startsWith(u"<invalid"_qs), qPrintable(part.key()));
        QVERIFY(QString::fromUtf8(parts.value(u"[Content_Types].xml"_qs)).contains(mainType));
        QVERIFY(textOf(parts.value(mainPart)).contains(name));
    }
};

ORV_TEST_GUILESS_MAIN(TestSampleDocuments)

} // namespace tst_sample_documents

#include "tst_sample_documents.moc"
