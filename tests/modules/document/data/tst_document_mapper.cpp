/*
 * Checks how document and folder records are converted between wire messages and models, and what
 * the models derive from their own fields. Nothing here needs a gateway or a server: a test fills
 * a message or a model, runs the mapper or a model method on it and compares the outcome. Slots
 * whose name has a twin ending in _data run once for each row of that twin, and the others run
 * once. The tests share no state, so their order does not matter. Much of the checking is about
 * the difference between an absent value, an empty one and a zero.
 */
#include <QtTest>

#include "core/time/app_date.h"
#include "core/time/app_time.h"
#include "modules/document/mappers/document_mapper.h"
#include "support/test_main.h"

using namespace orv;

// Its own namespace: the tests of an area are compiled together.
namespace tst_document_mapper {
using document::ProtoDocument;
using document::ProtoDocumentFolder;

namespace {

// A null pointer gives no value, while "" would give a present, empty text. Wrapping the expected
// text this way lets QCOMPARE see the same optional type on both sides.
std::optional<QString> opt(const char* text) {
    return text ? std::optional<QString>(QString::fromUtf8(text)) : std::nullopt;
}

} // namespace

// Q_OBJECT in a source file is the reason for including the .moc file at the end; without it the
// meta-object code would be missing and the slots could not be found by name.
class TestDocumentMapper : public QObject {
    Q_OBJECT

private slots:
    // Name and extension are QVariant columns because a QString column could not tell a missing
    // value from a blank one.
    void displayName_data() {
        QTest::addColumn<int>("id");
        QTest::addColumn<QVariant>("name");
        QTest::addColumn<QVariant>("ext");
        QTest::addColumn<QString>("expected");
        // An invalid QVariant stands for a field that is not set at all.
        const QVariant none;
        QTest::newRow("no name") << 7 << none << QVariant("pdf") << "Dokument 7";
        QTest::newRow("blank name") << 8 << QVariant("   ") << QVariant("pdf") << "Dokument 8";
        // Blanks are cut from the name, but the extension keeps its capitals: "  Protokoll " and
        // "PDF" give "Protokoll.PDF".
        QTest::newRow("blanks around, capital extension")
            << 1 << QVariant("  Protokoll ") << QVariant("PDF") << "Protokoll.PDF";
        // The comparison with the end of the name ignores case, so "PDF" is not added to
        // "Protokoll.pdf", and the name keeps its own spelling.
        QTest::newRow("extension already in the name")
            << 1 << QVariant("Protokoll.pdf") << QVariant("PDF") << "Protokoll.pdf";
        QTest::newRow("blank extension") << 1 << QVariant(" Protokoll ") << QVariant("  ") << "Protokoll";
        QTest::newRow("no extension") << 1 << QVariant("Protokoll") << none << "Protokoll";
        // The dot belongs to the comparison: "Protokollpdf" ends in the letters but not in ".pdf",
        // so the extension is still added.
        QTest::newRow("name ends in the letters only")
            << 1 << QVariant("Protokollpdf") << QVariant("pdf") << "Protokollpdf.pdf";
    }
    void displayName() {
        QFETCH(int, id);
        QFETCH(QVariant, name);
        QFETCH(QVariant, ext);
        QFETCH(QString, expected);
        DocumentModel model;
        model.id = id;
        // Blank text is a valid QVariant and does get assigned; only the rows with none leave the
        // optional empty.
        if (name.isValid())
            model.name = name.toString();
        if (ext.isValid())
            model.ext = ext.toString();
        QCOMPARE(model.displayName(), expected);
    }

    void lastEditorFallsBackOnTheCreator_data() {
        QTest::addColumn<QVariant>("changed");
        QTest::addColumn<QVariant>("created");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("editor") << QVariant(" Anna ") << QVariant("Beat") << QVariant("Anna");
        QTest::newRow("blank editor") << QVariant("   ") << QVariant(" Beat ") << QVariant("Beat");
        QTest::newRow("no editor") << QVariant() << QVariant("Beat") << QVariant("Beat");
        // Both variants are valid here, so both fields are set; the result must still be no value
        // rather than an empty name.
        QTest::newRow("both blank") << QVariant(" ") << QVariant("") << QVariant();
    }
    void lastEditorFallsBackOnTheCreator() {
        QFETCH(QVariant, changed);
        QFETCH(QVariant, created);
        QFETCH(QVariant, expected);
        DocumentModel model;
        if (changed.isValid())
            model.changedUserName = changed.toString();
        if (created.isValid())
            model.createdUserName = created.toString();
        const std::optional<QString> editor = model.lastEditorUserName();
        // Presence is compared first. A mismatch ends the slot here, and the text is read only
        // when there is one.
        QCOMPARE(editor.has_value(), expected.isValid());
        if (editor)
            QCOMPARE(*editor, expected.toString());
    }

    void datesAreIsoTextInUtcAndParseBack() {
        ProtoDocument proto;
        // The value below is in milliseconds since 1970: 19787 whole days lead to 2024-03-05, and
        // the remaining 29,700 seconds are 8 hours 15 minutes.
        proto.set_id(3);
        // 2024-03-05T08:15:00Z
        proto.set_created_date(1709626500000LL);
        const DocumentModel model = DocumentMapper::mapDocument(proto);
        // The milliseconds are written out even when they are zero, and the Z marks the text as
        // UTC.
        QCOMPARE(model.createdAt, opt("2024-03-05T08:15:00.000Z"));
        QVERIFY(!model.changedAt);
        QCOMPARE(model.createdAtUtc()->toMSecsSinceEpoch(), 1709626500000LL);
        QCOMPARE(model.createdAtUtc()->timeSpec(), Qt::UTC);
        QVERIFY(!model.updatedAtUtc());

        DocumentModel broken = model;
        // This sets a present but null text, which is a different case from an absent one; both
        // must read as no date.
        broken.createdAt = QString();
        QVERIFY(!broken.createdAtUtc());
        // Text that does not parse gives an empty optional, not an invalid QDateTime that callers
        // would have to test for.
        broken.createdAt = QStringLiteral("gestern");
        QVERIFY(!broken.createdAtUtc());
    }

    void absentAndEmptyWireFieldsReadAsNone() {
        ProtoDocument proto;
        proto.set_id(4);
        // Setting a field to "" still marks it as present in the message, so the mapper has to
        // look at the content as well as the presence.
        proto.set_name("");
        proto.set_type("");
        proto.set_folder_id(9);
        const DocumentModel model = DocumentMapper::mapDocument(proto);
        QVERIFY(!model.name && !model.type && !model.ext && !model.description);
        QVERIFY(!model.createdUserId && !model.changedUserId && !model.origId && !model.content);
        QCOMPARE(model.displayName(), QStringLiteral("Dokument 4"));
        QCOMPARE(model.pdf, false);
        QCOMPARE(model.folderId, 9);
    }

    void aDocumentRoundTripLosesOnlyItsDates() {
        DocumentModel model;
        model.id = 12;
        model.folderId = 5;
        model.documentTenantId = 2;
        model.name = QStringLiteral("Budget");
        model.description = QStringLiteral("Entwurf");
        model.ext = QStringLiteral("xlsx");
        model.type = QStringLiteral("template");
        model.pdf = true;
        // The length is given because the data starts with a zero byte; without it the array would
        // end there and be empty. Two bytes plus the four letters make 6.
        model.content = QByteArray("\x00\x01zwei", 6);
        model.createdAt = QStringLiteral("2024-03-05T08:15:00.000Z");
        model.changedAt = QStringLiteral("2024-03-06T08:15:00.000Z");
        model.createdUserId = 1002;
        model.changedUserId = 1003;
        model.createdUserName = QStringLiteral("Anna Keller");
        model.changedUserName = QStringLiteral("Beat Meier");
        // Zero is a real value here and has to come back as a present 0, not as none.
        model.origId = 0;

        // Both date texts are set in the model, yet neither is sent. That is why the copy read
        // back at the end has no dates.
        const ProtoDocument proto = DocumentMapper::mapDocumentToProto(model);
        QVERIFY(!proto.has_created_date() && !proto.has_changed_date() && !proto.has_timestamp());
        QVERIFY(!proto.has_deleted() && !proto.has_user_id_lock() && !proto.has_lock_username());
        const DocumentModel back = DocumentMapper::mapDocument(proto);
        QCOMPARE(back.id, 12);
        QCOMPARE(back.folderId, 5);
        QCOMPARE(back.documentTenantId, 2);
        QCOMPARE(back.pdf, true);
        QCOMPARE(back.name, model.name);
        QCOMPARE(back.ext, model.ext);
        QCOMPARE(back.type, model.type);
        QCOMPARE(back.changedUserId, model.changedUserId);
        QCOMPARE(back.description, model.description);
        QCOMPARE(back.content, model.content);
        QCOMPARE(back.createdUserId, model.createdUserId);
        QCOMPARE(back.createdUserName, model.createdUserName);
        QCOMPARE(back.changedUserName, model.changedUserName);
        QCOMPARE(back.origId, std::optional<int>(0));
        QVERIFY(!back.createdAt && !back.changedAt);
    }

    void emptyTextsAreNotSent() {
        DocumentModel model;
        // The optional holds a null text, so testing has_value() alone would send an empty name.
        model.name = QString();
        model.createdUserName = QString();
        const ProtoDocument proto = DocumentMapper::mapDocumentToProto(model);
        QVERIFY(!proto.has_name() && !proto.has_created_user_name());
        // These four go out even though the test never sets them in the model.
        QVERIFY(proto.has_id() && proto.has_folder_id() && proto.has_document_tenant_id() && proto.has_pdf());
    }

    void copyWithKeepsWhatIsNotGiven() {
        DocumentModel model;
        model.id = 1;
        model.name = QStringLiteral("Alt");
        model.ext = QStringLiteral("pdf");
        model.pdf = true;
        // Only the named members count as given. Designated initializers must follow the order in
        // which the members are declared, or the call does not compile.
        const DocumentModel copy = model.copyWith({.folderId = 8, .name = QStringLiteral("Neu")});
        QCOMPARE(copy.id, 1);
        QCOMPARE(copy.folderId, 8);
        QCOMPARE(copy.name, opt("Neu"));
        QCOMPARE(copy.ext, opt("pdf"));
        QCOMPARE(copy.pdf, true);

        DocumentFolder folder;
        folder.name = QStringLiteral("Archiv");
        folder.parentId = 4;
        const DocumentFolder moved = folder.copyWith({.releaseWebIntern = true});
        QCOMPARE(moved.parentId, std::optional<int>(4));
        QCOMPARE(moved.name, QStringLiteral("Archiv"));
        QCOMPARE(moved.releaseWebIntern, std::optional<bool>(true));
    }

    void folderFromTheWire() {
        ProtoDocumentFolder proto;
        proto.set_id(31);
        proto.set_tenant_id(2);
        // Folder dates travel as whole days since 1970, unlike the millisecond dates of documents.
        proto.set_created_dateonly(19787); // 2024-03-05
        // Day 200000 would fall in the year 2517; the mapper answers such a day with no date
        // instead of failing.
        proto.set_deleted_dateonly(200000);
        proto.set_right(-1);
        const DocumentFolder folder = DocumentMapper::mapDocumentFolder(proto);
        // Name and tenant name are plain strings in the folder, so an absent one reads as empty
        // text, while the fields below are optionals.
        QCOMPARE(folder.name, QString());
        QCOMPARE(folder.tenantName, QString());
        QVERIFY(!folder.parentId && !folder.releaseWebIntern && !folder.description && !folder.timestamp);
        QCOMPARE(AppDate::calendarDate(*folder.createdDate), QDate(2024, 3, 5));
        QCOMPARE(folder.createdDate->time(), QTime(0, 0));
        QVERIFY(!folder.deletedDate); // beyond the day range
        QCOMPARE(folder.right, -1);

        // An absent day is day 0.
        QCOMPARE(AppDate::calendarDate(*DocumentMapper::mapDocumentFolder(ProtoDocumentFolder()).createdDate),
                 QDate(1970, 1, 1));
    }

    void folderToTheWire() {
        DocumentFolder folder;
        folder.folderId = 0;
        folder.name = QStringLiteral("Neu");
        folder.tenantId = 2;
        folder.right = 2;
        folder.tenantName = QStringLiteral("Pfarrei St. Josef");
        folder.timestamp = QByteArray();
        folder.createdDate = AppTime::dateTime(2024, 3, 5);
        // A present false differs from an absent value and has to be sent as false.
        folder.description = false;
        ProtoDocumentFolder proto = DocumentMapper::mapProtoDocumentFolder(folder);
        QVERIFY(!proto.has_timestamp());
        // The tenant name is set above but left out of the message, so a change to it does not
        // reach the wire.
        QVERIFY(!proto.has_tenant_name());
        QVERIFY(!proto.has_parent_id() && !proto.has_deleted_dateonly());
        QVERIFY(proto.has_description() && !proto.description());
        QCOMPARE(proto.created_dateonly(), 19787);
        QVERIFY(proto.has_id() && proto.has_deleted() && proto.right() == 2);

        // The explicit lengths here and in the comparison keep the leading zero byte, which would
        // otherwise end the text at once.
        folder.timestamp = QByteArray("\x00\x07", 2);
        folder.name.clear();
        proto = DocumentMapper::mapProtoDocumentFolder(folder);
        QCOMPARE(proto.timestamp(), std::string("\x00\x07", 2));
        QVERIFY(!proto.has_name());
    }
};

ORV_TEST_GUILESS_MAIN(TestDocumentMapper)

} // namespace tst_document_mapper

#include "tst_document_mapper.moc"
